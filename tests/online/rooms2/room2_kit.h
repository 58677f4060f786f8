#pragma once
// What the Rooms 2 tests share: an online object that knows its game and
// its lobby, with its log lines kept, a clock the test steps, and rooms
// made in place for the cases that need no lobby.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/json/json.h"
#include "online/online.h"
#include "online/online_text.h"
#include "tests/online/wait.h"

namespace qvtest {

struct Room2Online {
    Online o;
    std::vector<std::string> lines;
    double clock = 1000000;

    explicit Room2Online(std::string lobby = "http://127.0.0.1:9", std::string room2_file = {})
        : o(nullptr, std::move(room2_file)) {
        o.log_sink = [this](const std::string& l) { lines.push_back(l); };
        o.local.game = "vf4tuned";
        o.local.version = "vf4-online-27";
        o.profile_name = "ANN";
        o.settings.lobby = lobby;
        o.lobby_base = lobby;
        o.stun_name.clear();
        o.now_ms = clock;
    }

    // A member of room ABCDEF already, as after the enter answer.
    Online::Room2& member(std::string mid = "0123456789abcdef") {
        o.room2 = std::make_unique<Online::Room2>();
        o.room2->code = "ABCDEF";
        o.room_code = "ABCDEF";
        o.room2->mid = std::move(mid);
        o.room2->mkey = std::string(32, 'a');
        o.room2->enter_state = 2;
        return *o.room2;
    }

    void take(const std::string& state_text, double sent_at) {
        json::value v;
        ASSERT_TRUE(json::parse(state_text, v)) << state_text;
        o.room2_take_state(v, sent_at);
    }

    // One frame at the test's clock.
    void tick(double advance_ms = 0) {
        clock += advance_ms;
        o.tick(clock);
    }

    // Frames 20 ms of the online clock apart, each after a real pause so
    // that requests and sockets get their turn, until cond holds.
    template <typename Cond>
    bool run_until(Cond cond, int bound_ms = 15000) {
        return wait_until(
            [&] {
                tick(20);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                return cond();
            },
            bound_ms);
    }

    // Waits for every Rooms 2 request in flight, then one frame takes the
    // answers; the online clock does not move.
    void settle() {
        EXPECT_TRUE(wait_until([&] {
            for (const Online::Room2Request& q : o.room2_requests)
                if (q.fetch && !q.fetch->done.load())
                    return false;
            return true;
        }));
        tick(0);
    }

    bool logged(const std::string& part) const {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
    int count(const std::string& part) const {
        int n = 0;
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos)
                ++n;
        return n;
    }
    // The member key is a credential: no line carries it.
    void expect_never_logged(const std::string& secret) const {
        ASSERT_FALSE(secret.empty());
        for (const std::string& l : lines)
            EXPECT_EQ(l.find(secret), std::string::npos) << l;
    }
    std::string all() const {
        std::string s;
        for (const std::string& l : lines)
            s += l + "\n";
        return s;
    }
};

}  // namespace qvtest
