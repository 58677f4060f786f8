// The Progress page: one profile's card details, its reset and delete with
// a confirm press, and a table of each fighter's rank, items and record in
// the running version.
#include <algorithm>
#include <memory>

#include "app/settings/settings.h"
#include "board/romset/romset.h"
#include "ui/doc/doc.h"
#include "ui/entry/text_pages.h"
#include "ui/menus/game_menus.h"
#include "ui/menus/game_menus_rows.h"
#include "ui/menus/pause_menu.h"
#include "ui/profile/looks_store.h"
#include "ui/profile/unlocks.h"
#include "ui/tr.h"

namespace frontend {

namespace {

// The table's row order. The values are fighter indices into both the item lists and the unlock
// records; 13 isn't listed and so gets no row.
constexpr int fighter_order[] = {0, 5, 2, 9, 4, 7, 12, 14, 1, 6, 3, 8, 10, 11, 15};
// Counts the "none" choice: 0 is no emblem and 1 to 174 are the emblems.
constexpr int emblem_count = 175;
// Indexed by a profile's title, 0 to 8, with 8 as none. The title row's clamps and wrap use 8
// directly and must follow a change in length.
constexpr std::uint16_t title_names[] = {tr::PR_TITLE_HIGHEST, tr::PR_TK_COMBOS,    tr::PR_TK_CHICKENS,
                                         tr::PR_TK_THROWS,     tr::PR_TK_REVERSALS, tr::PR_TK_AGGRESSION,
                                         tr::PR_TK_GUARDING,   tr::PR_TK_PUNISHES,  tr::PR_EMBLEM_NONE};
// Badges for ranks from 20 up, indexed by rank - 20; the eleventh also serves any higher rank.
const char* const title_badges[] = {"強者", "猛者", "王者", "名将", "智将", "闘将",
                                    "拳聖", "武聖", "帝聖", "小覇王", "覇王"};

// Table rows are raw markup, so translated words are escaped before they go in.
std::string esc(std::uint16_t id) { return ui::html_escape(tr::str({id})); }

// Card details changed: saved at quit, shown on both cards now.
void card_changed(MenuFront& f) {
    if (f.looks_changed)
        *f.looks_changed = true;
    rows::raise(f);
    rows::call(f.update_card_panels);
}

// Builds the page anew from the current state and swaps it in for the one shown. This also disarms
// a waiting reset or delete, as progress_page clears the pending fields.
void rebuild(MenuFront& f) { f.menu->replace(progress_page(f)); }

// The markup is moved into the render function, which ignores its arguments. Such a row therefore
// keeps its text until the page is rebuilt.
ui::menu_item info_row(std::string html) {
    ui::menu_item it;
    it.info = true;
    it.render = [html = std::move(html)](int, bool) { return html; };
    return it;
}

// The blank first span holds the place of the fighters' rank badge. Columns must stay in the same
// order as in progress_fighter_html, including the last one, which appears only when tuned is set.
std::string header_html(bool tuned) {
    std::string out = "<span class=\"pk blank\"></span><span class=\"pn\">" + esc(tr::PR_COL_FIGHTER) +
                      "</span><span class=\"pr\">" + esc(tr::PR_COL_RANK) + "</span><span class=\"pi\">" +
                      esc(tr::PR_COL_ITEMS) + "</span><span class=\"pw\">" + esc(tr::PR_COL_WON) +
                      "</span><span class=\"pw\">" + esc(tr::PR_COL_LOST) + "</span>";
    if (tuned)
        out += "<span class=\"pt\">" + esc(tr::PR_COL_UNLOCKS) + "</span>";
    return out;
}

// Reset (row 0) and delete (row 1) need two presses on the same row for the same profile. The
// first press only records both; pressing reset and then delete arms delete and clears nothing.
void confirm(MenuFront& f, int row) {
    int shown = f.progress_profile;
    if (f.pending_row != row || f.pending_profile != shown) {
        f.pending_row = row;
        f.pending_profile = shown;
        return;
    }
    f.pending_row = f.pending_profile = -1;
    if (f.unlocks) {
        // Both rows wipe every fighter's record for the shown profile; delete goes on to its card
        // details below.
        f.unlocks->fighters[static_cast<std::size_t>(shown)].fill(unlocks::Fighter{});
        if (f.unlocks_changed)
            *f.unlocks_changed = true;
    }
    if (row == 1 && f.looks) {
        // A whole default store is made so that just the matching slot can be copied from it,
        // leaving the other profiles as they are.
        looks::Store fresh;
        looks::looks_store_reset(fresh);
        f.looks->profiles[static_cast<std::size_t>(shown)] = fresh.profiles[static_cast<std::size_t>(shown)];
        if (f.looks_changed)
            *f.looks_changed = true;
    }
    rows::raise(f);
    rows::call(f.update_card_panels);
    // The table's rows hold finished markup, so they would go on showing the old records without a
    // rebuild.
    rebuild(f);
}

}  // namespace

// Ranks fall into three bands: below 10, 10 to 19, and titles from 20. Rank 23 takes
// title_badges[3], and rank 35 is held at index 10. The fighter and rank names are escaped here,
// so callers pass the plain numbers.
std::string progress_fighter_html(int fighter, int rank, int earned, int total, int wins, int losses, bool tuned) {
    std::string out = "<span class=\"pk";
    out += rank < 10 ? " kyu" : rank < 20 ? "" : " title";
    out += "\">";
    out += rank < 10 ? "級" : rank < 20 ? "段" : title_badges[std::min(rank - 20, 10)];
    out += "</span><span class=\"pn\">" + ui::html_escape(unlocks::fighter_name(fighter)) + "</span>";
    out += "<span class=\"pr\">" + ui::html_escape(unlocks::rank_name(rank)) + "</span>";
    // Widened to long long before multiplying by 100 so the product can't overflow an int. The
    // division truncates, so 7 of 9 gives 77, and a total of 0 gives 0 instead of dividing by it.
    long long pct = total > 0 ? static_cast<long long>(earned) * 100 / total : 0;
    out += "<span class=\"pi\"><span class=\"pbar\"><div style=\"width: " + std::to_string(pct) + "%;\"></div></span>";
    out += std::to_string(earned) + "/" + std::to_string(total) + "</span>";
    out += "<span class=\"pw\">" + std::to_string(wins) + "</span><span class=\"pw\">" + std::to_string(losses) +
           "</span>";
    if (tuned) {
        out += "<span class=\"pt\"><span class=\"tag";
        // The two tags light up one rank apart: at rank 9 the second is on while the first is
        // still off, and from rank 10 both are on.
        out += rank < 10 ? " off" : "";
        out += "\">VF1</span><span class=\"tag";
        out += rank < 9 ? " off" : "";
        out += "\">M2</span></span>";
    }
    return out;
}

ui::menu_page progress_page(MenuFront& f) {
    ui::menu_page p;
    // Without a looks store or a menu the page comes back empty, with no Back row either.
    if (!f.looks || !f.menu)
        return p;
    MenuFront* fp = &f;
    looks::Store& store = *f.looks;
    // A negative value means no profile has been picked yet, so the page starts on player 1's.
    // Later builds keep the pick, which is what lets rebuild stay on the same profile.
    if (f.progress_profile < 0)
        f.progress_profile = std::clamp(store.player1, 0, looks::kProfiles - 1);
    // Each build disarms the confirm rows, so a first press can't carry over to a page opened
    // later or to another profile.
    f.pending_row = f.pending_profile = -1;
    std::string set = f.current_set ? f.current_set->set : "";
    bool tuned = set == "vf4tuned";
    // A prefix test: rfind from position 0 can only match at the start. With no current set the
    // name is empty, and both this and tuned are false.
    bool evo = set.rfind("vf4evo", 0) == 0;
    // Looks the profile up afresh on each call, so the rows follow progress_profile instead of
    // holding a reference to the one shown at build time.
    auto profile = [fp]() -> looks::Profile& {
        return fp->looks->profiles[static_cast<std::size_t>(fp->progress_profile)];
    };

    p.title = tr::str({tr::M_PROGRESS});
    if (f.current_set)
        p.title += "  \u00b7  " + f.current_set->title;
    if (f.s && f.s->all_items)
        p.title += "  \u00b7  " + tr::str({tr::C_ALL_ITEMS});
    p.wide = true;

    ui::menu_item who;
    who.label = tr::str({tr::CU_PROFILE});
    who.value = [profile] { return profile().name; };
    who.change = [fp](int d) {
        // Wraps over four profiles; adding 4 keeps the sum from going negative. Down from 0 gives
        // 3 % 4 = 3 and up from 3 gives 8 % 4 = 0. A rebuild follows because the table belongs to
        // one profile.
        fp->progress_profile = (fp->progress_profile + (d < 0 ? -1 : 1) + 4) % 4;
        rebuild(*fp);
    };
    p.rows.push_back(std::move(who));

    auto or_none = [](const std::string& t) { return t.empty() ? tr::str({tr::PR_TEAM_NONE}) : t; };
    // The comment row appears for both kinds of set; team, emblem and title appear for the tuned
    // one alone.
    if (evo || tuned) {
        ui::menu_item comment;
        comment.label = tr::str({tr::PR_COMMENT});
        comment.value = [profile, or_none] { return or_none(profile().comment); };
        comment.action = [fp, profile] {
            fp->menu->push(online_menu::comment_page(
                *fp->menu, tr::str({tr::PR_NAME_COMMENT}), tr::str({tr::PR_COMMENT_SUB}), profile().comment, 24,
                [fp, profile](const std::string& text, std::string&) {
                    // Whatever text arrives is stored and accepted: the callback returns true and
                    // leaves its error string untouched.
                    profile().comment = text;
                    card_changed(*fp);
                    return true;
                }));
        };
        p.rows.push_back(std::move(comment));
    }
    if (tuned) {
        ui::menu_item team;
        team.label = tr::str({tr::PR_TEAM});
        team.value = [profile, or_none] { return or_none(profile().team); };
        team.action = [fp, profile] {
            fp->menu->push(online_menu::text_page(*fp->menu, tr::str({tr::PR_NAME_TEAM}), tr::str({tr::PR_TEAM_SUB}),
                                                  profile().team, 16,
                                                  [fp, profile](const std::string& text, std::string&) {
                                                      profile().team = text;
                                                      card_changed(*fp);
                                                      return true;
                                                  }));
        };
        p.rows.push_back(std::move(team));

        ui::menu_item emblem;
        emblem.label = tr::str({tr::PR_EMBLEM});
        emblem.value = [profile] {
            int n = profile().emblem;
            return n == 0 ? tr::str({tr::PR_EMBLEM_NONE}) : tr::format({tr::PR_EMBLEM_N}, {{"n", std::to_string(n)}});
        };
        emblem.change = [fp, profile](int d) {
            // A stored number out of range is clamped before stepping, and a larger step counts as
            // one. Up from 174 wraps to 0, and down from 0 to 174.
            profile().emblem = rows::wrap(std::clamp(profile().emblem, 0, emblem_count - 1), d < 0 ? -1 : 1, 0,
                                          emblem_count - 1);
            card_changed(*fp);
        };
        emblem.action = [fp, profile] {
            fp->menu->push(online_menu::emblem_page(
                *fp->menu, tr::str({tr::PR_EMBLEM}), profile().emblem, emblem_count,
                [fp](SDL_Renderer* r, int n, const SDL_FRect& rect) {
                    // With no drawing callback this returns false, so the emblem page can tell
                    // that nothing was drawn.
                    return fp->draw_emblem && fp->draw_emblem(r, n, rect);
                },
                [fp, profile](int n) {
                    profile().emblem = n;
                    card_changed(*fp);
                }));
        };
        p.rows.push_back(std::move(emblem));

        ui::menu_item title;
        title.label = tr::str({tr::PR_TITLE});
        title.value = [profile] { return tr::str({title_names[std::clamp(profile().title, 0, 8)]}); };
        title.change = [fp, profile](int d) {
            profile().title = rows::wrap(std::clamp(profile().title, 0, 8), d < 0 ? -1 : 1, 0, 8);
            card_changed(*fp);
        };
        p.rows.push_back(std::move(title));
    }

    // k is also the row number confirm gets: 0 resets the records, 1 deletes the card details as
    // well. The value text asks for a second press only while this row is armed for the shown
    // profile.
    for (int k = 0; k < 2; ++k) {
        ui::menu_item it;
        it.label = tr::str({k == 0 ? tr::PR_RESET : tr::PR_DELETE});
        it.value = [fp, k] {
            return fp->pending_row == k && fp->pending_profile == fp->progress_profile
                       ? tr::str({tr::PR_PRESS_AGAIN})
                       : std::string();
        };
        it.action = [fp, k] { confirm(*fp, k); };
        p.rows.push_back(std::move(it));
    }

    p.rows.push_back(info_row(header_html(tuned)));
    // If there is no item_lists callback the lists stay empty, every total is 0 and the table
    // shows its header alone.
    MenuFront::ItemLists all_lists;
    if (f.item_lists)
        f.item_lists(all_lists);
    for (int fighter : fighter_order) {
        const auto& lists = all_lists[static_cast<std::size_t>(fighter)];
        int total = 0, earned = 0;
        // Without unlock data rec is null: no item counts as earned and the row shows a default
        // record.
        const unlocks::Fighter* rec = f.unlocks ? &f.unlocks->fighters[static_cast<std::size_t>(f.progress_profile)]
                                                              [static_cast<std::size_t>(fighter)]
                                                : nullptr;
        for (const auto& list : lists) {
            total += static_cast<int>(list.size());
            for (std::uint8_t item : list)
                earned += rec && unlocks::has_item(*rec, item) ? 1 : 0;
        }
        // A fighter with no items in the running set is left out of the table.
        if (total == 0)
            continue;
        // Stands in for a missing record; it is declared outside the conditional so that the
        // reference below stays valid while the row is built.
        unlocks::Fighter none;
        const unlocks::Fighter& r = rec ? *rec : none;
        p.rows.push_back(info_row(progress_fighter_html(fighter, unlocks::rank_from_points(r.points), earned, total,
                                                        r.wins, r.losses, tuned)));
    }
    p.rows.push_back(ui::make_back_row(*f.menu));
    return p;
}

}  // namespace frontend
