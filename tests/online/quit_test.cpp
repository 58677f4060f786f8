// Each case raises the HTTP layer's stop flag for good: CTest runs every
// case in a process of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/http/http.h"
#include "online/online.h"
#include "tests/online/wait.h"
#include "tests/support/lobby_process.h"

namespace {

int pauses_20 = 0;
int pauses_10 = 0;
int pauses_other = 0;

void counted_pause(int ms) {
    (ms == 20 ? pauses_20 : ms == 10 ? pauses_10 : pauses_other)++;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TEST(OnlineQuit, NothingInFlightNoPause) {
    wait_for_network_threads(counted_pause);
    EXPECT_EQ(pauses_20 + pauses_10 + pauses_other, 0);
    EXPECT_TRUE(online_quitting.load());
    EXPECT_TRUE(vfnet::http::quitting.load());
}

TEST(OnlineQuit, HeldAnswerIsLetGo) {
    qvtest::LobbyProcess lobby;
    ASSERT_TRUE(lobby.ok());
    ASSERT_EQ(lobby.call("POST", "/_test/script", "{\"path\":\"/v1/leave\",\"delay_ms\":10000}").status, 200);
    start_detached_thread(lobby.base() + "/v1/leave", "{}");
    ASSERT_TRUE(qvtest::wait_until([] { return vfnet::http::in_flight.load() == 1; }));
    wait_for_network_threads(counted_pause);
    EXPECT_EQ(pauses_20, 15);  // the farewell had its 300 ms
    EXPECT_LT(pauses_10, 120);  // and was stopped within the 1.2 s
    EXPECT_EQ(vfnet::http::in_flight.load(), 0);
    EXPECT_TRUE(qvtest::online_threads_gone());
    EXPECT_EQ(requests_in_flight.load(), 0);
    // Later requests end at once.
    auto f = start_fetch("GET", lobby.base() + "/v1/online", "", 8000, 4096);
    ASSERT_TRUE(qvtest::wait_until([&] { return f->done.load(); }));
    EXPECT_EQ(f->status, 0);
}

}  // namespace
