// Re-gathering the room's link: the interval, the moments it may start, the
// spacing after a start and a failure, the relay-less series, and the
// lobby's answers to the re-enter (a new membership, a bad key, a swap).
#include "online/rooms2/room2.h"
#include "tests/online/rooms2/table_kit.h"

namespace {

using qvtest::TableOnline;

// The variable is read in seconds and the result is in ms. Unset or empty gives the default of 5
// hours (18000000), values under the floor of 5 s are raised to it (2 becomes 5000), and fractions
// count (7.5 becomes 7500).
TEST(Rooms2Regather, IntervalFromTheEnvironment) {
    EXPECT_EQ(room2_regather_interval(nullptr), 18000000);
    EXPECT_EQ(room2_regather_interval(""), 18000000);
    EXPECT_EQ(room2_regather_interval("2"), 5000);
    EXPECT_EQ(room2_regather_interval("60"), 60000);
    EXPECT_EQ(room2_regather_interval("7.5"), 7500);
}

// An idle member: second in line behind a READY one, both seats taken.
void idle(Online::Room2& r) {
    r.has_state = true;
    r.line_pos = 2;
    // DAN's READY ahead keeps ANN from being next in line. With his READY off, or with a seat
    // free, she could be called at any moment, and the cases below then expect no start.
    r.line = {{"DAN", "", true}, {"ANN", "", true}};
    r.has_seat_a = r.has_seat_b = true;
    // Far enough back that the whole interval has passed at the test's clock.
    r.link_gathered_at = -1e12;
}

TEST(Rooms2Regather, TheMoment) {
    struct Case {
        const char* name;
        std::function<void(Online::Room2&)> change;
        bool starts;
    };
    // Each row changes one thing in the idle member, so a failure names the condition at fault. In
    // the last one, with the clock at 1000000, the link is 17999999 ms old, 1 ms short of the
    // interval.
    const std::vector<Case> cases = {
        {"idle in line", nullptr, true},
        {"a watcher", [](Online::Room2& r) { r.line_pos = -1, r.watcher = true; }, true},
        {"seated", [](Online::Room2& r) { r.seated = true; }, false},
        {"called", [](Online::Room2& r) { r.called = true; }, false},
        {"next in line", [](Online::Room2& r) { r.line[0].ready = false; }, false},
        {"READY with a seat free", [](Online::Room2& r) { r.has_seat_b = false; }, false},
        {"a READY change pending", [](Online::Room2& r) { r.pending.push_back({"away", ""}); }, false},
        {"a READY change unconfirmed", [](Online::Room2& r) { r.lobby_ready = false; }, false},
        {"a session that never ran", [](Online::Room2& r) { r.session_ended = true; }, false},
        {"gathered lately", [](Online::Room2& r) { r.link_gathered_at = 1000000 - 17999999; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableOnline t;
        idle(t.r());
        // Applied after idle(), which would otherwise set some of the changed fields back.
        if (c.change)
            c.change(t.r());
        t.o.room2_regather();
        // A link in regather_link means a gathering is under way. The room's own link stays in use
        // until the new one is swapped in.
        EXPECT_EQ(t.o.regather_link != nullptr, c.starts) << t.all();
        EXPECT_EQ(t.logged("Rooms 2: the room's link gathered again ("), c.starts);
        if (c.starts) {
            // The start itself sets the earliest time for the next one, before it is known how
            // this one ends.
            EXPECT_EQ(t.t().regather_not_before, t.clock + 60000);
        }
    }
}

TEST(Rooms2Regather, SixtySecondsApartAndTenMinutesAfterAFailure) {
    TableOnline t;
    idle(t.r());
    t.o.room2_regather();
    ASSERT_TRUE(t.o.regather_link);
    // Reports the failure directly, with no lobby involved. It drops the half-made link and moves
    // the next try from one minute to ten.
    t.o.room2_regather_failed("the lobby said 500");
    EXPECT_TRUE(t.logged("Rooms 2: the room's link not gathered again (the lobby said 500): the one before kept, tried "
                         "again in 10 min"));
    EXPECT_FALSE(t.o.regather_link);
    t.o.room2_gather_job.reset();
    // 599999 ms is 1 ms short of the ten minutes. After one more the try is allowed, so the limit
    // itself is included.
    t.step(599999);
    t.o.room2_regather();
    EXPECT_FALSE(t.o.regather_link);
    t.step(1);
    t.o.room2_regather();
    EXPECT_TRUE(t.o.regather_link);
    // A start holds the next back a minute.
    t.o.regather_link.reset();
    t.o.room2_gather_job.reset();
    // The same edge for a start that did not fail: refused at 59999 ms and allowed at 60000.
    t.step(59999);
    t.o.room2_regather();
    EXPECT_FALSE(t.o.regather_link);
    t.step(1);
    t.o.room2_regather();
    EXPECT_TRUE(t.o.regather_link);
    t.o.room2_gather_job.reset();
}

// The lobby gave relay details but the link has none: 3, 6, 12, then every
// 24 minutes between matches, each try naming the next.
TEST(Rooms2Regather, TheRelaylessSeries) {
    // How many tries were made before, the minutes that must have passed since the last gathering,
    // and the end of the line logged.
    struct Case {
        int tries;
        double wait_min;
        const char* logged;
    };
    // The wait is 3 minutes doubled once for each earlier try and held at 24: 0 tries give 3, 2
    // give 12, and 5 would give 96 but give 24. The line counts the try now starting, so 5 earlier
    // ones read as try 6.
    for (const Case& c : std::vector<Case>{{0, 3, "(try 1, 3 min since the last, at the table between matches; if it has none, the next in 6 min)"},
                                           {1, 6, "(try 2, 6 min since the last, at the table between matches; if it has none, the next in 12 min)"},
                                           {2, 12, "(try 3, 12 min since the last, at the table between matches; if it has none, the next in 24 min)"},
                                           {3, 24, "(try 4, 24 min since the last, at the table between matches; if it has none, the next in 24 min)"},
                                           {5, 24, "(try 6, 24 min since the last, at the table between matches; if it has none, the next in 24 min)"}}) {
        SCOPED_TRACE(c.tries);
        TableOnline t;
        Online::Room2& r = t.r();
        r.has_state = true;
        // Marks that a relay could be had, while the link itself was made without one; the two
        // together bring on the short waits in place of the 5 hours.
        r.link_has_relay = true;
        r.seated = true;
        r.line_pos = 0;
        r.match_n = 4;
        r.phase = "DECIDED";
        // The result told is for the match shown, 4, and the phase is DECIDED, which counts as
        // being at the table between matches. That lets a seated player gather again here.
        t.t().result_sent_n = 4;
        // A seated player's link belongs to the seat, so it is moved there and the room holds
        // none.
        t.o.room_link = std::move(r.link);
        t.t().regather_tries = c.tries;
        // Makes the link 1 ms younger than the wait, so the first call must do nothing.
        r.link_gathered_at = t.clock - c.wait_min * 60000 + 1;
        t.o.room2_regather();
        EXPECT_FALSE(t.o.regather_link);
        // Moves the test's clock and the online object's time together by 1 ms without running a
        // frame, so the direct call below is what starts the gathering.
        t.o.now_ms = t.clock += 1;
        t.o.room2_regather();
        ASSERT_TRUE(t.o.regather_link);
        EXPECT_TRUE(t.logged(std::string("Rooms 2: the room's link has no relay: gathered again for one ") + c.logged))
            << t.all();
        t.o.room2_gather_job.reset();
    }
}

// A re-enter answered: with a new member id, pending operations and the
// socket go; a key that is not 32 hexadecimal digits is a failure.
TEST(Rooms2Regather, TheReenterAnswer) {
    // An answer, the line it must leave, whether the new link is accepted, and whether the member
    // id changed.
    struct Case {
        const char* name;
        int status;
        std::string body;
        const char* logged;
        bool told;
        bool new_member;
    };
    const std::string key32(32, 'b');
    // The row with the 31-digit key comes with status 200, so the status alone does not make a
    // success: the key is checked too, and the failure is logged with that 200.
    const std::vector<Case> cases = {
        {"the same member", 200, "{\"mid\":\"0123456789abcdef\",\"mkey\":\"" + key32 + "\"}",
         "; the lobby told", true, false},
        {"a new member id", 200, "{\"mid\":\"fedcba9876543210\",\"mkey\":\"" + key32 + "\"}",
         "Rooms 2: this membership was gone at the lobby: the new one (member fedcba9876543210, at the line's back) taken",
         true, true},
        {"a 31-digit key", 200, "{\"mid\":\"0123456789abcdef\",\"mkey\":\"" + std::string(31, 'b') + "\"}",
         "not gathered again (the lobby said 200)", false, false},
        {"a 500", 500, "{}", "not gathered again (the lobby said 500)", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableOnline t;
        idle(t.r());
        // The operation and the sequence number belong to the membership before. Which of them
        // survive shows whether the answer was taken as the same member or a new one.
        t.r().pending.push_back({"leave_line", ""});
        t.r().last_seq = 40;
        // The link and the finished fetch are put in by hand, as if the re-enter had been sent and
        // its answer had come, so no network is needed.
        t.o.regather_link = std::make_unique<vfnet::RoomLink>();
        auto f = std::make_shared<Online::Fetch>();
        f->status = c.status;
        f->body = c.body;
        f->done = true;
        t.o.regather_fetch = f;
        // Kept to tell the two links apart later, since a swap moves the ownership. After a
        // failure the link is gone, and the pointer is then compared but not followed.
        vfnet::RoomLink* fresh = t.o.regather_link.get();
        t.o.room2_regather();
        EXPECT_TRUE(t.logged(c.logged)) << t.all();
        EXPECT_FALSE(t.o.regather_fetch);
        if (c.told) {
            // Idle: swapped in on the same frame.
            EXPECT_EQ(t.r().link.get(), fresh);
            EXPECT_FALSE(t.o.regather_link);
            EXPECT_TRUE(t.logged("Rooms 2: the room's link gathered again: in use"));
            EXPECT_EQ(t.r().link_gathered_at, t.clock);
        } else {
            EXPECT_NE(t.r().link.get(), fresh);
            EXPECT_FALSE(t.o.regather_link);
            // A refused answer costs the same ten minutes as any other failed gathering.
            EXPECT_EQ(t.t().regather_not_before, t.clock + 600000);
        }
        EXPECT_EQ(t.r().pending.empty(), c.new_member);
        if (c.new_member) {
            EXPECT_EQ(t.r().mid, "fedcba9876543210");
            // Back from 40 to -1, so the numbers of the new membership are not measured against
            // those of the old one.
            EXPECT_EQ(t.r().last_seq, -1);
            EXPECT_EQ(t.r().last_state_at, -1e18);
        }
    }
}

// Seated: the new link waits, and the next seat takes it in.
TEST(Rooms2Regather, ASeatedPlayerKeepsTheOldLinkTillTheNextSeat) {
    TableOnline t;
    qvtest::StateText s;
    t.apply(s);
    ASSERT_TRUE(t.r().seated);
    vfnet::RoomLink* old = t.o.room_link.get();
    t.o.regather_link = std::make_unique<vfnet::RoomLink>();
    vfnet::RoomLink* fresh = t.o.regather_link.get();
    // Marks the lobby as told already, so the one thing still missing is a moment at which the
    // link may be swapped.
    t.o.regather_told = true;
    t.o.room2_regather();
    EXPECT_EQ(t.o.regather_link.get(), fresh);
    EXPECT_EQ(t.o.room_link.get(), old);
    t.running();
    s.n = 4;
    // A new token and match number make this a new seat, the point at which the waiting link can
    // take the old one's place.
    s.token = "00000000000000e5";
    s.peer = "CAROL";
    t.apply(s);
    EXPECT_EQ(t.o.room_link.get(), fresh);
    // The seat has taken the link over, so it is no longer waiting for a swap.
    EXPECT_FALSE(t.o.regather_link);
    EXPECT_TRUE(t.logged("Rooms 2: the room's link gathered again: in use from this seat"));
}

// The seat that swaps in a link with a relay ends the relay-less series, as
// the swap between seats does; a fresh link without one keeps the count.
TEST(Rooms2Regather, ASeatThatSwapsInARelayStartsTheSeriesAgain) {
    // Both runs take the same seat with a waiting link; they differ only in whether that link has
    // a relay.
    for (const bool relayed : {true, false}) {
        SCOPED_TRACE(relayed);
        TableOnline t;
        // A series already three tries long, so that both a reset to 0 and an untouched count can
        // be told apart.
        t.t().regather_tries = 3;
        t.o.regather_link = std::make_unique<vfnet::RoomLink>();
        if (relayed) {
            // The state and the relayed address are set by hand; with them relay_text() has
            // something to show, which is what the check after the seat reads.
            t.o.regather_link->state->relay_state = 2;
            t.o.regather_link->state->relayed_address = "127.0.0.1:49152";
        }
        t.o.regather_told = true;
        qvtest::StateText s;
        t.apply(s);
        ASSERT_TRUE(t.r().seated) << t.all();
        EXPECT_EQ(t.o.room_link->relay_text().empty(), !relayed);
        EXPECT_EQ(t.t().regather_tries, relayed ? 0 : 3);
    }
}

}  // namespace
