// The preview on a real hidden board: host writes reach incremental
// snapshots, and the stand-in set drives the preview through its ways.
#include "ui/preview/preview.h"
#include "ui/preview/preview_board.h"
#include "ui/preview/preview_impl.h"

#include "board/board.h"
#include "board/romset/romset.h"
#include "cpu/rec/rec.h"
#include "game/looks.h"
#include "game/vf4.h"
#include "tests/board/media/cart_sets.h"
#include "tests/support/test_dir.h"
#include "tests/support/zip_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace {

// A write through vf4_poke sends the recompiler's notice, which stamps the
// page: the next save into the same vector carries it to another board.
TEST(PreviewBoard, PokeReachesTheNextSnapshotInTheSameVector) {
    const std::vector<uint8_t> spin = {0xFE, 0xAF, 0x09, 0x00};  // bra . ; nop
    naomi2::Board a(spin, {}, {}), b(spin, {}, {});
    a.reset();
    b.reset();
    sh4rec::Rec rec(*sh4rec::test_config());
    a.cpu.rec = &rec;
    std::vector<uint8_t> snapshot;
    a.save_state(snapshot);
    const uint32_t word = 0x1234ABCD;
    const uint8_t byte = 0x5A;
    ASSERT_EQ(naomi2::vf4_poke(a, 0x241D2C, &word, 4), 4u);
    ASSERT_EQ(naomi2::vf4_poke(a, 0x1F3184 + 4095, &byte, 1), 1u);  // the last byte of a page
    a.save_state(snapshot);
    ASSERT_TRUE(b.load_state(snapshot.data(), snapshot.size()));
    uint32_t got = 0;
    std::memcpy(&got, b.system_ram.data() + 0x241D2C, 4);
    EXPECT_EQ(got, word);
    EXPECT_EQ(b.system_ram[0x1F3184 + 4095], byte);
    a.cpu.rec = nullptr;
}

const std::string kZip = std::string(QV_BINARY_DIR) + "/tests/preview/roms/vf4evoct.zip";

// Waits for the request to be taken and its first picture ready (state 3);
// false on state 4 or when the thread makes no such progress at all.
bool wait_ready(vf4preview::Preview& p, uint64_t request) {
    for (int i = 0; i < 240000; ++i) {
        if (p.taken() == request && p.state.load() == 3)
            return true;
        if (p.taken() == request && p.state.load() == 4)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The centre pixel of request `request`'s ready picture.
uint32_t ready_centre(vf4preview::Preview& p, uint64_t request) {
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    if (!p.ready_picture(request, px, w, h) || px.size() < size_t{w} * h || w == 0)
        return 0;
    return px[size_t{h / 2} * w + w / 2];
}

// The stand-in's texture word in a snapshot: the pixel it paints from
// player 1's colour word during the loading.
uint16_t painted(const std::vector<uint8_t>& snapshot) {
    const size_t at = vf4preview::kSnapshotHeader + naomi2::Board::kSystemRamBytes + naomi2::Board::kWaveRamBytes +
                      0xC00000;
    uint16_t v = 0;
    if (snapshot.size() >= at + 2)
        std::memcpy(&v, snapshot.data() + at, 2);
    return v;
}

// A cartridge set of made-up chips whose program chip starts with `serial`.
void write_cart(const std::string& path, const char* serial) {
    media_test::SetOptions o;
    o.program.assign(0x1000, 0);
    std::memcpy(o.program.data() + 0x134, serial, 3);
    ASSERT_TRUE(zipw::write_file(path, zipw::make_zip(media_test::set_members(media_test::m2_list(), o))));
}

TEST(PreviewBoard, LoadingFailuresGiveTheirTexts) {
    const std::string naomi2 = std::string(QV_BINARY_DIR) + "/tests/preview/roms/naomi2.zip";
    struct Case {
        const char* name;
        bool bios;
        const char* serial;
        const char* error;  // none: the BIOS loader's own text
    } cases[] = {
        {"no_bios", false, "BFB", nullptr},
        {"tuned_cart", true, "BHX", "no preview for this version"},
        {"unknown", true, "XYZ", "no preview for this version"},
    };
    for (const Case& c : cases) {
        TestDir dir;
        std::filesystem::remove(dir.file("naomi2.zip"));
        if (c.bios)
            std::filesystem::copy_file(naomi2, dir.file("naomi2.zip"));
        write_cart(dir.file("vf4evoct.zip"), c.serial);
        std::string want = c.error ? c.error : "";
        if (!c.error) {
            BiosImages images;
            ASSERT_FALSE(naomi2::load_bios_and_eeproms(images, dir.file("vf4evoct.zip")));
            want = images.error;
        }
        vf4preview::Version v;
        std::string error;
        EXPECT_EQ(vf4preview::make_board_machine(dir.file("vf4evoct.zip"), {}, v, error), nullptr) << c.name;
        EXPECT_EQ(error, want) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        // Through the preview's thread: state 4, the error and its line.
        vf4preview::Preview p;
        testing::internal::CaptureStderr();
        p.start(dir.file("vf4evoct.zip"), vf4preview::board_machine_maker({}));
        for (int i = 0; i < 60000 && p.state.load() != 4; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(p.state.load(), 4) << c.name;
        EXPECT_EQ(p.error(), want) << c.name;
        EXPECT_NE(log.find("preview: none (" + want + ")\n"), std::string::npos) << log;
    }
}

TEST(PreviewBoard, SetNameOfTheZip) {
    const struct {
        const char* zip;
        const char* set;
    } cases[] = {{"/roms/vf4evoct.zip", "vf4evoct"}, {"C:\\games\\x.zip", "x"}, {"x.zip", "x"},
                 {"/roms/abc", "abc"}, {"/roms/my_set.zip", "my_set"}};
    for (const auto& c : cases) EXPECT_EQ(vf4preview::set_name_of(c.zip), c.set) << c.zip;
}

uint16_t paint_of(uint16_t colour_word) { return uint16_t(uint16_t(colour_word * 0x9E37u) | 0x8410u); }

TEST(PreviewBoard, StandInThroughEveryWay) {
    ::setenv("OMBREL_TEST_LOG", "1", 1);
    vf4preview::Preview p;
    ::unsetenv("OMBREL_TEST_LOG");
    p.scale = 1;
    testing::internal::CaptureStderr();
    p.start(kZip, vf4preview::board_machine_maker({.scale = 1, .shape = 0, .use_gpu = 0}));
    // The first request: the full way, to a fight with pictures queued.
    ASSERT_TRUE(wait_ready(p, 1)) << p.error() << testing::internal::GetCapturedStderr();
    for (int i = 0; i < 100000 && !p.take_due_picture(INT64_MAX); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        std::lock_guard<std::mutex> lock(p.impl->mutex);
        EXPECT_EQ(p.impl->pictures.picture_number, 1u);
        EXPECT_EQ(p.impl->pictures.shown_width, 640u);
        EXPECT_EQ(p.impl->pictures.shown_height, 480u);
    }
    EXPECT_EQ(p.item_list(4, 2), (std::vector<uint8_t>{2}));
    // A second fighter: the full way again, which proves the short way.
    naomi2::Vf4Look plain{};
    ASSERT_EQ(p.set_look(1, 0, plain), 2u);
    ASSERT_TRUE(wait_ready(p, 2)) << p.error();
    EXPECT_EQ(p.impl->short_way[0].valid, 1);
    // The fighter choice, a host write, is in the fight's snapshot, which
    // was saved over the first fighter's.
    EXPECT_EQ(p.impl->ready_snapshot[vf4preview::kSnapshotHeader + 0x247B85], 1);
    EXPECT_EQ(p.impl->short_way[0].refused, 0);
    // A third fighter goes the short way.
    ASSERT_EQ(p.set_look(2, 0, plain), 3u);
    ASSERT_TRUE(wait_ready(p, 3)) << p.error();
    const uint32_t before = ready_centre(p, 3);
    EXPECT_EQ(painted(p.impl->ready_snapshot), paint_of(0));
    // A colour alone: patched into the fight's video memory, no new Ready.
    naomi2::Vf4Look coloured{};
    coloured.colours[0] = 3;
    ASSERT_EQ(p.set_look(2, 0, coloured), 4u);
    ASSERT_TRUE(wait_ready(p, 4)) << p.error();
    EXPECT_EQ(painted(p.impl->ready_snapshot), paint_of(3));
    EXPECT_NE(ready_centre(p, 4), before);
    const std::string log = testing::internal::GetCapturedStderr();
    size_t at = 0;
    std::vector<std::string> readies;
    while ((at = log.find("(test) preview: to Ready", at)) != std::string::npos) {
        const size_t end = log.find(" in ", at);
        readies.push_back(log.substr(at + 24, end - at - 24));
        ++at;
    }
    EXPECT_EQ(readies, (std::vector<std::string>{"", "", " the short way"})) << log;
}

}  // namespace
