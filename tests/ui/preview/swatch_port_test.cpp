// The swatch worker on a real preview thread over a scripted board: the
// port's calls reach the preview, and one set job gives the board's colours
// and the textures each colour slot owns.
#include "ui/preview/swatch_port.h"

#include "ui/preview/preview_impl.h"

#include "preview_fake.h"

#include <gtest/gtest.h>

#include <chrono>
#include <system_error>
#include <thread>

namespace {

using vf4test::FakeMachine;

// The colour a slot shows with a choice on the scripted board.
uint32_t slot_colour(int slot, int choice) {
    return uint32_t(20 + 50 * slot) << 16 | uint32_t(10 + 12 * choice) << 8 | uint32_t(200 - 5 * choice);
}

// A word of bytes R, G, B, A from 0xRRGGBB.
uint32_t word(uint32_t rgb) { return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16 | 0xFF000000u; }

// A board whose picture is four 8 x 8 quarters in the colours of the four
// slots, on a grey band, and whose renderer keeps one 4 x 4 texture a slot
// (its hash naming slot and choice) and one texture every look shares.
class PaintedBoard : public FakeMachine {
public:
    std::mutex kept_mutex;
    std::map<uint64_t, vf4preview::KeptTexture> kept;
    std::atomic<int> forgets{0};

    static uint64_t hash_of(int slot, int choice) { return 0x1000u * uint64_t(slot + 1) + uint64_t(choice); }

    vf4preview::Drawn draw(float, uint64_t, std::vector<uint32_t>& px) override {
        px.assign(16 * 20, word(0x808080));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const int slot = (y / 8) * 2 + x / 8;
                px[size_t(y) * 16 + size_t(x)] = word(slot_colour(slot, shown.colours[slot]));
            }
        std::lock_guard<std::mutex> lock(kept_mutex);
        for (int slot = 0; slot < 4; ++slot) {
            const uint64_t h = hash_of(slot, shown.colours[slot]);
            kept[h] = {h, 0x08000000, 0, 4, 4,
                       std::make_shared<const std::vector<uint32_t>>(16, word(slot_colour(slot, shown.colours[slot])))};
        }
        kept[7] = {7, 0x08000000, 0, 4, 4, std::make_shared<const std::vector<uint32_t>>(16, word(0x808080))};
        vf4preview::Drawn d;
        d.width = 16;
        d.height = 20;
        return d;
    }
    std::vector<vf4preview::KeptTexture> kept_textures() override {
        std::lock_guard<std::mutex> lock(kept_mutex);
        std::vector<vf4preview::KeptTexture> out;
        for (const auto& [h, k] : kept)
            out.push_back(k);
        return out;
    }
    void forget_kept_textures() override {
        std::lock_guard<std::mutex> lock(kept_mutex);
        kept.clear();
        forgets.fetch_add(1);
    }
};

// A maker handing out one board, reachable through `board` while the
// preview lives; `fail` makes the loading fail instead.
vf4preview::MachineMaker maker(PaintedBoard*& board, bool fail = false) {
    auto holder = std::make_shared<std::unique_ptr<PaintedBoard>>(std::make_unique<PaintedBoard>());
    board = holder->get();
    return [holder, fail](const std::string&, vf4preview::Version& v, std::string& error) {
        std::unique_ptr<vf4preview::Machine> m;
        if (fail) {
            error = "no such game";
            return m;
        }
        v = vf4preview::Version{vf4test::kWordA, vf4test::kStage, 0,   vf4test::kScene, -1, vf4test::kBlock,
                                false,           vf4test::kTable, vf4test::kIndex};
        m = std::move(*holder);
        return m;
    };
}

template <class F>
bool until(F f) {
    for (int i = 0; i < 20000; ++i) {
        if (f())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST(SwatchPort, CallsReachThePreview) {
    PaintedBoard* board = nullptr;
    vf4preview::SwatchPort port(maker(board));
    port.set_camera(90.f, 3.1f, 0.25f);
    port.set_scale(5);
    port.set_capture(true);
    port.set_shown(false);
    EXPECT_TRUE(port.paused());
    port.set_shown(true);
    EXPECT_FALSE(port.paused());
    port.start("/x/vf4evoct.zip");
    naomi2::Vf4Look look{};
    look.colours[2] = 6;
    const uint64_t r = port.set_look(3, 0, look);
    swatches::Frame f;
    ASSERT_TRUE(until([&] { return port.ready_frame(r, f); }));
    EXPECT_EQ(f.width, 16u);
    EXPECT_EQ(f.height, 20u);
    EXPECT_EQ(f.pixels[8 * 16], word(slot_colour(2, 6)));
    EXPECT_FALSE(port.ready_frame(r + 1, f));
    EXPECT_FALSE(port.failed());
    // Pictures go on being finished while the look is shown, and the kept
    // textures are the board's, copied.
    const uint64_t seen = port.pictures();
    ASSERT_TRUE(until([&] { return port.pictures() >= seen + 2; }));
    // The board may have drawn a picture in the first look before this one
    // reached it, so it may also keep slot 2's first texture; its kept set
    // stops changing once this look is shown.
    std::vector<swatches::TexRecord> t = port.textures();
    {
        std::lock_guard<std::mutex> lock(board->kept_mutex);
        ASSERT_EQ(t.size(), board->kept.size());
        for (const swatches::TexRecord& x : t) {
            ASSERT_EQ(board->kept.count(x.hash), 1u);
            ASSERT_TRUE(x.texels);
            EXPECT_EQ(*x.texels, *board->kept[x.hash].texels);
        }
    }
    EXPECT_GE(t.size(), 5u);
    EXPECT_TRUE(std::any_of(t.begin(), t.end(), [](const swatches::TexRecord& x) {
        return x.hash == PaintedBoard::hash_of(2, 6) && x.width == 4 && x.texels && x.texels->size() == 16;
    }));
    port.clear_textures();
    EXPECT_EQ(board->forgets.load(), 1);
    const vf4preview::Preview::Impl& p = *port.preview().impl;
    EXPECT_EQ(p.yaw.load(), 90.f);
    EXPECT_EQ(p.distance.load(), 3.1f);
    EXPECT_EQ(p.height.load(), 0.25f);
    EXPECT_EQ(p.scale_request.load(), 5);
    EXPECT_EQ(p.texture_option.load(), 1);
    EXPECT_EQ(port.preview().scale, 1);
}

TEST(SwatchPort, ALoadingThatFailsIsAFailedPreview) {
    PaintedBoard* board = nullptr;
    vf4preview::SwatchPort port(maker(board, true));
    EXPECT_TRUE(port.textures().empty());  // no board yet: nothing kept
    port.start("/x/none.zip");
    ASSERT_TRUE(until([&] { return port.failed(); }));
    swatches::Frame f;
    EXPECT_FALSE(port.ready_frame(port.set_look(0, 0, naomi2::Vf4Look{}), f));
    EXPECT_TRUE(port.textures().empty());
    port.clear_textures();
}

// Run by CTest in a process whose threads cannot get a stack: a preview
// thread that cannot be made is a failed preview at once, so the worker's
// renders give up instead of waiting out their 40 s each.
TEST(SwatchPort, DISABLED_AThreadThatCannotStartIsAFailedPreview) {
    PaintedBoard* board = nullptr;
    vf4preview::SwatchPort port(maker(board));
    bool thrown = false;
    try {
        port.start("/x/vf4evoct.zip");
    } catch (const std::system_error& e) {
        thrown = std::string(e.what()).find("thread constructor failed") != std::string::npos;
    }
    EXPECT_TRUE(thrown);
    EXPECT_TRUE(port.failed());
    swatches::Frame f;
    EXPECT_FALSE(port.ready_frame(port.set_look(0, 0, naomi2::Vf4Look{}), f));
}

TEST(SwatchPort, ASetJobOnARealPreviewGivesTheBoardsColours) {
    naomi2::init_look_tables();
    PaintedBoard* board = nullptr;
    swatches::Book book;
    book.game_path = "/x/vf4evoct.zip";
    book.choices = 16;
    book.has_hair_eyes = false;
    book.make_port = vf4preview::swatch_port_maker(maker(board));
    // Steady time, with the snapshot's settling wait cut short; the waits
    // for finished pictures still hold.
    book.clock.sleep_ms = [](int64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(ms, 5))); };
    const uint64_t generation = book.generation.load();
    swatches::Set out;
    EXPECT_FALSE(swatches::swatches_start(book, 5, 1, out));
    ASSERT_TRUE(until([&] { return book.generation.load() > generation; }));
    ASSERT_TRUE(swatches::swatches_start(book, 5, 1, out));
    EXPECT_FALSE(out.provisional);
    for (int slot = 0; slot < 4; ++slot) {
        for (int choice = 0; choice < 16; ++choice)
            EXPECT_EQ(out.slots[slot][choice], int(slot_colour(slot, choice))) << slot << " " << choice;
        EXPECT_EQ(out.slots[slot][16], -1);
        ASSERT_EQ(out.masks[slot + 2].size(), 1u) << slot;
        EXPECT_EQ(out.masks[slot + 2][0].hash, PaintedBoard::hash_of(slot, 0));
        EXPECT_EQ(out.masks[slot + 2][0].mask, std::vector<uint8_t>(16, 1));
        EXPECT_EQ(naomi2::swatch_colours[5][1][slot].load(), int32_t(slot_colour(slot, 0)));
    }
    // Afterwards the worker waits with its preview paused, not capturing,
    // at scale 1 and yaw 70.
    vf4preview::SwatchPort* port = nullptr;
    {
        std::lock_guard<std::mutex> lock(book.mutex);
        ASSERT_TRUE(book.preview);
        port = static_cast<vf4preview::SwatchPort*>(book.preview.get());
    }
    ASSERT_TRUE(until([&] { return port->paused(); }));
    const vf4preview::Preview::Impl& p = *port->preview().impl;
    // The thread waits once it has seen the pause.
    ASSERT_TRUE(until([&] {
        std::lock_guard<std::mutex> lock(port->preview().impl->mutex);
        return p.idle_waits > 0;
    }));
    // Its pictures, which nobody shows, went as they were finished: none
    // finished is left queued, and no spare buffer is kept while paused.
    {
        std::lock_guard<std::mutex> lock(port->preview().impl->mutex);
        EXPECT_TRUE(std::none_of(p.pictures.queue.begin(), p.pictures.queue.end(),
                                 [](const vf4preview::Picture& q) { return q.done != 0; }));
        EXPECT_TRUE(p.pictures.pixel_pool.empty());
    }
    EXPECT_EQ(p.texture_option.load(), 0);
    EXPECT_EQ(p.scale_request.load(), 1);
    EXPECT_EQ(p.yaw.load(), 70.f);
}

}  // namespace
