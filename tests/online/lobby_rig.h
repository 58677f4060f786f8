#pragma once
// Online objects on FakeGames against the lobby stand-in on 127.0.0.1: its
// test paths script answers and read the request log, the links' clock is
// virtual, and this machine's address reads as the case wants it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/json/json.h"
#include "online/online_text.h"
#include "online/online.h"
#include "tests/online/match_pair.h"
#include "tests/online/wait.h"
#include "tests/support/lobby_process.h"

namespace qv::online_test {

// This machine's IPv4 address as the links read it.
struct LocalIp {
    std::string (*saved)() = vfnet::local_ipv4_probe;
    static inline std::string value;
    explicit LocalIp(std::string v) {
        value = std::move(v);
        vfnet::local_ipv4_probe = [] { return value; };
    }
    ~LocalIp() { vfnet::local_ipv4_probe = saved; }
};

struct Logged {
    std::string method, path, body;
    int status = 0;
};

inline std::vector<Logged> request_log(const qvtest::LobbyProcess& lobby, const std::string& path = {}) {
    std::vector<Logged> out;
    json::value v;
    if (!json::parse(lobby.call("GET", "/_test/log").body, v))
        return out;
    for (const auto& e : v.member("requests").items)
        if (path.empty() || e.member("path").text() == path)
            out.push_back({e.member("method").text(), e.member("path").text(), e.member("body").text(),
                           int(e.member("status").number)});
    return out;
}

inline void script(const qvtest::LobbyProcess& lobby, const std::string& path, int status, const std::string& body,
                   int times = 0, int delay_ms = 0) {
    lobby.call("POST", "/_test/script",
               "{\"path\":" + json_quote(path) + ",\"status\":" + std::to_string(status) +
                   ",\"body\":" + json_quote(body) + ",\"times\":" + std::to_string(times) +
                   ",\"delay_ms\":" + std::to_string(delay_ms) + "}");
}

inline OnlineSettings lobby_settings(const qvtest::LobbyProcess& lobby, const char* name) {
    OnlineSettings s;
    s.name = name;
    s.input_delay = 2;
    s.lobby = lobby.base();
    return s;
}

// One side's ticks on a clock of the case's own: `now` moves only when the
// case says so, and each tick gives the worker threads a moment.
struct Talk {
    Player& p;
    double now = 1000;
    explicit Talk(Player& player) : p(player) {}
    void tick(double advance = 0) {
        now += advance;
        net::virtual_now_ms = std::max(net::virtual_now_ms, now);
        p.online.tick(now);
    }
    // Ticks (with `step` ms each) until cond holds; false after `bound_ms` of real time.
    template <typename Cond>
    bool until(Cond cond, double step = 0, int bound_ms = 15000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(bound_ms);
        while (!cond()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            tick(step);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return true;
    }
    // The job's answer taken: no job, or a finished one taken by the next tick.
    bool settle(int bound_ms = 15000) {
        return until([&] { return !p.online.job || p.online.job->done.load(); }, 0, bound_ms) && (tick(), true);
    }
};

inline std::string rendered(const tr::line& l) { return tr::render(l, 0); }

// The stand-in with short waits, and bounded thread ends after each case.
class LobbyTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(qvtest::online_threads_gone()); }
    net::VirtualClock clock{1000};
    qvtest::LobbyProcess lobby{{"--test-control", "--hold-ms", "200", "--country", "DE"}};
    LocalIp ip{"127.0.0.1"};
};

}  // namespace qv::online_test
