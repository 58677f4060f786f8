/*
 * Builds the Sound page and holds the small helpers that menu rows are made from. A row is a
 * menu_item whose callbacks capture the front end record and a pointer to a Settings member, so it
 * shows the stored value whenever asked and writes changes straight back. Each change goes the
 * same way: store the value, raise settings_changed, then pass the new value to whoever uses it
 * live. The record and its settings must therefore outlive the pages.
 */
#include "ui/menus/game_menus.h"

#include <algorithm>
#include <atomic>

#include "ui/menus/game_menus_rows.h"
#include "app/settings/settings.h"
#include "ui/menus/pause_menu.h"
#include "ui/tr.h"

namespace frontend {

// Folds from the left, so a separator appears only between two texts that aren't empty: "A", "",
// "B" gives "A, B".
std::string join_list(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& t : texts) {
        if (t.empty())
            continue;
        out = out.empty() ? t : tr::format(tr::text{tr::LIST_PAIR}, {{"a", out}, {"b", t}});
    }
    return out;
}

namespace rows {

ui::menu_item labelled(std::uint16_t label, std::uint16_t help) {
    ui::menu_item it;
    it.label = tr::str(tr::text{label});
    it.help = tr::str(tr::text{help});
    it.key = std::string(tr::text{label}.key());
    return it;
}

std::string on_off(bool on) { return tr::str(tr::text{on ? tr::ON : tr::OFF}); }

std::string percent(int n) { return tr::format(tr::text{tr::N_PERCENT}, {{"n", std::to_string(n)}}); }

// Steps round an inclusive range. The second + span is needed because % keeps the sign in C++:
// wrap(0, -1, 0, 3) gets -1, then 3, where it would otherwise leave the range.
int wrap(int value, int step, int lo, int hi) {
    const int span = hi - lo + 1;
    return lo + (((value - lo + step) % span) + span) % span;
}

void raise(MenuFront& f) {
    if (f.settings_changed)
        *f.settings_changed = true;
}

// Calling an empty std::function throws, so optional hooks go through here.
void call(const std::function<void()>& fn) {
    if (fn)
        fn();
}

ui::menu_item toggle(MenuFront& f, std::uint16_t label, std::uint16_t help, bool Settings::*field,
                     std::function<void(bool)> then) {
    ui::menu_item it = labelled(label, help);
    Settings* s = f.s;
    it.value = [s, field] { return on_off(s->*field); };
    it.change = [&f, s, field, then](int) {
        s->*field = !(s->*field);
        raise(f);
        if (then)
            then(s->*field);
    };
    return it;
}

}  // namespace rows

namespace {

// A volume row: steps of 10 from the stored value, clamped to 0..100.
ui::menu_item volume_row(MenuFront& f, std::uint16_t label, std::uint16_t help, std::int32_t Settings::*field,
                         std::function<void(int)> apply) {
    ui::menu_item it = rows::labelled(label, help);
    Settings* s = f.s;
    it.value = [s, field] { return rows::percent(s->*field); };
    it.change = [&f, s, field, apply](int d) {
        // A stored 95 goes up to 100, and from there down to 90, not back to 95.
        s->*field = std::clamp(s->*field + 10 * d, 0, 100);
        rows::raise(f);
        apply(s->*field);
    };
    return it;
}

void store_board_volume(std::atomic<std::int32_t>* word, int percent) {
    // Turns percent into the board's 0..256 scale: 50 becomes 128. The program's own gain above
    // stays in percent.
    if (word)
        word->store(percent * 256 / 100);
}

}  // namespace

ui::menu_page sound_page(MenuFront& f) {
    ui::menu_page p;
    p.title = tr::str(tr::text{tr::P_SOUND});
    p.rows.push_back(volume_row(f, tr::S_VOLUME, tr::S_VOLUME_HELP, &Settings::volume, [&f](int v) {
        if (f.audio_gain)
            f.audio_gain->store(v);
    }));
    p.rows.push_back(volume_row(f, tr::S_MUSIC, tr::S_MUSIC_HELP, &Settings::music_volume,
                                [&f](int v) { store_board_volume(f.board_music, v); }));
    p.rows.push_back(volume_row(f, tr::S_EFFECTS, tr::S_EFFECTS_HELP, &Settings::effects_volume,
                                [&f](int v) { store_board_volume(f.board_effects, v); }));
    p.rows.push_back(ui::make_back_row(*f.menu));
    return p;
}

}  // namespace frontend
