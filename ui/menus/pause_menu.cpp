/*
 * Builds the pause menu's pages as lists of rows and opens them on a game_menu. Opening sets the
 * heading, hands over a fresh root page and then syncs the game's pause state. The root page goes
 * through its inputs in display order and adds a row where a builder or function was given; a
 * match or a watched game gets a shorter list. Row actions run long after the page is built, so
 * they hold their own copies of the callbacks. The menu and the flags behind raw pointers must
 * outlive the rows, but the inputs struct itself need not.
 */
#include "ui/menus/pause_menu.h"

#include <cstdint>
#include <cstdio>

#include "ui/tr.h"

namespace ui {

namespace {

// The key is taken from the text's own key, not from the translated label. The Online row
// overrides it, and the update row, made without this helper, sets its own.
menu_item labelled(tr::text label, tr::text help) {
    menu_item it;
    it.label = tr::str(label);
    it.help = tr::str(help);
    it.key = std::string(label.key());
    return it;
}

std::string version_text(std::string tag) {
    // Strips a single leading v from the tag; an empty tag is tested first, as it has no first
    // character to look at.
    if (!tag.empty() && (tag[0] == 'v' || tag[0] == 'V'))
        tag.erase(0, 1);
    return tag;
}

}  // namespace

menu_item make_back_row(game_menu& menu) {
    menu_item it = labelled(tr::text{tr::BACK}, tr::text{tr::BACK_HELP});
    it.action = [&menu] { menu.back(); };
    return it;
}

menu_page quit_page(const pause_inputs& in) {
    menu_page p;
    p.title = tr::str(tr::text{tr::M_QUIT});
    // Starts on the Back row, so a second Enter pressed by accident returns to the root page
    // instead of quitting.
    p.selection = 0;
    p.rows.push_back(make_back_row(*in.menu));
    menu_item quit = labelled(tr::text{tr::M_QUIT}, tr::text{tr::M_QUIT_HELP});
    // Only the pointer is kept, since the inputs may be gone when the action runs. When it is
    // null, Quit just prints its line.
    bool* running = in.running;
    quit.action = [running] {
        std::fprintf(stderr, "quit from the menu\n");
        if (running)
            *running = false;
    };
    p.rows.push_back(std::move(quit));
    return p;
}

menu_page root_page(const pause_inputs& in) {
    menu_page p;
    game_menu* menu = in.menu;
    // While a match is played or watched only the rows that leave it alone.
    const bool match = in.online_match || in.watching;
    if (!match && in.ordinary_layout)
        in.ordinary_layout();
    auto sync = in.sync_pause_audio;
    menu_item resume = labelled(tr::text{tr::M_RESUME},
                                tr::text{match ? tr::M_RESUME_MATCH_HELP : tr::M_RESUME_HELP});
    // The menu closes first because the sync goes by the menu's state; the other way round it
    // would still see an open menu.
    resume.action = [menu, sync] {
        menu->close();
        if (sync)
            sync();
    };
    p.rows.push_back(std::move(resume));
    if (match && in.match_rows)
        in.match_rows(p.rows);

    struct sub {
        std::uint16_t label, help;
        const std::function<menu_page()>* build;
    };
    for (const sub& s : {sub{tr::P_DISPLAY, tr::M_DISPLAY_HELP, &in.display_page},
                         sub{tr::P_SOUND, tr::M_SOUND_HELP, &in.sound_page}}) {
        // An empty builder gets no row, as calling an empty std::function throws.
        if (!*s.build)
            continue;
        menu_item row = labelled(tr::text{s.label}, tr::text{s.help});
        // s.build points into the caller's inputs, so the function is copied out for the later
        // action.
        auto build = *s.build;
        row.action = [menu, build] { menu->push(build()); };
        p.rows.push_back(std::move(row));
    }

    if (in.game_page && !match) {
        menu_item game = labelled(tr::text{tr::P_GAME}, tr::text{tr::M_GAME_HELP});
        auto build = in.game_page;
        game.action = [menu, build] { menu->push(build()); };
        p.rows.push_back(std::move(game));
    }
    if (in.customise_page && !match) {
        menu_item row = labelled(tr::text{tr::G_CUSTOMISE}, tr::text{tr::G_CUSTOMISE_HELP});
        row.value = in.customise_value;
        row.action = in.customise_page;
        p.rows.push_back(std::move(row));
    }
    if (in.progress_page && !match) {
        menu_item progress = labelled(tr::text{tr::M_PROGRESS}, tr::text{tr::M_PROGRESS_HELP});
        auto build = in.progress_page;
        progress.action = [menu, build] { menu->push(build()); };
        p.rows.push_back(std::move(progress));
    }
    if (in.arcade_page && !match) {
        menu_item arcade = labelled(tr::text{tr::M_ARCADE}, tr::text{tr::M_ARCADE_HELP});
        arcade.action = in.arcade_page;
        p.rows.push_back(std::move(arcade));
    }
    if (in.online_page && !match) {
        menu_item online = labelled(tr::text{tr::P_ONLINE}, tr::text{tr::M_ONLINE_HELP});
        online.key = "online";
        auto build = in.online_page;
        online.action = [menu, build] { menu->push(build()); };
        p.rows.push_back(std::move(online));
    }
    if (in.controls_page) {
        menu_item row =
            labelled(tr::text{tr::P_CONTROLS}, tr::text{match ? tr::M_CONTROLS_MATCH_HELP : tr::M_CONTROLS_HELP});
        auto build = in.controls_page;
        row.action = [menu, build] { menu->push(build()); };
        p.rows.push_back(std::move(row));
    }

    // A match page ends here: cheats, the update row and Quit belong to the ordinary layout only.
    if (match)
        return p;
    if (in.cheats_page) {
        menu_item cheats = labelled(tr::text{tr::P_CHEATS}, tr::text{});
        cheats.help = in.cheats_help;
        cheats.action = in.cheats_page;
        p.rows.push_back(std::move(cheats));
    }
    if (in.update_due) {
        menu_item up;
        up.label = tr::format(tr::text{tr::UPD_OUT}, {{"v", version_text(in.update_tag)}});
        up.help = tr::str(tr::text{tr::UPD_OUT_HELP});
        up.key = "UPD_OUT";
        std::string url = in.update_url;
        up.value = [] { return tr::str(tr::text{tr::UPD_GET}); };
        auto open_url = in.open_url;
        up.action = [url, open_url] {
            // This text is logged when there is no open_url, or when it fails without giving a
            // reason.
            std::string why = "no way to open it here";
            if (open_url && open_url(url, &why))
                std::fprintf(stderr, "updates: opened %s\n", url.c_str());
            else
                std::fprintf(stderr, "updates: couldn't open %s: %s\n", url.c_str(), why.c_str());
        };
        p.rows.push_back(std::move(up));
        // A tag not seen before puts the selection on its row once. Storing the tag makes later
        // builds leave the selection alone. The row must be pushed already, as its index is taken
        // from the row count.
        if (in.update_seen && *in.update_seen != in.update_tag) {
            p.selection = static_cast<int>(p.rows.size()) - 1;
            *in.update_seen = in.update_tag;
            if (in.settings_changed)
                *in.settings_changed = true;
        }
    }

    menu_item quit = labelled(tr::text{tr::M_QUIT}, tr::text{tr::M_QUIT_HELP});
    // The quit page is built only when the action runs, so the whole inputs struct is copied for
    // it.
    pause_inputs copy = in;
    quit.action = [copy] { copy.menu->push(quit_page(copy)); };
    p.rows.push_back(std::move(quit));
    return p;
}

void open_pause_menu(const pause_inputs& in) {
    // An already open menu is left as it is, so a repeated call doesn't throw the player back to
    // the root page.
    if (!in.menu || !in.menu->documents_loaded() || in.menu->is_open())
        return;
    tr::text heading{in.online_match ? tr::TITLE_ONLINE_MATCH : in.watching ? tr::TITLE_WATCHING : tr::TITLE_PAUSED};
    in.menu->set_heading(tr::str(heading));
    in.menu->open(root_page(in));
    // Runs after open, so that the sync finds the menu open and pauses.
    if (in.sync_pause_audio)
        in.sync_pause_audio();
}

}  // namespace ui
