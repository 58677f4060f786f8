// The Cheats page: Dural on the select, infinite time and energy where the
// version has them, and every item open. Each change goes into the game
// thread's copy with one atomic store, so it counts from the next field.
#include "app/settings/settings.h"
#include "game/vf4.h"
#include "ui/menus/game_menus.h"
#include "ui/menus/game_menus_rows.h"
#include "ui/menus/pause_menu.h"
#include "ui/tr.h"

namespace frontend {

namespace {

// Off, player 1, player 2, both: bit 0 player 1, bit 1 player 2.
std::string players_text(int value) {
    // The value is read as two bits, so 3 is both players. Anything outside 1 to 3 reads as off.
    switch (value) {
    case 1: return tr::str({tr::P_PLAYER_1});
    case 2: return tr::str({tr::P_PLAYER_2});
    case 3: return tr::str({tr::C_DURAL_BOTH});
    default: return tr::str({tr::OFF});
    }
}

}  // namespace

// Puts the active cheats in front of the standing help text, each as "name: state. ". With neither
// set, the help text stands alone.
std::string cheats_summary(const Settings& s) {
    std::string help;
    if (s.cheat_dural != 0)
        help += tr::str({tr::C_DURAL}) + ": " + players_text(s.cheat_dural) + ". ";
    if (s.all_items)
        help += tr::str({tr::C_ALL_ITEMS}) + ": " + tr::str({tr::ON}) + ". ";
    return help + tr::str({tr::M_CHEATS_VF4_HELP});
}

ui::menu_page make_cheats_page(MenuFront& f) {
    ui::menu_page p;
    p.title = tr::str({tr::P_CHEATS});
    p.selection = -1;
    Settings& s = *f.s;
    // The row callbacks keep this pointer and the reference to the settings, so f and its settings
    // must outlive the page.
    MenuFront* fp = &f;

    ui::menu_item dural = rows::labelled(tr::C_DURAL, tr::C_DURAL_VF4_HELP);
    dural.value = [&s] { return players_text(s.cheat_dural); };
    dural.change = [fp, &s](int d) {
        // The mask wraps in both directions: 3 + 1 = 4 becomes 0, and 0 - 1 = -1 becomes 3.
        s.cheat_dural = (s.cheat_dural + d) & 3;
        // Without a live copy the setting still changes and is still raised; just the store is
        // left out.
        if (fp->dural_live)
            fp->dural_live->store(s.cheat_dural);
        rows::raise(*fp);
    };
    p.rows.push_back(std::move(dural));

    const bool header = f.rom_serial != 0;
    // A serial of 0 counts as no header, which hides this row even when a gdrom is present.
    if (header && f.rom_serial != naomi2::kSerialBdm && f.gdrom) {
        ui::menu_item time = rows::labelled(tr::C_INF_TIME, tr::C_INF_TIME_HELP);
        time.value = [&s] { return rows::on_off(s.inf_time); };
        // The step direction is ignored: left and right both flip the setting.
        time.change = [fp, &s](int) {
            s.inf_time = !s.inf_time;
            if (fp->inf_time_live)
                fp->inf_time_live->store(s.inf_time ? 1 : 0);
            rows::raise(*fp);
        };
        p.rows.push_back(std::move(time));
    }
    // Shown for this one serial alone. Unlike infinite time, the value is a player mask, stepped
    // like the Dural row.
    if (f.rom_serial == naomi2::kSerialBhx && f.gdrom) {
        ui::menu_item energy = rows::labelled(tr::C_INF_ENERGY, tr::C_INF_ENERGY_HELP);
        energy.value = [&s] { return players_text(s.inf_energy); };
        energy.change = [fp, &s](int d) {
            s.inf_energy = (s.inf_energy + d) & 3;
            if (fp->inf_energy_live)
                fp->inf_energy_live->store(static_cast<std::uint32_t>(s.inf_energy));
            rows::raise(*fp);
        };
        p.rows.push_back(std::move(energy));
    }

    ui::menu_item all = rows::labelled(tr::C_ALL_ITEMS, tr::C_ALL_ITEMS_HELP);
    all.value = [&s] { return rows::on_off(s.all_items); };
    all.change = [fp, &s](int) {
        s.all_items = !s.all_items;
        rows::raise(*fp);
        // Comes after the flip, so the panels are updated with the new value already in the
        // settings.
        rows::call(fp->update_card_panels);
    };
    p.rows.push_back(std::move(all));
    p.rows.push_back(ui::make_back_row(*f.menu));
    return p;
}

void cheats_page(MenuFront& f) { f.menu->push(make_cheats_page(f)); }

}  // namespace frontend
