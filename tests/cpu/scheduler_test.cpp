// The event scheduler: idle ticks, slot order, phase keeping, arming.
#include <gtest/gtest.h>

#include <vector>

#include "cpu/scheduler.h"

namespace naomi2 {
namespace {

// What a callback saw when it fired. `at - late` gives back the time the slot was due, which the
// phase test relies on.
struct Fired {
    int slot;
    uint64_t at;  // slice boundary time of the tick that fired it
    int interval, late;
    bool operator==(const Fired&) const = default;
};

class SchedulerTest : public ::testing::Test {
protected:
    // A callback that records its firings and returns `period`.
    void record(int slot, int period) {
        s.slots[slot].callback = [this, slot, period](int interval, int late) {
            fired.push_back({slot, s.now(), interval, late});
            return period;
        };
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) s.tick();
    }
    Scheduler s;
    std::vector<Fired> fired;
};

TEST_F(SchedulerTest, NothingArmedIdlesForAWhile) {
    s.reset();
    s.reschedule();
    EXPECT_EQ(s.delta, 200000000);
    EXPECT_EQ(s.now(), 0u);
    record(3, 0);
    // 446,428 ticks return at once; the delta never reaches below 448.
    ticks(446428);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(s.now(), 446428u * 448);
    EXPECT_EQ(s.delta, 200000000 - 446428 * 448);
}

TEST_F(SchedulerTest, SameSliceFiresInSlotOrder) {
    s.reset();
    record(2, 0);
    record(9, 0);
    // Both fall due inside the first 448-cycle slice, so one tick finds both and the slot number
    // decides the order, not the due time.
    s.arm(9, 100);  // due earlier
    s.arm(2, 300);
    ticks(1);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0].slot, 2);
    EXPECT_EQ(fired[1].slot, 9);
    EXPECT_EQ(fired[1].late, 448 - 100);
    EXPECT_FALSE(s.armed(2));
    EXPECT_FALSE(s.armed(9));
}

TEST_F(SchedulerTest, PeriodicCallbackKeepsItsPhase) {
    s.reset();
    const int period = 1000;
    record(5, period);
    s.arm(5, period);
    ticks(50);
    ASSERT_GE(fired.size(), 20u);
    for (size_t i = 0; i < fired.size(); ++i) {
        const uint64_t due = (i + 1) * period;
        // The next due time counts from the last due time, not from the firing. With period 1000,
        // the first firing comes at 1344 (344 late) and the second at 2240 (240 late), due at 1000
        // and 2000.
        EXPECT_EQ(fired[i].at - fired[i].late, due) << i;
        EXPECT_GE(fired[i].late, 0);
        EXPECT_LE(fired[i].late, 448);
    }
    EXPECT_EQ(fired[0].interval, period);
}

TEST_F(SchedulerTest, ReturningLessThanTheLatenessFiresNextTick) {
    s.reset();
    record(4, 10);
    s.arm(4, 0);
    ticks(1);  // due at 0, fired at 448: late 448, asks for +10
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].late, 448);
    // The new due time, 10, has already passed at 448, yet the slot waits for the next tick
    // instead of firing twice in one.
    ticks(1);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[1].at, 896u);
}

TEST_F(SchedulerTest, ArmingFromOutsideATick) {
    s.reset();
    record(7, 0);
    ticks(3);
    s.arm(7, 0);  // fires at the next tick
    ticks(1);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].at, 4u * 448);
    s.arm(7, 5000);
    s.disarm(7);
    ticks(20);
    EXPECT_EQ(fired.size(), 1u);
    // The idle span started afresh after the earlier firing, so only these last 20 ticks have been
    // taken from it.
    EXPECT_EQ(s.delta, 200000000 - 448 * 20 + 0);  // idle again
}

TEST_F(SchedulerTest, ArmedSlotWithoutCallbackIsJustDisarmed) {
    s.reset();
    s.arm(6, 10);
    ticks(1);
    EXPECT_FALSE(s.armed(6));
    EXPECT_EQ(s.delta, 200000000);
}

TEST_F(SchedulerTest, CallbackArmingALaterSlotFiresItInTheSameTick) {
    s.reset();
    record(12, 0);
    record(3, 0);
    // Slots are visited once per tick in rising order: from slot 8, slot 12 is still ahead and
    // slot 3 already passed.
    s.slots[8].callback = [this](int, int) {
        fired.push_back({8, s.now(), 0, 0});
        s.arm(12, 0);
        s.arm(3, 0);
        return 0;
    };
    s.arm(8, 10);
    ticks(1);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[1].slot, 12);  // later slot: same tick
    ticks(1);
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[2].slot, 3);   // earlier slot: next tick
}

TEST_F(SchedulerTest, ExactTimeInsideASlice) {
    s.reset();
    ticks(2);
    EXPECT_EQ(s.exact_now(448), 2u * 448);
    // The argument is the budget left in the slice: 48 left of 448 means 400 cycles spent since
    // the last boundary, 896 + 400 = 1296.
    EXPECT_EQ(s.exact_now(48), 2u * 448 + 400);
}

}  // namespace
}  // namespace naomi2
