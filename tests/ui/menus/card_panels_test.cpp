// Both players' cards made from their profiles and what they earned, the
// looks handed with them, and the profile step.
#include "ui/menus/card_panels.h"

#include <atomic>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "app/settings/settings.h"
#include "game/offline_hook.h"
#include "ui/profile/looks_store.h"
#include "ui/profile/unlocks.h"
#include "ui/tr.h"

namespace {

// A reset looks store, with unlocks and settings at their defaults. Tests change just what they
// are about.
struct Fixture {
    looks::Store looks;
    unlocks::Store unlocks;
    Settings s;
    Fixture() { looks::looks_store_reset(looks); }
};

TEST(CardPanels, MadeFromTheProfile) {
    Fixture x;
    // An empty name becomes "PLAYER" and the profile's number counted from 1 on the card, so
    // profile 2 gives "PLAYER 3".
    x.looks.profiles[2].name = "";
    x.looks.profiles[2].team = "Team";
    x.looks.profiles[2].comment = "Hello";
    x.looks.profiles[2].emblem = 12;
    x.looks.player1 = 2;
    EXPECT_EQ(ui::make_card_panel(x.looks, x.unlocks, x.s, 2, false).card_name, "PLAYER 3");
    // Player 0 is on profile 2, whose stored name is empty. This text gives the name as stored,
    // without the card's "PLAYER 3".
    EXPECT_EQ(ui::card_name_text(x.looks, x.s, 0), "");
    const naomi2::Vf4CardRecord c = ui::make_card_panel(x.looks, x.unlocks, x.s, 2, false);
    EXPECT_EQ(c.team_name, "Team");
    EXPECT_EQ(c.name_plate, "Hello");
    EXPECT_EQ(c.emblem, 12);
    EXPECT_EQ(c.in_use, 1);
    EXPECT_EQ(c.panel_follows_cursor, 1);
    EXPECT_EQ(c.records[5][1], 1);  // default titles: the highest shown
}

// Each case fills a new Fixture and checks the card made for profile 0. The lambdas capture
// nothing, which lets them convert to the plain function pointers in Case.
TEST(CardPanels, EdgeCases) {
    struct Case {
        const char* what;
        void (*fill)(Fixture&);
        void (*check)(const naomi2::Vf4CardRecord&);
    } cases[] = {
        {"only Dural played",
         [](Fixture& x) { x.unlocks.fighters[0][13].wins = 9; },
         [](const naomi2::Vf4CardRecord& c) { EXPECT_EQ(c.current_fighter, 0); }},
        {"equal counts: the lower fighter",
         [](Fixture& x) {
             // Wins and losses count alike: fighters 4 and 2 have two matches each and fighter 1
             // has one. The tie goes to 2.
             x.unlocks.fighters[0][4].wins = 2, x.unlocks.fighters[0][2].losses = 2, x.unlocks.fighters[0][1].wins = 1;
         },
         [](const naomi2::Vf4CardRecord& c) { EXPECT_EQ(c.current_fighter, 2); }},
        {"near a rank up",
         [](Fixture& x) {
             // 3rd dan starts at 30 points.
             x.unlocks.fighters[0][0].points = 29, x.unlocks.fighters[0][1].points = 28,
             x.unlocks.fighters[0][2].points = 27, x.unlocks.fighters[0][3].points = 100000;
         },
         [](const naomi2::Vf4CardRecord& c) {
             // The colour marks a fighter at most 2 points short of the next rank. With 30 needed,
             // 29 and 28 are marked and 27 is not.
             EXPECT_EQ(c.fighters[0].rank_colour, 1);
             EXPECT_EQ(c.fighters[1].rank_colour, 1);
             EXPECT_EQ(c.fighters[2].rank_colour, 0);
             // 100000 points give rank 30, and the colour stays 0 there.
             EXPECT_EQ(c.fighters[3].rank_colour, 0);
             EXPECT_EQ(c.fighters[3].rank, 30);
             EXPECT_EQ(c.fighters[1].rank, 11);
         }},
        {"card style 2 hides", [](Fixture& x) { x.s.card_style = 2; },
         [](const naomi2::Vf4CardRecord& c) { EXPECT_EQ(c.in_use, 0); }},
        {"card panels off hide", [](Fixture& x) { x.s.card_panels = false; },
         [](const naomi2::Vf4CardRecord& c) { EXPECT_EQ(c.in_use, 0); }},
        {"arcade style", [](Fixture& x) { x.s.card_style = 1; },
         [](const naomi2::Vf4CardRecord& c) { EXPECT_EQ(c.in_use, 1); EXPECT_EQ(c.panel_follows_cursor, 0); }},
        {"title 8", [](Fixture& x) { x.looks.profiles[0].title = 8; },
         [](const naomi2::Vf4CardRecord& c) { EXPECT_EQ(c.chosen_card_item, -2); }},
        {"title 0", [](Fixture& x) { x.looks.profiles[0].title = 0; },
         [](const naomi2::Vf4CardRecord& c) { EXPECT_EQ(c.chosen_card_item, -1); }},
        {"title 1", [](Fixture& x) { x.looks.profiles[0].title = 1; },
         [](const naomi2::Vf4CardRecord& c) { EXPECT_EQ(c.chosen_card_item, 0); }},
        {"title 7", [](Fixture& x) { x.looks.profiles[0].title = 7; },
         [](const naomi2::Vf4CardRecord& c) { EXPECT_EQ(c.chosen_card_item, 6); }},
        {"titles record", [](Fixture& x) { x.unlocks.fighters[0][6].titles.versus = 7; },
         [](const naomi2::Vf4CardRecord& c) { EXPECT_EQ(c.records[6][0], 7); }},
    };
    // The title rows among the cases show that a stored title is one more than the card's item: 0
    // gives -1, 1 gives 0 and 7 gives 6. Title 8 is a case of its own and gives -2, not 7.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New for each case, so one case's wins or settings can't reach the next.
        Fixture x;
        c.fill(x);
        c.check(ui::make_card_panel(x.looks, x.unlocks, x.s, 0, false));
    }
}

TEST(CardPanels, UpdateHandsCardsAndLooks) {
    Fixture x;
    naomi2::Vf4HookState hook;
    x.looks.player1 = 1;
    x.looks.player2 = 1;  // both on one profile: the same card and looks
    // A reference into the store: writing to it changes profile 1's slot 3 for fighter 4. The slot
    // is handed over once active[4] names it below.
    auto& slot = x.looks.profiles[1].slots[4][3].look;
    slot.items[0] = 7;
    slot.colours[1] = 2;
    x.looks.profiles[1].active[4] = 3;
    ui::update_card_panels(hook, x.looks, x.unlocks, x.s);
    EXPECT_EQ(hook.looks_in_use, 1);
    // Only the item is held back for not being earned; the colour set in the same look goes
    // through, as the next line checks.
    EXPECT_EQ(hook.looks[0][4].items[0], 0);  // not earned
    EXPECT_EQ(hook.looks[1][4].colours[1], 2);
    EXPECT_EQ(hook.cards[0].card_name, hook.cards[1].card_name);
    // With all items open the same stored 7 is handed over, so the earlier 0 came from filtering a
    // copy and not from changing the profile.
    x.s.all_items = true;
    ui::update_card_panels(hook, x.looks, x.unlocks, x.s);
    EXPECT_EQ(hook.looks[0][4].items[0], 7);
    EXPECT_EQ(hook.looks[1][4].items[0], 7);
    // Taking player 2's card away isn't enough for looks_in_use to become 0, since player 1 is on
    // the same profile. That is why its look is emptied too.
    x.s.no_card_p2 = true;
    x.looks.profiles[1].slots[4][3].look = {};
    ui::update_card_panels(hook, x.looks, x.unlocks, x.s);
    EXPECT_EQ(hook.looks_in_use, 0);
    EXPECT_EQ(hook.cards[1].in_use, 0);
    EXPECT_EQ(ui::card_name_text(x.looks, x.s, 1), "No card");
}

TEST(CardPanels, ChangedFlagsStayWhileUpdatesWait) {
    Fixture x;
    naomi2::Vf4HookState hook;
    hook.card_changed[0] = hook.card_changed[1] = 1;
    // An entry in card_updates keeps the changed flags as they are, even though a refresh runs.
    // The first refresh that finds the list empty clears both.
    hook.card_updates.push_back({});
    ui::update_card_panels(hook, x.looks, x.unlocks, x.s);
    EXPECT_EQ(hook.card_changed[0], 1);
    hook.card_updates.clear();
    ui::update_card_panels(hook, x.looks, x.unlocks, x.s);
    EXPECT_EQ(hook.card_changed[0], 0);
    EXPECT_EQ(hook.card_changed[1], 0);
}

// A copier under the card mutex sees both panels from one refresh.
TEST(CardPanels, BothPanelsChangeTogether) {
    Fixture x;
    naomi2::Vf4HookState hook;
    std::atomic<bool> stop{false};
    std::atomic<int> mixed{0}, copies{0};
    // Stands for a reader on another thread. The lock lasts for one pass of the loop, so the
    // refreshes get their turns between the copies.
    std::thread copier([&] {
        while (!stop.load()) {
            std::lock_guard<std::mutex> lock(hook.card_mutex);
            // Every profile gets the same emblem before a refresh, so two different emblems mean
            // that the copy fell between the writing of the two cards.
            if (hook.cards[0].emblem != hook.cards[1].emblem)
                ++mixed;
            ++copies;
        }
    });
    // Runs for at least 20000 refreshes and until the other thread has made 1000 copies. Without
    // the second condition the loop could end before that thread had looked at all.
    for (int i = 0; i < 20000 || copies.load() < 1000; ++i) {
        for (auto& p : x.looks.profiles)
            p.emblem = i % 175;
        ui::update_card_panels(hook, x.looks, x.unlocks, x.s);
    }
    // Has to come before join(), as the thread leaves its loop on this flag alone.
    stop = true;
    copier.join();
    EXPECT_EQ(mixed.load(), 0);
}

// The choices form a ring: no card, 0, 1, 2, 3 and back to no card. A step passes over the profile
// the other player is on, unless that player has no card.
TEST(CardPanels, ProfileStep) {
    struct Case {
        int p1, p2;
        bool no1, no2;
        int player, step;
        int want_profile;
        bool want_no_card;
    } cases[] = {
        {0, 1, false, false, 1, 1, 2, false},   // 1 -> 2
        {0, 1, false, false, 0, 1, 2, false},   // 0 -> 1 is player 2's: 2
        {0, 3, false, false, 1, 1, 3, true},    // 3 -> no card, number kept
        {0, 3, false, true, 1, 1, 1, false},    // no card -> 0 is player 1's: 1
        {0, 1, false, true, 0, 1, 1, false},    // the other has no card: nothing skipped
        {0, 1, false, false, 0, -1, 0, true},   // 0 back to no card
        {2, 1, true, false, 0, -1, 3, false},   // no card back to 3
    };
    for (const Case& c : cases) {
        Fixture x;
        x.looks.player1 = c.p1;
        x.looks.player2 = c.p2;
        x.s.no_card_p1 = c.no1;
        x.s.no_card_p2 = c.no2;
        // From no card the step starts at that place in the ring and not at the kept number: the
        // last case has 2 stored, yet a step back gives 3.
        ui::profile_step(x.looks, x.s, c.player, c.step);
        // Reads the number and the flag of the player who was stepped.
        EXPECT_EQ(c.player == 0 ? x.looks.player1 : x.looks.player2, c.want_profile)
            << c.p1 << " " << c.p2 << " " << c.player << " " << c.step;
        EXPECT_EQ(c.player == 0 ? x.s.no_card_p1 : x.s.no_card_p2, c.want_no_card)
            << c.p1 << " " << c.p2 << " " << c.player << " " << c.step;
    }
}

}  // namespace
