// The quit's stop flag against a leave still waiting for the answer to
// entering: it gives up without a word. The flag stays raised for the rest
// of the process, so this case runs in a program of its own.
#include "tests/online/rooms2/room2_kit.h"
#include "tests/support/lobby_process.h"

namespace {

TEST(Room2Quit, TheStopFlagEndsAWaitingLeave) {
    qvtest::LobbyProcess lobby;
    ASSERT_TRUE(lobby.ok());
    const std::string key32(32, 'c');
    lobby.call("POST", "/_test/script",
               "{\"method\":\"POST\",\"path\":\"/v2/room/enter\",\"status\":200,\"delay_ms\":1500,\"times\":1,"
               "\"body\":" +
                   json_quote("{\"code\":\"GHJKMN\",\"mid\":\"77\",\"mkey\":\"" + key32 + "\"}") + "}");
    qvtest::Room2Online t(lobby.base());
    tr::line why;
    ASSERT_TRUE(t.o.room2_enter(t.o.settings, "GHJKMN", false, why));
    ASSERT_TRUE(t.run_until([&] { return t.o.room2 && t.o.room2->enter_state == 1; })) << t.all();
    t.o.room2_leave();
    EXPECT_EQ(requests_in_flight.load(), 1);
    wait_for_network_threads();
    EXPECT_TRUE(qvtest::online_threads_gone());
    EXPECT_EQ(requests_in_flight.load(), 0);
    // Long enough for the answer to have come.
    std::this_thread::sleep_for(std::chrono::milliseconds(1700));
    json::value log;
    ASSERT_TRUE(json::parse(lobby.call("GET", "/_test/log").body, log));
    for (const json::value& e : log.member("requests").items)
        EXPECT_NE(e.member("path").text(), "/v2/room/leave");
}

}  // namespace
