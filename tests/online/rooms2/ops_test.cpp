// Room operations without a lobby to take them: the pending list and its
// replace rule, lobby errors, READY, Start, the line, and the resends on
// the online clock. Posts go to a closed port on this machine.
#include "online/rooms2/room2.h"
#include "tests/online/rooms2/room2_kit.h"
#include "tests/support/online_parts.h"

namespace {

using qvtest::Room2Online;

// Gives the op names in list order, so one comparison pins both which operations are pending and
// the order they stand in.
std::vector<std::string> ops_of(const Online::Room2& r) {
    std::vector<std::string> out;
    for (const auto& p : r.pending)
        out.push_back(p.op);
    return out;
}

// A member with a first state, its socket kept down.
Online::Room2& with_state(Room2Online& t, bool lobby_ready = true) {
    // member() puts a new room into t.o.room2 and destroys the one before, so a reference taken
    // from an earlier call must not be used after this.
    Online::Room2& r = t.member();
    // The clock starts at 1000000 and the tests step it by seconds, so a retry due at 1e18 does
    // not come up and the operations go as posts.
    r.socket_retry_at = 1e18;
    // The state puts ANN second in line, with the lobby's own view of READY as the caller chose
    // it. Tests that need a READY the lobby has not confirmed pass false.
    t.take(std::string("{\"you\":{\"pos\":2,\"ready\":") + (lobby_ready ? "true" : "false") + "}}", t.clock);
    return *t.o.room2;
}

TEST(Room2Pending, TheReplaceRule) {
    struct Row {
        const char* new_op;
        const char* entry;
        bool replaced;
    };
    // Three kinds come out of the rows: ready with away, join_line with leave_line, and result
    // with itself. Operations of different kinds leave each other alone.
    const Row rows[] = {
        {"ready", "ready", true},         {"ready", "away", true},          {"away", "ready", true},
        {"join_line", "leave_line", true}, {"leave_line", "join_line", true}, {"result", "result", true},
        {"ready", "join_line", false},     {"join_line", "ready", false},     {"started", "result", false},
    };
    for (const Row& r : rows) {
        Online::Room2::PendingOp e;
        e.op = r.entry;
        const std::string op = r.new_op;
        // The second argument tells the function whether the new operation is of the READY kind;
        // it has to agree with the op name, so it is worked out from it here.
        EXPECT_EQ(room2_pending_matches(op, op == "ready" || op == "away", e), r.replaced) << r.new_op << " " << r.entry;
    }
}

TEST(Room2Pending, NewestOfAKindWins) {
    Room2Online t;
    Online::Room2& r = with_state(t);
    // Queues an away, which the ready on the next line replaces, so the list below begins with
    // ready and holds no away.
    t.o.room2_set_ready(false, {});
    t.o.room2_set_ready(true, {});
    EXPECT_EQ(ops_of(r), std::vector<std::string>{"ready"});
    EXPECT_TRUE(r.ready);
    t.o.room2_line_op(false);
    t.o.room2_line_op(true);
    // Two results for different matches, 3 and then 4, still count as one kind: the later one
    // takes the place of the earlier.
    t.o.room2_send_op("result", ",\"winner\":\"a\",\"n\":3", true, 3);
    t.o.room2_send_op("result", ",\"winner\":\"b\",\"n\":4", true, 4);
    EXPECT_EQ(ops_of(r), (std::vector<std::string>{"ready", "join_line", "result"}));
    EXPECT_EQ(r.pending.back().n, 4);
    // The first resend is due 3 s after the send, and the clock has not moved since.
    EXPECT_EQ(r.pending.back().resend_at, t.clock + 3000);
    // A replacement starts its own count of sends and does not carry on from the entry it
    // replaced.
    EXPECT_EQ(r.pending.back().sends, 1);
    // Each went as a post, none over a socket.
    EXPECT_EQ(rooms2_of(t.o).room2_requests.size(), 6u);
    EXPECT_TRUE(t.logged("online: Rooms 2: READY: off (AWAY)"));
    EXPECT_TRUE(t.logged("online: Rooms 2: READY: on"));
    EXPECT_TRUE(t.logged("online: Rooms 2: Leave line: watching the room, no place in its line"));
    EXPECT_TRUE(t.logged("online: Rooms 2: Join the line"));
    t.settle();
}

TEST(Room2Pending, NothingBeforeMembership) {
    Room2Online t;
    // An empty member id is the state before the lobby has answered the enter. The call is set as
    // well, so that the refused Start below comes from the missing membership and not from a
    // missing call.
    Online::Room2& r = t.member("");
    r.called = true;
    t.o.room2_set_ready(true, {});
    t.o.room2_line_op(true);
    EXPECT_FALSE(t.o.room2_start_pressed());
    t.o.room2_send_op("ready", {}, true, -1);
    EXPECT_TRUE(r.pending.empty());
    EXPECT_TRUE(rooms2_of(t.o).room2_requests.empty());
    EXPECT_TRUE(t.lines.empty());
}

TEST(Room2Pending, LobbyErrors) {
    Room2Online t;
    Online::Room2& r = with_state(t);
    t.o.room2_send_op("ready", {}, true, -1);
    t.o.room2_send_op("join_line", {}, true, -1);
    // One resend is set nearer than 3 s and one further off, to show that "busy" moves a resend
    // back to at least 3 s from now but never brings it forward: 1000 becomes 3000, and 10000
    // stays.
    r.pending[0].resend_at = t.clock + 1000;
    r.pending[1].resend_at = t.clock + 10000;
    t.o.room2_lobby_error("ready", "busy");
    t.o.room2_lobby_error("join_line", "busy");
    EXPECT_EQ(r.pending[0].resend_at, t.clock + 3000);
    EXPECT_EQ(r.pending[1].resend_at, t.clock + 10000);
    // Unlike "busy", this answer ends the operation it names. The ready beside it stays, and its
    // count of sends is still 1, since an error answer is not a send.
    t.o.room2_lobby_error("join_line", "not_member");
    EXPECT_EQ(ops_of(r), std::vector<std::string>{"ready"});
    EXPECT_EQ(r.pending[0].sends, 1);
    t.settle();
}

TEST(Room2Start, AnswersOneCallOnce) {
    struct Row {
        double left_ms;
        const char* line;
    };
    // 2400 ms reads as 3 s and 5 ms as 0 s. Cutting off would give 2 for the first and rounding up
    // would give 1 for the second, so the two rows together hold the rounding in place.
    for (const Row& row : {Row{2400, "(Start pressed, 3 s left)"}, Row{5, "(Start pressed, 0 s left)"}}) {
        Room2Online t;
        Online::Room2& r = with_state(t, false);
        EXPECT_FALSE(t.o.room2_start_pressed());  // not called
        EXPECT_TRUE(r.pending.empty());
        r.called = true;
        r.call_deadline = t.clock + row.left_ms;
        // Taken after the refused press, so the + 1 below means one change of the view for the
        // accepted press and none for the repeat.
        const std::int32_t v = r.view_version;
        EXPECT_TRUE(t.o.room2_start_pressed());
        // The call is already answered, so a second press is refused and adds no second entry to
        // the list.
        EXPECT_FALSE(t.o.room2_start_pressed());
        ASSERT_EQ(r.pending.size(), 1u);
        EXPECT_TRUE(r.pending[0].for_call);
        EXPECT_TRUE(r.start_pressed);
        EXPECT_EQ(r.view_version, v + 1);
        EXPECT_EQ(r.ready_on_at, t.clock);
        EXPECT_TRUE(t.logged(std::string("online: Rooms 2: ready ") + row.line)) << t.all();
        t.settle();
    }
}

TEST(Room2Start, ReadyOffWhileCalledAnswersTheCall) {
    Room2Online t;
    Online::Room2& r = with_state(t);
    r.called = true;
    // With a call open, an away counts as the answer to it: start_pressed is set although Start
    // was not pressed, and the Start after it is refused.
    t.o.room2_set_ready(false, {});
    EXPECT_TRUE(r.start_pressed);
    EXPECT_FALSE(t.o.room2_start_pressed());
    // Stops the test here if the list is empty, as the next line indexes it.
    ASSERT_EQ(r.pending.size(), 1u);
    EXPECT_EQ(r.pending[0].op, "away");
    t.o.room2_set_ready(true, {});
    EXPECT_FALSE(r.pending[0].for_call);  // the toggle's ready is not the call's
    t.settle();
}

TEST(Room2Resend, FiveSendsThenGivenUp) {
    Room2Online t;
    Online::Room2& r = with_state(t, false);
    t.o.room2_set_ready(true, {});
    const double start = t.clock;
    std::vector<double> sends;
    double given_up = -1;
    // 120 frames of one second reach past the 93 s at which the operation is given up; the loop
    // also ends if the room goes.
    for (int i = 0; i < 120 && t.o.room2 && given_up < 0; ++i) {
        // Looks only at the lines this round adds, so a resend is not counted again in later
        // rounds.
        const std::size_t before = t.lines.size();
        t.tick(1000);
        // Settling lets the failed post finish and runs one more frame without moving the clock,
        // so the times noted stay whole seconds.
        t.settle();
        for (std::size_t k = before; k < t.lines.size(); ++k) {
            if (t.lines[k].find("Rooms 2: ready sent again (") != std::string::npos)
                sends.push_back(t.clock - start);
            if (t.lines[k].find("Rooms 2: ready not seen taken after 5 tries: given up (the lobby's word stands)") !=
                std::string::npos)
                given_up = t.clock - start;
        }
    }
    // The waits double from 3 s: 3, then 3 + 6 = 9, 9 + 12 = 21 and 21 + 24 = 45. After the fifth
    // send a last wait of 48 s ends at 93 s, where the operation is dropped.
    EXPECT_EQ(sends, (std::vector<double>{3000, 9000, 21000, 45000}));
    EXPECT_EQ(given_up, 93000);
    EXPECT_TRUE(r.pending.empty());
    // The number in the line counts the first send too, so the fourth resend is logged as 5.
    EXPECT_TRUE(t.logged("ready sent again (5)"));
}

TEST(Room2Resend, DroppedWhenTheStateShowsItTaken) {
    Room2Online t;
    Online::Room2& r = with_state(t, false);
    t.o.room2_set_ready(true, {});
    t.o.room2_line_op(false);
    // One state confirms both operations: ready true answers the ready, and watcher true answers
    // the leave_line.
    t.take("{\"you\":{\"pos\":2,\"ready\":true,\"watcher\":true}}", t.clock);
    t.tick(0);
    EXPECT_TRUE(r.pending.empty());
    EXPECT_TRUE(r.ready);
    t.settle();
}

TEST(Room2Resend, AReadyBeforeTheFirstStateIsDroppedSilently) {
    Room2Online t;
    // No state is taken here, so there is no lobby view the ready could be held against.
    t.member().socket_retry_at = 1e18;
    t.o.room2_set_ready(true, {});
    t.settle();
    EXPECT_TRUE(t.o.room2->pending.empty());
    EXPECT_FALSE(t.logged("sent again"));
}

TEST(Room2Resend, ShownReadyFollowsTheLastPending) {
    Room2Online t;
    Online::Room2& r = with_state(t, true);
    // A resend time of 1e18 keeps both entries from falling due, so the frame has nothing to do
    // but work out the READY shown.
    r.pending.push_back({"ready", "", -1, 1e18, 1, false, false});
    r.pending.push_back({"away", "", -1, 1e18, 1, false, false});
    // Set against the last pending entry on purpose: the away at the end of the list must win over
    // this value, over the earlier ready and over the lobby's own true.
    r.ready = true;
    t.tick(0);
    EXPECT_FALSE(r.ready);
    t.settle();
}

}  // namespace
