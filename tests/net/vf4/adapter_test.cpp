// The adapter on a board without a game program: the boot block checks,
// the boot phases through a counting field runner, the trailer and the
// identity texts.
#include "net/vf4/adapter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "board/board.h"
#include "game/online_hooks.h"
#include "game/vf4.h"
#include "net/vf4/boot_block.h"
#include "tests/game/evo_select.h"
#include "tests/game/game_rig.h"

namespace {

using namespace vf4net;

// A cartridge "ZZZ" whose load entry (16 zero bytes to RAM 0x10000) is met
// right after reset, so begin runs no field unless a test wants it to.
struct Rig {
    game_test::Rig rig;
    // Must stay below rig: members are built in order of declaration, and the adapter takes the
    // address of rig's board.
    Adapter adapter{&rig.board()};
    Rig() {
        auto& rom = rig.board().media.rom;
        rom = game_test::game_image(0x005A5A5A, 0x800);
        // Source in the cartridge, target in RAM, and length. The 16 source bytes are zero and so
        // is the RAM after reset, so the two already agree.
        const uint32_t entry[3] = {0x400, 0x10000, 16};
        std::memcpy(&rom[0x360], entry, sizeof entry);
        rig.board().media.gdrom = false;
    }
    // Builds a whole, valid block without a tail. Bytes not set here stay zero, which leaves each
    // option off unless a test passes flags.
    std::vector<uint8_t> block(uint32_t clock = 0x2000, uint32_t flags = 0) {
        std::vector<uint8_t> b(kBlockBytes, 0);
        std::memcpy(b.data(), "VF4B", 4);
        std::memcpy(&b[4], &flags, 4);
        std::memcpy(&b[kBlockClock], &clock, 4);
        // The EEPROM bytes run from 0x40 to 0xBF, so none is zero and each tells its own position:
        // byte 100 must read 0xA4 afterwards.
        for (int i = 0; i < 128; ++i) b[kBlockEeprom + i] = static_cast<uint8_t>(0x40 + i);
        return b;
    }
};

// Bits 0 and 1 of tail_flags become the two switches of the tail. The block is taken by value, so
// the caller's copy stays without one.
std::vector<uint8_t> tailed(std::vector<uint8_t> b, const std::string& t1, const std::string& t2, uint8_t tail_flags) {
    append_watch_tail(b, 0, tail_flags & 1, tail_flags & 2, t1, t2);
    return b;
}

TEST(Adapter, Defaults) {
    Adapter a;
    EXPECT_EQ(a.screen_shape, 2);
    // In the peer's fields, -1 stands for nothing received yet, as 0 is a possible value.
    EXPECT_EQ(a.peer_card_text_code, -1);
    EXPECT_EQ(a.peer_screen_shape, -1);
    EXPECT_TRUE(a.red_face);
    EXPECT_EQ(a.ranking_rule, 2);
    EXPECT_EQ(a.sent_screen_shape, -1);
    EXPECT_EQ(a.state_version(), 0);
    EXPECT_EQ(a.state_size_range().second, UINT64_MAX);
    std::vector<unsigned char> extras{1, 2};
    // The vector is emptied, not appended to, so old bytes can't pass for extras.
    a.snapshot_extras({}, extras);
    EXPECT_TRUE(extras.empty());
}

TEST(Adapter, RefusedBlocksChangeNothing) {
    Rig r;
    // A good block with looks comes first, so the refused ones have something to spoil. With an
    // untouched adapter the checks below would prove little.
    const auto looks_block = tailed(r.block(), "A|SR8210C428T6V4", "B|", 0);
    ASSERT_TRUE(r.adapter.begin(looks_block));
    ASSERT_EQ(r.adapter.side_looks[0][1].items[0], 1);
    // Works on a copy and returns it after the resize, through the comma operator.
    auto cut = [](std::vector<uint8_t> v, size_t n) { return v.resize(n), v; };
    auto bad_magic = tailed(r.block(), "X|", "Y|", 3);
    // The block is complete apart from this byte, so a refusal can't be put down to its length.
    bad_magic[0] = 'W';
    auto overrun = tailed(r.block(), "X|", "Y|", 3);
    // Five bytes into the tail, this makes the second text claim more characters than the two that
    // follow.
    overrun[kBlockBytes + 5] = 9;
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
    } cases[] = {{"32,907 bytes", cut(r.block(), kBlockBytes - 1)},
                 {"32,909 bytes", cut(tailed(r.block(), "", "", 0), kBlockBytes + 1)},
                 {"32,910 bytes", cut(tailed(r.block(), "", "", 0), kBlockBytes + 2)},
                 {"second text overruns", overrun},
                 {"whole tail, wrong magic", bad_magic}};
    // A marker on the board. begin must finish its checks before it writes anything, so a refused
    // block leaves the 77 in place.
    r.rig.board().aica.clock_seed = 77;
    for (const auto& c : cases) {
        EXPECT_FALSE(r.adapter.begin(c.data)) << c.name;
        EXPECT_EQ(r.adapter.side_texts[0], "A|SR8210C428T6V4") << c.name;
        EXPECT_EQ(r.adapter.side_looks[0][1].items[0], 1) << c.name;
        EXPECT_TRUE(r.adapter.looks_from_block) << c.name;
        EXPECT_EQ(r.rig.board().aica.clock_seed, 77u) << c.name;
    }
    // A plain block after a block with looks drops them.
    ASSERT_TRUE(r.adapter.begin(r.block()));
    // Looks belong to one match. If they stayed, a fighter would keep the clothes from the block
    // before.
    EXPECT_EQ(r.adapter.side_looks[0][1].items[0], 0);
    EXPECT_FALSE(r.adapter.card_state_in_trailer);
}

TEST(Adapter, BeginTakesTheBlocksClockEepromAndFlags) {
    Rig r;
    auto& b = r.rig.board();
    b.aica.clock_seed = 5;
    // Input left over from earlier play, which begin has to clear so that the match doesn't start
    // with a button held.
    b.maple.inputs[0] = 0x1234;
    // The language starts at bit 10, so 3 << 10 comes back as 3, and the ranking rule at bit 13.
    // The clock has four different bytes, so a swapped or shortened copy would show.
    ASSERT_TRUE(r.adapter.begin(r.block(0x3456789A, 0x2 | 0x100 | 0x4 | 0x200 | (3 << 10) | (1 << 13))));
    EXPECT_EQ(b.aica.clock_seed, 0x3456789Au);
    // The running clock is set along with its seed; a difference between them would let two
    // machines start the match at different times.
    EXPECT_EQ(b.aica.clock, 0x3456789Au);
    EXPECT_EQ(b.maple.eeprom[100], 0x40 + 100);  // past the system block the game rebuilds
    EXPECT_EQ(b.maple.inputs[0], 0u);
    EXPECT_EQ(r.adapter.match_dural_sides, 3);
    EXPECT_FALSE(r.adapter.match_red_face);
    EXPECT_TRUE(r.adapter.match_card_texts);
    EXPECT_EQ(r.adapter.match_card_text_language, 3);
    EXPECT_EQ(r.adapter.match_ranking_rule, 1);
    // The hooks read the same values.
    EXPECT_EQ(r.adapter.hook.card_text_shown, 1);
    EXPECT_EQ(r.adapter.hook.card_text_language, 3);
    EXPECT_EQ(r.adapter.hook.card_mode, 1);
    EXPECT_EQ(r.adapter.frame, 0u);
    EXPECT_EQ(r.adapter.boot_fields[0], 0u);
}

TEST(Adapter, BeginEmptiesTheCardTextsAndMarksAWatchedMatch) {
    Rig r;
    // Leftovers as an earlier match would leave them, set by hand through a reference to the
    // adapter's own state.
    auto& t = r.adapter.card_text_state;
    t.texts_applied = true;
    t.calls = 9;
    t.saved = {1, 2, 3};
    t.font_key.length = 77;
    ASSERT_TRUE(r.adapter.begin(r.block()));
    EXPECT_FALSE(t.texts_applied);
    EXPECT_EQ(t.calls, 0u);
    EXPECT_TRUE(t.saved.empty());
    EXPECT_EQ(t.font_key.length, 77u) << "where the font is looked for stays";
    EXPECT_EQ(r.adapter.hook.watched, 0);
    // Looks from the block: a watcher's board, no awards or card updates.
    ASSERT_TRUE(r.adapter.begin(tailed(r.block(), "A|~1,@nA", "B|", 1)));
    EXPECT_EQ(r.adapter.hook.watched, 1);
    EXPECT_EQ(r.adapter.hook.cards_in_use, 1);
    // An identity from a peer means this side plays, so it undoes the watching set by the block
    // before.
    r.adapter.take_peer_identity("B|");
    EXPECT_EQ(r.adapter.hook.watched, 0);
}

// Both sides must settle on one shape. A usable shape in the block wins, as in the row with 2.
// Otherwise the guest's choice counts: the host reads it from the peer, and the guest takes what
// it sent or, with nothing sent, its own setting. If the peer named no shape the result is 0, and
// so it is for the out-of-range 5 and 4.
TEST(Adapter, ScreenShapeSettles) {
    struct Case {
        int block_shape, peer, sent, own;
        bool host;
        int want;
    } cases[] = {
        {5, -1, -1, 2, true, 0},  {0, 3, -1, 2, true, 3}, {0, 3, 1, 2, false, 1}, {0, 3, -1, 2, false, 2},
        {0, 4, -1, 2, true, 0},   {2, 3, 1, 1, true, 2},  {0, -1, 1, 1, false, 0},
    };
    for (const auto& c : cases) {
        Rig r;
        r.adapter.peer_screen_shape = c.peer;
        r.adapter.sent_screen_shape = c.sent;
        r.adapter.screen_shape = c.own;
        r.adapter.is_player_one = c.host;
        // The shape sits from bit 4 up in the flags. begin does the settling, so the adapter's
        // fields have to be set before this call.
        ASSERT_TRUE(r.adapter.begin(r.block(0, static_cast<uint32_t>(c.block_shape) << 4)));
        EXPECT_EQ(r.adapter.match_screen_shape, c.want) << c.block_shape << " " << c.peer << " " << c.host;
    }
}

TEST(Adapter, BootPhasesAndKeepAlive) {
    Rig r;
    // The three front-end callbacks each store the next value of order, so 1, 2 and 3 below prove
    // their sequence and not merely that they ran.
    int fields = 0, alive = 0, order = 0, paused = 0, prepared = 0, refreshed = 0;
    r.adapter.pause_front_end = [&] { paused = ++order; };
    r.adapter.prepare_front_end = [&] { prepared = ++order; };
    r.adapter.refresh_recompiler = [&] { refreshed = ++order; };
    r.adapter.keep_alive = [&] { ++alive; };
    // Stands in for running the board. RAM then changes just where a test writes to it, and the
    // number of fields is exact.
    r.adapter.run_field = [&](bool replay) {
        EXPECT_TRUE(replay);
        ++fields;
    };
    auto& rom = r.rig.board().media.rom;
    rom[0x400] = 0xAB;  // RAM never gets it: all 1,800 fields run
    ASSERT_TRUE(r.adapter.begin(r.block()));
    // The wait is bounded, and begin still returns true when the load entry is never met.
    EXPECT_EQ(fields, 1800);
    // 60 calls over 1,800 fields make one for each 30, and two more come on top.
    EXPECT_EQ(alive, 2 + 60);
    EXPECT_EQ(paused, 1);
    EXPECT_EQ(prepared, 2);
    EXPECT_EQ(refreshed, 3);
    // The load entry is met after ten fields.
    fields = 0;
    r.adapter.run_field = [&](bool) {
        // One byte is enough, as the other 15 of the entry are zero on both sides. The match is
        // seen after the tenth field, which gives the count of 10.
        if (++fields == 10) r.rig.board().system_ram[0x10000] = 0xAB;
    };
    ASSERT_TRUE(r.adapter.begin(r.block()));
    EXPECT_EQ(r.adapter.boot_fields[0], 10u);
    // Phase two waits for the attract scene on an Evolution cartridge.
    rom[0x134] = 'B', rom[0x135] = 'F', rom[0x136] = 'B';
    // Zero again, as RAM is after the reset in begin. Phase one then ends without a field, and the
    // 40 counted below belong to phase two.
    rom[0x400] = 0;
    fields = 0;
    r.adapter.run_field = [&](bool) {
        if (++fields == 40) {
            // Both words are written in the same field, so phase two can't end before the
            // fortieth.
            const uint32_t one = 1, scene = 7;
            std::memcpy(&r.rig.board().system_ram[0x1F3184 - 12], &one, 4);
            std::memcpy(&r.rig.board().system_ram[0x1F3184], &scene, 4);
        }
    };
    ASSERT_TRUE(r.adapter.begin(r.block()));
    EXPECT_EQ(r.adapter.boot_fields[0], 0u);
    EXPECT_EQ(r.adapter.boot_fields[1], 40u);
}

// The adapter's own per-field hook runs the frame hooks over the adapter's
// own fields: a look set on the adapter reaches the game's code at the
// field's end and goes again once cleared, and the processor stops.
TEST(Adapter, FieldHookRunsTheFrameHooksOnTheAdaptersFields) {
    game_test::Rig rig{naomi2::Vf4Version::vf4tuned};
    Adapter a{&rig.board()};
    EXPECT_EQ(a.hook.board, &rig.board());
    // Set after the hook was built. The hook must read the adapter's current values, not a copy
    // taken at construction.
    a.match_screen_shape = 3;
    a.match_red_face = 0;
    a.frame = 7;
    EXPECT_EQ(a.hook.aspect_mode, 3);
    EXPECT_EQ(a.hook.red_face, 0);
    EXPECT_EQ(a.hook.frame, 7u);
    a.match_screen_shape = 0;
    a.match_red_face = 1;

    rig.put16(0x7F42A, 0x6943);
    rig.put16(0x206AC, 0x0708);
    const naomi2::Vf4Offsets* o = naomi2::vf4_offsets_of(naomi2::Vf4Version::vf4tuned);
    // Fills each patch site with the game's own word, so that the checks can tell a patched site
    // from a restored one.
    for (const auto& p : o->look_code_patches) rig.put16(p.offset, p.game);
    a.install_field_hook();
    auto& b = rig.board();
    // One fighter on one side is enough to bring the patch in.
    a.side_looks[1][3].moves = 1;
    // Both start non-zero, so the zeros after the hook show that it stopped the processor and took
    // away the rest of its time.
    b.cpu.running = 1;
    b.cpu.budget = 100;
    b.field_hook();
    EXPECT_EQ(rig.get16(o->look_code_patches[0].offset), o->look_code_patches[0].patched);
    EXPECT_EQ(b.cpu.running, 0);
    EXPECT_EQ(b.cpu.budget, 0);
    // The next field end must put the game's word back; otherwise a look would outlast the match
    // it was set for.
    a.side_looks[1][3].moves = 0;
    b.field_hook();
    EXPECT_EQ(rig.get16(o->look_code_patches[0].offset), o->look_code_patches[0].game);
}

// With cards in play the hooks' card steps run over the adapter's own
// records: the result latch counts a won match on player 1's card, and the
// ranking rule decides whether Final Tuned keeps its extra award word.
TEST(Adapter, CardStepsRunOverTheAdaptersCards) {
    constexpr uint32_t kScene = 0x243148, kRounds = 0x2925D0, kRecord = 0x37E8B4, kExtra = 0x2A01FC;
    game_test::Rig rig{naomi2::Vf4Version::vf4tuned};
    Adapter g{&rig.board()};
    g.own_name = "me";
    // Kept to show that a new identity raises the number by exactly one, which tells users of the
    // rank table that it has changed.
    const uint64_t generation = g.hook.rank_table_generation;
    // The adapter plays the guest here, so the peer's card becomes player 1's and lands in
    // side_cards[0].
    g.take_peer_identity("host|~1,@nHOST");
    EXPECT_EQ(g.hook.cards_in_use, 1);
    EXPECT_EQ(g.hook.watched, 0);
    EXPECT_EQ(g.hook.rank_table_generation, generation + 1);
    ASSERT_TRUE(g.side_cards[0].in_use);
    // The values name fighters: player 1 has 4, which is the entry whose wins are checked below.
    // The second record lies 0x68 bytes after the first and names 7.
    rig.put8(0x370C84, 4);
    rig.put8(0x370C85, 4);
    rig.put8(kRecord + 3, 4);
    rig.put8(kRecord + 0x68 + 3, 7);
    g.install_field_hook();
    auto& b = rig.board();
    rig.put32(kScene, 9);
    b.field_hook();
    EXPECT_EQ(g.result_watch()[1], 1) << "armed at the fight's start";
    // Two rounds to one, written while the fight is still on. The win may be counted just once the
    // scene moves to 15.
    rig.put8(kRounds, 2);
    rig.put8(kRounds + 1, 1);
    b.field_hook();
    rig.put32(kScene, 15);
    b.field_hook();
    // Runs a second time in the same scene. The latch must keep the win from being counted again,
    // so wins stays at 1.
    b.field_hook();
    EXPECT_EQ(g.side_cards[0].fighters[4].wins, 1);
    EXPECT_EQ(g.result_watch()[0], 15);

    // Rule 0 clears the word. Rule 1 keeps 0x0101 but clears 0x0404, so there the value matters
    // too. Rule 2 keeps 0x0101.
    struct Case {
        int32_t rule;
        uint16_t word, kept;
    } cases[] = {{0, 0x0101, 0}, {1, 0x0101, 0x0101}, {1, 0x0404, 0}, {2, 0x0101, 0x0101}};
    for (const auto& c : cases) {
        g.match_ranking_rule = c.rule;
        rig.put16(kExtra, c.word);
        b.field_hook();
        EXPECT_EQ(rig.get16(kExtra), c.kept) << "rule " << c.rule << " word " << c.word;
    }
    // Without cards the card steps stay off.
    g.card_state_in_trailer = false;
    // Rule 0 cleared this same word above. That it now survives shows that the whole card step is
    // off, not that the rule is lenient.
    g.match_ranking_rule = 0;
    rig.put16(kExtra, 0x0101);
    b.field_hook();
    EXPECT_EQ(rig.get16(kExtra), 0x0101);
}

// The online hooks diff a card's counters against the last record seen of
// that fighter; a new match's cards start from nothing, so their first
// record is taken whole.
TEST(Adapter, NewIdentitiesStartTheCardUpdatesAfresh) {
    game_test::Rig rig{naomi2::Vf4Version::vf4tuned};
    Adapter a{&rig.board()};
    a.is_player_one = true;
    a.own_name = "me";
    // This side's own card is enough to turn card state on; the peer's text below carries a marker
    // but no card.
    a.own_card.record.in_use = 1;
    a.own_card.record.card_name = "ME";
    naomi2::Vf4HookState state;
    naomi2::Vf4OnlineShared shared;
    naomi2::Vf4OnlineHooks hooks(rig.board(), state, shared, a.hook, 0);
    // No game code runs: the processor's turn is reduced to the hook at the end of the field.
    hooks.run_cpu = [&] { rig.board().field_hook(); };
    // at() throws when an update is missing, where plain indexing would read past the end.
    auto counter0 = [&](size_t i) { return shared.counter_updates.at(i).counters[0]; };

    a.take_peer_identity("them|~1");
    ASSERT_TRUE(a.card_state_in_trailer);
    // Entry 12 of a record feeds counter 0. Going from 10 to 13 is reported as 3. After the new
    // identity, 15 must be reported as 15 and not as 2, the distance from the old 13.
    a.side_cards[0].records[0][12] = 10;
    hooks.run_field(false);
    a.side_cards[0].records[0][12] = 13;
    hooks.run_field(false);
    ASSERT_EQ(shared.counter_updates.size(), 2u);
    EXPECT_EQ(counter0(1), 3) << "the difference to the record before";
    a.take_peer_identity("them|~1");
    a.side_cards[0].records[0][12] = 15;
    hooks.run_field(false);
    ASSERT_EQ(shared.counter_updates.size(), 3u);
    EXPECT_EQ(counter0(2), 15) << "new cards: no difference to the old ones' record";
}

// The host's Dural choice reaches the select before the field runs, on the
// input words of that frame.
TEST(Adapter, AdvancePutsDuralOnTheSelectForTheHostsSides) {
    // advance shifts input words left by 7, so the button's bit is given shifted down: 0x200 >> 7
    // is 4.
    constexpr unsigned short kPunch = 0x200 >> 7;
    struct Case {
        // A bit mask, 1 for player 1 and 2 for player 2. A side also has to press the button
        // itself: with 3 and a press from player 2, just row 9 changes.
        int32_t sides;
        unsigned short p1, p2;
        bool on_p1_row, on_p2_row;  // Dural under player 1's cursor (row 5), player 2's (row 9)
    } cases[] = {{0, kPunch, kPunch, false, false}, {1, kPunch, 0, true, false}, {1, 0, kPunch, false, false},
                 {2, kPunch, 0, false, false},      {2, 0, kPunch, false, true}, {3, 0, kPunch, false, true}};
    for (const auto& c : cases) {
        game_test::EvoSelect s;
        auto& rig = s.rig;
        rig.put8(s.cursor, 5);
        rig.put8(s.cursor + 1, 9);
        Adapter a{&rig.board()};
        a.match_dural_sides = c.sides;
        bool p1_row = false, p2_row = false, ran = false;
        // The rows are read inside the field. Read after advance, they couldn't show that the
        // change was in place before the game ran.
        a.run_field = [&](bool) {
            ran = true;
            // 13 is Dural's number in the select's table.
            p1_row = s.fighter(5) == 13;
            p2_row = s.fighter(9) == 13;
        };
        const unsigned short words[2] = {c.p1, c.p2};
        a.advance(words, false);
        ASSERT_TRUE(ran);
        EXPECT_EQ(p1_row, c.on_p1_row) << "sides " << c.sides << " p1 " << c.p1 << " p2 " << c.p2;
        EXPECT_EQ(p2_row, c.on_p2_row) << "sides " << c.sides << " p1 " << c.p1 << " p2 " << c.p2;
    }
}

TEST(Adapter, AdvanceShiftsInputWords) {
    Rig r;
    int frames = 0;
    // begin needs no field with this cartridge, so the check meets just the field from advance,
    // which must pass its replay argument on unchanged.
    r.adapter.run_field = [&](bool replay) { EXPECT_FALSE(replay); };
    r.adapter.on_frame = [&](int f) { frames = f; };
    ASSERT_TRUE(r.adapter.begin(r.block()));
    // 0x1FF << 7 is 0xFF80, so nine bits fill the word exactly up to bit 15. 0x0003 gives 0x0180.
    const unsigned short words[2] = {0x1FF, 0x0003};
    r.adapter.advance(words, false);
    EXPECT_EQ(r.rig.board().maple.inputs[0], 0xFF80u);
    EXPECT_EQ(r.rig.board().maple.inputs[1], 0x0180u);
    // The callback gets the number after the increment, so the first field reports 1.
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(r.adapter.frame, 1u);
}

// From the chosen frame on, the skip is 25 instead of 24. This changes what is hashed and makes
// two sides disagree on purpose. The chosen frame itself counts, and 0 turns the test off.
TEST(Adapter, HashSkip) {
    Adapter a;
    a.desync_test_frame = 100;
    for (uint32_t f : {0u, 99u, 100u, 500u}) {
        a.frame = f;
        EXPECT_EQ(a.hash_skip(), f < 100 ? 24u : 25u) << f;
    }
    a.desync_test_frame = 0;
    EXPECT_EQ(a.hash_skip(), 24u);
    // Read when the adapter is built, so the variable can be removed again before the check and
    // doesn't reach later tests.
    setenv("VF4_TEST_DESYNC_AT", "100", 1);
    Adapter from_env;
    unsetenv("VF4_TEST_DESYNC_AT");
    EXPECT_EQ(from_env.desync_test_frame, 100);
}

TEST(Trailer, RoundTrips) {
    for (size_t words : {0u, 1u, 3u}) {
        for (bool cards : {false, true}) {
            std::map<uint32_t, uint32_t> patched;
            // Inserted in falling order (0x300, 0x200, 0x100 for three words). The map sorts them,
            // and the trailer relies on that rising order.
            for (uint32_t i = 0; i < words; ++i) patched[0x100 * (3 - i)] = 0xA0000000 + i;
            std::array<naomi2::Vf4CardRecord, 2> c{};
            // The values sit in different kinds of fields and often near the end of an array, such
            // as fighter 15 or last_block[171], so a part written too short or at a wrong offset
            // shows up.
            c[0].flags = 7;
            c[1].update_pending = 1;
            c[1].records[3][10] = 1;
            c[1].records[3][59] = 0x5A;
            c[0].fighters[15].losses = 99;
            c[1].last_block[171] = 4;
            c[0].updated_counters[47] = 8;
            const uint8_t watch[4] = {9, 1, 3, 4};
            std::vector<uint8_t> v(100, 0xEE);
            append_trailer(v, 1234, patched, cards ? c.data() : nullptr, watch);
            // Eight fixed bytes for the count and the frame, then eight for each word: three words
            // without cards make 100 + 8 + 24 = 132.
            EXPECT_EQ(v.size(), 100 + 8 + 8 * words + (cards ? kCardStateBytes : 0));
            // The trailer carries no card names. The parser starts from these base records and
            // overwrites the saved fields, so "kept" must survive.
            std::array<naomi2::Vf4CardRecord, 2> base{};
            base[0].card_name = "kept";
            Trailer t;
            ASSERT_TRUE(parse_trailer(v.data(), v.size(), cards, base.data(), t));
            EXPECT_EQ(t.frame, 1234u);
            EXPECT_EQ(t.board_bytes, 100u);
            EXPECT_EQ(t.patched, patched);
            EXPECT_EQ(t.has_cards, cards);
            if (cards) {
                EXPECT_EQ(t.cards[0].flags, 7);
                EXPECT_EQ(t.cards[1].update_pending, 1);
                EXPECT_EQ(t.cards[1].records[3][10], 1);
                EXPECT_EQ(t.cards[1].records[3][59], 0x5A);
                EXPECT_EQ(t.cards[0].fighters[15].losses, 99);
                EXPECT_EQ(t.cards[1].last_block[171], 4);
                EXPECT_EQ(t.cards[0].updated_counters[47], 8);
                EXPECT_EQ(t.cards[0].card_name, "kept");
                EXPECT_EQ(t.result_watch[0], 9);
            }
        }
    }
}

TEST(Trailer, ShortVectorsAreRefused) {
    // Lays out a body of zeros, then the count, then a zero frame, each as four bytes with the
    // lowest first.
    auto with_count = [](uint32_t count, size_t body) {
        std::vector<uint8_t> v(body, 0);
        for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(count >> (8 * i)));
        for (int i = 0; i < 4; ++i) v.push_back(0);
        return v;
    };
    // The first vector can't even hold the eight fixed bytes. The second promises one word of
    // eight bytes but has seven. In the third, 0x20000000 times 8 is exactly 2^32, so a 32-bit
    // product would be 0 and pass the length check. The last is one byte short of the card state.
    struct Case {
        std::vector<uint8_t> v;
        bool cards;
    } cases[] = {
        {std::vector<uint8_t>(7, 0), false},
        {with_count(1, 7), false},
        {with_count(0x20000000, 64), false},  // 8 x count wraps 32 bits
        {with_count(0, kCardStateBytes - 1), true},
    };
    for (const auto& c : cases) {
        Trailer t;
        EXPECT_FALSE(parse_trailer(c.v.data(), c.v.size(), c.cards, nullptr, t)) << c.v.size();
    }
    Trailer t;
    // The smallest fit: eight bytes for one word and eight fixed. There is no board part at all,
    // and without cards the base may be null.
    EXPECT_TRUE(parse_trailer(with_count(1, 8).data(), 16, false, nullptr, t));
}

// The words are written in rising order of offset; a count reaching back
// into the board's part (a damaged or made-up state) reads words that are
// not, and is refused there, the trailer's values untouched.
TEST(Trailer, PatchedWordsOutOfOrderAreRefused) {
    // Writes a trailer by hand, as append_trailer takes a map and so can't produce repeated or
    // falling offsets.
    auto words = [](std::vector<uint32_t> offsets) {
        std::vector<uint8_t> v(16, 0);  // the board's part
        auto u32 = [&v](uint32_t x) {
            for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
        };
        for (uint32_t o : offsets) {
            u32(o);
            u32(0xA5A5A5A5);
        }
        // The count comes from the list itself, so the length is right and the order of the
        // offsets is the one thing that can cause a refusal.
        u32(static_cast<uint32_t>(offsets.size()));
        u32(99);
        return v;
    };
    struct Case {
        std::vector<uint32_t> offsets;
        bool taken;
    } cases[] = {
        {{0x10, 0x20, 0x30}, true},
        {{0x10, 0x10}, false},        // the same word twice
        {{0x20, 0x10}, false},        // falling
        {{0x10, 0x30, 0x20}, false},  // falling at the end
        {{0, 0, 0, 0}, false},        // zeros, as a board's memory mostly is
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> v = words(c.offsets);
        Trailer t;
        // A value the trailer doesn't hold (it has 99), so a parser that stores the frame before
        // it has finished checking is caught.
        t.frame = 7;
        EXPECT_EQ(parse_trailer(v.data(), v.size(), false, nullptr, t), c.taken) << c.offsets.size();
        if (!c.taken) EXPECT_EQ(t.frame, 7u);
        else EXPECT_EQ(t.patched.size(), c.offsets.size());
    }
}

TEST(Adapter, SaveLoadWithTheBoard) {
    Rig r;
    auto& a = r.adapter;
    ASSERT_TRUE(a.begin(r.block()));
    auto& board = r.rig.board();
    board.patch_record = {{0x40, 1}, {0x80, 2}};
    a.frame = 17;
    std::vector<unsigned char> s;
    a.save_state(s);
    // Both the record and the frame are changed after saving, so the load has to bring them back.
    board.patch_record = {{0x10, 9}};
    a.frame = 3;
    ASSERT_TRUE(a.load_state(s));
    EXPECT_EQ(a.frame, 17u);
    EXPECT_EQ(board.patch_record.size(), 2u);
    // Slot 9 is slot 2.
    a.frame = 4;
    // The other arguments differ from what was saved, yet the state bytes alone must restore the
    // frame.
    ASSERT_TRUE(a.load_snapshot(s, {1, 2, 3}, 999));
    EXPECT_EQ(a.frame, 17u);
    // A board snapshot that fails leaves the trailer's values unapplied.
    auto broken = s;
    // The first byte belongs to the board's snapshot, and the trailer at the end stays intact. The
    // parser therefore accepts it, and the frame and record may be applied only after the board
    // has loaded.
    broken[0] ^= 0xFF;
    a.frame = 5;
    board.patch_record = {{0x10, 9}};
    EXPECT_FALSE(a.load_state(broken));
    EXPECT_EQ(a.frame, 5u);
    EXPECT_EQ(board.patch_record.size(), 1u);
    // Too short for its trailer: refused before the board is touched.
    EXPECT_FALSE(a.load_state(std::vector<unsigned char>(7, 0)));
    EXPECT_EQ(a.frame, 5u);
    // Zero patched words empty the record.
    board.patch_record.clear();
    std::vector<unsigned char> empty;
    // Saved while the record is empty. The load must replace the later entry, not merge with it.
    a.save_state(empty);
    board.patch_record = {{0x10, 9}};
    ASSERT_TRUE(a.load_state(empty));
    EXPECT_TRUE(board.patch_record.empty());
}

// With cards in the match, a loaded state puts back both sides' card state
// and the result watch as they were saved.
TEST(Adapter, LoadStateRestoresTheCardsFromTheTrailer) {
    Rig r;
    auto& a = r.adapter;
    ASSERT_TRUE(a.begin(r.block()));
    a.own_name = "me";
    // The peer has a card, which turns the card state in the trailer on. Without it, the fields
    // below wouldn't be saved.
    a.take_peer_identity("them|~1,@nTHEM");
    ASSERT_TRUE(a.card_state_in_trailer);
    a.side_cards[0].records[3][12] = 21;
    a.side_cards[1].fighters[2].wins = 5;
    a.side_cards[1].last_block[7] = 0x5A;
    a.side_cards[0].block_written = 1;
    a.set_result_watch({15, 1, 0, 0});
    // Full copies, as the records themselves are overwritten before the load.
    const naomi2::Vf4CardRecord saved[2] = {a.side_cards[0], a.side_cards[1]};
    std::vector<unsigned char> s;
    a.save_state(s);
    // Each saved field gets a different value, so a field that the load leaves out fails its
    // check.
    a.side_cards[0].records[3][12] = 0;
    a.side_cards[1].fighters[2].wins = 9;
    a.side_cards[1].last_block[7] = 0;
    a.side_cards[0].block_written = 0;
    a.set_result_watch({0, 0, 0, 0});
    ASSERT_TRUE(a.load_state(s));
    EXPECT_EQ(a.side_cards[0].records[3][12], saved[0].records[3][12]);
    EXPECT_EQ(a.side_cards[1].fighters[2].wins, saved[1].fighters[2].wins);
    EXPECT_EQ(a.side_cards[1].last_block[7], saved[1].last_block[7]);
    EXPECT_EQ(a.side_cards[0].block_written, saved[0].block_written);
    EXPECT_EQ(a.result_watch()[0], 15);
    EXPECT_EQ(a.result_watch()[1], 1);
}

TEST(Adapter, NetDumpWritesTheSnapshot) {
    Rig r;
    // The process number in the name keeps test runs at the same time from sharing a file.
    const auto path = std::filesystem::temp_directory_path() / ("vf4_net_dump_" + std::to_string(getpid()));
    setenv("VF4_NET_DUMP", path.c_str(), 1);
    const bool ok = r.adapter.begin(r.block());
    // Removed before the assertion. A failure there leaves the test at once and would let later
    // tests write dumps too.
    unsetenv("VF4_NET_DUMP");
    ASSERT_TRUE(ok);
    std::vector<uint8_t> snap;
    // Nothing has run since begin, so the board saves to the same size again. The dump is the
    // board's snapshot alone, without the adapter's trailer.
    r.rig.board().save_state(snap);
    EXPECT_EQ(std::filesystem::file_size(path), snap.size());
    std::filesystem::remove(path);
}

TEST(Adapter, PeerIdentity) {
    Adapter a;
    a.own_name = "me";
    a.own_looks[2].items[0] = 5;
    // A setting on each fighter makes the own text longer than the short limit, so the cut below
    // really happens.
    for (int f = 0; f < kFighters; ++f) a.own_looks[f].items[1] = 200;  // a long own text
    a.is_player_one = true;
    // Over the long limit as well. The peer's text must be cut to kLongIdentity instead of being
    // refused or stored whole.
    std::string peer = "them|!3," + std::string(1000, 'x');
    a.take_peer_identity(peer);
    EXPECT_EQ(a.peer_name, "them");
    EXPECT_EQ(a.peer_screen_shape, 3);
    EXPECT_FALSE(a.peer_long_texts);
    EXPECT_EQ(a.side_texts[1].size(), kLongIdentity);
    // Without "~1" from the peer this side's text is cut to 255.
    EXPECT_EQ(a.side_texts[0].size(), kShortIdentity);
    // Fighter 2 comes early enough in the text to survive the cut.
    EXPECT_EQ(a.side_looks[0][2].items[0], 5);
    EXPECT_FALSE(a.colour_items);
    // Guest side, peer with the marker and a card: colours and card state.
    Adapter g;
    g.own_name = "me";
    g.take_peer_identity("host|~1,@nHOST,#2312.3,*2000ff00,^4");
    EXPECT_EQ(g.peer_card_text_code, 4);
    // The guest is side 1. The peer's "~1" says that it takes long texts, so this side's own text
    // goes in uncut.
    EXPECT_EQ(g.side_texts[1], g.own_identity());
    EXPECT_TRUE(g.colour_items);
    EXPECT_TRUE(g.card_state_in_trailer);
    EXPECT_EQ(g.side_cards[0].card_name, "HOST");
    EXPECT_EQ(g.side_cards[0].current_fighter, 2);
    // Counts are written in base 36: the 12 before the dot in "#2312.3" means 36 + 2 = 38 wins.
    EXPECT_EQ(g.side_cards[0].fighters[2].wins, 1 * 36 + 2);
    // The colour 00ff00 is stored with bit 24 set, which tells a chosen colour, even black, from 0
    // for none.
    EXPECT_EQ(g.side_looks[0][2].hair_rgb, 0x100ff00u);
    EXPECT_EQ(g.peer_looks[2].hair_rgb, 0u);  // the peer's own decode takes no colours
}

}  // namespace
