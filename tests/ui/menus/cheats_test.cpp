// The Cheats page against a fake front end: its rows per serial and medium,
// the values' wrap, the live copies, and All items open re-filtering the
// looks the game is handed.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "app/settings/settings.h"
#include "game/offline_hook.h"
#include "game/vf4.h"
#include "tests/support/menu_rows.h"
#include "ui/menus/card_panels.h"
#include "ui/menus/game_menus.h"
#include "ui/menus/pause_menu.h"
#include "ui/profile/looks_store.h"
#include "ui/profile/unlocks.h"
#include "ui/tr.h"

namespace {

using qv::labels;
using qv::row;

// Wires a MenuFront to settings, live copies and stores that the fixture owns. A test changes a
// row and then looks at both the setting and what the game would read.
struct Cheats : ::testing::Test {
    ui::game_menu menu;
    Settings s;
    bool changed = false;
    // The three live copies are atomics beside the settings. A row's change writes its setting and
    // its live copy together.
    std::atomic<std::int32_t> dural{0};
    std::atomic<std::uint8_t> inf_time{0};
    std::atomic<std::uint32_t> inf_energy{0};
    looks::Store looks;
    unlocks::Store unlocks;
    naomi2::Vf4HookState hook;
    frontend::MenuFront f;

    void SetUp() override {
        // The tests find rows by their English labels, so the language is set before any page is
        // made.
        tr::apply_language(0);
        looks::looks_store_reset(looks);
        f.menu = &menu;
        f.s = &s;
        f.settings_changed = &changed;
        f.dural_live = &dural;
        f.inf_time_live = &inf_time;
        f.inf_energy_live = &inf_energy;
        f.looks = &looks;
        f.unlocks = &unlocks;
        // The real refresh on the test's own hook, so that a row which calls it shows its effect
        // in hook.cards and hook.looks.
        f.update_card_panels = [this] { ui::update_card_panels(hook, looks, unlocks, s); };
    }
};

// The two infinite rows need both the GD-ROM and a serial that has them: kSerialBfb has time,
// kSerialBhx time and energy. The same serials on another medium give the short list, as do
// kSerialBdm and 0.
TEST_F(Cheats, RowsPerSerialAndMedium) {
    struct Case {
        uint32_t serial;
        bool gdrom;
        std::vector<std::string> rows;
    } cases[] = {
        {naomi2::kSerialBdm, true, {"Dural on the select", "All items open", "Back"}},
        {naomi2::kSerialBfb, false, {"Dural on the select", "All items open", "Back"}},
        {0, true, {"Dural on the select", "All items open", "Back"}},
        {naomi2::kSerialBfb, true, {"Dural on the select", "Infinite time", "All items open", "Back"}},
        {naomi2::kSerialBhx, true,
         {"Dural on the select", "Infinite time", "Infinite energy", "All items open", "Back"}},
        {naomi2::kSerialBhx, false, {"Dural on the select", "All items open", "Back"}},
    };
    for (const Case& c : cases) {
        f.rom_serial = c.serial;
        f.gdrom = c.gdrom;
        // Made anew for each case, because the serial and medium decide the rows when the page is
        // made.
        const ui::menu_page p = frontend::make_cheats_page(f);
        EXPECT_EQ(labels(p), c.rows) << c.serial << " " << c.gdrom;
        EXPECT_EQ(p.title, "Cheats");
    }
}

TEST_F(Cheats, DuralAndEnergyWrapIntoTheirLiveCopies) {
    // This serial on GD-ROM is the one pair above that has all the rows used here.
    f.rom_serial = naomi2::kSerialBhx;
    f.gdrom = true;
    ui::menu_page p = frontend::make_cheats_page(f);
    // A reference into p, so p has to stay alive and unchanged for as long as the row is used.
    ui::menu_item& d = row(p, "Dural on the select");
    EXPECT_EQ(d.value(), "Off");
    // The values are 0 Off, 1 Player 1, 2 Player 2 and 3 Both. One step back from 0 wraps to 3 and
    // one step on from there returns to 0.
    d.change(-1);
    EXPECT_EQ(d.value(), "Both");
    EXPECT_EQ(dural.load(), 3);
    EXPECT_TRUE(changed);
    d.change(1);
    EXPECT_EQ(d.value(), "Off");
    EXPECT_EQ(dural.load(), 0);
    d.change(1);
    EXPECT_EQ(d.value(), "Player 1");
    EXPECT_EQ(s.cheat_dural, 1);
    ui::menu_item& e = row(p, "Infinite energy");
    e.change(1);
    e.change(1);
    EXPECT_EQ(e.value(), "Player 2");
    EXPECT_EQ(inf_energy.load(), 2u);
    ui::menu_item& t = row(p, "Infinite time");
    // With two values, a step back from Off is On as well.
    t.change(-1);
    EXPECT_EQ(t.value(), "On");
    EXPECT_EQ(inf_time.load(), 1);
    EXPECT_TRUE(s.inf_time);
}

TEST_F(Cheats, AllItemsReFiltersTheGameLooksAtOnce) {
    looks.profiles[0].slots[3][0].look.items[1] = 9;  // not earned
    f.update_card_panels();
    EXPECT_EQ(hook.looks[0][3].items[1], 0);
    ui::menu_page p = frontend::make_cheats_page(f);
    ui::menu_item& all = row(p, "All items open");
    // No refresh is called here: the row's own change has to call f.update_card_panels, or the
    // game would keep the filtered look.
    all.change(1);
    EXPECT_EQ(hook.looks[0][3].items[1], 9);
    all.change(-1);
    EXPECT_EQ(hook.looks[0][3].items[1], 0);
    EXPECT_EQ(looks.profiles[0].slots[3][0].look.items[1], 9);  // the stored look keeps it
}

TEST_F(Cheats, RootRowAfterControlsWithItsSummary) {
    s.cheat_dural = 2;
    s.all_items = true;
    // A cheat that is on is named with its value ahead of the fixed sentence; with both off, that
    // sentence stands alone.
    EXPECT_EQ(frontend::cheats_summary(s),
              "Dural on the select: Player 2. All items open: On. Play as Dural, the boss, or open every item in "
              "Customize.");
    s.cheat_dural = 0;
    s.all_items = false;
    EXPECT_EQ(frontend::cheats_summary(s), "Play as Dural, the boss, or open every item in Customize.");
    bool running = true;
    ui::pause_inputs in;
    in.menu = &menu;
    in.running = &running;
    in.controls_page = [] { return ui::menu_page{}; };
    in.cheats_page = [] {};
    in.cheats_help = "help";
    const ui::menu_page root = ui::root_page(in);
    EXPECT_EQ(labels(root), (std::vector<std::string>{"Resume", "Controls", "Cheats", "Quit"}));
    EXPECT_EQ(root.rows[2].help, "help");
    // In an online match both Cheats and Quit leave the root page, although their inputs are still
    // set.
    in.online_match = true;
    EXPECT_EQ(labels(ui::root_page(in)), (std::vector<std::string>{"Resume", "Controls"}));
}

}  // namespace

namespace {

// Lives outside the fixture, so SetUp doesn't reset it. The test below points f.looks_changed at
// it.
bool looks_flag = false;

TEST_F(Cheats, ProfileRowsStepAndHandTheCardsOver) {
    f.looks_changed = &looks_flag;
    looks.profiles[2].name = "Mine";
    std::vector<ui::menu_item> rows;
    frontend::add_profile_rows(f, rows);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].label, "Player 1's profile");
    EXPECT_EQ(rows[0].value(), "PLAYER 1");
    rows[0].change(1);  // 1 is player 2's: on to 2
    EXPECT_EQ(rows[0].value(), "Mine");
    EXPECT_TRUE(looks_flag);
    EXPECT_TRUE(changed);
    EXPECT_EQ(hook.cards[0].card_name, "Mine");
    // Player 1 has moved on to 2, so 0 is free and isn't passed over.
    rows[1].change(-1);  // 1 -> 0
    rows[1].change(-1);  // 0 -> no card
    EXPECT_EQ(rows[1].value(), "No card");
    EXPECT_TRUE(s.no_card_p2);
    EXPECT_EQ(hook.cards[1].in_use, 0);
    ui::menu_item& online = rows[2];
    EXPECT_EQ(online.value(), "Player 1's");
    // The online row has a ring of its own: "Player 1's", then the four profiles by their shown
    // names. It passes over none of them, even those the players are on.
    const std::vector<std::string> right = {"PLAYER 1", "PLAYER 2", "Mine", "PLAYER 4", "Player 1's"};
    for (const std::string& want : right) {
        online.change(1);
        EXPECT_EQ(online.value(), want);
    }
    // The loop ended on "Player 1's", so one step back gives the last profile, number 3.
    online.change(-1);
    EXPECT_EQ(s.online_profile, 3);
}

TEST_F(Cheats, CardRows) {
    std::atomic<std::uint8_t> card_text{0};
    std::atomic<std::int32_t> card_language{0};
    f.card_text_live = &card_text;
    f.menu_card_language = &card_language;
    std::vector<ui::menu_item> rows;
    frontend::add_card_rows(f, rows);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].label, "Card panels");
    // The panels are on by default, so the first change turns them off and takes the card out of
    // use at once. The second brings it back.
    rows[0].change(1);
    EXPECT_FALSE(s.card_panels);
    EXPECT_EQ(hook.cards[0].in_use, 0);
    rows[0].change(1);
    EXPECT_EQ(rows[1].value(), "Follows cursor");
    // One step back from the first style wraps to the last, which hides the card. Two steps on
    // lead through "Follows cursor" to the arcade style, where the card is in use but doesn't
    // follow the cursor.
    rows[1].change(-1);
    EXPECT_EQ(rows[1].value(), "Drawn over");
    EXPECT_EQ(hook.cards[0].in_use, 0);
    rows[1].change(1);
    rows[1].change(1);
    EXPECT_EQ(rows[1].value(), "Arcade (one fighter)");
    EXPECT_EQ(hook.cards[0].in_use, 1);
    EXPECT_EQ(hook.cards[0].panel_follows_cursor, 0);
    EXPECT_EQ(rows[2].value(), "Japanese (arcade)");
    rows[2].change(1);
    EXPECT_EQ(rows[2].value(), "English");
    EXPECT_EQ(card_text.load(), 1);
    // The rows aren't made again after this. The value is worked out when asked for, so it follows
    // both the card language and the menu's language.
    card_language = 3;
    tr::apply_language(tr::parse_language("es"));
    EXPECT_EQ(rows[2].value(), "Español");
    // The language outlives this fixture, so it is put back for the tests that follow.
    tr::apply_language(0);
}

}  // namespace
