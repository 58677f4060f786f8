// Keyboard and pad events through the front end's input record: key state,
// the players' words, the menu request, one cabinet player, and pads on
// SDL's virtual joysticks plugged in and out.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "app/frontend/frontend_input.h"

namespace {

// Only the type and the scancode are filled in. The zeroed rest makes this a first press, since
// key.repeat is 0, so a test that wants a repeat sets that field itself.
SDL_Event key(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    return e;
}

// The steps share one record, so each expected pair is the state after all the events so far, not
// the effect of one key. In the second step X is still held when N goes down, and both words carry
// bit_punch; releasing X then clears player 1's word alone.
TEST(InputEvents, KeysBecomeBothPlayersWords) {
    Settings s;
    frontend::Input in;
    struct Step {
        SDL_Scancode code;
        bool down;
        uint32_t p1, p2;
    } steps[] = {
        {SDL_SCANCODE_X, true, frontend::bit_punch, 0},
        {SDL_SCANCODE_N, true, frontend::bit_punch, frontend::bit_punch},
        {SDL_SCANCODE_X, false, 0, frontend::bit_punch},
        {SDL_SCANCODE_1, true, frontend::bit_start, frontend::bit_punch},
        {SDL_SCANCODE_N, false, frontend::bit_start, 0},
        {SDL_SCANCODE_1, false, 0, 0},
    };
    for (const Step& st : steps) {
        EXPECT_TRUE(in.handle(key(st.code, st.down), s));
        const std::array<uint32_t, 2> w = in.words(s);
        EXPECT_EQ(w[0], st.p1) << SDL_GetScancodeName(st.code);
        EXPECT_EQ(w[1], st.p2) << SDL_GetScancodeName(st.code);
    }
    // The last step released every key, so N goes down again first. Without it player 2's word
    // would be 0 whatever cabinet_players says. The setting changes after the key event, so
    // words() has to apply it when it is called.
    in.handle(key(SDL_SCANCODE_N, true), s);
    s.cabinet_players = 1;
    EXPECT_EQ(in.words(s)[1], 0u);  // one cabinet player: player 2 stays idle
}

TEST(InputEvents, EscapeAndTheMenuKeyRaiseTheMenuRequest) {
    Settings s;
    s.controls[1].keys[control_menu] = SDL_SCANCODE_F10;
    frontend::Input in;
    in.handle(key(SDL_SCANCODE_Z, true), s);
    EXPECT_FALSE(in.menu_requested);
    in.handle(key(SDL_SCANCODE_ESCAPE, true), s);
    EXPECT_TRUE(in.menu_requested);
    // The request stays raised until someone clears it. Clearing it here means the next true can
    // come only from F10, not from the Esc press before it.
    in.menu_requested = false;
    in.handle(key(SDL_SCANCODE_F10, true), s);
    EXPECT_TRUE(in.menu_requested);
}

TEST(InputEvents, TheSecondMenuKeyRaisesTheMenuRequest) {
    for (int player = 0; player < 2; ++player) {
        // Settings and record are new for each player, so F9 is bound in one player's keys2 at a
        // time and the other player's binding can't raise the request.
        Settings s;
        s.controls[size_t(player)].keys2[control_menu] = SDL_SCANCODE_F9;
        frontend::Input in;
        in.handle(key(SDL_SCANCODE_F9, true), s);
        EXPECT_TRUE(in.menu_requested) << "player " << player + 1;
    }
}

// What closes an open menu: either player's Menu keys, never Esc (the
// menu's Back), a key repeat or an unbound key.
TEST(InputEvents, MenuEventsAreTheMenuControlsKeys) {
    Settings s;
    s.controls[0].keys[control_menu] = SDL_SCANCODE_F10;
    s.controls[1].keys2[control_menu] = SDL_SCANCODE_F9;
    frontend::Input in;
    // The two bound keys differ in both player and table: F10 is in player 1's keys, F9 in player
    // 2's keys2. F10 comes a second time as a repeat, which must be refused although the key is
    // bound.
    const struct {
        SDL_Scancode code;
        bool repeat, menu;
    } cases[] = {
        {SDL_SCANCODE_F10, false, true}, {SDL_SCANCODE_F9, false, true},   {SDL_SCANCODE_F10, true, false},
        {SDL_SCANCODE_ESCAPE, false, false}, {SDL_SCANCODE_Z, false, false}, {SDL_SCANCODE_UNKNOWN, false, false},
    };
    for (const auto& c : cases) {
        SDL_Event e = key(c.code, true);
        e.key.repeat = c.repeat ? 1 : 0;
        EXPECT_EQ(in.menu_event(e, s), c.menu) << SDL_GetScancodeName(c.code) << " repeat " << c.repeat;
    }
    // A release is no menu event either, even for a bound key.
    EXPECT_FALSE(in.menu_event(key(SDL_SCANCODE_F10, false), s));
}

// SDL's virtual game controllers, plugged in and out, with their events
// handed to the input record as the main loop does.
class VirtualPads : public ::testing::Test {
protected:
    void SetUp() override {
        // Lets pad events through while no window of this program has the keyboard focus.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    void TearDown() override {
        for (int id : attached_) detach(id);
        SDL_Quit();
    }
    // A pad named `name`; its instance id.
    int plug(const char* name) {
        // SDL checks the version field of the description, so it must be set; the fields not named
        // here stay zero.
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = 6;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = name;
        const int index = SDL_JoystickAttachVirtualEx(&d);
        // These checks are EXPECT and not ASSERT because gtest's ASSERT macros return without a
        // value, which a function returning int can't do.
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* j = SDL_JoystickOpen(index);
        EXPECT_NE(j, nullptr) << SDL_GetError();
        // The attach call returns a device index, which shifts as pads come and go. The instance
        // id stays with the pad for as long as it is plugged in, so the tests name pads by it.
        const int id = SDL_JoystickInstanceID(j);
        joysticks_.push_back(j);
        attached_.push_back(id);
        return id;
    }
    void detach(int id) {
        for (size_t i = 0; i < attached_.size(); ++i)
            if (attached_[i] == id) {
                SDL_JoystickClose(joysticks_[i]);
                // SDL detaches by device index, so the pad's present index is looked up from its
                // instance id. The record learns of the removal only at the next pump().
                for (int d = 0; d < SDL_NumJoysticks(); ++d)
                    if (SDL_JoystickGetDeviceInstanceID(d) == id) SDL_JoystickDetachVirtual(d);
                // Both vectors lose the same position, which keeps handles and ids paired.
                joysticks_.erase(joysticks_.begin() + long(i));
                attached_.erase(attached_.begin() + long(i));
                return;
            }
    }
    SDL_Joystick* joystick(int id) {
        for (size_t i = 0; i < attached_.size(); ++i)
            if (attached_[i] == id) return joysticks_[i];
        return nullptr;
    }
    // Hands every waiting event to the record.
    void pump(frontend::Input& in, const Settings& s) {
        // Setting a virtual button only stores its state. The update compares it with the last
        // state and queues the events that the loop below hands over.
        SDL_JoystickUpdate();
        SDL_GameControllerUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) in.handle(e, s);
    }
    void press(frontend::Input& in, const Settings& s, int id, const std::vector<int>& buttons, bool down) {
        // All the buttons change before the one pump(), so a combination is held together by the
        // time its events have been handled.
        for (int b : buttons) SDL_JoystickSetVirtualButton(joystick(id), b, down ? 1 : 0);
        pump(in, s);
    }
    std::string pad_of(const frontend::Input& in, int player) {
        // A player without a pad reads as "none", so the tests can compare names without checking
        // for null first.
        const frontend::PadInfo* p = in.open_pad(player);
        return p ? p->name : "none";
    }

private:
    // Parallel to attached_: joysticks_[i] is the open handle of the pad whose instance id is
    // attached_[i].
    std::vector<SDL_Joystick*> joysticks_;
    std::vector<int> attached_;
};

TEST_F(VirtualPads, UnpluggingTheFirstPadLeavesTheSecondPlayersPadAlone) {
    Settings s;
    const int first = plug("Pad One");
    plug("Pad Two");
    frontend::Input in;
    in.start(s, "");
    pump(in, s);
    ASSERT_EQ(pad_of(in, 0), "Pad One");
    ASSERT_EQ(pad_of(in, 1), "Pad Two");
    detach(first);
    pump(in, s);
    EXPECT_EQ(pad_of(in, 0), "none");
    EXPECT_EQ(pad_of(in, 1), "Pad Two");
    // Player 2's pad still plays as player 2.
    const int second = in.open_pad(1) ? in.open_pad(1)->id : -1;
    // The pad is addressed by instance id, because its device index moved down when the first pad
    // went. Its player must not move with it.
    press(in, s, second, {SDL_CONTROLLER_BUTTON_A}, true);
    EXPECT_EQ(in.words(s)[1], frontend::bit_punch);
    EXPECT_EQ(in.words(s)[0], 0u);
    // A pad plugged in again goes to the player without one.
    plug("Pad Three");
    pump(in, s);
    EXPECT_EQ(pad_of(in, 0), "Pad Three");
    EXPECT_EQ(pad_of(in, 1), "Pad Two");
}

TEST_F(VirtualPads, MenuButtonsAndTheirCombinations) {
    using B = SDL_GameControllerButton;
    struct Case {
        const char* what;
        // With control at -1 the default bindings stand. Otherwise first and second replace both
        // of that control's entries, and pad_none empties one: "the second menu button" leaves the
        // first entry empty, so only pads2 can open the menu.
        int control = -1, first = pad_none, second = pad_none;  // a binding made for the case
        std::vector<int> buttons;
        bool opens;
    } cases[] = {
        {"the menu button", -1, pad_none, pad_none, {B::SDL_CONTROLLER_BUTTON_BACK}, true},
        {"the second menu button", control_menu, pad_none, B::SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
         {B::SDL_CONTROLLER_BUTTON_RIGHTSHOULDER}, true},
        {"a game button", -1, pad_none, pad_none, {B::SDL_CONTROLLER_BUTTON_A}, false},
        {"L3 and R3 together", -1, pad_none, pad_none,
         {B::SDL_CONTROLLER_BUTTON_LEFTSTICK, B::SDL_CONTROLLER_BUTTON_RIGHTSTICK}, true},
        {"L3 alone", -1, pad_none, pad_none, {B::SDL_CONTROLLER_BUTTON_LEFTSTICK}, false},
        {"L3 and R3 with L3 bound to Kick", control_kick, B::SDL_CONTROLLER_BUTTON_LEFTSTICK, pad_none,
         {B::SDL_CONTROLLER_BUTTON_LEFTSTICK, B::SDL_CONTROLLER_BUTTON_RIGHTSTICK}, false},
        {"L3 and R3 with R3 second on Start", control_start, 6, B::SDL_CONTROLLER_BUTTON_RIGHTSTICK,
         {B::SDL_CONTROLLER_BUTTON_LEFTSTICK, B::SDL_CONTROLLER_BUTTON_RIGHTSTICK}, false},
        {"the touchpad", -1, pad_none, pad_none, {B::SDL_CONTROLLER_BUTTON_TOUCHPAD}, true},
        {"the touchpad bound to Punch", control_punch, B::SDL_CONTROLLER_BUTTON_TOUCHPAD, pad_none,
         {B::SDL_CONTROLLER_BUTTON_TOUCHPAD}, false},
        {"the touchpad bound to the menu", control_menu, B::SDL_CONTROLLER_BUTTON_TOUCHPAD, pad_none,
         {B::SDL_CONTROLLER_BUTTON_TOUCHPAD}, true},
    };
    // One pad stays plugged in for all the cases, and each case's new record finds it again
    // through start() and pump().
    const int pad = plug("Menu Pad");
    for (const Case& c : cases) {
        Settings s;
        if (c.control >= 0) {
            s.controls[0].pads[size_t(c.control)] = c.first;
            s.controls[0].pads2[size_t(c.control)] = c.second;
        }
        frontend::Input in;
        in.start(s, "");
        pump(in, s);
        ASSERT_EQ(pad_of(in, 0), "Menu Pad");
        // Cleared after the start-up events, so that only the case's own buttons can raise it.
        in.menu_requested = false;
        if (c.buttons == std::vector<int>{B::SDL_CONTROLLER_BUTTON_TOUCHPAD}) {
            // SDL maps no touchpad on a virtual pad: its press as SDL sends it.
            SDL_Event e{};
            e.type = SDL_CONTROLLERBUTTONDOWN;
            e.cbutton.which = pad;
            e.cbutton.button = SDL_CONTROLLER_BUTTON_TOUCHPAD;
            e.cbutton.state = SDL_PRESSED;
            in.handle(e, s);
            EXPECT_EQ(in.menu_requested, c.opens) << c.what;
            continue;
        }
        press(in, s, pad, c.buttons, true);
        EXPECT_EQ(in.menu_requested, c.opens) << c.what;
        // The pad outlives the case, so a button left down would still be held when the next
        // record starts.
        press(in, s, pad, c.buttons, false);
        // The last button's press as an open menu asks: the same answer.
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.which = pad;
        e.cbutton.button = Uint8(c.buttons.back());
        e.cbutton.state = SDL_PRESSED;
        // The event carries one button, and by now the others are released. For L3 with R3 it
        // would ask about R3 alone, which is a different question, so only one-button cases are
        // compared.
        if (c.buttons.size() == 1) {
            EXPECT_EQ(in.menu_event(e, s), c.opens) << c.what;
        }
    }
}

}  // namespace
