// The front end's field schedule on two online objects: a side whose
// fields began a second late is caught up with by time sync, the lead
// closes and the rollbacks no longer fall on one side only.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/online/pace/late_pair.h"

namespace {

using qv::online_test::LatePair;

TEST(FieldPace, AHoldForTimeSyncDelaysTheSideAhead) {
    LatePair p;
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.run(60000, 1000));
    const auto& h = *p.pair.host.online.session;
    // The host ran ahead while the guest's fields waited: it held fields
    // until the two were within the hold's threshold of each other.
    EXPECT_GT(h.sync_waits, 0u);
    ASSERT_EQ(p.leads.size(), 6u);
    for (std::size_t i = 2; i < p.leads.size(); ++i)
        EXPECT_LE(std::llabs(p.leads[i]), 3) << "after " << (i + 1) * 10 << " s";
    EXPECT_LE(std::llabs(p.lead()), 3);
    // Far ahead, a side predicts every peer word it uses and takes the
    // rollbacks; with the lead closed the last 30 s share them out.
    const std::uint64_t host_late = p.host_rollbacks[5] - p.host_rollbacks[2];
    const std::uint64_t guest_late = p.guest_rollbacks[5] - p.guest_rollbacks[2];
    EXPECT_GT(guest_late, 0u);
    EXPECT_LT(host_late, 3 * guest_late + 10) << host_late << " against " << guest_late;
    EXPECT_LT(guest_late, 3 * host_late + 10) << guest_late << " against " << host_late;
}

}  // namespace
