// The Game page, the Version page with its switch, and the Add a version
// row's file chooser.
#include <cstdio>
#include <memory>

#include "ui/menus/game_menus.h"
#include "ui/menus/game_menus_rows.h"
#include "app/data/rom_folders.h"
#include "app/texts.h"
#include "app/settings/settings.h"
#include "board/romset/romset.h"
#include "game/card_text.h"
#include "ui/menus/pause_menu.h"
#include "ui/tr.h"

namespace frontend {

namespace {

// Choosable languages: 0 auto, then the table's first thirteen (the
// pseudo language is left out).
constexpr int kChoosable = 13;

// Turns the stored code into a position in the row's choices, which lie one above the table
// because 0 is auto: table entry 2 is choice 3. An unknown code, or an entry from 13 on, counts as
// auto.
int language_index(const std::string& setting) {
    const int l = tr::parse_language(setting);
    return l >= 0 && l < kChoosable ? l + 1 : 0;
}

std::string language_text(const std::string& setting) {
    const int k = language_index(setting);
    // Auto also names the language the system gives at the moment, so the player sees what it
    // leads to.
    if (k == 0)
        return tr::format(tr::text{tr::LANG_AUTO_IS}, {{"lang", tr::languages[tr::system_language()].name}});
    return tr::languages[k - 1].name;
}

void step_language(MenuFront& f, int d) {
    Settings& s = *f.s;
    // There are fourteen choices, 0 to 13, so one step on from 13 comes back to auto.
    const int k = rows::wrap(language_index(s.language), d, 0, kChoosable);
    s.language = k == 0 ? "auto" : tr::languages[k - 1].code;
    rows::raise(f);
    // VF_LANG still wins over the setting.
    const int lang = tr::choose_language(s.language);
    tr::apply_language(lang);
    // The card text has its own language setting in the running game. An index outside the table
    // falls back to entry 0 before it is used.
    if (f.menu_card_language)
        f.menu_card_language->exchange(
            naomi2::card_text_language(tr::languages[lang >= 0 && lang < tr::language_count ? lang : 0].code));
    // Titles and labels were translated when the page was built and do not change by themselves,
    // so the menu takes the new language first and the page is reopened last.
    f.menu->apply_language();
    rows::call(f.reopen_at_game_page);
}

// The play style, cabinet and Reset rows: the front end's restart, or
// quitting to start again when it has none.
void restart(MenuFront& f) {
    // A restart within the running program is preferred. Otherwise both flags are needed: clearing
    // running alone would end the program without asking for a new start.
    if (f.restart_game) {
        f.restart_game();
        return;
    }
    if (f.relaunch_requested)
        *f.relaunch_requested = true;
    if (f.running)
        *f.running = false;
}

std::string title_of(const GameSet* set) { return set ? set->title : std::string(); }

// Stores the set and its file before asking for the relaunch, so the next start finds them. It
// does not go through restart(), because restart_game would be used there when present, and a
// change of version takes the full relaunch.
void switch_game(MenuFront& f, const GameSet& set, const std::string& zip) {
    f.s->game = set.set;
    f.s->zips[set.set] = zip;
    rows::raise(f);
    std::fprintf(stderr, "Game > Version: %s, the game starts again\n", set.title.c_str());
    if (f.relaunch_requested)
        *f.relaunch_requested = true;
    if (f.running)
        *f.running = false;
}

void switch_confirm_page(MenuFront& f, const GameSet& set, const std::string& zip) {
    ui::menu_page p;
    p.title = tr::format(tr::text{tr::G_SWITCH_Q}, {{"game", set.title}});
    ui::menu_item go = rows::labelled(tr::G_SWITCH_RESTART, 0);
    go.help = tr::format(tr::text{tr::G_SWITCH_RESTART_HELP}, {{"game", set.title}});
    // The set is held by reference and so must stay in place while the page is open; the path is
    // copied, as the caller's string may be gone by then.
    go.action = [&f, &set, zip] { switch_game(f, set, zip); };
    p.rows.push_back(std::move(go));
    ui::menu_item cancel = rows::labelled(tr::CANCEL, 0);
    cancel.help = tr::format(tr::text{tr::G_STAY_IN}, {{"game", title_of(f.current_set)}});
    cancel.action = [&f] { f.menu->back(); };
    p.rows.push_back(std::move(cancel));
    // Starts on Cancel, the second row, so that pressing confirm twice by accident does not end
    // the running game.
    p.selection = 1;
    f.menu->push(std::move(p));
}

}  // namespace

ui::menu_page make_version_page(MenuFront& f) {
    // The folders are looked up once and used for the check of each set in the loop.
    const std::vector<std::string> folders = find_roms_folders(*f.s, f.data_folder, f.user_roms);
    // Has to come before the loop, which reads the list.
    init_game_list();
    ui::menu_page p;
    p.title = tr::str(tr::text{tr::G_VERSION});
    for (const GameSet& set : game_list()) {
        const std::string& zip = f.s->zips[set.set];
        const RomCheck check = scan_rom_files(set, folders, zip);
        const bool current = f.current_set && f.current_set->set == set.set;
        const bool usable = check.status == RomStatus::ok;
        ui::menu_item row;
        row.label = set.title;
        row.key = set.set;
        // Being played comes before the file check, so the running version is shown as such even
        // if its files can no longer be found.
        const std::string value =
            current ? tr::str(tr::text{tr::G_PLAYING}) : usable ? "" : tr::str(tr::text{tr::G_MISSING});
        // Holds the finished text, so drawing the row does not scan the files again. A changed
        // folder shows up when the page is next built.
        row.value = [value] { return value; };
        if (current)
            row.help = tr::str(tr::text{tr::G_VERSION_HELP});
        else if (!usable)
            row.help = explain_game_not_loaded(check);
        else
            row.help = tr::format(tr::text{tr::G_SWITCH_RESTART_HELP}, {{"game", set.title}});
        // The running version and those with missing files get no action; their help text explains
        // why.
        if (!current && usable) {
            const std::string path = check.path;
            row.action = [&f, &set, path] { switch_confirm_page(f, set, path); };
        }
        // Taken before the row is added, when the size equals the index the row will get: after
        // two rows it is 2.
        if (current)
            p.selection = static_cast<int>(p.rows.size());
        p.rows.push_back(std::move(row));
    }
    p.rows.push_back(ui::make_back_row(*f.menu));
    return p;
}

void version_page(MenuFront& f) { f.menu->push(make_version_page(f)); }

// The outer pointer is where the choice is kept, the inner one the choice in progress. A press
// while one is in progress is ignored, so there is at most one dialog.
void pick_version_zip(MenuFront& f) {
    if (!f.version_pick || *f.version_pick)
        return;
    if (f.add_version_note)
        f.add_version_note->clear();
    *f.version_pick = std::make_unique<FileChoice>();
    // The dialog fills this record later, so it lives on the heap and stays owned by version_pick
    // until take_version_pick collects it. Without a dialog, on_file_chosen is called here
    // directly, so the choice ends along the same path as an answered one.
    FileChoice& record = **f.version_pick;
    // The filter's name is copied into the dialog's own storage.
    if (!f.show_zip_dialog || !f.show_zip_dialog(record, tr::str(tr::text{tr::G_ZIP_FILTER})))
        on_file_chosen(record, nullptr);
}

// Returns true once an answer has been collected, even a cancelled or failed one, so true does not
// mean a version was added. The acquire load comes before the other fields are read; whoever fills
// the record must set done last.
bool take_version_pick(MenuFront& f) {
    if (!f.version_pick || !*f.version_pick || !(*f.version_pick)->done.load(std::memory_order_acquire))
        return false;
    // Moving the record out empties version_pick, which ends the "choosing" text and allows the
    // next choice. The record is freed on return.
    std::unique_ptr<FileChoice> record = std::move(*f.version_pick);
    if (!record->failed.load() && !record->chosen.empty()) {
        const GameSet* found = nullptr;
        // One file is used, the first, and the set is recognized from the file itself rather than
        // picked by the player.
        const RomCheck check = identify_rom_file(record->chosen.front(), found);
        if (check.status != RomStatus::ok || !found) {
            if (f.add_version_note)
                *f.add_version_note = explain_game_not_loaded(check);
        } else {
            // Remembers the file for its set, replacing an earlier path, but does not switch to
            // it; that is done on the Version page.
            f.s->zips[found->set] = record->chosen.front();
            rows::raise(f);
            f.menu->toast(tr::format(tr::text{tr::G_ADDED}, {{"game", found->title}}), 4);
        }
    }
    if (f.menu->is_open())
        f.menu->refresh();
    return true;
}

ui::menu_page game_page(MenuFront& f) {
    ui::menu_page p;
    p.title = tr::str(tr::text{tr::P_GAME});
    Settings* s = f.s;

    ui::menu_item lang = rows::labelled(tr::G_LANGUAGE, tr::G_LANGUAGE_HELP);
    lang.value = [s] { return language_text(s->language); };
    // Larger steps are cut down to one language at a time, and 0 counts as forward.
    lang.change = [&f](int d) { step_language(f, d < 0 ? -1 : 1); };
    p.rows.push_back(std::move(lang));

    p.rows.push_back(rows::toggle(f, tr::G_PLAY_STYLE, tr::G_PLAY_STYLE_HELP, &Settings::arcade,
                                  [&f](bool) { restart(f); }));
    // Replaces the toggle's on/off text with the names of the two styles. It works on the last
    // row, so it must directly follow the push.
    p.rows.back().value = [s] { return tr::str(tr::text{s->arcade ? tr::G_ARCADE : tr::G_PC}); };

    ui::menu_item cabinet = rows::labelled(tr::G_CABINET, tr::G_CABINET_HELP);
    cabinet.value = [s] { return tr::str(tr::text{s->cabinet_players == 1 ? tr::G_CABINET_1 : tr::G_CABINET_2}); };
    cabinet.change = [&f, s](int) {
        // Any stored number other than 1 counts as two players here, so the first press gives 1.
        s->cabinet_players = s->cabinet_players == 1 ? 2 : 1;
        rows::raise(f);
        restart(f);
    };
    p.rows.push_back(std::move(cabinet));

    p.rows.push_back(rows::toggle(f, tr::G_RED_FACE, tr::G_RED_FACE_HELP, &Settings::red_face, [&f](bool on) {
        if (f.red_face_live)
            f.red_face_live->exchange(on ? 1 : 0);
    }));
    add_profile_rows(f, p.rows);

    ui::menu_item reset = rows::labelled(tr::G_RESET, tr::G_RESET_HELP);
    reset.action = [&f] { restart(f); };
    p.rows.push_back(std::move(reset));

    ui::menu_item version = rows::labelled(tr::G_VERSION, tr::G_VERSION_HELP);
    const GameSet* current = f.current_set;
    version.value = [current] { return title_of(current); };
    // Left, right and confirm all open the Version page, since switching needs its file check and
    // its question.
    version.change = [&f](int) { version_page(f); };
    version.action = [&f] { version_page(f); };
    p.rows.push_back(std::move(version));

    ui::menu_item add = rows::labelled(tr::G_ADD_VERSION, tr::G_ADD_VERSION_HELP);
    add.value = [&f] {
        return f.version_pick && *f.version_pick ? tr::str(tr::text{tr::G_CHOOSING}) : std::string();
    };
    add.status = [&f] { return f.add_version_note ? *f.add_version_note : std::string(); };
    add.action = [&f] { pick_version_zip(f); };
    p.rows.push_back(std::move(add));

    p.rows.push_back(rows::toggle(f, tr::G_LOG, tr::G_LOG_HELP, &Settings::log));
    p.rows.push_back(rows::toggle(f, tr::G_UPDATES, tr::G_UPDATES_HELP, &Settings::update_check,
                                  [&f](bool) { rows::call(f.reopen_at_game_page); }));
    p.rows.push_back(ui::make_back_row(*f.menu));
    return p;
}

}  // namespace frontend
