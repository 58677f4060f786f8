// Two online objects in one process, one room through the stand-in: what
// one member does shows in the other's next state, over the socket or,
// while the sockets are down, over HTTP polls.
#include "online/rooms2/room2.h"
#include "tests/online/rooms2/room2_kit.h"
#include "tests/support/lobby_process.h"

namespace {

using qvtest::Room2Online;

struct Pair {
    Room2Online a, b;
    explicit Pair(const std::string& base) : a(base), b(base) { b.o.settings.name = "bob"; }
    // Frames of both until cond holds.
    template <typename Cond>
    bool run_until(Cond cond) {
        return qvtest::wait_until([&] {
            a.tick(20);
            b.tick(20);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return cond();
        });
    }
    const Online::Room2::Member* bob_in_a() {
        for (const auto& m : a.o.room2->line)
            if (m.name == "BOB")
                return &m;
        return nullptr;
    }
    bool both_open() {
        auto open = [](Room2Online& t) {
            return t.o.room2 && t.o.room2->socket && t.o.room2->socket->state() == vfnet::http::Socket::open;
        };
        return open(a) && open(b);
    }
};

TEST(TwoMembers, OneRoomSeenFromBothSides) {
    qvtest::LobbyProcess lobby;
    ASSERT_TRUE(lobby.ok());
    {
        Pair p(lobby.base());
        tr::line why;
        ASSERT_TRUE(p.a.o.room2_enter(p.a.o.settings, {}, true, why));
        ASSERT_TRUE(p.run_until([&] { return p.a.o.room2->enter_state == 2; })) << p.a.all();
        ASSERT_TRUE(p.b.o.room2_join_code(p.b.o.settings, p.a.o.room2->code, why, false));
        ASSERT_TRUE(p.run_until([&] { return p.b.o.room2 && p.b.o.room2->enter_state == 2; })) << p.b.all();
        // Both in one process, each with its own remembered lines.
        ASSERT_TRUE(p.run_until([&] { return p.bob_in_a() != nullptr; })) << p.a.all();
        EXPECT_EQ(p.b.o.room2->line_pos, 2);
        ASSERT_TRUE(p.run_until([&] { return p.both_open(); }));

        p.b.o.room2_set_ready(false, {});
        ASSERT_TRUE(p.run_until([&] { return p.bob_in_a() && !p.bob_in_a()->ready; })) << p.a.all();
        ASSERT_TRUE(p.run_until([&] { return p.b.o.room2->pending.empty(); })) << p.b.all();
        EXPECT_FALSE(p.b.o.room2->ready);
        EXPECT_TRUE(p.a.logged("line [ANN,BOB*]")) << p.a.all();
        p.b.o.room2_set_ready(true, {});
        ASSERT_TRUE(p.run_until([&] { return p.bob_in_a() && p.bob_in_a()->ready; })) << p.a.all();

        p.b.o.room2_line_op(false);
        ASSERT_TRUE(p.run_until([&] { return !p.bob_in_a() && p.a.o.room2->watchers == 1; })) << p.a.all();
        ASSERT_TRUE(p.run_until([&] { return p.b.o.room2->watcher && p.b.o.room2->line_moved; }));

        // Sockets killed: HTTP polls carry both until the sockets are back.
        lobby.call("POST", "/_test/close_sockets", "{}");
        ASSERT_TRUE(p.run_until([&] { return !p.a.o.room2->socket && !p.b.o.room2->socket; }));
        p.b.o.room2_line_op(true);
        ASSERT_TRUE(p.run_until([&] { return p.bob_in_a() != nullptr; })) << p.a.all();
        ASSERT_TRUE(p.run_until([&] { return p.b.o.room2->pending.empty(); })) << p.b.all();
        p.a.tick(2000);
        p.b.tick(2000);
        ASSERT_TRUE(p.run_until([&] { return p.both_open(); }));
        p.b.o.room2_leave();
        ASSERT_TRUE(p.run_until([&] { return !p.bob_in_a(); }));
        p.a.o.room2_leave();
    }
    EXPECT_TRUE(qvtest::online_threads_gone());
}

}  // namespace
