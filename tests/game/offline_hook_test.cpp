// The offline per-field hook on a board with a synthetic game.
#include <gtest/gtest.h>

#include "game/offline_hook.h"
#include "tests/game/challenge_block.h"
#include "tests/game/game_rig.h"

namespace {

using game_test::Rig;
using naomi2::Vf4Version;

// Drives the hook one field at a time, through the board's field_hook or by calling run(), and
// checks both directions of traffic. Settings in Vf4HookState become writes to game RAM, and
// values planted in RAM or backup memory come back as flags, round state, awards and card updates.
// The hook remembers things between fields, such as the held timer and the last scene, so the
// order of plants and runs is part of each test. Turning a setting off has to restore what turning
// it on changed.
TEST(Vf4OfflineHook, AnUnknownGameStillEndsTheField) {
    Rig rig;
    rig.load(0x00585858, true);
    naomi2::Vf4HookState state;
    naomi2::Vf4OfflineHook hook(rig.board(), state);
    hook.install();
    // Both start nonzero so that the zeros checked below show that the hook itself ended the CPU's
    // run.
    rig.board().cpu.running = 1;
    rig.board().cpu.budget = 100;
    rig.watch();
    rig.board().field_hook();
    EXPECT_EQ(state.field_done.load(), 1);
    EXPECT_EQ(rig.board().cpu.running, 0);
    EXPECT_EQ(rig.board().cpu.budget, 0);
    EXPECT_EQ(state.wider.load(), 0);
    // Mode 2 is the default setting and stands for 16:9. It is published even though no aspect
    // site is patched in an unknown game.
    EXPECT_EQ(state.aspect_mode_seen.load(), 2);
    EXPECT_EQ(state.aspect_bits.load(), naomi2::kAspect16x9);
    EXPECT_EQ(state.round_state, naomi2::Vf4RoundState{});
    EXPECT_TRUE(rig.changed_and_noticed().empty());
}

// Final Tuned with every option's sites in their game state and the base
// patches already made.
struct TunedGame {
    Rig rig{Vf4Version::vf4tuned};
    TunedGame() {
        // These two are the patched values, not the game's own 0x6943 and 0x0708. Otherwise the
        // hook's base patches would remain as a difference when a test compares RAM after its
        // options are off.
        rig.put16(0x7F42A, 0xE900);
        rig.put16(0x206AC, 0x0001);
        for (uint32_t s : {0x2B834u, 0xB1530u, 0xAFB90u, 0xCB620u}) rig.put32(s, naomi2::kAspect4x3);
        const uint32_t red = 0xDAD04;
        rig.put32(red - 4, 0x0009400B);
        rig.put16(red, 0x2008);
        rig.put8(red + 3, 0x8B);
        const uint8_t guard[] = {0x90, 0xAC, 0x01, 0x1B, 0x1B, 0x66, 0x28, 0x76};
        // The two loops overlap at red + 8: guard[3] and guard[4] both go there and both are 0x1B,
        // so the second write changes nothing.
        for (int i = 0; i < 4; ++i) rig.put8(red + 5 + i, guard[i]);
        for (int i = 0; i < 4; ++i) rig.put8(red + 8 + i, guard[4 + i]);
        const uint64_t detail[] = {0x2FB62FA62F962F86, 0x7FFC4F222FE62F86, 0xD1066EF34F222FE6, 0x2FB62FA62F962F86};
        const uint32_t entries[] = {0xB95E0, 0xCB060, 0xCB100, 0xCB260};
        // The original eight bytes at each entry, which the low-detail option overwrites and has
        // to put back.
        for (int i = 0; i < 4; ++i) rig.put64(entries[i], detail[i]);
        rig.put16(0x292558, 45);
        game_test::plant_challenge_block(rig);
    }
};

void set_options(naomi2::Vf4HookState& s, bool on) {
    // Mode 3 is 64:27, the ratio that the test below finds at an aspect site; mode 0 leaves the
    // sites at the game's 4:3.
    s.aspect_mode = on ? 3 : 0;
    s.red_face = on;
    s.detail_low = on;
    s.inf_time = on;
    s.inf_energy = on ? 3 : 0;
    s.challenge_text = on;
}

TEST(Vf4OfflineHook, OptionsOnThenOffLeaveTheGameAsItWas) {
    TunedGame g;
    // Copied before the hook has run, so that the final comparison covers every byte the options
    // may have touched.
    const base::ZeroedBytes original = g.rig.board().system_ram;
    naomi2::Vf4HookState state;
    naomi2::Vf4OfflineHook hook(g.rig.board(), state);
    set_options(state, true);
    g.rig.watch();
    // Several fields with the same settings also show that repeated runs do not save an already
    // patched value as the original.
    for (int field = 0; field < 3; ++field) hook.run();
    EXPECT_EQ(state.wider.load(), 1);
    EXPECT_EQ(g.rig.get32(0xB1530), naomi2::kAspect64x27);
    EXPECT_EQ(g.rig.get16(0xDAD04), 0x0018);
    EXPECT_EQ(g.rig.get64(0xCB060), 0x00090009E000000Bu);
    EXPECT_TRUE(hook.challenge_texts().applied());
    EXPECT_EQ(hook.holds().saved_timer(), 45);
    g.rig.changed_and_noticed();

    set_options(state, false);
    // A single field is enough to undo all the options.
    hook.run();
    EXPECT_EQ(state.wider.load(), 0);
    EXPECT_FALSE(hook.challenge_texts().applied());
    g.rig.changed_and_noticed();
    EXPECT_TRUE(g.rig.board().system_ram == original);
}

TEST(Vf4OfflineHook, AnOnlineMatchTurnsDetailAndChallengeTextsOff) {
    TunedGame g;
    naomi2::Vf4HookState state;
    naomi2::Vf4OfflineHook hook(g.rig.board(), state);
    set_options(state, true);
    // The options stay switched on; the online state alone holds back two of them. The detail
    // entry keeps its original bytes, while the red-face patch is still made.
    state.online_state = 3;
    hook.run();
    EXPECT_EQ(g.rig.get64(0xCB060), 0x7FFC4F222FE62F86u);
    EXPECT_FALSE(hook.challenge_texts().applied());
    EXPECT_EQ(g.rig.get16(0xDAD04), 0x0018);
}

TEST(Vf4OfflineHook, InfiniteTimeOnlyWhileTheBasePatchesHold) {
    TunedGame g;
    naomi2::Vf4HookState state;
    naomi2::Vf4OfflineHook hook(g.rig.board(), state);
    state.inf_time = 1;
    // The first run records the timer at 45. The game then counts down to 44 and the next run
    // writes 45 back.
    hook.run();
    g.rig.put16(0x292558, 44);
    hook.run();
    EXPECT_EQ(g.rig.get16(0x292558), 45);
    // With an unexpected value at a base-patch site the hold no longer applies, so the same step
    // to 44 is left alone.
    g.rig.put16(0x7F42A, 0x1234);  // a game the base patches do not know
    g.rig.put16(0x292558, 44);
    hook.run();
    EXPECT_EQ(g.rig.get16(0x292558), 44);
}

TEST(Vf4OfflineHook, AFinishedMatchBecomesAnAwardAndThePhaseIsPublished) {
    Rig rig(Vf4Version::vf4tuned);
    naomi2::Vf4HookState state;
    naomi2::Vf4OfflineHook hook(rig.board(), state);
    const uint32_t scene = 0x243148, state_word = 0x24313C;
    rig.put32(state_word, 3);
    rig.put32(scene, 9);
    rig.put8(0x370C84, 4);  // player 1 present
    rig.put8(0x37E8B4 + 3, 6);
    // One item for fighter 6 in slot 2.
    rig.put32(0x2DD3D8 + 6 * 0x10, 1);
    rig.put32(0x2DD3D8 + 6 * 0x10 + 4, 0x0C700000);
    rig.put8(0x700000, 2);
    rig.put32(0x700004, 1);
    // This field sees scene 9 and opens the match. The award below needs it, because the result is
    // taken when the scene later moves on to 15.
    hook.run();
    {
        std::lock_guard<std::mutex> lock(state.phase_mutex);
        EXPECT_EQ(state.round_state.phase, 2u);
        EXPECT_EQ(state.round_state.match_start, 1);
        EXPECT_EQ(state.round_state.p1_fighter, 6);
    }
    rig.put8(0x2925D0, 2);
    rig.put32(scene, 15);
    hook.run();
    // The scene is still 15 in this second field; the finished match must not produce a second
    // award.
    hook.run();
    std::lock_guard<std::mutex> lock(state.results_mutex);
    ASSERT_EQ(state.awards.size(), 1u);
    const naomi2::Vf4AwardRecord& a = state.awards[0];
    EXPECT_EQ(a.side, 0u);
    EXPECT_EQ(a.fighter, 6u);
    EXPECT_EQ(a.won, 1);
    // Player 2's presence byte was never planted, so the match counts as one without an opponent.
    EXPECT_EQ(a.opponent_present, 0);
    EXPECT_EQ(a.profile, -1);
    EXPECT_EQ(a.items[2], std::vector<uint8_t>({1}));
    EXPECT_TRUE(a.items[0].empty());
    EXPECT_EQ(state.selecting.load(), 0);
    rig.put32(state_word, 2);
    hook.run();
    EXPECT_EQ(state.selecting.load(), 1);
}

TEST(Vf4OfflineHook, TheBackupRepairIsReported) {
    Rig rig(Vf4Version::vf4evo);
    uint8_t* s = rig.board().sram;
    const uint32_t l = 0x23C0;
    std::memcpy(s + 0x1FC, &l, 4);
    s[0x1842] = 1;
    // The checksum covers 0x23C0 bytes from 0x218, which takes in offset 0x1842, so that byte has
    // to be set first for the checksum to match the contents.
    const uint16_t crc = naomi2::backup_crc16(s + 0x218, int32_t(l));
    std::memcpy(s + 0x1F8, &crc, 2);
    naomi2::Vf4HookState state;
    naomi2::Vf4OfflineHook hook(rig.board(), state);
    hook.run();
    EXPECT_EQ(state.backup_changed.load(), 1);
    EXPECT_EQ(s[0x1842], 0);
}

}  // namespace

namespace {

TEST(Vf4OfflineHook, CardsAndLooksReachTheGameAndResultsReachTheFrontEnd) {
    TunedGame g;
    const naomi2::Vf4Offsets* o = naomi2::vf4_offsets_of(Vf4Version::vf4tuned);
    // These sites must hold the game's values or the look is refused as a whole, and TunedGame
    // does not plant them.
    for (const auto& p : o->look_code_patches) g.rig.put16(p.offset, p.game);
    naomi2::Vf4HookState state;
    naomi2::Vf4OfflineHook hook(g.rig.board(), state);
    {
        std::lock_guard<std::mutex> lock(state.card_mutex);
        state.cards[0].in_use = 1;
        state.cards[0].card_name = "KAGE";
        state.cards[0].match_stamp[0] = 1.0f;
        state.looks_in_use = 1;
        state.looks[0][0].moves = 1;
    }
    const uint32_t block = 0x4313C4;
    // A 2 here is the game asking for card data; the hook fills the block and answers with 7.
    g.rig.put32(block + 100, 2);
    hook.run();
    EXPECT_EQ(g.rig.board().maple.cards[0].inserted, 1);
    EXPECT_EQ(g.rig.get16(o->look_code_patches[0].offset), o->look_code_patches[0].patched);
    EXPECT_EQ(g.rig.get32(block + 100), 7u) << "the block was filled";
    // The game counts the match and asks for no more data.
    g.rig.put8(block + 24, 4);
    g.rig.put8(block - 20, 1);
    // The game's side of the exchange: its counter at block + 24 has gone from 0 to 4, and the
    // request word moves to 4 and then back to 0 over two fields. One update must come out of
    // that.
    g.rig.put32(block + 100, 4);
    hook.run();
    g.rig.put32(block + 100, 0);
    hook.run();
    {
        std::lock_guard<std::mutex> lock(state.card_mutex);
        ASSERT_EQ(state.card_updates.size(), 1u);
        EXPECT_EQ(state.card_updates[0].player, 0);
        EXPECT_EQ(state.card_updates[0].bytes[0], 4) << "counter 0 gained 4";
        EXPECT_EQ(state.card_changed[0], 1);
        // Clearing the two in_use marks is enough: the next field ejects the card and puts the
        // game's code back.
        state.cards[0].in_use = 0;
        state.looks_in_use = 0;
    }
    hook.run();
    EXPECT_EQ(g.rig.board().maple.cards[0].inserted, 0);
    EXPECT_EQ(g.rig.get16(o->look_code_patches[0].offset), o->look_code_patches[0].game);
}

}  // namespace
