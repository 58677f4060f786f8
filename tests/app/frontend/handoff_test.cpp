// The frame hand-off: canned tile-accelerator frames through the frame
// queue, the drawing thread and the CPU raster; pictures in key order; the
// video memory brought up to date from the page stamps; the game thread's
// hold handshake; an unchanged picture given the last drawing's pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "app/frontend/frontend_draw.h"
#include "app/frontend/frontend_game.h"
#include "board/board.h"
#include "tests/support/ta_builder.h"

namespace {

using namespace frontend;
using qvtest::TaList;
using qvtest::TaStream;

// A full-screen opaque strip of one packed colour (ARGB).
naomi2::Ta::Frame strip_frame(uint32_t argb) {
    naomi2::Ta::Frame f;
    TaStream s;
    s.polygon(TaList::opaque)
        .set(1, 0xE0000000u)
        .set(2, 0x20800000u)
        .vertex_at(0, 0, 1, {0, 0, argb})
        .vertex_at(640, 0, 1, {0, 0, argb})
        .vertex_at(0, 480, 1, {0, 0, argb})
        .vertex_at(640, 480, 1, {0, 0, argb}, true)
        .end_of_list();
    f.fifo = s.bytes();
    return f;
}

std::unique_ptr<DrawRecord> record(FrameQueue& q, uint32_t argb, bool boot = false, uint64_t generation = 0) {
    std::unique_ptr<DrawRecord> r = q.take_free();
    r->frame = strip_frame(argb);
    r->vram.assign(0x1000000, 0);
    r->boot = boot;
    r->generation = generation;
    return r;
}

uint32_t centre(const Picture& p) { return p.pixels[size_t(p.height / 2) * p.width + p.width / 2]; }

TEST(Handoff, FramesAreDrawnInOrderAndTheBootFrameIsNeverShown) {
    FrameQueue frames;
    PictureBox pictures;
    DrawSettings settings;
    settings.aspect = 0;
    settings.scale = 1;
    DrawingThread drawing(frames, pictures, settings);
    drawing.start();
    frames.push(record(frames, 0xFF00FF00u, true));  // the boot frame: green, drawn unseen
    frames.push(record(frames, 0xFF2040C0u));
    uint64_t last = 0;
    std::unique_ptr<Picture> p;
    while (!(p = pictures.take(last, 1000))) {
    }
    EXPECT_EQ(p->key, 1u);  // the boot frame took no key
    EXPECT_EQ(p->width, 640u);
    EXPECT_EQ(centre(*p), 0xFFC04020u);  // bytes 20 40 C0 FF
    last = p->key;
    frames.push(record(frames, 0xFFE0A002u, false, 1));  // a new game generation
    while (!(p = pictures.take(last, 1000))) {
    }
    EXPECT_EQ(p->key, 2u);
    EXPECT_EQ(centre(*p), 0xFF02A0E0u);
    frames.stop();
    EXPECT_TRUE(drawing.stop(4000));
    EXPECT_EQ(drawing.drawn(), 2u);
}

// The 3D renderer row: a change of the choice reaches the next picture
// with a raster made for it. With no Vulkan driver to be found, a GPU
// choice falls back to the CPU raster, which the thread reports, and the
// CPU choice clears the report again.
TEST(Handoff, ARendererChoiceMakesTheRasterAgain) {
    setenv("VK_ICD_FILENAMES", "/nonexistent/icd.json", 1);
    setenv("VK_DRIVER_FILES", "/nonexistent/icd.json", 1);
    FrameQueue frames;
    PictureBox pictures;
    DrawSettings settings;
    settings.aspect = 0;
    settings.scale = 1;
    DrawingThread drawing(frames, pictures, settings);
    drawing.start();
    uint64_t last = 0;
    auto draw_one = [&](uint32_t argb) {
        frames.push(record(frames, argb));
        std::unique_ptr<Picture> p;
        while (!(p = pictures.take(last, 1000))) {
        }
        last = p->key;
        return centre(*p);
    };
    struct Step {
        uint8_t gpu, card_only;
        int remade;
        bool fell_back;
    };
    for (const Step& k : {Step{0, 0, 0, false}, Step{1, 0, 1, true}, Step{1, 0, 1, true}, Step{1, 1, 2, true},
                          Step{0, 0, 3, false}}) {
        settings.gpu = k.gpu;
        settings.graphics_card_only = k.card_only;
        EXPECT_EQ(draw_one(0xFF2040C0u), 0xFFC04020u);
        EXPECT_EQ(drawing.rasters_remade(), k.remade) << int(k.gpu) << int(k.card_only);
        EXPECT_EQ(drawing.gpu_fell_back(), k.fell_back) << int(k.gpu) << int(k.card_only);
    }
    frames.stop();
    EXPECT_TRUE(drawing.stop(4000));
    unsetenv("VK_ICD_FILENAMES");
    unsetenv("VK_DRIVER_FILES");
}

// The Quality page's renderer row reads the report for the choice in force:
// a choice made after a fall-back reads as not fallen back until its raster
// has been made and has failed too, before any picture is drawn (the menu
// stands the game).
TEST(Handoff, AFallBackIsReportedForTheChoiceItHappenedTo) {
    setenv("VK_ICD_FILENAMES", "/nonexistent/icd.json", 1);
    setenv("VK_DRIVER_FILES", "/nonexistent/icd.json", 1);
    FrameQueue frames;
    PictureBox pictures;
    DrawSettings settings;
    settings.aspect = 0;
    settings.scale = 1;
    settings.gpu = 1;
    settings.graphics_card_only = 1;  // Auto
    DrawingThread drawing(frames, pictures, settings);
    drawing.start();
    uint64_t last = 0;
    auto draw_one = [&] {
        frames.push(record(frames, 0xFF2040C0u));
        std::unique_ptr<Picture> p;
        while (!(p = pictures.take(last, 1000))) {
        }
        last = p->key;
    };
    draw_one();
    EXPECT_TRUE(drawing.gpu_fell_back());
    settings.graphics_card_only = 0;  // GPU chosen: nothing tried yet
    EXPECT_FALSE(drawing.gpu_fell_back());
    draw_one();
    EXPECT_TRUE(drawing.gpu_fell_back());
    settings.gpu = 0;  // CPU
    EXPECT_FALSE(drawing.gpu_fell_back());
    draw_one();
    EXPECT_FALSE(drawing.gpu_fell_back());
    frames.stop();
    EXPECT_TRUE(drawing.stop(4000));
    unsetenv("VK_ICD_FILENAMES");
    unsetenv("VK_DRIVER_FILES");
}

TEST(Handoff, PicturesPassOnlyInKeyOrder) {
    PictureBox box;
    auto pic = [](uint64_t k) {
        auto p = std::make_unique<Picture>();
        p->key = k;
        return p;
    };
    box.open(1);
    box.open(2);
    box.open(3);
    box.finish(2, pic(2));
    EXPECT_EQ(box.take(0, 0), nullptr);  // 1 is not finished: 2 waits
    box.finish(3, pic(3));
    box.finish(1, pic(1));
    std::unique_ptr<Picture> p = box.take(0, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->key, 3u);  // the newest of the run
    box.open(4);
    box.finish(4, nullptr);  // a key never drawn lets the rest go on
    box.open(5);
    box.finish(5, pic(5));
    p = box.take(3, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->key, 5u);
}

TEST(Handoff, TheQueueDropsTheOldestWhenTheDrawingFallsBehind) {
    FrameQueue q;
    for (uint32_t i = 0; i < 5; ++i) {
        std::unique_ptr<DrawRecord> r = q.take_free();
        r->field = i;
        q.push(std::move(r));
    }
    EXPECT_EQ(q.dropped(), 2u);
    EXPECT_EQ(q.pop()->field, 2u);
}

TEST(Handoff, VideoMemoryFollowsThePageStamps) {
    naomi2::Board board({}, {}, {});
    board.reset();
    DrawRecord a, b;
    board.texture_ram[0] = 1;
    board.texture_ram[0x5000] = 2;
    bring_vram_up_to_date(board, a);
    EXPECT_EQ(a.vram[0], 1);
    EXPECT_EQ(a.vram[0x5000], 2);
    // A write through the stamping path after the copy: only b and the next
    // copy of a see it; a page written without a stamp stays as copied.
    board.texture_ram[0x5000] = 3;
    board.vram_stamps[5] = board.vram_stamp;
    board.texture_ram[0x9000] = 4;
    bring_vram_up_to_date(board, b);
    EXPECT_EQ(b.vram[0x5000], 3);
    EXPECT_EQ(b.vram[0x9000], 4);  // b's first copy takes every page
    bring_vram_up_to_date(board, a);
    EXPECT_EQ(a.vram[0x5000], 3);
    EXPECT_EQ(a.vram[0x9000], 0);
}

// The background plane alone, its colour read from video memory: the
// parameter words at address 0 (ISP/TSP/TCW, then three vertices of x, y,
// z and a packed colour).
naomi2::Ta::Frame plane_frame(uint8_t other_register) {
    naomi2::Ta::Frame f;
    const uint32_t tag = 0x01000000u;  // one skipped word: the colour
    std::memcpy(f.regs.data() + 0x08C, &tag, 4);
    f.regs[0x100] = other_register;  // a register the picture does not read
    return f;
}

// A word at parameter address a, written as the board writes: stamped.
void put_param(naomi2::Board& board, uint32_t a, uint32_t v) {
    const uint32_t at = a * 2;  // below 4 MiB the 32-bit path interleaves by two
    std::memcpy(board.texture_ram.data() + at, &v, 4);
    board.vram_stamps[at / naomi2::Board::kPageBytes] = board.vram_stamp;
}

void put_plane(naomi2::Board& board, uint32_t argb) {
    put_param(board, 4, 0x20800000u);  // one/zero blend
    const float xy[3][2] = {{0, 0}, {640, 0}, {0, 480}};
    for (uint32_t i = 0; i < 3; ++i) {
        uint32_t x, y;
        std::memcpy(&x, &xy[i][0], 4);
        std::memcpy(&y, &xy[i][1], 4);
        put_param(board, 12 + 16 * i, x);
        put_param(board, 16 + 16 * i, y);
        put_param(board, 24 + 16 * i, argb);
    }
}

// A frame, video memory and inputs like the last drawing's give its pixels
// without drawing again; any change among them is drawn. Each step is one
// record from the board's memory, as the game thread makes it.
TEST(Handoff, AnUnchangedPictureIsGivenTheLastDrawingsPixels) {
    naomi2::Board board({}, {}, {});
    board.reset();
    FrameQueue frames;
    PictureBox pictures;
    DrawSettings settings;
    settings.aspect = 0;
    settings.scale = 1;
    DrawingThread drawing(frames, pictures, settings);
    drawing.start();
    const uint32_t blue = 0xFF2040C0u, amber = 0xFFE0A002u;
    auto shown = [](uint32_t argb) { return 0xFF000000u | (argb & 0xFF) << 16 | (argb & 0xFF00) | (argb >> 16 & 0xFF); };
    struct Step {
        const char* what;
        int plane;  // colour written to the plane, 0: none
        uint8_t other_register;
        int32_t scale;
        uint64_t generation;
        uint32_t want;
        uint64_t repeated;  // pictures given so far without drawing
    };
    const Step steps[] = {
        {"first", int(blue), 0, 1, 0, blue, 0},
        {"the first drawing readied the match tables", 0, 0, 1, 0, blue, 0},
        {"unchanged", 0, 0, 1, 0, blue, 1},
        {"the same bytes written again", int(blue), 0, 1, 0, blue, 2},
        {"memory changed", int(amber), 0, 1, 0, amber, 2},
        {"unchanged after the change", 0, 0, 1, 0, amber, 3},
        {"another frame, memory as before", int(blue), 1, 1, 0, blue, 3},
        {"that frame, memory like the copy's", int(amber), 1, 1, 0, amber, 3},
        {"another scale", 0, 1, 2, 0, amber, 3},
        {"another generation", 0, 1, 2, 1, amber, 3},
        {"the new generation readied them again", 0, 1, 2, 1, amber, 3},
        {"unchanged at the end", 0, 1, 2, 1, amber, 4},
    };
    uint64_t last = 0;
    for (const Step& k : steps) {
        if (k.plane != 0) put_plane(board, uint32_t(k.plane));
        settings.scale = k.scale;
        std::unique_ptr<DrawRecord> r = frames.take_free();
        r->frame = plane_frame(k.other_register);
        r->generation = k.generation;
        bring_vram_up_to_date(board, *r);
        frames.push(std::move(r));
        std::unique_ptr<Picture> p;
        while (!(p = pictures.take(last, 1000))) {
        }
        last = p->key;
        EXPECT_EQ(p->width, 640u * uint32_t(k.scale)) << k.what;
        EXPECT_EQ(centre(*p), shown(k.want)) << k.what;
        EXPECT_EQ(drawing.repeated(), k.repeated) << k.what;
        pictures.give_back(std::move(p));  // as the window hands back the picture it stops showing
    }
    frames.stop();
    EXPECT_TRUE(drawing.stop(4000));
}

TEST(GameThread, AHoldEndsWhenQuitting) {
    naomi2::Board board({}, {}, {});
    board.reset();
    board.field_hook = [&board] {
        board.cpu.running = 0;
        board.cpu.budget = 0;
    };
    FrameQueue frames;
    GameThread game(board, frames);
    game.start(nullptr);
    game.allow(3);
    while (game.field_count() < 3) std::this_thread::yield();
    EXPECT_TRUE(game.hold());
    game.allow(10);
    EXPECT_EQ(game.field_count(), 3u);  // held: no field runs
    game.release();
    while (game.field_count() < 10) std::this_thread::yield();
    // A hold asked while quitting returns at once instead of waiting.
    std::thread quitter([&] { EXPECT_TRUE(game.stop(4000)); });
    quitter.join();
    EXPECT_FALSE(game.hold());
}

// Online play runs fields on the main thread while the game is held: they
// count, and the count put back to 0 after the match still counts in the
// fields run.
TEST(GameThread, FieldsRunElsewhereAndACountPutBack) {
    naomi2::Board board({}, {}, {});
    board.reset();
    board.field_hook = [&board] {
        board.cpu.running = 0;
        board.cpu.budget = 0;
    };
    FrameQueue frames;
    GameThread game(board, frames);
    game.start(nullptr);
    game.allow(3);
    while (game.field_count() < 3) std::this_thread::yield();
    ASSERT_TRUE(game.hold());
    game.add_fields(5);
    EXPECT_EQ(game.field_count(), 8u);
    EXPECT_EQ(game.fields_run(), 8u);
    game.booting = 0;
    game.restart_count();
    EXPECT_EQ(game.field_count(), 0u);
    EXPECT_EQ(game.fields_run(), 8u);
    EXPECT_EQ(game.booting.load(), 1);
    game.release();
    game.allow(4);
    while (game.field_count() < 4) std::this_thread::yield();
    ASSERT_TRUE(game.stop(4000));
    EXPECT_EQ(game.field_count(), 4u);
    EXPECT_EQ(game.fields_run(), 12u);
}

// A new shape of picture: the records still waiting are dropped and
// reused; the next one pushed is the next one drawn.
TEST(FrameQueue, WaitingRecordsAreDropped) {
    FrameQueue q;
    for (uint64_t g = 1; g <= 2; ++g) {
        std::unique_ptr<DrawRecord> r = q.take_free();
        r->generation = g;
        q.push(std::move(r));
    }
    q.drop_waiting();
    EXPECT_EQ(q.dropped(), 2u);
    std::unique_ptr<DrawRecord> r = q.take_free();
    r->generation = 3;
    q.push(std::move(r));
    std::unique_ptr<DrawRecord> next = q.pop();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->generation, 3u);
}

TEST(GameThread, TheServiceRequestHoldsTestForTenFieldsAfterTheBoot) {
    naomi2::Board board({}, {}, {});
    board.reset();
    std::vector<uint32_t> seen;
    board.field_hook = [&board, &seen] {
        seen.push_back(board.maple.inputs[0]);
        board.cpu.running = 0;
        board.cpu.budget = 0;
    };
    FrameQueue frames;
    GameThread game(board, frames);
    game.inputs[0] = 0x0200;
    game.service_request = 1;  // still booting: waits
    game.start(nullptr);
    game.allow(2);
    while (game.field_count() < 2) std::this_thread::yield();
    ASSERT_TRUE(game.hold());
    game.booting = 0;  // the boot frame has been seen
    game.release();
    game.allow(15);
    while (game.field_count() < 15) std::this_thread::yield();
    ASSERT_TRUE(game.stop(4000));
    ASSERT_EQ(seen.size(), 15u);
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], i >= 2 && i < 12 ? 0x40200u : 0x0200u) << "field " << i;
}

}  // namespace

namespace {

// What the menu reads of the governor: its level and the in-betweens it
// cut, nothing while lower_busy is off, even before another field is drawn.
TEST(Governor, TheLevelReadsNothingOnceLowerBusyIsOff) {
    setenv("OMBREL_GOVERNOR", "1", 1);  // forces it on at level 1
    FrameQueue frames;
    PictureBox pictures;
    DrawSettings settings;
    DrawingThread drawing(frames, pictures, settings);
    unsetenv("OMBREL_GOVERNOR");
    EXPECT_EQ(settings.lower_busy.load(), 1);
    EXPECT_EQ(drawing.busy_level(), 1);
    EXPECT_TRUE(drawing.inbetweens_off());
    settings.lower_busy = 0;  // the menu's row
    EXPECT_EQ(drawing.busy_level(), 0);
    EXPECT_FALSE(drawing.inbetweens_off());
}

}  // namespace
