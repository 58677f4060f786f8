// Dural on the character select.
#include <gtest/gtest.h>

#include "game/vf4.h"
#include "tests/game/evo_select.h"
#include "tests/game/game_rig.h"

namespace {

using game_test::Rig;
using naomi2::Vf4Version;

// One bit of a player's input word that counts as a press.
constexpr uint32_t kPunch = 0x200;

using game_test::EvoSelect;

// Row r starts with fighter r - 1 and the hidden row 0 with 13, so a swap can be read from two
// rows: after pressing on row 5, row 5 holds 13 and row 0 holds 4.
TEST(Vf4Dural, PressingPutsDuralInTheCursorsRowAndLettingGoSwapsBack) {
    EvoSelect s;
    s.rig.put8(EvoSelect::cursor, 5);
    s.rig.board().maple.inputs[0] = kPunch;
    s.rig.watch();
    naomi2::vf4_dural_select(s.rig.board(), 1);
    EXPECT_EQ(s.fighter(5), 13);
    EXPECT_EQ(s.fighter(0), 4);
    s.rig.changed_and_noticed();
    // Still pressing on the same row: nothing changes.
    naomi2::vf4_dural_select(s.rig.board(), 1);
    EXPECT_EQ(s.fighter(5), 13);
    // Moving to row 7 while pressing moves Dural along.
    s.rig.put8(EvoSelect::cursor, 7);
    naomi2::vf4_dural_select(s.rig.board(), 1);
    // The old swap is undone before the new one: row 5 gets its 4 back from row 0, and only then
    // does row 7's 6 go there. Swapping directly would leave the 4 in the wrong row.
    EXPECT_EQ(s.fighter(5), 4);
    EXPECT_EQ(s.fighter(7), 13);
    EXPECT_EQ(s.fighter(0), 6);
    // Let go: everything back where the game had it.
    s.rig.board().maple.inputs[0] = 0;
    naomi2::vf4_dural_select(s.rig.board(), 1);
    EXPECT_EQ(s.fighter(7), 6);
    EXPECT_EQ(s.fighter(0), 13);
}

TEST(Vf4Dural, OnlyTheChosenPlayersPressesCount) {
    EvoSelect s;
    s.rig.put8(EvoSelect::cursor, 5);
    s.rig.put8(EvoSelect::cursor + 1, 9);
    s.rig.board().maple.inputs[0] = kPunch;
    // With 2 as the choice, the first player's press is ignored although that cursor is on an
    // offered row.
    naomi2::vf4_dural_select(s.rig.board(), 2);
    EXPECT_EQ(s.fighter(5), 4);
    EXPECT_EQ(s.fighter(0), 13);
    // Another bit than kPunch, which counts as a press as well.
    s.rig.board().maple.inputs[1] = 0x8000;
    naomi2::vf4_dural_select(s.rig.board(), 2);
    EXPECT_EQ(s.fighter(9), 13);
}

TEST(Vf4Dural, ANamePointerAtTheEndOfRamIsNotReadPastIt) {
    EvoSelect s;
    s.rig.put8(EvoSelect::cursor, 5);
    s.rig.board().maple.inputs[0] = kPunch;
    // "DURAL" with its zero would need six bytes; only three are left.
    const uint32_t end = naomi2::Board::kSystemRamBytes;
    s.rig.put8(end - 3, 'D');
    s.rig.put8(end - 2, 'U');
    s.rig.put8(end - 1, 'R');
    // Replaces the pointer to the full name that EvoSelect planted in row 0. With no complete name
    // to compare, no swap may happen.
    s.rig.put32(EvoSelect::table + 4, 0x8C000000 + end - 3);
    naomi2::vf4_dural_select(s.rig.board(), 1);
    EXPECT_EQ(s.fighter(5), 4);
}

// Here there is no hidden row to swap with, so the row under the cursor is overwritten and keeps
// its old fighter in its own spare bytes.
TEST(Vf4Dural, FinalTunedSavesTheRowAndTheChosenFighter) {
    Rig rig(Vf4Version::vf4tuned);
    const uint32_t table = 0x2997C0, cursor = 0x3778DC, chosen = 0x2926E0, scene = 0x243148;
    rig.puts(0x600000, "AKIRA");
    rig.put32(table + 4, 0x0C600000);
    for (uint32_t r = 0; r < 18; ++r) {
        rig.put8(table + r * 12, 1);
        rig.put8(table + r * 12 + 1, uint8_t(r));
    }
    rig.put32(scene, 3);
    rig.put8(0x29928C, 1);
    rig.put8(cursor, 4);
    rig.put32(chosen, 4);
    rig.board().maple.inputs[0] = kPunch;
    rig.watch();
    naomi2::vf4_dural_select(rig.board(), 1);
    const uint32_t row = table + 4 * 12;
    EXPECT_EQ(rig.get8(row + 1), 13);
    // The old fighter is stored plus one, 4 as 5, which leaves 0 to mean that nothing is saved.
    EXPECT_EQ(rig.get8(row + 2), 5);
    EXPECT_EQ(rig.get8(row + 3), 1);
    // The chosen fighter is a separate word and must change with the row.
    EXPECT_EQ(rig.get32(chosen), 13u);
    rig.changed_and_noticed();
    // The cursor leaves: the row is restored.
    rig.board().maple.inputs[0] = 0;
    rig.put8(cursor, 6);
    naomi2::vf4_dural_select(rig.board(), 1);
    EXPECT_EQ(rig.get8(row + 1), 4);
    EXPECT_EQ(rig.get8(row + 2), 0);
    EXPECT_EQ(rig.get8(row + 3), 0);
    // Pressing again, then leaving the select scenes restores the row.
    rig.put8(cursor, 4);
    // The test sets the chosen fighter back itself, so the second press starts from the same state
    // as the first.
    rig.put32(chosen, 4);
    rig.board().maple.inputs[0] = kPunch;
    naomi2::vf4_dural_select(rig.board(), 1);
    EXPECT_EQ(rig.get8(row + 1), 13);
    // Scene 9 is outside the select. The press is still held and the cursor still on the row, so
    // the scene alone must cause the restore.
    rig.put32(scene, 9);
    naomi2::vf4_dural_select(rig.board(), 1);
    EXPECT_EQ(rig.get8(row + 1), 4);
    EXPECT_EQ(rig.get8(row + 2), 0);
}

}  // namespace
