// The Controls page and each player's page (see game_menus_controls.h).
#include "ui/menus/game_menus_controls.h"

#include "ui/menus/game_menus_rows.h"
#include "app/settings/settings.h"
#include "ui/menus/pause_menu.h"
#include "ui/tr.h"

namespace frontend {

namespace {

// Gives no pad in three cases alike: no controls front end, no open_pad callback, or no pad open
// for this player. Callers need a single test.
std::optional<PadInfo> open_pad(MenuFront& f, int player) {
    if (!f.controls || !f.controls->open_pad)
        return std::nullopt;
    return f.controls->open_pad(player);
}

// Common last step of each change to the pads: the settings are raised first, then the pads are
// dealt out again from the new choices. Callers must have written both players' choices before
// this.
void assign(MenuFront& f) {
    rows::raise(f);
    if (f.controls)
        rows::call(f.controls->assign_gamepads);
}

// "auto", each connected pad's GUID text, "none"; stepped with wrapping.
void step_pad_choice(MenuFront& f, int player, int step) {
    // The list is built afresh at each step, so a pad connected while the page is open can be
    // chosen at once.
    std::vector<std::string> choices{"auto"};
    if (f.controls && f.controls->connected)
        for (const PadInfo& p : f.controls->connected())
            choices.push_back(p.guid);
    choices.push_back("none");
    std::string& mine = f.s->controls[size_t(player)].pad;
    // A stored GUID whose pad is not connected is not in the list, so the step then counts from
    // "auto": one step forward gives the first connected pad, or "none" when there are no pads,
    // and one step back gives "none".
    int at = 0;
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i] == mine) {
            at = int(i);
            break;
        }
    mine = choices[size_t(rows::wrap(at, step, 0, int(choices.size()) - 1))];
    // 1 - player turns 0 into 1 and 1 into 0, so player must be 0 or 1. Both players may share
    // "auto" or "none", but a GUID belongs to one of them: the player who just chose it keeps it
    // and the other goes back to "auto".
    std::string& other = f.s->controls[size_t(1 - player)].pad;
    if (mine != "auto" && mine != "none" && other == mine)
        other = "auto";
    assign(f);
}

// Works from the pads that are open now, not from the stored choices. Two players on "auto"
// therefore end up with each other's GUID as a fixed choice, and a player without a pad passes
// "none" to the other.
void swap_pads(MenuFront& f) {
    std::string guid[2];
    for (int p = 0; p < 2; ++p) {
        std::optional<PadInfo> pad = open_pad(f, p);
        guid[p] = pad ? pad->guid : "none";
    }
    // Equal texts mean two pads of one kind, or no open pad on either side, where both read
    // "none".
    if (guid[0] == guid[1]) {
        // Nothing to tell the two apart by in the settings: swap only the open pads.
        if (f.controls)
            rows::call(f.controls->swap_open_pads);
        return;
    }
    f.s->controls[0].pad = guid[1];
    f.s->controls[1].pad = guid[0];
    assign(f);
}

// Forgets the stored mapping of the player's open pad, then restores the player's controls, and
// last takes the restored keys away from the other player.
void reset_to_defaults(MenuFront& f, int player) {
    if (std::optional<PadInfo> mine = open_pad(f, player)) {
        std::optional<PadInfo> other = open_pad(f, 1 - player);
        // A mapping is stored by GUID, so two pads of one kind share it. Removing it would change
        // the other player's pad too, so it stays and the toast tells why.
        if (other && other->guid == mine->guid)
            f.menu->toast(tr::str(tr::text{tr::CTL_RESET_SAME_KIND}), 4);
        else if (remove_pad_mapping(f.s->pad_mapping, mine->guid))
            f.menu->toast(tr::str(tr::text{tr::CTL_RESET_FORGOTTEN}), 4);
    }
    Controls& c = f.s->controls[size_t(player)];
    c = default_controls(player);  // its pad choice is "auto"
    Controls& o = f.s->controls[size_t(1 - player)];
    // A default key the other player has bound in the meantime would act for both, so it is
    // cleared from both of that player's key sets. The inner loop uses one index for keys and
    // keys2, which relies on keys2 being at least as long.
    for (std::int32_t k : c.keys) {
        if (k == key_none)
            continue;
        for (size_t i = 0; i < o.keys.size(); ++i) {
            if (o.keys[i] == k)
                o.keys[i] = key_none;
            if (o.keys2[i] == k)
                o.keys2[i] = key_none;
        }
    }
    assign(f);
}

ui::menu_item push_row(MenuFront& f, std::uint16_t label, std::uint16_t help, std::function<ui::menu_page()> build) {
    ui::menu_item it = rows::labelled(label, help);
    ui::game_menu* menu = f.menu;
    // The page is built when the row is pressed, not when the row is made, so it shows the
    // settings as they are at that moment.
    it.action = [menu, build] { menu->push(build()); };
    return it;
}

}  // namespace

bool remove_pad_mapping(std::vector<std::string>& mappings, const std::string& guid) {
    const size_t before = mappings.size();
    // The GUID is the text before the first comma and has to match in full. In an entry without a
    // comma the whole text is compared.
    std::erase_if(mappings, [&guid](const std::string& m) { return m.substr(0, m.find(',')) == guid; });
    return mappings.size() != before;
}

// The stored choice decides the wording: "none" wins even while a pad is still open, "auto" names
// the pad in use or says there is none, and a GUID without an open pad is shown as gone.
std::string pad_description(MenuFront& f, int player) {
    std::string name;
    // A pad without a name gets the general word for one, so that an empty name further down means
    // no open pad.
    if (std::optional<PadInfo> pad = open_pad(f, player))
        name = pad->name.empty() ? tr::str(tr::text{tr::CTL_GAMEPAD}) : pad->name;
    const std::string& choice = f.s->controls[size_t(player)].pad;
    if (choice == "none")
        return tr::str(tr::text{tr::CTL_NONE});
    if (choice == "auto")
        return name.empty() ? tr::str(tr::text{tr::CTL_ANY_PAD_NONE})
                            : tr::format(tr::text{tr::CTL_ANY_PAD}, {{"pad", name}});
    return name.empty() ? tr::str(tr::text{tr::CTL_CHOSEN_PAD_GONE}) : name;
}

ui::menu_page controls_page(MenuFront& f) {
    ui::menu_page p;
    p.title = tr::str(tr::text{tr::P_CONTROLS});
    for (int player = 0; player < 2; ++player) {
        // player is captured by value, since the loop variable is gone by the time the row is
        // used; f is captured by reference and must outlive the page.
        ui::menu_item it = push_row(f, player == 0 ? tr::P_PLAYER_1 : tr::P_PLAYER_2,
                                    player == 0 ? tr::CTL_P1_HELP : tr::CTL_P2_HELP,
                                    [&f, player] { return player_controls_page(f, player); });
        it.value = [&f, player] { return pad_description(f, player); };
        p.rows.push_back(std::move(it));
    }
    ui::menu_item swap = rows::labelled(tr::CTL_SWAP, tr::CTL_SWAP_HELP);
    swap.action = [&f] { swap_pads(f); };
    p.rows.push_back(std::move(swap));
    p.rows.push_back(ui::make_back_row(*f.menu));
    return p;
}

ui::menu_page player_controls_page(MenuFront& f, int player) {
    ui::menu_page p;
    p.title = tr::str(tr::text{player == 0 ? tr::P_PLAYER_1 : tr::P_PLAYER_2});
    ui::menu_item pad = rows::labelled(tr::CTL_PAD, tr::CTL_PAD_HELP);
    pad.value = [&f, player] { return pad_description(f, player); };
    pad.change = [&f, player](int d) { step_pad_choice(f, player, d); };
    p.rows.push_back(std::move(pad));
    p.rows.push_back(push_row(f, tr::CTL_KEYBOARD, tr::CTL_KEYBOARD_HELP,
                              [&f, player] { return binding_page(f, player, 0, false); }));
    p.rows.push_back(push_row(f, tr::CTL_KEYBOARD2, tr::CTL_KEYBOARD2_HELP,
                              [&f, player] { return binding_page(f, player, 1, false); }));
    p.rows.push_back(push_row(f, tr::CTL_PAD_BUTTONS, tr::CTL_PAD_BUTTONS_HELP,
                              [&f, player] { return pad_buttons_page(f, player, 0); }));
    p.rows.push_back(push_row(f, tr::CTL_PAD_BUTTONS2, tr::CTL_PAD_BUTTONS2_HELP,
                              [&f, player] { return pad_buttons_page(f, player, 1); }));
    ui::menu_item setup = rows::labelled(tr::CTL_SETUP, tr::CTL_SETUP_HELP);
    setup.action = [&f, player] { begin_button_setup(f, player); };
    p.rows.push_back(std::move(setup));
    ui::menu_item reset = rows::labelled(tr::CTL_RESET, tr::CTL_RESET_HELP);
    reset.action = [&f, player] { reset_to_defaults(f, player); };
    p.rows.push_back(std::move(reset));
    p.rows.push_back(ui::make_back_row(*f.menu));
    return p;
}

}  // namespace frontend
