// The customise page's hook, selection and picture callbacks with
// synthetic SDL events and an injected clock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/ui/customise/page_fake.h"
#include "ui/tr.h"

namespace {

using cu_test::Fake;
namespace cu = customise;

// A key event for the page's hook. The scancode stays unknown unless a test passes one; the tests
// of held keys and letter shortcuts give both keycode and scancode.
SDL_Event key(SDL_Keycode k, SDL_Scancode s = SDL_SCANCODE_UNKNOWN, Uint16 mod = 0, bool up = false,
              bool repeat = false) {
    SDL_Event e{};
    e.type = up ? SDL_KEYUP : SDL_KEYDOWN;
    e.key.keysym.sym = k;
    e.key.keysym.scancode = s;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event wheel(float y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = y;
    e.wheel.y = static_cast<Sint32>(y);
    return e;
}

// For button events only: the position goes into the union's button member, so a motion event has
// to be filled in separately, as the drag test does.
SDL_Event mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// Ties the page's global clock and pointer hooks to this fixture's members. A test changes now, px
// or py and the page sees it at its next call; SetUp installs hooks bound to the new fixture for
// each test.
struct CustomiseInput : ::testing::Test {
    Fake f;
    ui::game_menu menu;
    uint64_t now = 1'000'000'000ull;
    float px = 0, py = 0;
    bool pointer = true;

    void SetUp() override {
        tr::apply_language(0);
        // A failed init ends SetUp here, and gtest then skips the test body instead of running it
        // on a menu without assets.
        ASSERT_TRUE(menu.init(std::string(QV_SOURCE_DIR) + "/assets"));
        // The menu's own time stands still, so only the page's clock, moved by frame(), makes
        // anything progress.
        menu.clock = [] { return 0.0; };
        menu.ticks = [] { return uint64_t{0}; };
        f.host.menu = &menu;
        cu::clock_ns = [this] { return now; };
        cu::pointer_position = [this](float& x, float& y) {
            x = px;
            y = py;
            return pointer;
        };
    }
    // Composes once straight after opening, because the drag test looks up a row's box in the
    // screen document without drawing again.
    void open() {
        menu.open(cu::make_page(f.host));
        compose();
    }
    void compose() {
        ui::rgba_image img;
        img.resize(1920, 1080);
        menu.compose(img);
    }
    bool send(const SDL_Event& e) { return menu.handle_event(e); }
    // Calls the page's event hook directly, past the menu. True means the page took the event;
    // false leaves it to others.
    bool hook(const SDL_Event& e) { return cu::on_event(f.host, e); }
    // Moves the clock first and then draws, so the page sees the whole step as the time since the
    // last frame. 1.0 / 60 becomes 16,666,666 ns. A null renderer will do, as the fake's
    // draw_picture only counts its calls.
    void frame(double seconds) {
        now += static_cast<uint64_t>(seconds * 1e9);
        cu::on_picture(f.host, nullptr, SDL_FRect{0, 0, 100, 100});
    }
};

// Cells begin at row 19, and the length of a line of cells depends on the item count: a line
// starts at cell 10 with 30 items, at 13 with 27 and at 9 with 28. Left from such a cell goes to
// tab row 2. One cell further on the hook returns false and the selection stays.
TEST_F(CustomiseInput, LeftLeavesTheFirstColumnForTheTab) {
    struct Case {
        int items, cell;
        bool to_tab;
    };
    for (Case c : {Case{30, 10, true}, Case{30, 11, false}, Case{27, 13, true}, Case{27, 14, false},
                   Case{28, 9, true}, Case{28, 10, false}}) {
        f.items(0, c.items, 100);
        cu::category = 0;
        open();
        menu.select(19 + c.cell);
        EXPECT_EQ(hook(key(SDLK_LEFT)), c.to_tab) << c.items << " " << c.cell;
        EXPECT_EQ(menu.selection(), c.to_tab ? 2 : 19 + c.cell);
        // Closed before the next case so that open() builds the page again for the new item count.
        menu.close();
    }
    // Right from a tab enters the panel; Left on a tab does nothing.
    open();
    menu.select(2);
    // Taken although nothing moves, which keeps the menu from acting on the key itself.
    EXPECT_TRUE(hook(key(SDLK_LEFT)));
    EXPECT_EQ(menu.selection(), 2);
    EXPECT_TRUE(hook(key(SDLK_RIGHT)));
    EXPECT_EQ(menu.selection(), 19);
}

// The tab of category n is row 2 + n. Coming from a cell, select(4) is turned back to row 2
// because category 0 is current; going from tab to tab, select(5) is accepted and gives category 5
// - 2 = 3.
TEST_F(CustomiseInput, MovingUpFromACellLandsOnTheCurrentTab) {
    f.items(0, 5, 100);
    open();
    menu.select(21);
    menu.select(4);  // another category's tab, reached from a cell
    EXPECT_EQ(menu.selection(), 2);
    EXPECT_EQ(cu::category, 0);
    menu.select(5);  // from a tab it changes the category
    EXPECT_EQ(cu::category, 3);
    // Up and Down between slots, the profile and the tabs.
    menu.select(14);
    EXPECT_TRUE(hook(key(SDLK_UP)));
    // Row 11 is the profile row. Down from it lands on slot row 12, not back on row 14 where Up
    // began.
    EXPECT_EQ(menu.selection(), 11);
    EXPECT_TRUE(hook(key(SDLK_DOWN)));
    EXPECT_EQ(menu.selection(), 12);
    menu.select(2);
    EXPECT_TRUE(hook(key(SDLK_UP)));
    EXPECT_EQ(menu.selection(), 12);
}

// With the VF1 model on, Down from tab 2 passes over rows 3 to 7 and stops at row 8, the tab of
// category 6. Without moves that tab is no target either, so the selection stays at 2, yet the key
// still counts as taken.
TEST_F(CustomiseInput, TheVf1ModelSkipsTabsGoingDown) {
    f.host.has_vf1 = true;
    f.look().vf1_model = 1;
    for (bool moves : {true, false}) {
        f.host.has_moves = moves;
        cu::category = 0;
        open();
        menu.select(2);
        EXPECT_TRUE(hook(key(SDLK_DOWN)));
        EXPECT_EQ(menu.selection(), moves ? 8 : 2) << moves;
        menu.close();
    }
}

TEST_F(CustomiseInput, ADragOnlyStartsInThePictureAwayFromRows) {
    open();
    // Lies outside the 1920 x 1080 page, so no row can be under a point inside it. That separates
    // the two conditions: here the press misses the picture, further down it hits the picture with
    // no row in the way.
    cu::picture_box = SDL_FRect{4000, 4000, 2000, 2000};
    EXPECT_FALSE(hook(mouse(SDL_MOUSEBUTTONDOWN, 100, 100)));  // outside
    auto box = menu.screen_doc()->element_box("r10");
    ASSERT_TRUE(box);
    // Now the picture covers the whole page, so the press on the middle of r10 is refused because
    // of the row alone.
    cu::picture_box = SDL_FRect{0, 0, 1920, 1080};
    EXPECT_FALSE(hook(mouse(SDL_MOUSEBUTTONDOWN, box->x + box->w / 2, box->y + box->h / 2)));
    EXPECT_EQ(cu::dragging, 0);
    cu::picture_box = SDL_FRect{4000, 4000, 2000, 2000};
    EXPECT_TRUE(hook(mouse(SDL_MOUSEBUTTONDOWN, 4500, 4500)));
    EXPECT_EQ(cu::dragging, 1);
    const float yaw = cu::cam.yaw;
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    // Only the relative movement is set. The event's x and y stay 0, outside the picture, and the
    // drag goes on all the same. Ten units turn the yaw by 4, or 0.4 a unit.
    m.motion.xrel = 10;
    EXPECT_TRUE(hook(m));
    EXPECT_NEAR(cu::cam.yaw, yaw + 4.0f, 1e-4);
    EXPECT_TRUE(hook(mouse(SDL_MOUSEBUTTONUP, 4500, 4500)));
    // The same motion that turned the camera before is not taken once the button is up.
    EXPECT_FALSE(hook(m));
}

TEST_F(CustomiseInput, HoldingATurnsAtItsRateAndStalledFramesDontJump) {
    open();
    // Draws once at the starting time, before the key goes down, so that the timed frames have an
    // earlier one to measure from.
    frame(0);
    const float start = cu::cam.yaw;
    EXPECT_TRUE(hook(key(SDLK_a, SDL_SCANCODE_A)));
    for (int i = 0; i < 30; ++i)
        frame(1.0 / 60);
    // 30 frames of 1/60 s make half a second, and 60 in that time is a rate of 120 a second.
    EXPECT_NEAR(cu::cam.yaw, start - 60.0f, 0.5f);
    const float before = cu::cam.yaw;
    // A frame counts for at most 0.1 s: after a 2 s stall the yaw moves 120 * 0.1 = 12, not 240.
    frame(2.0);
    EXPECT_NEAR(cu::cam.yaw, before - 12.0f, 0.01f);
    EXPECT_TRUE(hook(key(SDLK_a, SDL_SCANCODE_A, 0, true)));
    const float held = cu::cam.yaw;
    frame(1.0 / 60);
    EXPECT_EQ(cu::cam.yaw, held);
    // Focus lost lets go of everything.
    hook(key(SDLK_d, SDL_SCANCODE_D));
    SDL_Event fl{};
    fl.type = SDL_WINDOWEVENT;
    fl.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // Not taken, so others still see the event, but D is let go. A key released while another
    // window has the focus sends no key-up here, and the camera would go on turning.
    EXPECT_FALSE(hook(fl));
    frame(1.0 / 60);
    EXPECT_EQ(cu::cam.yaw, held);
}

// Home starts an easing towards cam_target that runs beside the key turning. After half a second
// the distance has almost arrived while A still pushes the yaw away, so the animation can end only
// after A is released.
TEST_F(CustomiseInput, HomeEasesBackAndHeldKeysDontStopIt) {
    open();
    frame(0);
    const cu::Camera aim = cu::cam_target;
    cu::cam.yaw = aim.yaw + 90.0f;
    cu::cam.distance = 4.0f;
    EXPECT_TRUE(hook(key(SDLK_HOME, SDL_SCANCODE_HOME)));
    EXPECT_TRUE(hook(key(SDLK_a, SDL_SCANCODE_A)));
    for (int i = 0; i < 30; ++i)
        frame(1.0 / 60);
    EXPECT_EQ(cu::cam_animating, 1);  // the key turns, the easing goes on
    EXPECT_LT(std::fabs(cu::cam.distance - aim.distance), 0.05f);
    EXPECT_TRUE(hook(key(SDLK_a, SDL_SCANCODE_A, 0, true)));
    int frames = 0;
    // The limit of 600 frames, 10 s of page time, stops the loop if the easing does not settle.
    // More than 3 frames shows that the camera moves over time and doesn't jump.
    while (cu::cam_animating && frames < 600) {
        frame(1.0 / 60);
        ++frames;
    }
    EXPECT_LT(frames, 600);
    EXPECT_GT(frames, 3);
    EXPECT_EQ(cu::cam_resetting, 0);
    // Compared without tolerance, so the last step has to put the camera on the target itself and
    // not merely near it.
    EXPECT_EQ(cu::cam, aim);  // ended on the aim exactly
}

TEST_F(CustomiseInput, TheWheelClampsTheDistanceInsideThePicture) {
    open();
    cu::picture_box = SDL_FRect{100, 100, 200, 200};
    // The wheel event carries no position here; the page asks the pointer hook. 150 lies within
    // the picture's 100 to 300, 50 does not.
    px = 150;
    py = 150;
    EXPECT_TRUE(hook(wheel(10)));
    // The distance is held between 0.6 and 4.2. Scrolling up comes closer, and ten steps run into
    // either end.
    EXPECT_FLOAT_EQ(cu::cam.distance, 0.6f);
    cu::cam.distance = 2.8f;
    EXPECT_TRUE(hook(wheel(-10)));
    EXPECT_FLOAT_EQ(cu::cam.distance, 4.2f);
    px = 50;
    EXPECT_FALSE(hook(wheel(5)));
    EXPECT_FLOAT_EQ(cu::cam.distance, 4.2f);
}

TEST_F(CustomiseInput, ShortcutKeysAndTheirRepeats) {
    f.host.stages = {3, 5, 7};
    f.host.stage = 3;
    open();
    EXPECT_TRUE(hook(key(SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT)));
    // Shift steps backwards, and from the first stage of the list that wraps to the last; plain
    // Tab then wraps forwards again to 3.
    EXPECT_EQ(f.host.stage, 7);
    EXPECT_TRUE(hook(key(SDLK_TAB, SDL_SCANCODE_TAB)));
    EXPECT_EQ(f.host.stage, 3);
    EXPECT_FALSE(hook(key(SDLK_TAB, SDL_SCANCODE_TAB, 0, false, true)));
    EXPECT_EQ(f.host.stage, 3);
    EXPECT_TRUE(hook(key(SDLK_e, SDL_SCANCODE_E)));
    EXPECT_EQ(cu::fighter_pos, 1);
    // Page Up and Q each step one fighter back: 1 to 0, then round to 14, the last position.
    EXPECT_TRUE(hook(key(SDLK_PAGEUP, SDL_SCANCODE_PAGEUP)));
    EXPECT_TRUE(hook(key(SDLK_q, SDL_SCANCODE_Q)));
    EXPECT_EQ(cu::fighter_pos, 14);
    EXPECT_FALSE(hook(key(SDLK_c, SDL_SCANCODE_C)));  // C alone
    setenv("OMBREL_HIDDEN", "1", 1);
    cu::pasteboard.clear();
    EXPECT_TRUE(hook(key(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL)));
    EXPECT_FALSE(cu::pasteboard.empty());
    // Pad buttons: west removes on a cell, north draws a look.
    cu::category = 4;
    f.look().colours[0] = 4;
    // Colour cells come 21 to a part, so cell 4 is palette 4 of part 0, the very colour set above.
    // Removing it puts the part back to 0.
    menu.select(19 + 4);
    SDL_Event b{};
    b.type = SDL_CONTROLLERBUTTONDOWN;
    b.cbutton.button = SDL_CONTROLLER_BUTTON_X;
    EXPECT_TRUE(hook(b));
    EXPECT_EQ(f.look().colours[0], 0);
    b.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    // The south button is left to the menu.
    EXPECT_FALSE(hook(b));
}

TEST_F(CustomiseInput, TryOnWaitsForTheSelectionToRestAndEyesComeClose) {
    f.host.colour_count = 16;
    cu::category = 4;
    open();
    frame(0);
    // Opening the page and the first frame may already have handed over a look and a camera;
    // cleared, the lists hold only what the selection causes.
    f.shown.clear();
    f.cameras.clear();
    menu.select(19 + 21 + 5);  // part 1, palette 5
    frame(0.1);
    EXPECT_TRUE(f.shown.empty());
    EXPECT_TRUE(f.cameras.empty());  // unchanged camera: not handed over
    // 0.1 s of rest was too short and 0.15 s is enough. A further frame hands over nothing,
    // because the look shown is still the same.
    frame(0.05);
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0].look.colours[1], 5);
    EXPECT_EQ(f.look().colours[1], 0);  // tried, not kept
    frame(0.05);
    EXPECT_EQ(f.shown.size(), 1u);
    // An eye cell re-aims the camera close.
    f.host.has_hair_eyes = true;
    cu::category = 5;
    // Cell 16 of category 5 is an eye cell. The next frame asks for the close preset and starts
    // easing towards it, which is why cameras are handed over again.
    menu.select(19 + 16);
    frame(0.01);
    EXPECT_EQ(cu::cam_for_closeup, 1);
    EXPECT_EQ(cu::cam_target, cu::set_camera(5, 0, true));
    EXPECT_EQ(cu::cam_animating, 1);
    EXPECT_FALSE(f.cameras.empty());
}

// set_camera takes category, fighter and close-up. Fighter 20 gets fighter 0's preset and category
// 7 gets category 4's.
TEST_F(CustomiseInput, CameraPresetsFallBackForUnknownFightersAndCategories) {
    cu::picture_fit = 1.0f;
    EXPECT_EQ(cu::set_camera(0, 20, false), cu::set_camera(0, 0, false));
    EXPECT_EQ(cu::set_camera(7, 3, false), cu::set_camera(4, 3, false));
    const cu::Camera head = cu::set_camera(0, 0, false);
    EXPECT_EQ(head.yaw, 135.0f);
    // Single precision: 2.8 / (1.93 * sqrt(1.5 / (1.92 - 2.32 * 0.174))).
    const float b = 1.92f - 2.32f * 0.174f;
    const float d = std::sqrt(1.5f / b);
    EXPECT_EQ(head.distance, 2.8f / (1.93f * d));
    const cu::Camera eyes = cu::set_camera(5, 0, true);
    EXPECT_EQ(eyes.yaw, 160.0f);
    // The height is a fraction of 0 to 1, and the close-up has to keep to it too.
    EXPECT_GE(eyes.height, 0.0f);
    EXPECT_LE(eyes.height, 1.0f);
}

}  // namespace
