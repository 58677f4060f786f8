// The Controls pages and the binding pages as tables against a fake front
// end: pad descriptions, the pad choice's wrap, swap, reset, the captures
// and the stored pad mappings.
#include <gtest/gtest.h>

#include "ui/menus/game_menus_controls.h"
#include "tests/ui/menus/controls_fake.h"
#include "ui/menus/pause_menu.h"

namespace {

using fake = qv::controls_fake;
using frontend::PadInfo;

// Two GUIDs of 32 hex digits that differ in four of them; they serve as stored pad choices and as
// the first field of mapping lines.
const std::string pad_a = "03000000aaaa00000000000000000000", pad_b = "03000000bbbb00000000000000000000";

TEST_F(fake, RootShowsControlsAfterSoundWithItsMatchHelp) {
    bool running = true;
    ui::pause_inputs in;
    in.menu = &menu;
    in.running = &running;
    in.display_page = [this] { return frontend::display_page(f); };
    in.sound_page = [this] { return frontend::sound_page(f); };
    in.controls_page = [this] { return frontend::controls_page(f); };
    ui::menu_page root = ui::root_page(in);
    EXPECT_EQ(labels(root), (std::vector<std::string>{"Resume", "Display", "Sound", "Controls", "Quit"}));
    EXPECT_EQ(row(root, "Controls").help, "Each player's controller, keys and buttons.");
    // The page is built again after the flag is set, and the new one carries the longer help.
    in.online_match = true;
    root = ui::root_page(in);
    EXPECT_EQ(row(root, "Controls").help,
              "Each player's controller, keys and buttons. Online, either player's controls play your fighter.");
    menu.open(root);
    menu.select(3);
    menu.handle_event(key(SDL_SCANCODE_RETURN));
    EXPECT_EQ(menu.top_title(), "Controls");
}

// The text depends on both the stored choice and the open pad. "none" wins even over an open pad,
// and a name comes from the open pad: with pad_b chosen and a nameless pad_a open, the text is
// "Gamepad".
TEST_F(fake, PadDescriptions) {
    struct tcase {
        std::string choice;
        std::optional<PadInfo> pad;
        std::string text;
    };
    const tcase cases[] = {
        {"none", std::nullopt, "None"},
        {"none", PadInfo{pad_a, "Stick"}, "None"},
        {"auto", std::nullopt, "Any pad (none connected)"},
        {"auto", PadInfo{pad_a, "Stick"}, "Any pad: Stick"},
        {"auto", PadInfo{pad_a, ""}, "Any pad: Gamepad"},
        {pad_a, PadInfo{pad_a, "Stick"}, "Stick"},
        {pad_b, std::nullopt, "Chosen pad (not connected)"},
        {pad_b, PadInfo{pad_a, ""}, "Gamepad"},
    };
    for (const tcase& t : cases) {
        s.controls[1].pad = t.choice;
        open[1] = t.pad;
        EXPECT_EQ(frontend::pad_description(f, 1), t.text) << t.choice;
        ui::menu_page p = frontend::controls_page(f);
        EXPECT_EQ(row(p, "Player 2").value(), t.text);
        ui::menu_page mine = frontend::player_controls_page(f, 1);
        EXPECT_EQ(row(mine, "Pad").value(), t.text);
    }
}

TEST_F(fake, PageRowsInOrder) {
    ui::menu_page p = frontend::controls_page(f);
    EXPECT_EQ(p.title, "Controls");
    EXPECT_EQ(labels(p), (std::vector<std::string>{"Player 1", "Player 2", "Swap pads", "Back"}));
    EXPECT_EQ(row(p, "Swap pads").help, "Player 1 and player 2 swap controllers.");
    ui::menu_page mine = frontend::player_controls_page(f, 0);
    EXPECT_EQ(mine.title, "Player 1");
    EXPECT_EQ(labels(mine), (std::vector<std::string>{"Pad", "Keyboard", "Second keys", "Pad buttons",
                                                      "Second pad buttons", "Set up buttons", "Reset to defaults",
                                                      "Back"}));
    struct page_case {
        std::string row, title;
    };
    for (const page_case& t : {page_case{"Keyboard", "Player 1 keyboard"}, page_case{"Second keys", "Player 1 second keys"},
                               page_case{"Pad buttons", "Player 1 pad buttons"},
                               page_case{"Second pad buttons", "Player 1 second pad buttons"}}) {
        menu.open(frontend::player_controls_page(f, 0));
        row(mine, t.row).action();
        EXPECT_EQ(menu.top_title(), t.title);
    }
    // The arguments are the player and the set, both from 0, then whether to show the combinations
    // page: 1, 1, false is player 2's second keys.
    EXPECT_EQ(frontend::binding_page(f, 1, 1, false).title, "Player 2 second keys");
    EXPECT_EQ(frontend::pad_buttons_page(f, 1, 0).title, "Player 2 pad buttons");
}

// The choices form a ring: auto, the connected pads in order, none, then auto again. With no pads
// the ring is just auto and none, so a step from auto gives none in either direction.
TEST_F(fake, PadChoiceWrapsThroughConnectedPads) {
    struct tcase {
        int pads;
        std::string mine, other;
        int step;
        std::string want_mine, want_other;
    };
    // Landing on a particular pad that the other player has chosen puts the other player back on
    // auto: from pad_a with player 2 on pad_b, a step right gives player 1 pad_b and player 2
    // auto. An absent GUID is treated as auto, so a step right gives pad_a with two pads and none
    // without.
    const tcase cases[] = {
        {0, "auto", "auto", +1, "none", "auto"},
        {0, "none", "auto", +1, "auto", "auto"},
        {0, "auto", "auto", -1, "none", "auto"},
        {2, "auto", "auto", +1, pad_a, "auto"},
        {2, pad_a, "auto", +1, pad_b, "auto"},
        {2, pad_b, "auto", +1, "none", "auto"},
        {2, "none", "auto", +1, "auto", "auto"},
        {2, "auto", "none", -1, "none", "none"},  // auto and none never move the other player
        {2, "auto", pad_a, +1, pad_a, "auto"},    // the other player's particular pad
        {2, pad_a, pad_b, +1, pad_b, "auto"},
        {2, "gone-pad", "auto", +1, pad_a, "auto"},  // an unknown choice counts as the first
        {0, "gone-pad", "auto", +1, "none", "auto"},
    };
    for (const tcase& t : cases) {
        connected.clear();
        if (t.pads > 0)
            connected = {PadInfo{pad_a, "A"}, PadInfo{pad_b, "B"}};
        s.controls[0].pad = t.mine;
        s.controls[1].pad = t.other;
        changed = false;
        const int before = assigns;
        ui::menu_page p = frontend::player_controls_page(f, 0);
        row(p, "Pad").change(t.step);
        EXPECT_EQ(s.controls[0].pad, t.want_mine) << t.mine << " " << t.step;
        EXPECT_EQ(s.controls[1].pad, t.want_other) << t.mine << " " << t.step;
        EXPECT_TRUE(changed);
        EXPECT_EQ(assigns, before + 1);
    }
}

// No pad is connected, so the ring holds auto and none and two presses come back to the start.
TEST_F(fake, EnterOnThePadRowStepsAsRight) {
    menu.open(frontend::player_controls_page(f, 0));
    menu.handle_event(key(SDL_SCANCODE_RETURN));
    EXPECT_EQ(s.controls[0].pad, "none");
    menu.handle_event(key(SDL_SCANCODE_RETURN));
    EXPECT_EQ(s.controls[0].pad, "auto");
}

// The stored choice is a GUID, so swapped choices differ only when the two GUIDs do. With equal or
// absent pads the page swaps the open devices and leaves the settings alone; otherwise it rewrites
// both choices and asks for a new assignment instead.
TEST_F(fake, SwapPads) {
    // Neither player has a pad: only the open pads swap, twice is nothing.
    ui::menu_page p = frontend::controls_page(f);
    // The same page serves throughout: its action looks at the open pads when it runs, not when
    // the page was built.
    row(p, "Swap pads").action();
    EXPECT_EQ(swaps, 1);
    EXPECT_FALSE(changed);
    EXPECT_EQ(s.controls[0].pad, "auto");
    row(p, "Swap pads").action();
    EXPECT_EQ(swaps, 2);
    // Two pads of one model: the same.
    open = {PadInfo{pad_a, "A"}, PadInfo{pad_a, "A"}};
    row(p, "Swap pads").action();
    EXPECT_EQ(swaps, 3);
    EXPECT_EQ(assigns, 0);
    // Player 1 on a pad, player 2 on none: each chooses the other's.
    open = {PadInfo{pad_a, "A"}, std::nullopt};
    // Player 2 has no open pad, so player 1 gets "none" and player 2 gets pad_a; the swap count
    // stays at 3.
    row(p, "Swap pads").action();
    EXPECT_EQ(s.controls[0].pad, "none");
    EXPECT_EQ(s.controls[1].pad, pad_a);
    EXPECT_TRUE(changed);
    EXPECT_EQ(assigns, 1);
    EXPECT_EQ(swaps, 3);
}

// A reset puts the player's controls back to their defaults, takes those default keys off the
// other player, and drops the mappings stored for the player's open pad. The mappings stay if the
// other player's open pad has the same GUID, since both pads share them.
TEST_F(fake, ResetToDefaults) {
    struct tcase {
        std::optional<PadInfo> mine, other;
        std::vector<std::string> mappings_after;
        std::string toast;
    };
    const std::string map_a = pad_a + ",Stick,a:b0,", map_b = pad_b + ",Pad,a:b1,";
    // In the second case both map_a lines go and map_b stays, though the stored choice is pad_b:
    // the open pad decides, not the choice. The last pad has no stored mapping, so nothing is
    // removed and no toast shows.
    const tcase cases[] = {
        {std::nullopt, std::nullopt, {map_a, map_b, map_a}, ""},
        {PadInfo{pad_a, "Stick"}, std::nullopt, {map_b}, "The pad's set-up buttons are forgotten: its own come back when the game starts again."},
        {PadInfo{pad_a, "Stick"}, PadInfo{pad_a, "Stick"}, {map_a, map_b, map_a},
         "The other player's pad is the same kind, so its set-up buttons stay."},
        {PadInfo{"03000000cccc00000000000000000000", "C"}, std::nullopt, {map_a, map_b, map_a}, ""},
    };
    for (const tcase& t : cases) {
        now_s += 10;  // the last toast is over
        s.pad_mapping = {map_a, map_b, map_a};
        open = {t.mine, t.other};
        s.controls = {default_controls(0), default_controls(1)};
        s.controls[0].keys[control_guard] = 4;
        s.controls[0].pads2[control_kick] = 9;
        s.controls[0].pad = pad_b;
        s.controls[1].keys2[control_punch] = SDL_SCANCODE_Z;  // player 1's default Guard
        s.controls[1].keys[control_kick] = SDL_SCANCODE_X;    // and Punch
        changed = false;
        ui::menu_page p = frontend::player_controls_page(f, 0);
        row(p, "Reset to defaults").action();
        EXPECT_EQ(s.pad_mapping, t.mappings_after);
        EXPECT_EQ(toast(), ui::html_escape(t.toast));
        if (!t.toast.empty()) {
            EXPECT_DOUBLE_EQ(menu.toast_seconds_left(), 4);
        }
        EXPECT_EQ(s.controls[0], default_controls(0));
        EXPECT_EQ(s.controls[1].keys2[control_punch], 0);
        EXPECT_EQ(s.controls[1].keys[control_kick], 0);
        EXPECT_EQ(s.controls[1].keys[control_guard], default_controls(1).keys[control_guard]);
        EXPECT_TRUE(changed);
    }
}

// The GUID is compared with the text before the first comma, or with the entire line when it has
// none. Three of the five lines match pad_a; the one with an extra 0 stays. The result tells
// whether something was removed.
TEST_F(fake, RemovePadMappingMatchesTheWholeGuidField) {
    std::vector<std::string> m = {pad_a + ",A,a:b0,", pad_b + ",B,", pad_a, pad_a + "0,Longer,", pad_a + ",again,"};
    EXPECT_TRUE(frontend::remove_pad_mapping(m, pad_a));
    EXPECT_EQ(m, (std::vector<std::string>{pad_b + ",B,", pad_a + "0,Longer,"}));
    EXPECT_FALSE(frontend::remove_pad_mapping(m, pad_a));
    EXPECT_FALSE(frontend::remove_pad_mapping(m, ""));
}

TEST_F(fake, ValueTexts) {
    struct key_case {
        std::int32_t scancode;
        std::string text;
    };
    // Keys are SDL scancodes, where 0 means unbound and shows as a dash. A scancode without a name
    // falls back to its decimal number, so 0x1f0 gives "Key 496".
    for (const key_case& t : {key_case{0, "-"}, key_case{29, "Z"}, key_case{82, "Up"}, key_case{30, "1"},
                              key_case{0x1f0, "Key 496"}, key_case{3, "Key 3"}})
        EXPECT_EQ(frontend::key_value_text(t.scancode), t.text) << t.scancode;
    struct pad_case {
        std::int32_t button;
        std::string text;
    };
    // For pads -1 is unbound, because 0 is a real button, A. The triggers are axes in SDL and get
    // the numbers 100 and 101, above the button numbers; 77 is neither and shows as a question
    // mark.
    for (const pad_case& t :
         {pad_case{-1, "-"}, pad_case{0, "A"}, pad_case{1, "B"}, pad_case{2, "X"}, pad_case{3, "Y"},
          pad_case{4, "View"}, pad_case{5, "Guide"}, pad_case{6, "Start"}, pad_case{7, "Left stick press"},
          pad_case{8, "Right stick press"}, pad_case{9, "LB"}, pad_case{10, "RB"}, pad_case{11, "D-pad up"},
          pad_case{12, "D-pad down"}, pad_case{13, "D-pad left"}, pad_case{14, "D-pad right"},
          pad_case{15, "misc1"}, pad_case{20, "Touchpad click"}, pad_case{100, "LT"}, pad_case{101, "RT"},
          pad_case{77, "?"}})
        EXPECT_EQ(frontend::pad_value_text(t.button), t.text) << t.button;
}

// With true the text is player 1's Start button in capitals; when that is unbound (-1) it falls
// back to the Start key, so Return gives "RETURN". With false it is the key, 1 by default.
TEST_F(fake, KeyDisplayName) {
    EXPECT_EQ(frontend::key_display_name(s, false), "1");
    EXPECT_EQ(frontend::key_display_name(s, true), "START");
    s.controls[0].pads[control_start] = 101;
    EXPECT_EQ(frontend::key_display_name(s, true), "RT");
    s.controls[0].pads[control_start] = 0;
    EXPECT_EQ(frontend::key_display_name(s, true), "A");
    s.controls[0].pads[control_start] = -1;
    s.controls[0].keys[control_start] = SDL_SCANCODE_RETURN;
    EXPECT_EQ(frontend::key_display_name(s, true), "RETURN");
}

TEST_F(fake, KeysPageRowsAndHelp) {
    ui::menu_page p = frontend::binding_page(f, 0, 0, false);
    EXPECT_EQ(labels(p), (std::vector<std::string>{"Up", "Down", "Left", "Right", "Guard", "Punch", "Kick",
                                                   "Button combinations", "Start", "Coin", "Menu", "Back"}));
    EXPECT_EQ(row(p, "Button combinations").help,
              "A key for two or three buttons at once: Guard + Punch, Punch + Kick, Guard + Kick, All three.");
    EXPECT_EQ(row(p, "Guard").help, "Select, then press the key to use. Delete clears it.");
    EXPECT_EQ(row(p, "Guard").value(), "Z");
    EXPECT_EQ(row(p, "Start").value(), "1");
    EXPECT_EQ(row(p, "Menu").value(), "-");
    EXPECT_EQ(row(p, "Coin").help.substr(0, 27), "A coin for this player in A");
    // The last argument picks the page: false lists the single controls, true the four
    // combinations.
    ui::menu_page combos = frontend::binding_page(f, 0, 0, true);
    EXPECT_EQ(combos.title, "Button combinations");
    EXPECT_EQ(labels(combos), (std::vector<std::string>{"Guard + Punch", "Punch + Kick", "Guard + Kick",
                                                        "All three", "Back"}));
    // Pads have no rows for the directions, and the combinations stand among the other buttons.
    ui::menu_page pads = frontend::pad_buttons_page(f, 1, 0);
    EXPECT_EQ(labels(pads), (std::vector<std::string>{"Guard", "Punch", "Kick", "Guard + Punch", "Punch + Kick",
                                                      "Guard + Kick", "All three", "Start", "Coin", "Menu",
                                                      "Back"}));
    EXPECT_EQ(row(pads, "Guard").value(), "X");
    EXPECT_EQ(row(pads, "Guard + Punch").value(), "LT");
    EXPECT_EQ(row(pads, "Menu").value(), "View");
    EXPECT_EQ(row(pads, "Coin").value(), "-");
    EXPECT_EQ(row(pads, "Kick").help,
              "Select, then press the button (or trigger) to use. Y (or Delete) clears it. The d-pad and left stick "
              "always move.");
    EXPECT_EQ(row(pads, "Menu").help.substr(0, 16), "Opens this menu.");
}

// A key has one job across both players and both sets. Q starts out on player 2's second Punch and
// player 1's second Up, so binding it to Guard must set both to 0.
TEST_F(fake, KeyCapture) {
    s.controls[1].keys2[control_punch] = SDL_SCANCODE_Q;
    s.controls[0].keys2[control_up] = SDL_SCANCODE_Q;
    menu.open(frontend::player_controls_page(f, 0));
    menu.push(frontend::binding_page(f, 0, 0, false));
    menu.select(4);  // Guard
    menu.handle_event(key(SDL_SCANCODE_RETURN));
    ASSERT_TRUE(menu.capture_active());
    EXPECT_TRUE(prompt_shows("Press a key for Guard (player 1). Backspace or Delete clears it, Esc keeps it."));
    // Keys the front end keeps for itself leave the capture waiting.
    for (SDL_Scancode k : {SDL_SCANCODE_F2, SDL_SCANCODE_TAB, SDL_SCANCODE_P, SDL_SCANCODE_5, SDL_SCANCODE_6,
                           SDL_SCANCODE_9, SDL_SCANCODE_F6, SDL_SCANCODE_F9, SDL_SCANCODE_F11, SDL_SCANCODE_F12}) {
        menu.handle_event(key(k));
        EXPECT_TRUE(menu.capture_active()) << k;
    }
    EXPECT_FALSE(changed);
    menu.handle_event(key(SDL_SCANCODE_Q));
    EXPECT_FALSE(menu.capture_active());
    EXPECT_EQ(s.controls[0].keys[control_guard], SDL_SCANCODE_Q);
    EXPECT_EQ(s.controls[1].keys2[control_punch], 0);  // taken off the other player too
    EXPECT_EQ(s.controls[0].keys2[control_up], 0);
    EXPECT_TRUE(changed);
    // Esc keeps it; Backspace clears it.
    menu.handle_event(key(SDL_SCANCODE_RETURN));
    // Esc ends the capture alone and does not leave the page, as the title below shows.
    menu.handle_event(key(SDL_SCANCODE_ESCAPE));
    EXPECT_FALSE(menu.capture_active());
    EXPECT_EQ(s.controls[0].keys[control_guard], SDL_SCANCODE_Q);
    EXPECT_EQ(menu.top_title(), "Player 1 keyboard");
    menu.handle_event(key(SDL_SCANCODE_RETURN));
    menu.handle_event(key(SDL_SCANCODE_BACKSPACE));
    EXPECT_FALSE(menu.capture_active());
    EXPECT_EQ(s.controls[0].keys[control_guard], 0);
    // Delete on the row, outside a capture, clears it too.
    s.controls[0].keys[control_guard] = SDL_SCANCODE_Q;
    menu.handle_event(key(SDL_SCANCODE_DELETE));
    EXPECT_EQ(s.controls[0].keys[control_guard], 0);
}

// The combinations page takes over the player and set of the page it was opened from: G ends up in
// player 2's second set and the first set stays unbound.
TEST_F(fake, CombinationsEditTheSetTheyAreOpenedFrom) {
    menu.open(frontend::binding_page(f, 1, 1, false));
    menu.select(7);
    menu.handle_event(key(SDL_SCANCODE_RETURN));
    EXPECT_EQ(menu.top_title(), "Button combinations");
    menu.select(2);  // Guard + Kick
    menu.handle_event(key(SDL_SCANCODE_RETURN));
    EXPECT_TRUE(prompt_shows("Press a key for Guard + Kick (player 2)."));
    menu.handle_event(key(SDL_SCANCODE_G));
    EXPECT_EQ(s.controls[1].keys2[control_guard_kick], SDL_SCANCODE_G);
    EXPECT_EQ(s.controls[1].keys[control_guard_kick], 0);
}

// Plays events into one capture per case, then checks whether it ended and what the slot holds.
// Triggers arrive as axes 4 and 5 and must pass 16000 to bind; stick axis 0 is ignored even at
// 30000. The letter A does nothing, while Delete or Backspace stores -1.
TEST_F(fake, PadCapture) {
    struct tcase {
        int player, set, control;
        std::vector<SDL_Event> events;
        bool ends;
        std::int32_t bound;  // after
    };
    // A marker outside the stored range: -1 already means cleared, and buttons start at 0.
    const std::int32_t unchanged = -2;
    const tcase cases[] = {
        {0, 0, control_coin, {button(4)}, true, 4},               // View binds on Coin
        {0, 0, control_menu, {button(4)}, true, 4},
        {0, 0, control_guard, {button(4)}, true, unchanged},      // View backs out elsewhere
        {0, 1, control_coin, {button(4)}, true, unchanged},       // and in the second set
        {1, 0, control_kick, {button(3)}, true, 3},
        {0, 0, control_kick, {axis(4, 16000), axis(0, 30000)}, false, unchanged},
        {0, 0, control_kick, {axis(4, 16000), axis(4, 16001)}, true, 100},
        {0, 1, control_guard, {axis(5, 32767)}, true, 101},
        {0, 0, control_kick, {key(SDL_SCANCODE_A), key(SDL_SCANCODE_DELETE)}, true, -1},
        {1, 1, control_start, {key(SDL_SCANCODE_BACKSPACE)}, true, -1},
    };
    for (const tcase& t : cases) {
        s.controls = {default_controls(0), default_controls(1)};
        const Controls before = s.controls[size_t(t.player)];
        menu.open(frontend::pad_buttons_page(f, t.player, t.set));
        // The pad page's rows begin at Guard and follow the order of the control values, so the
        // difference is the row index. A row out of that order would break this.
        menu.select(t.control - control_guard);
        menu.handle_event(key(SDL_SCANCODE_RETURN));
        ASSERT_TRUE(menu.capture_active());
        for (const SDL_Event& e : t.events)
            menu.handle_event(e);
        EXPECT_EQ(menu.capture_active(), !t.ends) << t.control;
        const auto& slots = t.set == 0 ? s.controls[size_t(t.player)].pads : s.controls[size_t(t.player)].pads2;
        const auto& was = t.set == 0 ? before.pads : before.pads2;
        EXPECT_EQ(slots[size_t(t.control)], t.bound == unchanged ? was[size_t(t.control)] : t.bound)
            << t.player << " " << t.set << " " << t.control;
        // The case below the trigger threshold leaves its capture waiting, so the menu is closed
        // before the next case opens it.
        menu.close();
    }
}

// Unlike a key, a pad button is taken off the same player's two sets alone: south goes to Guard
// and leaves Punch and the second Kick at -1, while player 2's Punch stays on 0.
TEST_F(fake, PadCapturePromptsAndDuplicates) {
    menu.open(frontend::pad_buttons_page(f, 0, 0));
    menu.select(control_coin - control_guard);
    menu.handle_event(key(SDL_SCANCODE_RETURN));
    // View can be bound on Coin, so this prompt does not offer it as a way out; the one for Guard
    // does.
    EXPECT_TRUE(prompt_shows("Press a pad button for Coin (player 1). Esc keeps it; Delete clears it."));
    menu.handle_event(key(SDL_SCANCODE_ESCAPE));
    menu.select(0);
    menu.handle_event(key(SDL_SCANCODE_RETURN));
    EXPECT_TRUE(prompt_shows("Press a pad button for Guard (player 1). View or Esc keeps it; Delete clears it."));
    // South is player 1's Punch and a second Kick: both lose it; player 2 keeps hers.
    s.controls[0].pads2[control_kick] = 0;
    menu.handle_event(button(0));
    EXPECT_EQ(s.controls[0].pads[control_guard], 0);
    EXPECT_EQ(s.controls[0].pads[control_punch], -1);
    EXPECT_EQ(s.controls[0].pads2[control_kick], -1);
    EXPECT_EQ(s.controls[1].pads[control_punch], 0);
    EXPECT_TRUE(changed);
    // North (the clear) on the row.
    changed = false;
    // No capture is open now, so Y clears the selected row; during a capture it binds, as the Kick
    // case with button 3 in PadCapture shows.
    menu.handle_event(button(SDL_CONTROLLER_BUTTON_Y));
    EXPECT_EQ(s.controls[0].pads[control_guard], -1);
    EXPECT_TRUE(changed);
}

// Checks the SDL mapping line made from the nine set-up steps. The initialisers give the GUID, the
// name, the steps, the earlier mapping, the axes' resting values and the number of buttons.
TEST_F(fake, SetupMappingText) {
    using frontend::SetupMapping;
    // The steps in order are dpup, dpdown, dpleft, dpright, x, a, b, start and back; an empty one
    // writes no field.
    const std::vector<std::string> none(9, "");
    const std::vector<std::string> some = {"h0.1", "h0.4", "h0.8", "h0.2", "b2", "b0", "b1", "b3", ""};
    struct tcase {
        const char* what;
        SetupMapping m;
        std::string text;
    };
    // A comma in the name would split the field, so it turns into a space. Unused buttons take the
    // free names in a fixed order: with six buttons and b0 to b3 used, b4 and b5 become the
    // shoulders; with sixteen unused, b10 to b15 get no name. Axes 0 and 1 become the left stick
    // when both rest at 0; a single axis, or axis 1 resting at -32768, gives no stick.
    const tcase cases[] = {
        {"steps, the stick and spare buttons", {pad_a, "Arcade, Stick", some, "", {0, 0}, 6},
         pad_a + ",Arcade  Stick,dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,x:b2,a:b0,b:b1,start:b3,leftx:a0,"
                 "lefty:a1,leftshoulder:b4,rightshoulder:b5,"},
        {"no name, an axis resting pulled", {pad_a, "", some, "", {0, -32768, 0}, 4},
         pad_a + ",Joystick,dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,x:b2,a:b0,b:b1,start:b3,"},
        {"one axis only", {pad_a, "J", none, "", {0}, 0}, pad_a + ",J,"},
        {"stick axes taken by the steps", {pad_a, "J", {"-a1", "+a1", "-a0", "+a0", "", "", "", "", ""}, "", {0, 0}, 0},
         pad_a + ",J,dpup:-a1,dpdown:+a1,dpleft:-a0,dpright:+a0,leftx:a0,lefty:a1,"},
        {"ten names for sixteen buttons", {pad_a, "J", none, "", {}, 16},
         pad_a + ",J,leftshoulder:b0,rightshoulder:b1,lefttrigger:b2,righttrigger:b3,y:b4,misc1:b5,paddle1:b6,"
                 "paddle2:b7,paddle3:b8,paddle4:b9,"},
        {"the earlier mapping fills in", {pad_a, "J", some, pad_a + ",Old name,a:b5,y:b2,back:b6,leftx:a3,crc:1234,platform:Linux,", {0, 0}, 8},
         pad_a + ",J,dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,x:b2,a:b0,b:b1,start:b3,back:b6,leftx:a3,"
                 "leftshoulder:b4,rightshoulder:b5,lefttrigger:b7,"},
    };
    // In the last case the steps win over the earlier mapping: a moves from b5 to b0, and y is
    // dropped because x now uses b2. back:b6 and leftx:a3 carry over, so lefty is not added and
    // b7, not b6, becomes the left trigger. The crc and platform fields are not copied.
    for (const tcase& t : cases)
        EXPECT_EQ(frontend::setup_mapping_text(t.m), t.text) << t.what;
}

}  // namespace
