// The online hooks against the adapter's field record: re-runs, the save
// copy per session, the session's aspect and card updates by difference.
#include <gtest/gtest.h>

#include "game/online_hooks.h"
#include "tests/game/game_rig.h"

namespace {

using game_test::Rig;
using naomi2::Vf4Version;

// Runs the online hooks on a board whose CPU and audio are replaced by counting callbacks, so a
// call to run_field passes through the real field hook without emulating anything. The adapter
// record brings in the session's data (aspect, cards, looks), state is shared with the front end,
// and shared collects what the session produces. Fields that are run again after a rollback must
// leave no second trace in sound, counts or results. The hooks object is declared after everything
// it refers to and is therefore destroyed first.
struct Online : ::testing::Test {
    Rig rig{Vf4Version::vf4tuned};
    naomi2::Vf4HookState state;
    naomi2::Vf4OnlineShared shared;
    vf4net::FrameHookFields adapter;
    std::unique_ptr<naomi2::Vf4OnlineHooks> hooks;
    int pushed = 0, dropped = 0, ran = 0;

    void SetUp() override {
        adapter.board = &rig.board();
        // The last argument is the local side, here side 0; it decides whose result becomes an
        // award.
        hooks = std::make_unique<naomi2::Vf4OnlineHooks>(rig.board(), state, shared, adapter, 0);
        // The board reaches its field end at once.
        hooks->run_cpu = [this] {
            ++ran;
            rig.board().field_hook();
        };
        hooks->push_audio = [this] { ++pushed; };
        hooks->drop_audio = [this] { ++dropped; };
    }
};

TEST_F(Online, ARolledBackFieldRunsAgainWithItsAudioDropped) {
    hooks->run_field(false);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(pushed, 1);
    EXPECT_EQ(state.field_done.load(), 1);
    hooks->run_field(true);
    EXPECT_EQ(ran, 2) << "the field runs again";
    EXPECT_EQ(pushed, 1) << "its sound is heard once";
    // The total after both runs. The repeated field has its old sound and its new sound thrown
    // away, while the field count stays at 1.
    EXPECT_EQ(dropped, 2);
    EXPECT_EQ(shared.rerun_seen.load(), 1);
    EXPECT_EQ(shared.rerunning.load(), 0);
    EXPECT_EQ(hooks->fields_counted(), 1u);
    // With sound off, a normal field drops its audio once instead of pushing it.
    shared.no_sound.store(1);
    hooks->run_field(false);
    EXPECT_EQ(pushed, 1);
    EXPECT_EQ(dropped, 3);
}

TEST_F(Online, AMatchCountsInTheWinTableOnceAndOnTheCards) {
    constexpr uint32_t kScene = 0x243148, kRounds = 0x2925D0, kRecord = 0x37E8B4;
    rig.put8(0x370C84, 4);
    rig.put8(0x370C85, 4);
    rig.put8(kRecord + 3, 4);
    // The player records are 0x68 bytes apart, with the fighter number in byte 3 of each: side 0
    // plays fighter 4 and side 1 fighter 7.
    rig.put8(kRecord + 0x68 + 3, 7);
    adapter.cards_in_use = 1;
    adapter.cards[0].in_use = 1;
    hooks->match_start();
    rig.put32(kScene, 9);
    hooks->run_field(false);
    rig.put8(kRounds, 2);
    rig.put8(kRounds + 1, 1);
    hooks->run_field(false);
    rig.put32(kScene, 15);
    // The re-run is the first to see the scene change from 9 to 15. It must not use that change up
    // either, because the normal field after it still has to count the match.
    hooks->run_field(true);  // a re-run counts nothing
    EXPECT_EQ(hooks->wins(0, 4), 0);
    hooks->run_field(false);
    hooks->run_field(false);
    EXPECT_EQ(hooks->wins(0, 4), 1);
    EXPECT_EQ(hooks->losses(1, 7), 1);
    EXPECT_EQ(hooks->wins(1, 7), 0);
    EXPECT_EQ(adapter.cards[0].fighters[4].wins, 1) << "the latch counted the card once";
    std::lock_guard<std::mutex> lock(state.results_mutex);
    ASSERT_EQ(state.awards.size(), 1u) << "only this side's result is an award";
    EXPECT_EQ(state.awards[0].side, 0u);
    EXPECT_EQ(state.awards[0].extra, 1) << "card mode 2";
}

TEST_F(Online, TheSaveCopyIsTakenAtEachSessionsFirstMatch) {
    rig.board().maple.eeprom[5] = 1;
    rig.board().sram[100] = 7;
    // No session_start has been called yet, so the first match also takes a copy in a fresh shared
    // record.
    hooks->match_start();
    EXPECT_TRUE(shared.saved);
    EXPECT_EQ(shared.saved_eeprom[5], 1);
    rig.board().maple.eeprom[5] = 2;
    hooks->match_start();
    EXPECT_EQ(shared.saved_eeprom[5], 1) << "a second match of the session keeps the copy";
    // Offline play saves between two sessions; the next session copies that.
    rig.board().maple.eeprom[5] = 3;
    rig.board().sram[100] = 9;
    // This lets the next match_start take a new copy; without it the copy from the earlier
    // session, with its 1, would be kept.
    hooks->session_start();
    hooks->match_start();
    EXPECT_EQ(shared.saved_eeprom[5], 3);
    EXPECT_EQ(shared.saved_backup[100], 9);
}

TEST_F(Online, ThePictureTakesTheNarrowerAspect) {
    struct Case {
        int32_t mine, session, expect;
    };
    for (const Case c : {Case{2, 0, 0}, Case{2, 2, 2}, Case{0, 2, 0}, Case{3, 1, 1}}) {
        // Set again for each case, because match_start overwrites the player's own setting with
        // the lower of the two modes: 3 and 1 give 1. The session's mode is published unchanged
        // beside it.
        state.aspect_mode.store(c.mine);
        adapter.aspect_mode = c.session;
        hooks->match_start();
        EXPECT_EQ(state.aspect_mode.load(), c.expect) << c.mine << " " << c.session;
        EXPECT_EQ(shared.session_aspect_mode.load(), c.session);
    }
}

TEST_F(Online, CardUpdatesAreCounterDifferences) {
    adapter.cards_in_use = 1;
    naomi2::Vf4CardRecord& card = adapter.cards[0];
    card.in_use = 1;
    card.current_fighter = 4;
    // The counters are two bytes apart from byte 12 on, so counter 1 is at byte 14.
    card.records[4][12] = 10;  // counter 0
    card.records[4][14] = 5;   // counter 1
    hooks->run_field(false);
    ASSERT_EQ(shared.counter_updates.size(), 1u);
    EXPECT_EQ(shared.counter_updates[0].counters[0], 10) << "no snapshot yet: the counters as they are";
    hooks->run_field(false);
    EXPECT_EQ(shared.counter_updates.size(), 1u) << "an unchanged record makes no update";
    card.records[4][12] = 13;
    hooks->run_field(false);
    ASSERT_EQ(shared.counter_updates.size(), 2u);
    EXPECT_EQ(shared.counter_updates[1].fighter, 4);
    // Only the gain since the last update is sent: 13 - 10 = 3, and 0 for the counter that stayed
    // at 5.
    EXPECT_EQ(shared.counter_updates[1].counters[0], 3);
    EXPECT_EQ(shared.counter_updates[1].counters[1], 0);
    card.records[4][14] = 2;  // went down: taken as it is
    hooks->run_field(false);
    ASSERT_EQ(shared.counter_updates.size(), 3u);
    EXPECT_EQ(shared.counter_updates[2].counters[1], 2);
    // Once one counter has gone down, the whole snapshot is dropped: counter 0 is sent as 13
    // although it did not move, not as a difference of 0.
    EXPECT_EQ(shared.counter_updates[2].counters[0], 13);
    adapter.watched = 1;
    card.records[4][12] = 20;
    hooks->run_field(false);
    EXPECT_EQ(shared.counter_updates.size(), 3u) << "a watched match makes none";
}

TEST_F(Online, FrameHooksWriteTheSessionsLooksAndUndoThemWhenEmpty) {
    // The two base-patch sites start at the game's own values here, so the frame hooks meet a game
    // that has not been patched yet.
    rig.put16(0x7F42A, 0x6943);
    rig.put16(0x206AC, 0x0708);
    const naomi2::Vf4Offsets* o = naomi2::vf4_offsets_of(Vf4Version::vf4tuned);
    for (const auto& p : o->look_code_patches) rig.put16(p.offset, p.game);
    adapter.looks[1][3].moves = 1;
    vf4net::frame_hooks(adapter);
    EXPECT_EQ(rig.get16(o->look_code_patches[0].offset), o->look_code_patches[0].patched);
    // The look is now equal to an empty one. With no look left on either side, the next frame
    // takes the code patches out again.
    adapter.looks[1][3].moves = 0;
    vf4net::frame_hooks(adapter);
    EXPECT_EQ(rig.get16(o->look_code_patches[0].offset), o->look_code_patches[0].game);
}

}  // namespace
