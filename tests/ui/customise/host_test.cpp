// The customise host's rules: the flags and stages per made-up game header,
// the unlock records, the swatch work a shown look asks for, and the
// picture's magnification and render scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "board/board.h"
#include "game/vf4.h"
#include "ui/customise/host.h"

namespace {

using customise::Host;
using customise::HostGame;

// A game image of 0x200 bytes with the serial at 0x134.
naomi2::Board* board_with(const char* serial, bool gdrom) {
    static naomi2::Board board(std::vector<uint8_t>(64, 0), {}, {});
    board.media.rom.assign(0x200, 0);
    std::memcpy(board.media.rom.data() + 0x134, serial, 3);
    board.media.gdrom = gdrom;
    return &board;
}

TEST(CustomiseHostFlags, PerGameHeader) {
    struct Case {
        const char* serial;
        bool gdrom;
        bool known, items, rgb, hair_eye_rgb;
        int colours;
        size_t stages;
        int32_t stage_in, stage_out;
    };
    const Case cases[] = {
        {"BFB", false, true, false, true, true, 16, 15, 16, 16},
        {"BHX", true, true, true, true, true, 20, 15, 23, 23},
        {"BHX", false, false, false, false, false, 16, 0, 16, 0},  // the Final Tuned cartridge: no stages
        {"BDM", true, true, true, false, false, 16, 15, 63, 0},   // not a stage: back to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.serial) + (c.gdrom ? " GD-ROM" : " cartridge"));
        HostGame g = customise::host_game(*board_with(c.serial, c.gdrom));
        ASSERT_EQ(g.known, c.known);
        g.known = true;  // the cartridge has no version record here; its rules still hold
        Host h;
        int32_t setting = c.stage_in;
        customise::refresh_host(h, g, setting);
        EXPECT_EQ(h.has_items, c.items);
        EXPECT_EQ(h.has_rgb, c.rgb);
        EXPECT_EQ(h.has_hair_eye_rgb, c.hair_eye_rgb);
        EXPECT_EQ(h.has_hair_eyes, g.hair_eyes);
        EXPECT_EQ(h.colour_count, c.colours);
        EXPECT_EQ(h.stages.size(), c.stages);
        EXPECT_EQ(h.stage, c.stage_out);
        EXPECT_EQ(setting, c.stage_out);
        if (c.stages) {
            EXPECT_EQ(h.stages.front(), 16);
        }
    }
    // Without a version record nothing changes.
    Host h;
    h.stage = 4;
    int32_t setting = 4;
    customise::refresh_host(h, customise::host_game(*board_with("XYZ", true)), setting);
    EXPECT_EQ(h.stage, 4);
    EXPECT_EQ(setting, 4);
    EXPECT_TRUE(h.has_rgb);
}

// The root page's Customize row is offered on every version with a record;
// only a game without one says "Evolution only".
TEST(CustomiseHostFlags, RowValueOnEachVersionAndOnNone) {
    const struct {
        const char* serial;
        bool gdrom;
        const char* value;
    } cases[] = {
        {"BDM", false, ""},  // vf4cart
        {"BDM", true, ""},   // vf4
        {"BFB", false, ""},  // vf4evoct
        {"BFB", true, ""},   // vf4evo
        {"BHX", true, ""},   // vf4tuned
        {"BHX", false, "Evolution only"},
        {"XYZ", false, "Evolution only"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(customise::row_value(customise::host_game(*board_with(c.serial, c.gdrom))), c.value)
            << c.serial << (c.gdrom ? " GD-ROM" : " cartridge");
}

TEST(CustomiseHostUnlocks, InRangeOnly) {
    unlocks::Store store;
    store.fighters[3][15].wins = 9;
    EXPECT_EQ(customise::host_unlocks(store, 3, 15)->wins, 9);
    EXPECT_EQ(customise::host_unlocks(store, 4, 0), nullptr);
    EXPECT_EQ(customise::host_unlocks(store, 0, 16), nullptr);
    EXPECT_EQ(customise::host_unlocks(store, -1, 0), nullptr);
}

TEST(CustomiseHostSwatchWork, KeysInPageOrderAndItemJobs) {
    // Fighter 9 is fourth on the page: then 4 and 2, 7 and 5, ...
    const std::vector<int> keys = customise::swatch_key_list(9, 1);
    ASSERT_EQ(keys.size(), 30u);
    EXPECT_EQ(std::vector<int>(keys.begin(), keys.begin() + 5), (std::vector<int>{19, 9, 5, 15, 11}));
    EXPECT_EQ(keys[15], 18);  // then the other costume, the shown fighter first
    EXPECT_EQ(std::count(keys.begin(), keys.end(), 27), 0);  // Dural is not on the page

    looks::Store store;
    auto& p = store.profiles[2];
    p.active[4] = 3;
    p.slots[4][3].look.hair_rgb = naomi2::kLookColourSet | 0x102030;
    p.slots[4][3].look.items[1] = 5;
    p.slots[6][0].look.items[0] = 7;  // no own hair or eye colour
    const auto jobs = customise::swatch_item_jobs(store);
    EXPECT_EQ(jobs, (std::vector<swatches::Book::Under>{{8, 261}, {9, 261}}));
}

TEST(CustomiseHostSwatchWork, ShowingALookQueuesTheBooksWork) {
    swatches::Book book;
    book.has_hair_eyes = true;
    book.spawn = [](std::function<void()>) { return std::thread(); };  // the queues only
    looks::Store store;
    store.profiles[0].slots[2][0].look.eye_rgb = naomi2::kLookColourSet;
    store.profiles[0].slots[2][0].look.items[0] = 3;
    naomi2::Vf4Look look{};
    look.hair_rgb = naomi2::kLookColourSet | 0x804020;
    look.items[1] = 5;  // no head item
    EXPECT_EQ(customise::show_look_swatches(&book, store, 4, 0, look, 0, 77), 1u);
    EXPECT_EQ(book.wanted, 8);
    EXPECT_EQ(book.requests, (std::deque<int>{8}));
    EXPECT_EQ(book.item_requests, (std::deque<swatches::Book::Under>{{8, 261}}));
    const std::vector<int> keys = customise::swatch_key_list(4, 0);
    EXPECT_EQ(std::vector<int>(book.background.begin(), book.background.end()), keys);
    EXPECT_EQ(keys.front(), 8);
    EXPECT_EQ(book.background_items, (std::deque<swatches::Book::Under>{{4, 3}, {5, 3}}));
    EXPECT_EQ(customise::show_look_swatches(nullptr, store, 4, 0, look, 500, 77), 77u);
    swatches::Set set;
    EXPECT_FALSE(customise::host_swatches(nullptr, 4, 0, set));
    book.sets[8].slots[0][0] = 0x101010;
    EXPECT_TRUE(customise::host_swatches(&book, 4, 0, set));
    EXPECT_EQ(set.slots[0][0], 0x101010);
}

TEST(CustomiseHostPicture, MagnificationAndRenderScale) {
    customise::PictureState s;
    customise::camera_to_picture(s, 1.8f, 0.4f);
    EXPECT_FLOAT_EQ(s.zoom, 2.0f);
    EXPECT_FLOAT_EQ(s.aim_height, 0.4f);
    customise::camera_to_picture(s, 4.0f, 0.5f);
    EXPECT_FLOAT_EQ(s.zoom, 1.0f);

    EXPECT_FALSE(customise::adapt_render_scale(s, 720, 1.0f, 100));  // 1280 x 720
    EXPECT_EQ(s.render_scale, 3);
    s.zoom = 2.0f;
    EXPECT_TRUE(customise::adapt_render_scale(s, 2160, 1.0f, 200));
    EXPECT_EQ(s.render_scale, 6);
    // 2160 rows at zoom 1.4 want 4: taken only once the need stayed lower
    // for over a second.
    s.zoom = 1.4f;
    EXPECT_FALSE(customise::adapt_render_scale(s, 2160, 1.0f, 1000));
    EXPECT_FALSE(customise::adapt_render_scale(s, 2160, 1.0f, 1200));
    EXPECT_EQ(s.render_scale, 6);
    EXPECT_TRUE(customise::adapt_render_scale(s, 2160, 1.0f, 1201));
    EXPECT_EQ(s.render_scale, 4);
    // A small ready picture (v 0.5) wants more again at once.
    EXPECT_TRUE(customise::adapt_render_scale(s, 2160, 0.3f, 1202));
    EXPECT_EQ(s.render_scale, 6);
    s.fixed_scale = true;
    EXPECT_FALSE(customise::adapt_render_scale(s, 100, 1.0f, 9000));
    EXPECT_EQ(s.render_scale, 6);
}

}  // namespace
