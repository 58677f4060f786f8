// One swatch job on a fake preview: the colour pass's masks and pixel
// ownership, the hair and eye passes' angles, and the preview as left.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/ui/cards/swatch_fake.h"
#include "ui/cards/swatches.h"

namespace {

using qv::FakePort;
using qv::SwatchScene;
using qv::SwatchView;

constexpr uint32_t kW = 40, kH = 5;

uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }
int hex(uint32_t r, uint32_t g, uint32_t b) { return int(r << 16 | g << 8 | b); }

// Rows of 40 pixels: row 0 changed by slots 0 and 1 alike, row 1 more by
// slot 1, row 2 by 48 (not enough) by slot 2, 29 pixels of row 3 by slot 3;
// the choice renders paint row r with the choice in red.
SwatchScene colour_scene(const SwatchView& v) {
    SwatchScene s;
    s.frame = qv::flat(kW, kH, rgb(16, 32, 64));
    auto& px = s.frame.pixels;
    const auto& c = v.look.colours;
    const bool all_same = c[0] && c[0] == c[1] && c[1] == c[2] && c[2] == c[3];
    for (uint32_t x = 0; x < kW; ++x) {
        if (all_same) {
            for (uint32_t y = 0; y < 4; ++y) px[y * kW + x] = 0xFF000000u | rgb(c[0] * 10 + y, 1, 2);
            continue;
        }
        if (c[0] == 8) px[x] += 60, px[kW + x] += 50;
        if (c[1] == 8) px[x] += 60, px[kW + x] += 70;
        if (c[2] == 8) px[2 * kW + x] += 48;
        if (c[3] == 8 && x < 29) px[3 * kW + x] += 60;
    }
    s.textures.push_back(qv::solid(0xB0, 8, 8, 0xFF808080));  // in every render
    for (int slot = 0; slot < 4; ++slot) {
        // Slot 2's texture changes with choice 3 only; half of slot 3's is transparent.
        const bool changed = slot == 2 ? c[2] == 3 : c[slot] == 8;
        auto t = qv::solid(changed ? 0x20 + slot : 0x10 + slot, 8, 8, 0xFF0000FFu + slot);
        if (slot == 3) {
            std::vector<uint32_t> half(64, 0xFF00FF00u);
            std::fill(half.begin(), half.begin() + 32, 0x0000FF00u);
            t.texels = std::make_shared<const std::vector<uint32_t>>(half);
        }
        s.textures.push_back(t);
    }
    return s;
}

struct Job {
    qv::FakeClock time;
    swatches::Book book;
    FakePort* port = nullptr;
    explicit Job(std::function<SwatchScene(const SwatchView&)> script, bool hair_eyes = false) {
        naomi2::init_look_tables();
        auto p = std::make_unique<FakePort>();
        p->script = std::move(script);
        port = p.get();
        book.preview = std::move(p);
        book.clock = time.clock();
        book.has_hair_eyes = hair_eyes;
        book.job_fighter = 3;
        book.job_costume = 1;
    }
    void expect_left_alone() {
        EXPECT_TRUE(port->shown);
        EXPECT_FALSE(port->capture);
        EXPECT_TRUE(port->recorded.empty());
        EXPECT_EQ(port->scale, 1);
        EXPECT_EQ(port->yaw, 70.f);
        EXPECT_EQ(port->distance, 2.8f);
        EXPECT_EQ(port->height, 0.f);
    }
};

TEST(SwatchPasses, ColourPassMasksAndPixelOwnership) {
    Job j(colour_scene);
    swatches::Set out;
    ASSERT_TRUE(swatches::render_swatch_set(j.book, 3, 1, out, nullptr));
    // Ties go to the earlier slot, larger differences win, 48 owns nothing,
    // 29 pixels are too few.
    EXPECT_EQ(out.slots[0][0], hex(16 + 0, 32, 64));
    EXPECT_EQ(out.slots[1][0], hex(16, 32, 64));
    EXPECT_EQ(out.slots[2][0], -1);
    EXPECT_EQ(out.slots[3][0], -1);
    EXPECT_EQ(out.slots[0][5], hex(50, 1, 2));
    EXPECT_EQ(out.slots[1][15], hex(151, 1, 2));
    EXPECT_EQ(out.slots[0][16], -1);
    for (int slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        ASSERT_EQ(out.masks[slot + 2].size(), 1u);
        EXPECT_EQ(out.masks[slot + 2][0].hash, uint64_t(0x10 + slot));
        const auto& bits = out.masks[slot + 2][0].mask;
        EXPECT_EQ(std::count(bits.begin(), bits.end(), 1), slot == 3 ? 32 : 64);
    }
    // Choice 3 only for the slot that choice 8 left unmasked.
    int threes = 0;
    for (const auto& r : j.port->renders) threes += std::count(r.look.colours, r.look.colours + 4, 3) == 1;
    EXPECT_EQ(threes, 1);
    EXPECT_TRUE(out.masks[0].empty());
    EXPECT_EQ(out.hair[0], -1);
    j.expect_left_alone();
}

// The hair shows from 130 degrees only; the eyes change 11 pixels from
// every angle. Variant textures differ from the job look's in a 6 x 6 block.
SwatchScene feature_scene(const SwatchView& v) {
    SwatchScene s;
    if (v.scale != 5) return colour_scene(v);
    s.frame = qv::flat(kW, kH, rgb(100, 100, 100));
    for (uint32_t x = 0; x < 20 && v.look.hair && v.yaw == 130.f; ++x) s.frame.pixels[x] += v.look.hair * 60;
    for (uint32_t x = 0; x < 11 && v.look.eyes; ++x) s.frame.pixels[kW + x] += 90;
    std::vector<uint32_t> t(256, 0xFF404040u);
    if (v.look.hair)
        for (uint32_t y = 3; y < 9; ++y)
            for (uint32_t x = 3; x < 9; ++x) t[y * 16 + x] = v.look.hair == 1 ? 0xFF4040F0u : 0xFF404010u;
    s.textures.push_back(qv::tex(0x40 + v.look.hair, 16, 16, t));
    return s;
}

TEST(SwatchPasses, HairAndEyesTriedFromEveryAngleUntilSeen) {
    Job j(feature_scene, true);
    swatches::Set out;
    ASSERT_TRUE(swatches::render_swatch_set(j.book, 3, 1, out, nullptr));
    EXPECT_EQ(out.hair[0], hex(100, 100, 100));
    EXPECT_EQ(out.hair[1], hex(160, 100, 100));
    EXPECT_EQ(out.hair[2], hex(220, 100, 100));
    for (int e : out.eyes) EXPECT_EQ(e, -1);
    const std::vector<float> yaws(j.port->yaws.begin(), j.port->yaws.end() - 1);
    EXPECT_EQ(yaws, (std::vector<float>{90, 70, 130, 90, 70, 130}));
    ASSERT_EQ(out.masks[0].size(), 1u);
    EXPECT_EQ(out.masks[0][0].hash, 0x41u);
    EXPECT_EQ(std::count(out.masks[0][0].mask.begin(), out.masks[0][0].mask.end(), 1), 36);
    EXPECT_TRUE(out.masks[1].empty());
    // The colour pass was stored as provisional and reached the game.
    ASSERT_TRUE(j.book.sets.count(7));
    EXPECT_TRUE(j.book.sets[7].provisional);
    EXPECT_EQ(j.book.generation.load(), 1u);
    EXPECT_EQ(naomi2::swatch_colours[3][1][0].load(), hex(16, 32, 64));
    j.expect_left_alone();
}

TEST(SwatchPasses, FailuresLeaveThePreviewAsFound) {
    struct Case {
        const char* what;
        std::function<SwatchScene(const SwatchView&)> script;
    };
    const Case cases[] = {
        {"a choice render never arrives",
         [](const SwatchView& v) { return v.look.colours[0] == 5 ? SwatchScene{} : colour_scene(v); }},
        {"a hair frame of another size",
         [](const SwatchView& v) {
             SwatchScene s = feature_scene(v);
             if (v.scale == 5 && v.look.hair == 2) s.frame = qv::flat(kW, kH + 1, 0);
             return s;
         }},
        {"a choice frame of another size",
         [](const SwatchView& v) {
             SwatchScene s = colour_scene(v);
             if (v.look.colours[0] == 2 && v.look.colours[1] == 2) s.frame = qv::flat(kW, kH + 1, 0);
             return s;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Job j(c.script, true);
        swatches::Set out;
        EXPECT_FALSE(swatches::render_swatch_set(j.book, 3, 1, out, nullptr));
        j.expect_left_alone();
    }
}

TEST(SwatchPasses, ItemJobStartsFromTheSetsListsAndSkipsTheColours) {
    Job j(feature_scene, true);
    swatches::Set out;
    out.masks[0].push_back({0x41, 16, 16, std::vector<uint8_t>(256, 1)});
    naomi2::Vf4Look item{};
    item.items[0] = 4;
    ASSERT_TRUE(swatches::render_swatch_set(j.book, 3, 1, out, &item));
    for (const auto& r : j.port->renders) EXPECT_EQ(r.look.items[0], 4);
    EXPECT_EQ(out.slots[0][0], -1);
    ASSERT_EQ(out.masks[0].size(), 1u);  // the one it had already
    EXPECT_EQ(std::count(out.masks[0][0].mask.begin(), out.masks[0][0].mask.end(), 1), 256);
    EXPECT_TRUE(j.book.sets.empty());
    j.expect_left_alone();
}

// Pictures that take 300 ms each: a snapshot taken 250 ms after the clear
// would come before any picture begun after it.
struct SlowPictures : FakePort {
    qv::FakeClock* time = nullptr;
    int64_t cleared = 0;
    void clear_textures() override {
        FakePort::clear_textures();
        cleared = time->now;
    }
    // The renderer records on its own; whatever asks sees it.
    void catch_up() {
        const int64_t now = time->now, first = (cleared + 299) / 300;
        if (capture && shown && (first + 1) * 300 <= now)
            for (const auto& t : scene.textures) recorded[t.hash] = t;
    }
    uint64_t pictures() override {
        std::lock_guard<std::mutex> l(m);
        catch_up();
        return uint64_t(time->now / 300);
    }
    std::vector<swatches::TexRecord> textures() override {
        {
            std::lock_guard<std::mutex> l(m);
            catch_up();
        }
        return FakePort::textures();
    }
};

TEST(SwatchPasses, SnapshotWaitsForAPictureDrawnAfterTheClear) {
    qv::FakeClock time;
    time.now = 1000;
    swatches::Book book;
    auto p = std::make_unique<SlowPictures>();
    p->time = &time;
    p->script = colour_scene;
    p->capture = true;
    p->set_look(0, 0, naomi2::Vf4Look{});
    book.preview = std::move(p);
    book.clock = time.clock();
    const swatches::Snapshot s = swatches::snapshot_textures(book);
    EXPECT_EQ(s.size(), 5u);
    EXPECT_LT(time.now.load(), 1000 + 40000);
}

}  // namespace
