// The Progress page against a fake front end: rows per set, the card
// details' wraps, the table's markup, the confirm step and Delete.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings/settings.h"
#include "board/romset/romset.h"
#include "tests/support/menu_rows.h"
#include "ui/menus/game_menus.h"
#include "ui/profile/looks_store.h"
#include "ui/profile/unlocks.h"
#include "ui/tr.h"

namespace {

using qv::row;

// Fixture for the Progress page. `f` holds pointers to the settings, stores and flags below, so a
// test changes those members directly and the page sees it. Tests often build a second page from
// the same `f`: one supplies rows to change, a new one shows what the state now gives.
struct ProgressPage : ::testing::Test {
    ui::game_menu menu;
    Settings s;
    bool changed = false, looks_changed = false, unlocks_changed = false;
    int panels = 0;
    looks::Store looks;
    unlocks::Store unlocks;
    // `f.current_set` points here, so assigning `set.set` in a test switches the game for the next
    // page built.
    GameSet set{"vf4tuned", "Final Tuned"};
    frontend::MenuFront f;

    void SetUp() override {
        tr::apply_language(0);
        ASSERT_TRUE(menu.init(std::string(QV_SOURCE_DIR) + "/assets"));
        looks::looks_store_reset(looks);
        f.menu = &menu;
        f.s = &s;
        f.settings_changed = &changed;
        f.looks = &looks;
        f.unlocks = &unlocks;
        f.looks_changed = &looks_changed;
        f.unlocks_changed = &unlocks_changed;
        f.current_set = &set;
        // Counts the calls, so a test can tell how many changes asked for the card panels to be
        // redone.
        f.update_card_panels = [this] { ++panels; };
        // Fighter 0 (first in the table) lists 40 items over its four slots;
        // fighter 5 none, so it has no row.
        f.item_lists = [](frontend::MenuFront::ItemLists& lists) {
            // Slot 0 gets items 0 to 9, slot 1 gets 10 to 19, and so on up to 39, so no item is in
            // two slots and a fighter's total is 40.
            for (int fighter = 0; fighter < 16; ++fighter)
                if (fighter != 5)
                    for (int slot = 0; slot < 4; ++slot)
                        for (int i = 0; i < 10; ++i)
                            lists[fighter][slot].push_back(static_cast<std::uint8_t>(slot * 10 + i));
        };
        // A one-row page at the bottom of the stack, for open() to push the Progress page onto.
        ui::menu_page root;
        root.title = "root";
        root.rows.resize(1);
        root.rows[0].label = "row";
        menu.open(root);
    }
    void open() { menu.push(frontend::progress_page(f)); }
    // The rows a player can select, by label.
    static std::vector<std::string> selectable(const ui::menu_page& p) {
        std::vector<std::string> out;
        for (const auto& it : p.rows)
            if (it.selectable())
                out.push_back(it.label);
        return out;
    }
    // Counts the table's rows by their `info` flag; the column header carries it too, so it is
    // part of the count.
    static int table_rows(const ui::menu_page& p) {
        int n = 0;
        for (const auto& it : p.rows)
            n += it.info ? 1 : 0;
        return n;
    }
    // Builds a new page for each reading, so the text comes from the state in `f` and not from a
    // row the test already holds.
    std::string value(const std::string& label) {
        ui::menu_page p = frontend::progress_page(f);
        return row(p, label).value();
    }
};

TEST_F(ProgressPage, RowsPerSetName) {
    struct Case {
        const char* set;
        std::vector<std::string> rows;
        bool unlocks_column;
    } cases[] = {
        {"vf4tuned", {"Profile", "Comment", "Team", "Emblem", "Title", "Reset progress", "Delete profile", "Back"}, true},
        {"vf4evo", {"Profile", "Comment", "Reset progress", "Delete profile", "Back"}, false},
        {"vf4evoct", {"Profile", "Comment", "Reset progress", "Delete profile", "Back"}, false},
        {"vf4", {"Profile", "Reset progress", "Delete profile", "Back"}, false},
        {"vf4cart", {"Profile", "Reset progress", "Delete profile", "Back"}, false},
    };
    for (const Case& c : cases) {
        set.set = c.set;
        ui::menu_page p = frontend::progress_page(f);
        EXPECT_EQ(selectable(p), c.rows) << c.set;
        EXPECT_EQ(table_rows(p), 1 + 14) << c.set;  // the header and every fighter but 5
        // The table follows the selectable rows except Back, which ends the page. With 8
        // selectable rows, 7 stand before the table, so the header is at index 7.
        std::string header = p.rows[c.rows.size() - 1].render(0, false);
        EXPECT_EQ(header.find("Unlocks") != std::string::npos, c.unlocks_column) << c.set;
        EXPECT_TRUE(p.wide);
    }
}

TEST_F(ProgressPage, TitleWithTheCheat) {
    EXPECT_EQ(frontend::progress_page(f).title, "Progress  \u00b7  Final Tuned");
    // The title is made when the page is built, so the cheat shows only on a page built after
    // this.
    s.all_items = true;
    EXPECT_EQ(frontend::progress_page(f).title, "Progress  \u00b7  Final Tuned  \u00b7  All items open");
}

TEST_F(ProgressPage, ProfileEmblemAndTitleWrap) {
    looks.player1 = 1;
    ui::menu_page p = frontend::progress_page(f);
    EXPECT_EQ(row(p, "Profile").value(), "PLAYER 2");
    open();
    ui::menu_page q = frontend::progress_page(f);
    // Emblem runs from 0 to 174, and 0 reads "None". One step left from 0 therefore lands on 174,
    // and one step right from there returns to 0.
    row(q, "Emblem").change(-1);
    EXPECT_EQ(looks.profiles[1].emblem, 174);
    EXPECT_EQ(value("Emblem"), "No. 174");
    row(q, "Emblem").change(1);
    EXPECT_EQ(looks.profiles[1].emblem, 0);
    EXPECT_EQ(value("Emblem"), "None");
    // Title keeps its "None" at the far end, value 8, where Emblem has it at 0.
    row(q, "Title").change(-1);
    EXPECT_EQ(looks.profiles[1].title, 8);
    EXPECT_EQ(value("Title"), "None");
    row(q, "Title").change(1);
    EXPECT_EQ(value("Title"), "Highest level");
    EXPECT_TRUE(looks_changed);
    EXPECT_TRUE(changed);
    // Two Emblem steps and two Title steps, each updating the panels once. This must be read
    // before the Profile steps below.
    EXPECT_EQ(panels, 4);
    // Profile left from 1 goes to 0, then to 3; the choice outlasts the page.
    row(q, "Profile").change(-1);
    EXPECT_EQ(f.progress_profile, 0);
    row(q, "Profile").change(-1);
    EXPECT_EQ(f.progress_profile, 3);
    row(q, "Profile").change(1);
    EXPECT_EQ(f.progress_profile, 0);
    // The new page starts from `f.progress_profile`, so it shows profile 0 though `looks.player1`
    // was set to 1.
    EXPECT_EQ(value("Profile"), "PLAYER 1");
}

TEST_F(ProgressPage, TableRowMarkup) {
    // 7 of 40 is 17.5 percent, and the bar's width drops the fraction to give 17%.
    EXPECT_EQ(frontend::progress_fighter_html(0, 12, 7, 40, 3, 2, false),
              std::string("<span class=\"pk\">段</span><span class=\"pn\">") + unlocks::fighter_name(0) +
                  "</span><span class=\"pr\">" + unlocks::rank_name(12) +
                  "</span><span class=\"pi\"><span class=\"pbar\"><div style=\"width: 17%;\"></div></span>7/40</span>"
                  "<span class=\"pw\">3</span><span class=\"pw\">2</span>");
    // The ranks sit on the edges where the markup changes: M2 lights between 8 and 9, VF1 and the
    // 段 badge come in at 10. For 20 and 30 just one lit tag is looked for.
    struct Case {
        int rank;
        const char* badge;
        const char* tags;
    } cases[] = {
        {8, "<span class=\"pk kyu\">級</span>", "<span class=\"tag off\">VF1</span><span class=\"tag off\">M2</span>"},
        {9, "<span class=\"pk kyu\">級</span>", "<span class=\"tag off\">VF1</span><span class=\"tag\">M2</span>"},
        {10, "<span class=\"pk\">段</span>", "<span class=\"tag\">VF1</span><span class=\"tag\">M2</span>"},
        {20, "<span class=\"pk title\">強者</span>", "<span class=\"tag\">VF1</span>"},
        {30, "<span class=\"pk title\">覇王</span>", "<span class=\"tag\">M2</span>"},
    };
    for (const Case& c : cases) {
        std::string html = frontend::progress_fighter_html(1, c.rank, 0, 0, 0, 0, true);
        // rfind with position 0 matches only at the start, so the badge has to be the first thing
        // in the row.
        EXPECT_EQ(html.rfind(c.badge, 0), 0u) << c.rank;
        EXPECT_NE(html.find(c.tags), std::string::npos) << c.rank;
        EXPECT_NE(html.find("width: 0%;"), std::string::npos) << c.rank;  // no items listed
    }
    // The page counts earned items over the four lists: 7 of 40.
    for (int item : {0, 1, 2, 10, 11, 20, 39})
        unlocks::earn_item(unlocks.fighters[0][0], static_cast<std::uint32_t>(item));
    // The seven earned items fall 3, 2, 1 and 1 in slots 0 to 3, so a count that missed a slot
    // would not reach 7.
    ui::menu_page p = frontend::progress_page(f);
    int header = 0;
    // Stops at the first `info` row, the column header; the row after it is fighter 0's.
    while (!p.rows[static_cast<std::size_t>(header)].info)
        ++header;
    EXPECT_NE(p.rows[static_cast<std::size_t>(header + 1)].render(0, false).find("width: 17%;\"></div></span>7/40"),
              std::string::npos);
}

TEST_F(ProgressPage, ConfirmMovesAndDeleteResetsTheProfile) {
    // Profile 2 is the one shown and deleted. Profile 0 is filled in as well, to prove that a
    // delete leaves the others alone.
    looks.player1 = 2;
    looks.player2 = 0;
    looks.profiles[2].name = "AKIRA FAN";
    looks.profiles[2].comment = "gg";
    looks.profiles[2].emblem = 40;
    looks.profiles[2].active[3] = 2;
    looks.profiles[0].name = "KEEP";
    unlocks.fighters[2][4].points = 5000;
    unlocks.fighters[0][4].points = 77;
    ui::menu_page layout = frontend::progress_page(f);  // for the rows' places
    open();
    // Goes through the menu's own key handling, not the row's function. A label that matches no
    // row leaves the selection where it was, and Return then acts on that row.
    auto press = [&](const std::string& label) {
        for (std::size_t i = 0; i < layout.rows.size(); ++i)
            if (layout.rows[i].label == label)
                menu.select(static_cast<int>(i));
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_RETURN;
        menu.handle_event(e);
    };
    press("Reset progress");
    EXPECT_EQ(f.pending_row, 0);
    EXPECT_EQ(f.pending_profile, 2);
    // `layout` was built before the press, yet its row shows the prompt: the value is worked out
    // from `f` when asked for.
    EXPECT_EQ(row(layout, "Reset progress").value(), "Press again to confirm");
    EXPECT_EQ(row(layout, "Delete profile").value(), "");
    // A press on the other row moves the confirmation there and carries out neither action, so the
    // name is still intact.
    press("Delete profile");
    EXPECT_EQ(f.pending_row, 1);
    EXPECT_EQ(looks.profiles[2].name, "AKIRA FAN");
    // The second press on the same row acts and clears the pending row to -1. The name goes back
    // to the default for its place, index 2 being "PLAYER 3".
    press("Delete profile");
    EXPECT_EQ(f.pending_row, -1);
    EXPECT_EQ(looks.profiles[2].name, "PLAYER 3");
    EXPECT_EQ(looks.profiles[2].comment, "");
    EXPECT_EQ(looks.profiles[2].emblem, 0);
    EXPECT_EQ(looks.profiles[2].active[3], 0);
    EXPECT_EQ(unlocks.fighters[2][4], unlocks::Fighter{});
    EXPECT_EQ(looks.profiles[0].name, "KEEP");
    EXPECT_EQ(unlocks.fighters[0][4].points, 77);
    // Deleting empties the profile but keeps its place, so both players still point at the
    // profiles they had.
    EXPECT_EQ(looks.player1, 2);
    EXPECT_EQ(looks.player2, 0);
    EXPECT_TRUE(looks_changed);
    EXPECT_TRUE(unlocks_changed);
    // Armed for one profile only: switching profile and pressing arms anew.
    press("Reset progress");
    // Reset is armed for profile 2 at this point. The next press finds another profile showing, so
    // it arms for profile 1.
    f.progress_profile = 1;
    press("Reset progress");
    EXPECT_EQ(f.pending_profile, 1);
    EXPECT_EQ(unlocks.fighters[1][4], unlocks::Fighter{});
    EXPECT_EQ(menu.top_title(), "Progress  \u00b7  Final Tuned");
}

}  // namespace

namespace {

// The table laid out: every row, the header and each fighter's included,
// is a box of its own under the one before it, holding its own words, at
// the window shapes a player meets.
TEST_F(ProgressPage, EachTableRowIsABoxOfItsOwn) {
    open();
    // A second copy of the pushed page, used for its row count and `info` flags; row i here is
    // element "r" plus i in the document.
    const ui::menu_page p = frontend::progress_page(f);
    ui::document& d = *menu.menu_doc();
    for (const auto& [w, h] : {std::pair{1280, 720}, {640, 480}, {1138, 480}}) {
        menu.set_output_size(w, h);
        // The Back row selected: where the page is taller than the window
        // its last rows are the ones shown.
        menu.select(static_cast<int>(p.rows.size()) - 1);
        ui::box above{};
        bool any = false;
        for (std::size_t i = 0; i < p.rows.size(); ++i) {
            const std::string id = "r" + std::to_string(i);
            const auto b = d.element_box(id);
            // Has to stop the test, since the box is dereferenced below.
            ASSERT_TRUE(b) << w << "x" << h << ": row " << i << " has no box";
            if (any) {
                // Touching edges are allowed. As each row starts at or below the end of the one
                // before, comparing neighbours is enough to rule out overlap between any two rows.
                EXPECT_GE(b->y, above.y + above.h) << w << "x" << h << ": row " << i << " over the row before it";
            }
            for (const ui::box& word : d.text_boxes(id)) {
                EXPECT_TRUE(word.x >= b->x && word.y >= b->y && word.x + word.w <= b->x + b->w &&
                            word.y + word.h <= b->y + b->h)
                    << w << "x" << h << ": a word of row " << i << " outside it";
            }
            if (p.rows[i].info) {
                // The limit follows the layout scale, so at a scale of 1.5 a row may be 60 high. A
                // row whose text wrapped or whose cells stacked would exceed it.
                EXPECT_LE(b->h, static_cast<int>(40 * menu.layout_scale()))
                    << w << "x" << h << ": row " << i << " is one line";
            }
            above = *b;
            any = true;
        }
    }
}

}  // namespace
