// The button set-up on SDL's virtual joystick (buttons, a hat and axes) on
// an injected clock: each step, skips, the held and timeout stops, the
// mapping SDL takes (or leaves to a mapping of higher rank), and the
// mapping text as a table.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ui/menus/game_menus_controls.h"
#include "tests/ui/menus/controls_fake.h"

namespace {

using frontend::PadInfo;

// The comma is deliberate. Commas separate the fields of an SDL mapping, so the expected mapping
// texts below hold "Test Stick  Deluxe" with a space in its place, while the log and open[0] keep
// the name as it is.
constexpr const char* stick_name = "Test Stick, Deluxe";

// Tests set inputs on the virtual stick, then call frame(), which moves the clock, lets SDL report
// the inputs and runs the set-up once. The menu, the settings and the set-up's state come from
// controls_fake.
struct setup : qv::controls_fake {
    // The test's own handle, apart from the one in c.setup.joystick. SDL counts the opens of a
    // device, so each handle needs its own close. Null once a test has detached the stick itself.
    SDL_Joystick* v = nullptr;
    int index = -1;
    // The set-up's clock, read through c.ticks. It moves in frame() and nowhere else, so the time
    // limits can be tested to the millisecond without waiting.
    std::uint64_t ms = 5000;
    std::string guid;

    void SetUp() override {
        controls_fake::SetUp();
        ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 12);
        // Captures this rather than the value, so each call reads the present ms.
        c.ticks = [this] { return ms; };
        // The set-up runs inside an open menu: with the menu closed it ends at its next frame, as
        // EscMenuClosedAndDisconnectedEndIt shows.
        menu.open(frontend::player_controls_page(f, 0));
    }
    // Has to return void, because the ASSERT macros leave the function with a plain return.
    void attach(SDL_JoystickType type, int buttons) {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = Uint16(type);
        d.naxes = 6;
        d.nbuttons = Uint16(buttons);
        d.nhats = 1;
        // Vendor and product become part of the GUID, low byte first: 0x1234 shows as 3412 and
        // 0x5678 as 7856. The GUID written out in setup_env depends on them, so change both
        // together.
        d.vendor_id = 0x1234;
        d.product_id = 0x5678;
        d.name = stick_name;
        // A device index, not an instance ID. SDL_JoystickOpen, SDL_GameControllerOpen and
        // SDL_JoystickDetachVirtual below all take this index.
        index = SDL_JoystickAttachVirtualEx(&d);
        ASSERT_GE(index, 0) << SDL_GetError();
        v = SDL_JoystickOpen(index);
        ASSERT_NE(v, nullptr);
        // The GUID's text is 32 hex digits and a terminating zero, so 33 bytes would do.
        char g[64];
        SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(v), g, sizeof g);
        guid = g;
        // Makes the stick player 1's pad: open[0] holds its GUID and name, devices[0] the SDL
        // device to open for it.
        open[0] = PadInfo{guid, stick_name};
        devices[0] = index;
        // A virtual stick's values reach SDL_JoystickGetAxis at an update, so the resting values
        // are read after one.
        SDL_JoystickUpdate();
        for (int a = 0; a < 6; ++a)
            rest[size_t(a)] = SDL_JoystickGetAxis(v, a);  // a gamepad's triggers rest at -32768
    }
    void TearDown() override {
        // Set when a test ends with the set-up still going, as
        // HeldBetweenStepsCountsFromTheLastStep does. It must be closed while SDL is still
        // running.
        if (c.setup.joystick)
            SDL_JoystickClose(c.setup.joystick);
        if (v) {
            SDL_JoystickClose(v);
            SDL_JoystickDetachVirtual(index);
        }
        SDL_Quit();
    }
    // Time moves before the set-up runs, so an input set just ahead of frame(9000) is first seen
    // 9000 ms after the last frame. The default is about one frame at 60 Hz.
    void frame(std::uint64_t advance = 16) {
        ms += advance;
        SDL_JoystickUpdate();
        frontend::set_up_buttons(f);
    }
    // Like hat() and axis(), this sets a value that the set-up can't see until the next frame()
    // updates SDL.
    void button(int b, bool on) { SDL_JoystickSetVirtualButton(v, b, on ? 1 : 0); }
    void hat(Uint8 value) { SDL_JoystickSetVirtualHat(v, 0, value); }
    void axis(int a, int value) { SDL_JoystickSetVirtualAxis(v, a, Sint16(value)); }
    // Axes go back to their resting values, not to 0. For a trigger resting at -32768, 0 is a move
    // of 32768, which is past the 16000 that counts as a press.
    void release_all() {
        for (int b = 0; b < SDL_JoystickNumButtons(v); ++b)
            button(b, false);
        hat(SDL_HAT_CENTERED);
        for (int a = 0; a < 6; ++a)
            axis(a, rest[size_t(a)]);
    }
    // One step: press, a frame, let go, a frame.
    void give(const std::function<void()>& press) {
        // The first frame takes the press as the step's input. The second sees everything let go
        // and ends the wait for release; without it the next press would fall into that wait.
        press();
        frame();
        release_all();
        frame();
    }
    void skip() {
        // Delete reaches the set-up through the menu's key capture, not through the pad.
        menu.handle_event(key(SDL_SCANCODE_DELETE));
        frame();
        frame();  // the new wait for release ends
    }
    // What release_all() puts the axes back to. attach() fills it from the stick, and
    // ThisFramesInput puts its own values in.
    std::array<int, 6> rest{};
};

// Goes through all nine steps: Up, Down, Left, Right, Guard, Punch, Kick, Start and Menu. On the
// way it covers a hat, both halves of an axis, a repeated button, a skip and a pad with no Menu
// button.
TEST_F(setup, EveryStepMakesTheMappingSdlTakes) {
    // One mapping for this GUID and one for another pad. The first has to be replaced and the
    // second kept.
    s.pad_mapping = {guid + ",Old,a:b9,", "03000000bbbb00000000000000000000,Other,a:b0,"};
    c.generated_pad_mappings = {guid};
    // The numbers in pads are SDL's controller buttons: A is 0, B is 1, X is 2 and Start is 6. The
    // set-up gives X to Guard and A to Punch, so player 1's other controls on those two must lose
    // them.
    s.controls[0].pads[control_coin] = 2;   // West: Guard's after the set-up
    s.controls[0].pads2[control_menu] = 0;  // South: Punch's
    s.controls[1].pads[control_coin] = 2;   // the other player's stay
    testing::internal::CaptureStderr();
    frontend::begin_button_setup(f, 0);
    ASSERT_TRUE(menu.capture_active());
    EXPECT_TRUE(prompt_shows("Press Up on the pad (player 1, 1 of 9). Delete skips it, Esc stops."));
    frame();  // nothing held: the wait ends
    give([&] { hat(SDL_HAT_UP); });
    EXPECT_TRUE(prompt_shows("Press Down on the pad (player 1, 2 of 9)."));
    give([&] { hat(SDL_HAT_DOWN); });
    // More than 16000 from rest, and the direction gives the sign: this is -a0 for Left and the
    // next is +a0 for Right.
    give([&] { axis(0, -30000); });
    give([&] { axis(0, 30000); });
    give([&] { button(3, true); });
    EXPECT_TRUE(prompt_shows("Press Punch on the pad (player 1, 6 of 9)."));
    // A button that an earlier step took doesn't count again, so the prompt stays at step 6.
    give([&] { button(3, true); });  // Guard's: ignored
    EXPECT_TRUE(prompt_shows("Press Punch on the pad (player 1, 6 of 9)."));
    give([&] { button(0, true); });
    skip();  // Kick
    give([&] { button(7, true); });
    EXPECT_TRUE(prompt_shows("Press Menu (View or Select; Start again if it has none) on the pad (player 1, 9 of 9)."));
    // In the Menu step the button given for Start has a meaning of its own and finishes the set-up
    // at once, with no release needed. The log calls the step skipped.
    button(7, true);  // Start again: no Menu button
    frame();
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(menu.capture_active());
    EXPECT_EQ(c.setup.player, -1);
    EXPECT_EQ(c.setup.joystick, nullptr);
    // The given inputs come first, then what the pad's earlier mapping still offers. b:b1 stays
    // because Kick was skipped, and leftx keeps a0 although Left and Right use its halves. The
    // buttons nothing else names, b2, b6 and b11, go to y, misc1 and paddle1.
    const std::string text = guid +
                             ",Test Stick  Deluxe,dpup:h0.1,dpdown:h0.4,dpleft:-a0,dpright:+a0,x:b3,a:b0,start:b7,"
                             "b:b1,back:b4,guide:b5,rightstick:b8,leftshoulder:b9,rightshoulder:b10,leftx:a0,lefty:a1,"
                             "rightx:a2,righty:a3,lefttrigger:a4,righttrigger:a5,y:b2,misc1:b6,paddle1:b11,";
    // The other pad's entry stays in front and the new one is added at the end.
    EXPECT_EQ(s.pad_mapping, (std::vector<std::string>{"03000000bbbb00000000000000000000,Other,a:b0,", text}));
    EXPECT_TRUE(c.generated_pad_mappings.empty());
    char* taken = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUID(v));
    ASSERT_NE(taken, nullptr);
    // Searched for from the comma after the GUID and not compared whole, so SDL's text may hold
    // more around it.
    EXPECT_NE(std::string(taken).find(text.substr(guid.size())), std::string::npos) << taken;
    SDL_free(taken);
    // The pad now gives its buttons where the game's defaults look for them.
    SDL_GameController* gc = SDL_GameControllerOpen(index);
    ASSERT_NE(gc, nullptr);
    // The stick's b3 must come out as X, which is the number 2 that pads[control_guard] holds.
    button(3, true);
    SDL_JoystickUpdate();
    SDL_GameControllerUpdate();
    EXPECT_EQ(SDL_GameControllerGetButton(gc, SDL_CONTROLLER_BUTTON_X), 1);
    SDL_GameControllerClose(gc);

    EXPECT_EQ(s.controls[0].pads[control_guard], 2);
    EXPECT_EQ(s.controls[0].pads[control_punch], 0);
    EXPECT_EQ(s.controls[0].pads[control_kick], 1);  // skipped: as it was
    EXPECT_EQ(s.controls[0].pads[control_start], 6);
    // -1 means no button. Coin had X, now Guard's, and Menu's second button was A, now Punch's.
    EXPECT_EQ(s.controls[0].pads[control_coin], -1);
    EXPECT_EQ(s.controls[0].pads2[control_menu], -1);
    EXPECT_EQ(s.controls[1].pads[control_coin], 2);
    EXPECT_TRUE(changed);
    EXPECT_EQ(toast(), "Player 1's buttons are set up.");
    // All 4 seconds are left because frame() moves the set-up's clock and not the menu's.
    EXPECT_DOUBLE_EQ(menu.toast_seconds_left(), 4);

    // The opening log line is checked in two pieces, which leaves open what stands between the
    // brackets.
    for (const char* line : {"set up buttons: player 1, Test Stick, Deluxe (", "): 12 buttons, 1 hats, 6 axes\n",
                             "set up buttons: Up is h0.1\n", "set up buttons: Left is -a0\n",
                             "set up buttons: Guard is b3\n", "set up buttons: Kick is skipped\n",
                             "set up buttons: Menu (View or Select; Start again if it has none) is skipped\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_NE(log.find("set up buttons: " + text + "\n"), std::string::npos) << log;
}

// At most one input is taken in a frame: the lowest button first, then the hat, then an axis. A
// diagonal hat is two directions at once and gives nothing.
TEST_F(setup, ThisFramesInput) {
    struct tcase {
        const char* what;
        std::vector<int> buttons;
        Uint8 hat;
        std::array<int, 6> axes;
        std::string input;  // "" none taken
    };
    // Axis 2 rests pulled (a trigger): only moves away from there count.
    const std::array<int, 6> at_rest = {0, 0, -32768, 0, -32768, -32768};
    // An axis counts by its distance from rest, which must be more than 16000. From -32768 to
    // -12000 is 20768, so that row gives +a2 although the value is still negative; 16000 exactly
    // gives nothing.
    const tcase cases[] = {
        {"button first", {5, 2}, SDL_HAT_UP, {-30000, 0, -32768, 0, -32768, -32768}, "b2"},
        {"hat next", {}, SDL_HAT_LEFT, {-30000, 0, -32768, 0, -32768, -32768}, "h0.8"},
        {"diagonal hat", {}, SDL_HAT_RIGHTUP, at_rest, ""},
        {"axis past 16000", {}, SDL_HAT_CENTERED, {0, 16001, -32768, 0, -32768, -32768}, "+a1"},
        {"axis at 16000", {}, SDL_HAT_CENTERED, {0, -16000, -32768, 0, -32768, -32768}, ""},
        {"resting trigger", {}, SDL_HAT_CENTERED, at_rest, ""},
        {"pulled from its rest", {}, SDL_HAT_CENTERED, {0, 0, -12000, 0, -32768, -32768}, "+a2"},
    };
    for (const tcase& t : cases) {
        // The resting values go in and are updated before the set-up begins, so axis 2 is already
        // pulled when the set-up first sees it.
        rest = at_rest;
        release_all();
        SDL_JoystickUpdate();
        frontend::begin_button_setup(f, 0);
        frame();
        // The press below needs the wait for release to be over, or the case would test that wait
        // and not the choice of input.
        ASSERT_FALSE(c.setup.waiting_for_release) << t.what;
        for (int b : t.buttons)
            button(b, true);
        hat(t.hat);
        for (int a = 0; a < 6; ++a)
            axis(a, t.axes[size_t(a)]);
        frame();
        // With nothing taken the set-up is still at step 0; otherwise the input is the first entry
        // of inputs.
        if (t.input.empty()) {
            EXPECT_EQ(c.setup.step, 0) << t.what;
        } else {
            ASSERT_EQ(c.setup.inputs.size(), 1u) << t.what;
            EXPECT_EQ(c.setup.inputs[0], t.input) << t.what;
        }
        // Esc ends the set-up without a frame, so the next case begins with none running.
        menu.handle_event(key(SDL_SCANCODE_ESCAPE));
        EXPECT_EQ(c.setup.player, -1);
    }
}

TEST_F(setup, SomethingHeldStopsAfterTenSeconds) {
    // Pressed and updated before the set-up begins, so the first wait for release can't end.
    button(1, true);
    SDL_JoystickUpdate();
    testing::internal::CaptureStderr();
    frontend::begin_button_setup(f, 0);
    // The limit is passed, not reached: 5000 + 5000 is 10000 ms and goes on, one more millisecond
    // stops it.
    frame(5000);
    frame(5000);  // 10000 ms: not yet
    EXPECT_EQ(c.setup.player, 0);
    frame(1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.setup.player, -1);
    EXPECT_FALSE(menu.capture_active());
    EXPECT_EQ(toast(), "Setting up the buttons stopped: something on the pad stays pressed (a turbo or mode switch?).");
    EXPECT_NE(log.find("set up buttons: something held for 10 s\n"), std::string::npos);
}

// By the last frame the set-up has run for over 19 seconds, so it would have stopped if the 10
// seconds counted from its start. From the press taken as Up it is exactly 10000 ms, which is
// still allowed.
TEST_F(setup, HeldBetweenStepsCountsFromTheLastStep) {
    frontend::begin_button_setup(f, 0);
    frame();
    button(0, true);
    frame(9000);  // taken as Up, then held
    EXPECT_EQ(c.setup.step, 1);
    frame(9000);
    EXPECT_EQ(c.setup.player, 0);
    button(0, false);
    frame(1000);  // let go at 10000 ms: goes on
    EXPECT_FALSE(c.setup.waiting_for_release);
    EXPECT_EQ(c.setup.player, 0);
}

TEST_F(setup, NothingPressedStopsAfterTenSeconds) {
    testing::internal::CaptureStderr();
    frontend::begin_button_setup(f, 0);
    frame();
    give([&] { hat(SDL_HAT_UP); });
    // Counted from the frame that saw the hat let go. Counted from the press it would be 10016 ms
    // and the set-up would have stopped here.
    frame(10000);
    EXPECT_EQ(c.setup.player, 0);
    frame(1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.setup.player, -1);
    EXPECT_FALSE(menu.capture_active());
    EXPECT_EQ(toast(), "Setting up the buttons stopped: nothing was pressed for 10 seconds.");
    EXPECT_NE(log.find("set up buttons: nothing pressed for 10 s\n"), std::string::npos);
    // Up had been given, but a set-up that stops early stores none of it.
    EXPECT_TRUE(s.pad_mapping.empty());
}

TEST_F(setup, NoMenuButtonKeepsTheOldOneAndBothPlayersOfOneKindGetTheButtons) {
    // The same GUID as player 1's pad, so both players have one kind.
    open[1] = PadInfo{guid, stick_name};
    testing::internal::CaptureStderr();
    frontend::begin_button_setup(f, 0);
    frame();
    // b0 to b7 answer the first eight steps, Up to Start, and leave Menu waiting.
    for (int b = 0; b < 8; ++b)
        give([&] { button(b, true); });
    // Running out of time in the Menu step finishes the set-up with what it has; in an earlier
    // step it would stop it.
    frame(10001);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("set up buttons: Menu not pressed for 10 s: kept as it was\n"), std::string::npos);
    // One entry serves both players, since a mapping belongs to a GUID and not to a player.
    ASSERT_EQ(s.pad_mapping.size(), 1u);
    // The earlier mapping's back:b4 goes with b4 taken by Guard; y takes the spare b11.
    EXPECT_EQ(s.pad_mapping[0].substr(guid.size()),
              ",Test Stick  Deluxe,dpup:b0,dpdown:b1,dpleft:b2,dpright:b3,x:b4,a:b5,b:b6,start:b7,rightstick:b8,"
              "leftshoulder:b9,rightshoulder:b10,leftx:a0,lefty:a1,rightx:a2,righty:a3,lefttrigger:a4,"
              "righttrigger:a5,y:b11,");
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(s.controls[size_t(p)].pads[control_guard], 2);
        EXPECT_EQ(s.controls[size_t(p)].pads[control_kick], 1);
        EXPECT_EQ(s.controls[size_t(p)].pads[control_start], 6);
    }
    EXPECT_EQ(toast(), "Player 1's buttons are set up (and player 2's, the same kind of pad).");
}

// Three ends that store nothing. Esc and a closed menu show no message, as the player did that; a
// lost pad shows one.
TEST_F(setup, EscMenuClosedAndDisconnectedEndIt) {
    testing::internal::CaptureStderr();
    frontend::begin_button_setup(f, 0);
    frame();
    menu.handle_event(key(SDL_SCANCODE_ESCAPE));
    EXPECT_EQ(c.setup.player, -1);
    EXPECT_EQ(c.setup.joystick, nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("set up buttons: stopped\n"), std::string::npos);
    EXPECT_EQ(toast(), "");

    frontend::begin_button_setup(f, 0);
    // Closing the menu doesn't end the set-up by itself. The next frame finds the menu closed and
    // ends it.
    menu.close();
    frame();
    EXPECT_EQ(c.setup.player, -1);
    EXPECT_EQ(toast(), "");

    menu.open(frontend::player_controls_page(f, 0));
    frontend::begin_button_setup(f, 0);
    give([&] { hat(SDL_HAT_UP); });
    SDL_JoystickClose(v);
    SDL_JoystickDetachVirtual(index);
    // Keeps TearDown from closing and detaching the stick a second time.
    v = nullptr;
    frame();
    EXPECT_EQ(c.setup.player, -1);
    EXPECT_FALSE(menu.capture_active());
    EXPECT_EQ(toast(), "The pad was disconnected.");
    EXPECT_DOUBLE_EQ(menu.toast_seconds_left(), 4);
}

TEST_F(setup, NoPadOrAnUnreadableOne) {
    open[1].reset();
    frontend::begin_button_setup(f, 1);
    EXPECT_EQ(toast(), "No pad for this player: connect one, or choose it in Pad, first.");
    EXPECT_FALSE(menu.capture_active());
    now_s += 10;
    // A pad is named for player 2, but its GUID isn't that of the attached stick, so there is
    // nothing to open and no capture begins.
    open[1] = PadInfo{"03000000cccc00000000000000000000", "Gone"};
    frontend::begin_button_setup(f, 1);
    EXPECT_EQ(toast(), "That pad can't be read as it is.");
    EXPECT_EQ(c.setup.player, -1);
    EXPECT_FALSE(menu.capture_active());
}

TEST_F(setup, DeleteSkipsAndAStartedSetUpReplacesTheLast) {
    frontend::begin_button_setup(f, 0);
    frame();
    skip();
    // A skipped step leaves an empty entry, so inputs has one entry per finished step and its
    // positions match the steps.
    EXPECT_EQ(c.setup.inputs, (std::vector<std::string>{""}));
    EXPECT_TRUE(prompt_shows("Press Down on the pad (player 1, 2 of 9)."));
    // Begun again with a set-up still going: the step and the inputs start over instead of
    // carrying on from Down.
    frontend::begin_button_setup(f, 0);
    EXPECT_EQ(c.setup.step, 0);
    EXPECT_TRUE(c.setup.inputs.empty());
    EXPECT_TRUE(prompt_shows("Press Up on the pad (player 1, 1 of 9)."));
}

// A mapping from SDL_GAMECONTROLLERCONFIG outranks one added by the program.
struct setup_env : setup {
    void SetUp() override {
        // The virtual stick's GUID, known before SDL starts: SDL reads the
        // variable when its gamepad part starts.
        setenv("SDL_GAMECONTROLLERCONFIG", "ff0058e2341200007856000000007601,From the environment,a:b11,", 1);
        setup::SetUp();
    }
    void TearDown() override {
        // SDL quits first, then the variable goes, so that later tests in this process start SDL
        // without this mapping.
        setup::TearDown();
        unsetenv("SDL_GAMECONTROLLERCONFIG");
    }
};

TEST_F(setup_env, AnotherMappingDecides) {
    // If the GUID differed, the variable's mapping would be for some other pad and the test would
    // prove nothing.
    ASSERT_EQ(guid, "ff0058e2341200007856000000007601");
    testing::internal::CaptureStderr();
    frontend::begin_button_setup(f, 0);
    frame();
    // All nine steps get a button of their own, so the set-up runs to its end and it is the
    // mapping that fails.
    for (int b = 0; b < 9; ++b)
        give([&] { button(b, true); });
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.setup.player, -1);
    // When SDL keeps the other mapping, neither the mapping nor the controls are stored, as the
    // new numbers would point at the wrong buttons.
    EXPECT_TRUE(s.pad_mapping.empty());
    EXPECT_EQ(s.controls[0], default_controls(0));
    EXPECT_EQ(toast(), "Steam's controller settings decide this pad's buttons: set them up in Steam instead.");
    EXPECT_NE(log.find("set up buttons: the mapping wasn't taken (another, from Steam or SDL_GAMECONTROLLERCONFIG, "
                       "decides): " + guid + ",Test Stick  Deluxe,dpup:b0,"),
              std::string::npos)
        << log;
}

}  // namespace
