#pragma once
// The table tests' kit: room states written from a few fields, and a member
// whose room has a link, so that the seat step can take a seat and start a
// real match session on it (no peer answers: the session stays connecting
// unless a test moves it on).
#include <memory>
#include <string>
#include <vector>

#include "net/room_link.h"
#include "tests/online/rooms2/room2_kit.h"
#include "tests/support/net_fake_game.h"
#include "tests/support/online_parts.h"

namespace qvtest {

struct LineEntry {
    std::string name;
    bool ready = true;
};

// A room state as the lobby writes it; empty texts leave their key out.
struct StateText {
    int n = 3;
    std::string phase = "PLAYING";
    std::string a = "ANN", b = "BOB";
    std::string holder = "a";
    int hc = -1;  // -1 no key
    std::vector<LineEntry> line;
    int pos = 0;
    bool watcher = false;
    bool ready = true;
    // The seat; no token, no seat.
    std::string token = "00000000000000a1";
    std::string role = "host", side = "a", as;
    std::string peer = "BOB";
    std::vector<std::string> cands = {"127.0.0.1:9"};
    int seat_n = -1;  // -1: n
    // The call.
    int call_pos = 0;  // 0 no call
    bool call_you = false;
    // The last result.
    int last_n = -1;
    std::string last_result, last_why, last_winner;
    // The table's match.
    int match_no = -1, match_streak = 0;
    std::string match_holder;

    std::string text(double seq) const {
        auto q = [](const std::string& s) { return json_quote(s); };
        std::string t = "{\"seq\":" + std::to_string(static_cast<long long>(seq)) + ",\"table\":{\"n\":" +
                        std::to_string(n) + ",\"phase\":" + q(phase) + ",\"holder\":" + q(holder);
        if (!a.empty())
            t += ",\"a\":{\"name\":" + q(a) + "}";
        if (!b.empty())
            t += ",\"b\":{\"name\":" + q(b) + "}";
        if (hc >= 0)
            t += std::string(",\"hc\":") + (hc ? "true" : "false");
        if (last_n >= 0)
            t += ",\"last\":{\"n\":" + std::to_string(last_n) + ",\"result\":" + q(last_result) +
                 ",\"why\":" + q(last_why) + ",\"winner\":" + q(last_winner) + "}";
        if (match_no >= 0)
            t += ",\"match\":{\"n\":" + std::to_string(match_no) + ",\"streak\":" + std::to_string(match_streak) +
                 ",\"holder\":" + q(match_holder) + "}";
        t += "},\"line\":[";
        for (std::size_t i = 0; i < line.size(); ++i)
            t += std::string(i ? "," : "") + "{\"name\":" + q(line[i].name) +
                 ",\"ready\":" + (line[i].ready ? "true" : "false") + "}";
        t += "],\"you\":{\"pos\":" + std::to_string(pos) + ",\"ready\":" + (ready ? "true" : "false");
        if (watcher)
            t += ",\"watcher\":true";
        if (!token.empty() && pos == 0 && !watcher) {
            t += ",\"seat\":{\"token\":" + q(token) + ",\"role\":" + q(role) + ",\"side\":" + q(side) +
                 ",\"as\":" + q(as) + ",\"n\":" + std::to_string(seat_n < 0 ? n : seat_n) + ",\"peer\":{\"name\":" +
                 q(peer) + ",\"country\":\"DE\",\"cands\":[";
            for (std::size_t i = 0; i < cands.size(); ++i)
                t += std::string(i ? "," : "") + q(cands[i]);
            t += "],\"relay\":\"\"}}";
        }
        t += "}";
        if (call_pos > 0)
            t += ",\"ready\":{\"pos\":" + std::to_string(call_pos) + ",\"you\":" + (call_you ? "true" : "false") +
                 ",\"deadline_ms\":15000}";
        return t + "}";
    }
};

struct TableOnline : Room2Online {
    qv::net::FakeGame game;
    double seq = 1;

    TableOnline() {
        o.game = &game;
        o.boot_block_source = [] { return std::vector<std::uint8_t>(64, 7); };
        Online::Room2& r = member();
        r.link = std::make_unique<vfnet::RoomLink>();
    }
    // Requests to the unanswering lobby finish before the process ends.
    ~TableOnline() {
        rooms2_of(o).room2_requests.clear();
        EXPECT_TRUE(online_threads_gone());
    }
    Online::Room2& r() { return *o.room2; }
    Room2Table& t() { return o.room2->table; }

    void apply(const StateText& s) {
        o.now_ms = clock;
        take(s.text(seq), seq);
        ++seq;
    }
    // The seat step alone on a later frame: no session poll, no requests.
    void step(double advance_ms = 0) {
        clock += advance_ms;
        o.now_ms = clock;
        o.room2_seat_step();
    }
    // The poll's match step on a later frame.
    void match(double advance_ms = 0) {
        clock += advance_ms;
        o.now_ms = clock;
        o.room2_match_step();
    }
    // The match session runs, as after its handshake.
    void running() {
        ASSERT_TRUE(o.session);
        o.session->state = 1;
        o.mode = 3;
    }
    // The game as the per-field step records it.
    void game_view(std::uint8_t in, bool both, int winner, bool armed, std::uint8_t remaining = 3) {
        o.live_rounds.last_sides = in;
        o.both_joined = both;
        o.match_winner = winner;
        o.match_armed = armed;
        o.remaining = remaining;
    }
    const Room2Record::PendingOp* pending(const std::string& op) {
        for (const Room2Record::PendingOp& p : r().pending)
            if (p.op == op)
                return &p;
        return nullptr;
    }
    int pending_count(const std::string& op) {
        int n = 0;
        for (const Room2Record::PendingOp& p : r().pending)
            n += p.op == op;
        return n;
    }
    int requests(const std::string& op) const {
        int n = 0;
        for (const Online::Room2Request& q : rooms2_of(o).room2_requests)
            n += q.op == op;
        return n;
    }
    std::string last_match_text() const { return tr::render(o.last_match.line, 0); }
};

}  // namespace qvtest
