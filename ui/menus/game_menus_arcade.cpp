// The Arcade settings page: nine of the game's own operator settings,
// held in the front end's copy until the menu closes (the front end then
// writes them into the backup memory and restarts the game), and the
// arcade's test menu.
#include <algorithm>
#include <string>

#include "ui/menus/game_menus.h"
#include "ui/menus/game_menus_rows.h"
#include "game/vf4.h"
#include "ui/menus/pause_menu.h"
#include "ui/tr.h"

namespace frontend {

namespace {

std::string n_text(std::uint16_t id, int n) { return tr::format(tr::text{id}, {{"n", std::to_string(n)}}); }

// Picks the text at position value, held to the ends of the list: 7 with two ids gives the second.
// The list must not be empty, as the clamp would then have no valid upper end.
std::string named(std::initializer_list<std::uint16_t> ids, int value) {
    const std::uint16_t* p = ids.begin();
    return tr::str(tr::text{p[std::clamp(value, 0, static_cast<int>(ids.size()) - 1)]});
}

// The setting number indexes the range table directly, so it must come from naomi2::Setting. Both
// limits count as inside.
bool in_range(int setting, int value) {
    const naomi2::SettingRange& r = naomi2::game_setting_ranges()[setting];
    return value >= r.min && value <= r.max;
}

// Adds a row that edits one value of the front end's copy in place. The callbacks keep the pointer
// to that copy and look the value up each time, so it must outlive the page.
void arcade_setting_row(MenuFront& f, ui::menu_page& p, std::uint16_t label, std::uint16_t help,
                        naomi2::Setting setting) {
    ui::menu_item it = rows::labelled(label, help);
    naomi2::GameSettings* values = f.arcade_values;
    const int n = static_cast<int>(setting);
    it.value = [values, n] {
        const int v = values->value[n];
        return in_range(n, v) ? arcade_value_text(n, v) : std::string("-");
    };
    it.change = [&f, values, n](int d) {
        int& v = values->value[n];
        // A value outside its range shows as "-" and can't be stepped, so it is left as it was
        // read instead of being clamped into a setting nobody chose.
        if (!in_range(n, v))
            return;
        const naomi2::SettingRange& r = naomi2::game_setting_ranges()[n];
        const int next = std::clamp(v + d, r.min, r.max);
        // A step against either limit changes nothing and must not raise arcade_changed, since
        // that flag stops the page from reading the game's values again.
        if (next == v)
            return;
        v = next;
        if (f.arcade_changed)
            *f.arcade_changed = true;
    };
    p.rows.push_back(std::move(it));
}

}  // namespace

std::string arcade_value_text(int setting, int value) {
    using S = naomi2::Setting;
    switch (static_cast<S>(setting)) {
    case S::difficulty:
        return named({tr::A_VERY_EASY, tr::A_EASY, tr::A_NORMAL, tr::A_HARD, tr::A_VERY_HARD}, value);
    case S::energy_cpu:
    case S::energy_player:
        // The stored value counts steps of 20 from 180, so 1 shows as 200.
        return std::to_string(180 + 20 * value);
    case S::time_limit:
        // Steps of 15 seconds from 30: a stored 2 shows as 60.
        return n_text(tr::N_SECONDS, 30 + 15 * value);
    case S::stage_select:
        return named({tr::A_RANDOM, tr::A_SELECTIVE}, value);
    case S::continue_play:
        // The sense is turned round here: a stored 0 means continuing is on.
        return rows::on_off(value == 0);
    case S::versus_finish:
        // Zero is off, and one win has a text of its own because the counted text is for several.
        return value == 0 ? rows::on_off(false) : value == 1 ? tr::str(tr::text{tr::N_ONE_WIN}) : n_text(tr::N_WINS, value);
    default:
        return std::to_string(value);
    }
}

ui::menu_page make_arcade_settings_page(MenuFront& f) {
    ui::menu_page p;
    p.title = tr::str(tr::text{tr::P_ARCADE});
    // Edits not yet applied are shown, not the game's older values.
    if (!*f.arcade_changed)
        *f.arcade_read_ok = f.read_arcade && f.read_arcade(*f.arcade_values);
    if (*f.arcade_read_ok) {
        using S = naomi2::Setting;
        arcade_setting_row(f, p, tr::A_DIFFICULTY, tr::A_DIFFICULTY_HELP, S::difficulty);
        arcade_setting_row(f, p, tr::A_ROUNDS_CPU, tr::A_ROUNDS_CPU_HELP, S::rounds_cpu);
        arcade_setting_row(f, p, tr::A_ROUNDS_VS, tr::A_ROUNDS_VS_HELP4, S::rounds_player);
        arcade_setting_row(f, p, tr::A_ENERGY_CPU, tr::A_ENERGY_CPU_HELP, S::energy_cpu);
        arcade_setting_row(f, p, tr::A_ENERGY_VS, tr::A_ENERGY_VS_HELP, S::energy_player);
        arcade_setting_row(f, p, tr::A_TIME_LIMIT, tr::A_TIME_LIMIT_HELP, S::time_limit);
        arcade_setting_row(f, p, tr::A_STAGE_PICK, tr::A_STAGE_PICK_HELP, S::stage_select);
        arcade_setting_row(f, p, tr::A_CONTINUE, tr::A_CONTINUE_HELP, S::continue_play);
        arcade_setting_row(f, p, tr::A_VS_FINISH, tr::A_VS_FINISH_HELP, S::versus_finish);
        p.help = tr::str(tr::text{tr::A_RESTART_NOTE});
    } else {
        ui::menu_item note = rows::labelled(tr::A_NOT_YET, 0);
        note.info = true;
        p.rows.push_back(std::move(note));
    }

    ui::menu_item service = rows::labelled(tr::A_SERVICE, tr::A_SERVICE_HELP);
    service.action = [&f] {
        // The order counts: the pause is lifted and the menu closed before the audio hook runs,
        // and the test menu is requested last. Held values are applied on closing, so a request
        // stored earlier could come ahead of the restart they bring.
        if (f.user_paused)
            *f.user_paused = false;
        f.menu->close();
        // Restarts first when a value changed.
        rows::call(f.sync_pause_audio);
        if (f.service_request)
            f.service_request->store(1);
    };
    p.rows.push_back(std::move(service));
    p.rows.push_back(ui::make_back_row(*f.menu));
    return p;
}

void arcade_settings_page(MenuFront& f) { f.menu->push(make_arcade_settings_page(f)); }

}  // namespace frontend
