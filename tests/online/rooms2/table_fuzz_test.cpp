// Seeded sequences of room states, frames and session ends over one member:
// whatever order the lobby picks, there is at most one session, `seated`
// holds only with a session, and the room's link has exactly one owner.
#include <random>

#include "online/rooms2/room2.h"
#include "tests/online/rooms2/table_kit.h"
#include "tests/support/online_parts.h"

namespace {

using qvtest::StateText;
using qvtest::TableOnline;

// Drives one table member through 60 seeded runs of up to 300 random actions: room states, seat
// and match steps, session ends and stops. After each action it counts the places that may hold
// the room's link and checks that a seated member has a session and the link. A run ends early
// once the room is gone.
int owners(const Online& o) {
    return (o.room2 && o.room2->link ? 1 : 0) + (o.room_link ? 1 : 0) + (rooms2_of(o).regather_link ? 1 : 0);
}

TEST(Rooms2TableFuzz, rooms2_table_fuzz) {
    const std::vector<std::string> tokens = {"00000000000000a1", "00000000000000b2", "0000000000000000",
                                             "zz", std::string(70, 'c'), "00000000000000a1ff"};
    const std::vector<std::string> phases = {"PLAYING", "CONNECTING", "DECIDED", "READY", "EMPTY"};
    const std::vector<std::string> sides = {"a", "b", ""};
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        // Gives 0 to n - 1, so n must be above 0. Drawing from the seeded generator alone lets a
        // failing seed be run again.
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); };
        TableOnline t;
        int n = 3;
        for (int i = 0; i < 300 && t.o.room2; ++i) {
            switch (pick(6)) {
            case 0:
            case 1: {
                StateText s;
                n = std::max(0, n + pick(3) - 1);
                s.n = n;
                // One time in four the seat's match number is drawn from n - 1 to n + 1, so a seat
                // can disagree with its table.
                s.seat_n = pick(4) ? n : n + pick(3) - 1;
                s.phase = phases[pick(5)];
                // Mostly 0, because the kit writes a seat only for a member at place 0 who isn't a
                // watcher and has a token.
                s.pos = pick(3) ? 0 : pick(3);
                s.watcher = pick(8) == 0;
                s.token = pick(6) ? tokens[pick(static_cast<int>(tokens.size()))] : std::string();
                s.side = sides[pick(3)];
                s.role = pick(2) ? "host" : "guest";
                s.holder = sides[pick(3)];
                // Covers -1, 0 and 1: key left out, false and true.
                s.hc = pick(3) - 1;
                s.peer = pick(2) ? "BOB" : "CAROL";
                if (pick(2))
                    s.b.clear();
                s.line = {{"DAN", pick(2) == 0}, {"ANN", true}};
                if (pick(4) == 0) {
                    s.call_pos = 1 + pick(2);
                    s.call_you = pick(2);
                }
                if (pick(3) == 0) {
                    s.last_n = std::max(0, n - 1);
                    s.last_result = pick(2) ? "void" : "a";
                    s.last_why = pick(2) ? "desync" : "disconnect";
                }
                t.apply(s);
                break;
            }
            case 2:
                t.step(pick(4) * 3000.0);
                break;
            case 3:
                // No peer answers in this kit, so the session is set running by hand, half the
                // time.
                if (t.o.session && pick(2)) {
                    t.o.session->state = 1;
                    t.o.mode = 3;
                }
                t.game_view(static_cast<std::uint8_t>(pick(4)), pick(2), pick(4) - 1, pick(2),
                            static_cast<std::uint8_t>(pick(4)));
                t.match(pick(3) * 2000.0);
                break;
            case 4:
                if (t.o.session && t.r().seated) {
                    t.o.session->end_reason = 1 + pick(6);
                    t.o.session->peer_bye_reason = static_cast<std::uint8_t>(pick(3));
                    t.o.room2_session_ended({vfnet::Session::ended, "end"});
                }
                break;
            default:
                if (pick(4) == 0)
                    t.o.stop(pick(2), pick(3));
                break;
            }
            // The checks below go through the room, so they can't run once an action has ended it.
            if (!t.o.room2)
                break;
            ASSERT_FALSE(t.r().seated && !t.o.session) << i << "\n" << t.all();
            // A count of 0 would mean the link was lost in a handover, 2 that two places hold one.
            ASSERT_EQ(owners(t.o), 1) << i << "\n" << t.all();
            if (t.r().seated) {
                // With the count at one, this also shows that neither the room nor the regather
                // step still holds a link.
                ASSERT_TRUE(t.o.room_link);
            }
        }
    }
}

}  // namespace
