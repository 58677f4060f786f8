// The pad's profile step at the character select, and the reports of the
// game applied to the profiles: a whole title record from a card update.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "app/frontend/frontend_profiles.h"
#include "app/frontend/frontend_rules.h"
#include "app/settings/settings.h"
#include "game/offline_hook.h"
#include "game/vf4.h"

namespace {

using frontend::bit_left;
using frontend::bit_right;
using frontend::bit_start;

// Calls the front end's profile functions directly on hand-made pad bits, game reports and looks
// files, with no game running. The tests share no state: each builds its own profiles and
// settings, and either resets the looks store or loads it from a file before use. They then check
// the store, the flags that mark it as changed, and the log lines and notices produced on the way.
// Only the last test touches the disk.
TEST(ProfilesFront, PadStepNeedsStartHeldAndTheSelect) {
    frontend::Profiles p;
    looks::looks_store_reset(p.looks);
    Settings s;
    bool changed = false;
    struct Step {
        uint32_t p1, p2;
        bool selecting;
        // The player whose profile moved, 0 or 1, or -1 when nothing moved.
        int want;
    } steps[] = {
        {bit_left, 0, true, -1},               // Left without Start
        {bit_start, 0, true, -1},              // Start alone
        {bit_start | bit_right, 0, false, -1}, // not at the select
        {bit_start, 0, true, -1},
        {bit_start | bit_right, 0, true, 0},   // 0 -> 1 is player 2's: 2
        {bit_start | bit_right, 0, true, -1},  // still held: no new press
        {0, bit_start, true, -1},
        {0, bit_start | bit_left, true, 1},    // 1 -> 0
    };
    // The rows run in order on one Profiles, because a press counts only against the buttons of
    // the row before. Row four lets go of Right so that row five is a new press.
    for (const Step& st : steps)
        EXPECT_EQ(frontend::pad_profile_step(p, s, {st.p1, st.p2}, st.selecting, changed), st.want);
    EXPECT_EQ(p.looks.player1, 2);
    // Player 2 can step back from 1 to 0 because player 1 left 0 for 2 a few rows earlier.
    EXPECT_EQ(p.looks.player2, 0);
    EXPECT_TRUE(p.looks_changed);
    EXPECT_TRUE(changed);
}

TEST(ProfilesFront, ReportsReachTheStoreAndTheCards) {
    frontend::Profiles p;
    looks::looks_store_reset(p.looks);
    // Moves player 2 off the default, so the update must be filed by the profile in use, not by
    // the player's number.
    p.looks.player2 = 3;
    Settings s;
    bool changed = false;
    naomi2::Vf4HookState hook;
    naomi2::Vf4CardUpdate u;
    // Counted from 0, so this is the one the log calls player 2.
    u.player = 1;
    u.fighter = 5;
    u.bytes[48] = 9;       // record byte 0: versus
    u.bytes[49] = 0;       // shown
    // The counters start at byte 0, low byte first: 0x34 and 0x12 read as 0x1234. The title record
    // follows from byte 48.
    u.bytes[0] = 0x34;     // counter 0, low byte
    u.bytes[1] = 0x12;
    hook.card_updates.push_back(u);
    naomi2::Vf4AwardRecord dropped;
    dropped.side = 0;
    dropped.won = 1;
    hook.awards.push_back(dropped);
    s.no_card_p1 = true;  // player 1 plays with no card: the result is dropped
    std::vector<std::string> shown;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(frontend::apply_game_reports(p, hook, s, changed, {}, [&](const unlocks::Notice& n) {
        shown.push_back(n.label);
    }));
    const std::string log = testing::internal::GetCapturedStderr();
    // The whole log is compared, so the dropped award must not leave a line of its own.
    EXPECT_EQ(log, "titles: player 2's fighter 5, 9 versus games\n");
    const unlocks::Titles& t = p.unlocks.fighters[3][5].titles;
    EXPECT_EQ(t.versus, 9);
    EXPECT_FALSE(t.shown);
    EXPECT_EQ(t.counts[0], 0x1234);
    EXPECT_EQ(p.unlocks.fighters[0][0], unlocks::Fighter{});
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(p.unlocks_changed);
    EXPECT_TRUE(hook.card_updates.empty());
    // The dropped award leaves the queue as well; otherwise it would come up again on the next
    // call.
    EXPECT_TRUE(hook.awards.empty());
    // The new record also goes back to the game's side, into player 2's card for fighter 5, with
    // the 9 versus games in byte 0.
    EXPECT_EQ(hook.cards[1].records[5][0], 9);
    // With both queues empty there is nothing to apply, so the second call returns false.
    EXPECT_FALSE(frontend::apply_game_reports(p, hook, s, changed, {}, nullptr));
}

TEST(ProfilesFront, AnAwardRaisesItsCards) {
    frontend::Profiles p;
    looks::looks_store_reset(p.looks);
    Settings s;
    bool changed = false;
    naomi2::Vf4HookState hook;
    // Two points short of the next rank: a win against a person adds 2, so 18 becomes 20 and rank
    // 9 becomes 10, which brings the 1st dan notice.
    p.unlocks.fighters[1][4].points = 18;
    naomi2::Vf4AwardRecord a;
    a.side = 1;
    a.fighter = 4;
    a.won = 1;
    a.opponent_present = 1;
    a.items[0] = {1, 2};
    hook.awards.push_back(a);
    unlocks::seed_awards(5);
    std::vector<std::string> shown;
    const naomi2::Vf4LookFacts tuned = naomi2::vf4_look_facts(naomi2::Vf4Version::vf4tuned);
    testing::internal::CaptureStderr();
    frontend::apply_game_reports(p, hook, s, changed, tuned, [&](const unlocks::Notice& n) { shown.push_back(n.title); });
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "Items: player 2 (profile 2) won against a person as fighter 4: 20 points, rank 9 to 10, 2 items\n");
    // ASSERT, because the lines below index into the list and would read past its end if notices
    // were missing.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], "1st dan");
    EXPECT_EQ(shown[1], "VF1 model");
    // Only the start is compared, so the test doesn't depend on which item the notice names.
    EXPECT_EQ(shown[2].substr(0, 5), "Item ");
}

}  // namespace

namespace {

TEST(ProfilesFront, BothPlayersOnOneProfileMovesPlayerTwoOn) {
    const std::filesystem::path dir =
        std::filesystem::path(QV_BINARY_DIR) / "tests" / "profiles-front" / "both-players";
    // Clears what an interrupted earlier run may have left, so the loads see only the file written
    // here.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    struct Case {
        int p1, p2;
        bool no1;
        int want_p2;
        bool want_no2, want_changed;
    } cases[] = {
        {2, 2, false, 3, false, true},  // on to the next profile
        {3, 3, false, 3, true, true},   // 3 steps on to no card
        {2, 2, true, 2, false, false},  // player 1 has no card: left alone
        {0, 1, false, 1, false, false},
    };
    for (const Case& c : cases) {
        // Opening the file empties it, so each row replaces the last one's numbers. The temporary
        // stream closes at the semicolon, before load_profiles reads the file.
        std::ofstream(dir / "looks.ini") << "player1 = " << c.p1 << "\nplayer2 = " << c.p2 << "\n";
        frontend::Profiles p;
        Settings s;
        s.no_card_p1 = c.no1;
        bool changed = false;
        frontend::load_profiles(p, dir.string(), s, changed);
        // With both on 2, player 2 moves to 3. With both on 3 the number stays and no_card_p2 is
        // set instead. If player 1 has no card, sharing a number is no clash and nothing changes.
        EXPECT_EQ(p.looks.player2, c.want_p2) << c.p1 << " " << c.p2;
        EXPECT_EQ(s.no_card_p2, c.want_no2) << c.p1 << " " << c.p2;
        EXPECT_EQ(p.looks_changed, c.want_changed) << c.p1 << " " << c.p2;
        EXPECT_EQ(changed, c.want_changed) << c.p1 << " " << c.p2;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
