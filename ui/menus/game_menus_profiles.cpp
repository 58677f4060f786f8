// The rows that choose whose card and looks each player has, and how the
// game shows the cards. Each change hands the game both cards again.
#include <algorithm>

#include "app/settings/settings.h"
#include "ui/menus/card_panels.h"
#include "ui/menus/game_menus.h"
#include "ui/menus/game_menus_rows.h"
#include "ui/profile/looks_store.h"
#include "ui/tr.h"

namespace frontend {

namespace {

// The player rows and the card style row end here, after their new value is stored, so the panels
// are redrawn from it. The online profile and card text rows only raise the flag.
void cards_changed(MenuFront& f) {
    rows::raise(f);
    rows::call(f.update_card_panels);
}

}  // namespace

// Adds nothing without a looks store. The rows keep references into f, its settings and its store,
// so all three must outlive the page; f.s is used unchecked.
void add_profile_rows(MenuFront& f, std::vector<ui::menu_item>& out) {
    if (!f.looks)
        return;
    Settings& s = *f.s;
    looks::Store& looks = *f.looks;
    MenuFront* fp = &f;
    for (int player = 0; player < 2; ++player) {
        ui::menu_item row = rows::labelled(player == 0 ? tr::G_LOOKS_P1 : tr::G_LOOKS_P2, tr::G_LOOKS_HELP);
        row.value = [&looks, &s, player] { return ui::card_name_text(looks, s, player); };
        row.change = [fp, &looks, &s, player](int d) {
            ui::profile_step(looks, s, player, d);
            // The looks store has its own changed flag, separate from the settings flag that
            // cards_changed raises. A step may concern both, so both are set.
            if (fp->looks_changed)
                *fp->looks_changed = true;
            cards_changed(*fp);
        };
        out.push_back(std::move(row));
    }
    ui::menu_item online = rows::labelled(tr::G_ONLINE_PROFILE, tr::G_ONLINE_PROFILE_HELP);
    online.value = [&looks, &s] {
        // A negative value means player 1's profile. Past this test only the upper bound still
        // needs guarding before the index.
        if (s.online_profile < 0)
            return tr::str({tr::G_ONLINE_PROFILE_P1});
        return looks.profiles[static_cast<size_t>(std::min(s.online_profile, looks::kProfiles - 1))].name;
    };
    online.change = [fp, &s](int d) {
        // -1, 0, 1, 2, 3 and round again; only the sign of the step counts.
        const int n = std::clamp(s.online_profile, -1, looks::kProfiles - 1);
        // Values are shifted up by one to 0..4 for the modulo, then back. Up from 3 gives 5 % 5 -
        // 1 = -1; down from -1 gives 4 % 5 - 1 = 3. The 5 is the four profiles plus the -1 choice
        // and must change with them.
        s.online_profile = (d > 0 ? (n + 2) % 5 : (n + 5) % 5) - 1;
        rows::raise(*fp);
    };
    out.push_back(std::move(online));
}

void add_card_rows(MenuFront& f, std::vector<ui::menu_item>& out) {
    if (!f.looks)
        return;
    Settings& s = *f.s;
    MenuFront* fp = &f;
    out.push_back(rows::toggle(f, tr::D_CARD_PANELS, tr::D_CARD_PANELS_HELP, &Settings::card_panels,
                               [fp](bool) { rows::call(fp->update_card_panels); }));
    ui::menu_item style = rows::labelled(tr::D_CARD_STYLE, tr::D_CARD_STYLE_HELP);
    style.value = [&s] {
        static const std::uint16_t names[3] = {tr::D_CARD_FOLLOW, tr::D_CARD_ARCADE, tr::D_CARD_DRAWN};
        return tr::str({names[std::clamp(s.card_style, 0, 2)]});
    };
    style.change = [fp, &s](int d) {
        // Clamping first lets a stored value outside 0..2 step from the nearest real choice: 7
        // counts as 2, and one step up wraps to 0.
        s.card_style = rows::wrap(std::clamp(s.card_style, 0, 2), d, 0, 2);
        cards_changed(*fp);
    };
    out.push_back(std::move(style));
    ui::menu_item text = rows::labelled(tr::D_CARD_TEXT, tr::D_CARD_TEXT_HELP);
    text.value = [fp, &s] {
        if (s.card_text == 0)
            return tr::str({tr::D_CARD_TEXT_JA});
        const int lang = tr::current_language();
        // The language's own name needs a positive menu_card_language and an index inside the
        // table; otherwise the English label is shown.
        if (!fp->menu_card_language || fp->menu_card_language->load() <= 0 || lang < 0 || lang >= tr::language_count)
            return tr::str({tr::D_CARD_TEXT_EN});
        return std::string(tr::languages[static_cast<size_t>(lang)].name);
    };
    text.change = [fp, &s](int) {
        s.card_text = s.card_text ? 0 : 1;
        // The live copy is separate from the setting, so it has to be written too or its reader
        // would keep the old choice.
        if (fp->card_text_live)
            fp->card_text_live->store(s.card_text ? 1 : 0);
        rows::raise(*fp);
    };
    out.push_back(std::move(text));
}

}  // namespace frontend
