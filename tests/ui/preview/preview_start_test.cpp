// start_customise_preview: a preview per game path, its scale, shape,
// stage and idle flag, the test line, and a thread that cannot start.
#include "ui/preview/preview_impl.h"
#include "ui/preview/preview_start.h"

#include "board/board.h"

#include "preview_fake.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Holds all that the starter points at, each field beginning at a value the start is expected to
// change or keep, so an untouched field can be told from a written one. The starter keeps pointers
// to these members and its callbacks capture `this`, so a Rig must stay where it was built: a
// copy's starter would still work on the first Rig. `serial` must have at least three bytes,
// copied to 0x134 of a blank ROM.
struct Rig {
    naomi2::Board board{std::vector<uint8_t>{0xFE, 0xAF, 0x09, 0x00}, {}, {}};
    std::unique_ptr<vf4preview::Preview> slot;
    std::string slot_game, game = "/roms/vf4evoct.zip";
    uint64_t picture_number = 7;
    int32_t page_scale = 5;
    bool scale_fixed = false;
    int32_t stage = 4;
    int width = 1920, height = 1080;
    int swatch_reads = 0, made = 0;
    int64_t clock = 1000000;
    vf4preview::PreviewStarter starter;

    explicit Rig(const char* serial = "BFB") {
        board.media.rom.assign(0x1000, 0);
        std::memcpy(board.media.rom.data() + 0x134, serial, 3);
        starter.board = &board;
        starter.slot = &slot;
        starter.slot_game = &slot_game;
        starter.game = &game;
        starter.picture_number = &picture_number;
        starter.page_scale = &page_scale;
        starter.scale_fixed = &scale_fixed;
        starter.customize_stage = &stage;
        starter.window_size = [this](int& w, int& h) {
            w = width;
            h = height;
        };
        starter.read_swatch_file = [this] { ++swatch_reads; };
        // Every read of the clock moves it on by 2.5 ms.
        starter.now_ns = [this] { return clock += 2500000; };
        // Counts the requests for a maker, then hands out one whose loading fails with a null
        // machine. The tests so get a real Preview object with no game behind it.
        starter.maker = [this](const vf4preview::Preview&) -> vf4preview::MachineMaker {
            ++made;
            return [](const std::string&, vf4preview::Version&, std::string& error) {
                error = "made by the test";
                return std::unique_ptr<vf4preview::Machine>();
            };
        };
    }
};

TEST(PreviewStart, AnUnknownVersionMakesNothing) {
    Rig r("XYZ");
    vf4preview::start_customise_preview(r.starter);
    EXPECT_EQ(r.slot, nullptr);
    // Still the 7 the Rig began with: a start that makes nothing must not restart the picture
    // count.
    EXPECT_EQ(r.picture_number, 7u);
    EXPECT_EQ(r.made, 0);
}

TEST(PreviewStart, OnePreviewPerGamePath) {
    Rig r;
    vf4preview::start_customise_preview(r.starter);
    ASSERT_NE(r.slot, nullptr);
    vf4preview::Preview* first = r.slot.get();
    EXPECT_EQ(r.slot_game, r.game);
    EXPECT_EQ(r.picture_number, 0u);
    // The 1920 x 1080 window gives scale 3, which replaces the page's 5 as well, so page and
    // preview agree.
    EXPECT_EQ(r.page_scale, 3);
    EXPECT_EQ(first->scale, 3);
    EXPECT_FALSE(r.scale_fixed);
    EXPECT_EQ(first->shape, 2);
    EXPECT_EQ(first->impl->stage, 4);
    EXPECT_EQ(first->impl->idle, 1);
    EXPECT_EQ(r.swatch_reads, 1);
    // The same game: kept, and nothing of it touched.
    first->set_shown(false);
    // Stage and picture number are changed between the calls so that a second start which set the
    // preview up again would show in the checks below.
    r.stage = 9;
    r.picture_number = 12;
    vf4preview::start_customise_preview(r.starter);
    EXPECT_EQ(r.slot.get(), first);
    EXPECT_EQ(first->impl->stage, 4);
    // The first start left idle at 1; a 0 here shows that the repeated start did not set it again.
    EXPECT_EQ(first->impl->idle, 0);
    EXPECT_EQ(r.picture_number, 12u);
    EXPECT_EQ(r.swatch_reads, 1);
    // Another game: a new preview, shaped by the window of now.
    r.game = "/roms/vf4evo.zip";
    // 1440 x 1050 is about 1.37 to 1, against 1.78 before, and takes shape 0 instead of 2.
    r.width = 1440;
    r.height = 1050;
    vf4preview::start_customise_preview(r.starter);
    EXPECT_EQ(r.slot_game, r.game);
    EXPECT_EQ(r.slot->shape, 0);
    EXPECT_EQ(r.slot->impl->stage, 9);
    EXPECT_EQ(r.picture_number, 0u);
    // Three starts but two makers: the repeated game asked for none.
    EXPECT_EQ(r.made, 2);
}

TEST(PreviewStart, ScaleOverrideAndTestLine) {
    struct Case {
        const char* scale;
        // The override is held to 1..12, so 20 becomes 12 and 0 becomes 1, while 5 passes
        // unchanged.
        int32_t want;
    } cases[] = {{"20", 12}, {"0", 1}, {"5", 5}};
    for (const Case& c : cases) {
        Rig r;
        r.width = 0;  // a window of unknown size
        ::setenv("OMBREL_PREVIEW_SCALE", c.scale, 1);
        ::setenv("OMBREL_TEST_LOG", "1", 1);
        testing::internal::CaptureStderr();
        vf4preview::start_customise_preview(r.starter);
        const std::string log = testing::internal::GetCapturedStderr();
        ::unsetenv("OMBREL_PREVIEW_SCALE");
        ::unsetenv("OMBREL_TEST_LOG");
        // Checked after both variables are unset, since a failed ASSERT returns from the test and
        // would leave them set for later ones.
        ASSERT_NE(r.slot, nullptr) << c.scale;
        EXPECT_EQ(r.slot->scale, c.want) << c.scale;
        EXPECT_EQ(r.page_scale, c.want) << c.scale;
        EXPECT_TRUE(r.scale_fixed) << c.scale;
        EXPECT_EQ(r.slot->shape, 2) << c.scale;
        // One clock step of 2,500,000 ns lies between the two readings, hence exactly 2.5 ms;
        // another reading between them would print a longer time.
        EXPECT_NE(log.find("(test) start_preview took 2.5 ms\n"), std::string::npos) << log;
    }
}

// Run by CTest in a process whose threads cannot get a stack: the program
// goes on with no preview.
TEST(PreviewStart, DISABLED_AThreadThatCannotStartLeavesNoPreview) {
    Rig r;
    ::setenv("OMBREL_TEST_LOG", "1", 1);
    testing::internal::CaptureStderr();
    vf4preview::start_customise_preview(r.starter);
    const std::string log = testing::internal::GetCapturedStderr();
    ::unsetenv("OMBREL_TEST_LOG");
    EXPECT_EQ(r.slot, nullptr);
    // The path must stay empty too: a recorded path would make the next start take this game for
    // one that already has its preview.
    EXPECT_TRUE(r.slot_game.empty());
    EXPECT_NE(log.find("preview: none (thread constructor failed)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("(test) start_preview took"), std::string::npos) << log;
}

}  // namespace
