// Infinite time and infinite energy.
#include <gtest/gtest.h>

#include "game/vf4.h"
#include "tests/game/game_rig.h"

namespace {

using game_test::Rig;
using naomi2::Vf4Version;

constexpr uint32_t kTunedTimer = 0x292558;

TEST(Vf4Holds, TimeIsPutBackAndANewRoundTakesItsValue) {
    Rig rig(Vf4Version::vf4tuned);
    naomi2::Vf4Holds holds;
    rig.put16(kTunedTimer, 60);
    rig.put32(kTunedTimer + 28, 0xABCD);
    holds.time(rig.board(), true);
    EXPECT_EQ(holds.saved_timer(), 60);
    rig.put16(kTunedTimer, 59);
    rig.put32(kTunedTimer + 28, 0x1111);
    rig.watch();
    holds.time(rig.board(), true);
    EXPECT_EQ(rig.get16(kTunedTimer), 60);
    EXPECT_EQ(rig.get32(kTunedTimer + 28), 0xABCDu);
    rig.changed_and_noticed();
    // A new round starts at 99: the new saved value.
    rig.put16(kTunedTimer, 99);
    holds.time(rig.board(), true);
    EXPECT_EQ(holds.saved_timer(), 99);
    rig.put16(kTunedTimer, 97);
    holds.time(rig.board(), true);
    EXPECT_EQ(rig.get16(kTunedTimer), 99);
    // A drop of more than two is taken as a new value too.
    rig.put16(kTunedTimer, 50);
    holds.time(rig.board(), true);
    EXPECT_EQ(holds.saved_timer(), 50);
    rig.put16(kTunedTimer, 0);
    holds.time(rig.board(), true);
    EXPECT_EQ(holds.saved_timer(), -1);
    // Off, or on a version without the timer: forgotten.
    rig.put16(kTunedTimer, 40);
    holds.time(rig.board(), true);
    holds.time(rig.board(), false);
    EXPECT_EQ(holds.saved_timer(), -1);
    holds.time(rig.board(), true);
    rig.load(Vf4Version::vf4);
    holds.time(rig.board(), true);
    EXPECT_EQ(holds.saved_timer(), -1);
}

TEST(Vf4Holds, EvolutionTimerAddress) {
    Rig rig(Vf4Version::vf4evo);
    naomi2::Vf4Holds holds;
    rig.put16(0x24CAD8, 30);
    holds.time(rig.board(), true);
    rig.put16(0x24CAD8, 29);
    holds.time(rig.board(), true);
    EXPECT_EQ(rig.get16(0x24CAD8), 30);
}

TEST(Vf4Holds, EnergyRefillsSixtyFieldsAfterTheLastHit) {
    Rig rig(Vf4Version::vf4tuned);
    naomi2::Vf4Holds holds;
    const uint32_t e1 = 0x37BA40, m1 = 0x37BB28, e2 = 0x37C2AC, m2 = 0x37C394;
    rig.put16(m1, 200);
    rig.put16(e1, 150);
    rig.put16(m2, 200);
    rig.put16(e2, 120);
    int refilled_at = -1;
    for (int field = 0; field < 100 && refilled_at < 0; ++field) {
        if (field == 10) rig.put16(e1, 140);  // a second hit restarts the count
        holds.energy(rig.board(), 1);
        if (rig.get16(e1) == 200) refilled_at = field;
    }
    EXPECT_EQ(refilled_at, 70);
    EXPECT_EQ(rig.get16(e2), 120);  // player 2 not chosen
    // A maximum outside 1-400 is no energy bar.
    rig.put16(m2, 500);
    for (int field = 0; field < 80; ++field) holds.energy(rig.board(), 2);
    EXPECT_EQ(rig.get16(e2), 120);
    // Other versions never change.
    rig.load(Vf4Version::vf4evo);
    rig.put16(e1, 150);
    for (int field = 0; field < 80; ++field) holds.energy(rig.board(), 3);
    EXPECT_EQ(rig.get16(e1), 150);
}

}  // namespace
