// The online object's snapshot steps without a match: the part answers and
// the lines they give in the same call, a part still on its way when the
// room state is reset, the watcher's asking steps by the lobby's answer,
// and the download thread against the lobby stand-in.
#include <gtest/gtest.h>

#include <functional>

#include "net/watch/record.h"
#include "net/watch/snap_send.h"
#include "online/online.h"
#include "plat/libcurl.h"
#include "tests/online/wait.h"
#include "tests/support/lobby_process.h"
#include "tests/support/net_fake_game.h"
#include "tests/support/online_parts.h"

namespace {

using vfnet::watch::Viewer;

const std::string code = "SNAPPS";
// The key is one letter repeated, so a search of the log lines for it shows at once whether it was
// ever written there.
const std::string key(32, 'e');

// An online object that keeps what it logs, so a test can compare the exact lines and their order.
struct Logged {
    Online online;
    std::vector<std::string> lines;
    Logged() {
        // The sink holds this object's address, so a Logged must stay where it was made: a copy or
        // a move would still write to the first one's lines.
        online.log_sink = [this](const std::string& l) { lines.push_back(l); };
    }
    bool logged(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
};

// A fetch that is already over. A poll given it takes the answer in that very call, with no
// thread, lobby or waiting involved.
std::shared_ptr<LobbyFetch> answered(int status, std::string body = {}) {
    auto f = std::make_shared<LobbyFetch>();
    f->status = status;
    f->body = std::move(body);
    f->done = true;
    return f;
}

// A snapshot of count parts being sent, one part of it answered with status.
void part_answered(Online& o, std::uint32_t count, std::uint32_t failures, int status, double sent_ms, double now) {
    // State 2 is the sending state: the packed bytes are in data and go out in parts of 32768
    // bytes. Four parts make 131072 bytes here, with part 0 in flight and part 1 next.
    vfnet::watch::Snapper& s = o.watch_snapper;
    s.state = 2;
    s.snap_frame = s.frame = 700;
    s.snap_id = 9;
    s.data.assign(std::size_t(count) * 32768, 1);
    // Refusals counted before this answer. With 3, a 503 is the fourth and lets the snapshot go;
    // with 0, a refusal only gives its line.
    s.failures = failures;
    s.best_rtt_ms = 100;
    s.parts_in_flight = 1;
    s.next_part = 1;
    s.last_part_ms = sent_ms;
    s.raw_size = 4000000;
    s.packed_size = s.data.size();
    SnapPost& slot = watch_of(o).snapshot_slots[0];
    slot.index = 0;
    slot.count = count;
    slot.frame = 700;
    slot.id = 9;
    // The slot's bytes are shorter for a single part, but packed_size still comes from data: 32768
    // bytes, which the line shows as 0.03 MB.
    slot.bytes.assign(count == 1 ? 1000 : 32768, 1);
    slot.sent_ms = sent_ms;
    slot.request = answered(status);
    o.now_ms = now;
}

TEST(SnapshotParts, TheLinesComeInTheCallOfTheAnswer) {
    struct Case {
        const char* name;
        std::uint32_t count, failures;
        int status;
        std::vector<std::string> lines;
    };
    // In the first case both lines must come from one call, the refusal before the letting go. In
    // the pace case 199 of the 200 parts are still unsent when the first is taken.
    const std::vector<Case> cases = {
        {"the fourth refusal", 4, 3, 503,
         {"online: watching: a part of the snapshot wasn't taken (503)",
          "online: watching: the snapshot let go (a watcher come late catches up from the match's start)"}},
        {"a single part taken", 1, 0, 200,
         {"online: watching: a snapshot for a watcher come late, frame 700: 4.0 MB, 0.03 MB packed; copied in 0 ms, "
          "packed in 0 ms (on its own thread), sent in 10.0 s"}},
        {"the pace check", 200, 0, 200,
         {"online: watching: the snapshot let go: at its pace it wouldn't be sent in time (a watcher come late "
          "catches up from the match's start)"}},
        {"a refusal that lets nothing go", 4, 0, 500, {"online: watching: a part of the snapshot wasn't taken (500)"}},
    };
    for (const Case& c : cases) {
        Logged t;
        // The part went out at 9600 and its answer is seen at 10000, a round trip of 400 ms
        // against the best of 100 ms set above.
        part_answered(t.online, c.count, c.failures, c.status, 9600, 10000);
        // Sending began at 0 and the clock stands at 10000, which gives the "sent in 10.0 s" of
        // the single part's line.
        t.online.watch_snapper.send_start_ms = 0;
        t.online.snapshot_parts_poll();
        EXPECT_EQ(t.lines, c.lines) << c.name;
        EXPECT_FALSE(watch_of(t.online).snapshot_slots[0].request) << "the slot is free again";
        // Zero also shows that this call sent no further part, even where the snapshot goes on and
        // parts remain.
        EXPECT_EQ(t.online.watch_snapper.parts_in_flight, 0) << c.name;
    }
}

class SnapshotLobby : public testing::Test {
protected:
    void SetUp() override {
        vfnet::http::use_curl_for_tests(plat::libcurl());
        // A system without libcurl skips the test instead of failing it. TearDown still runs after
        // a skip.
        if (!vfnet::http::load_curl())
            GTEST_SKIP() << "no libcurl on this system";
        ASSERT_TRUE(lobby.ok());
        call("POST", "/_test/watch_code", R"({"code":")" + code + R"(","key":")" + key + R"("})");
        base = "http://127.0.0.1:" + std::to_string(lobby.port());
    }
    // A test has to wait for its own requests and downloads to end, since a thread left behind
    // fails it here.
    void TearDown() override { EXPECT_TRUE(qvtest::online_threads_gone()); }
    qvtest::LobbyAnswer call(const std::string& method, const std::string& path, const std::string& body = {}) {
        return qvtest::lobby_call(lobby.port(), method, path, body);
    }
    // A publication the stand-in knows: its start record posted by hand.
    std::uint64_t publish() {
        vfnet::watch::StartInfo start;
        // The same id returns in the packed snapshot and, as 16 hex digits, in the m of the
        // download's address; the three must agree.
        start.id = 0x1234abcd;
        start.info.game = "vf4 test";
        start.boot = {1, 2, 3};
        const vfnet::Bytes b = vfnet::watch::write_start(start);
        // The record is binary, so the body is built from its iterators and keeps zero bytes.
        // EXPECT is used because ASSERT can't stand in a function that returns a value.
        EXPECT_EQ(call("POST", "/v1/watch/start?w=" + code + "&k=" + key, std::string(b.begin(), b.end())).status,
                  200);
        return start.id;
    }
    qvtest::LobbyProcess lobby;
    std::string base;
};

TEST_F(SnapshotLobby, APartOnItsWayKeepsItsClientThroughAReset) {
    publish();
    // The lobby holds this part's answer for 600 ms.
    ASSERT_EQ(call("POST", "/_test/script",
                   R"({"method":"POST","path":"/v1/watch/snap","body":"{}","delay_ms":600,"times":1})")
                  .status,
              200);
    Logged t;
    Online& o = t.online;
    o.lobby_base = base;
    o.watch_code = code;
    o.watch_key = key;
    o.watch_publish.on = true;
    vfnet::watch::Snapper& s = o.watch_snapper;
    s.state = 2;
    s.snap_id = 0x1234abcd;
    s.snap_frame = 700;
    // 1000 bytes fit in a single part, so one poll puts the whole snapshot on its way.
    s.data.assign(1000, 5);
    o.now_ms = 0;
    o.snapshot_parts_poll();
    ASSERT_TRUE(watch_of(o).snapshot_slots[0].request);
    // Held weakly, so the test doesn't keep the client alive itself. After the reset only the
    // running part can be holding it.
    std::weak_ptr<vfnet::http::Client> client = watch_of(o).snapshot_slots[0].client;
    std::shared_ptr<LobbyFetch> request = watch_of(o).snapshot_slots[0].request;
    // The reset must meet a request that is really running; without this wait it could come before
    // the request had begun.
    ASSERT_TRUE(qvtest::wait_until([&] { return vfnet::http::in_flight.load() > 0; }));
    o.reset_room_state();
    EXPECT_FALSE(watch_of(o).snapshot_slots[0].client);
    EXPECT_FALSE(watch_of(o).snapshot_slots[0].request);
    EXPECT_TRUE(watch_of(o).snapshot_slots[0].bytes.empty());
    EXPECT_EQ(watch_of(o).snapshot_slots[0].count, 0u);
    EXPECT_EQ(s.state, 0) << "the snapper is idle after the reset";
    // 100 ms is well inside the 600 ms for which the lobby holds its answer, so the part is still
    // running at the next check.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(client.expired()) << "torn down under a running part";
    ASSERT_TRUE(qvtest::wait_until([&] { return request->done.load(); }));
    EXPECT_EQ(request->status, 200);
    // The client may outlive the done flag for a moment, as the part's thread lets go of it on its
    // own time, hence a wait and not a single look.
    EXPECT_TRUE(qvtest::wait_until([&] { return client.expired(); })) << "let go once the part ended";
    for (const auto& l : t.lines)
        EXPECT_EQ(l.find(key), std::string::npos) << l;
}

TEST_F(SnapshotLobby, TheDownloadRefusesAPackedLengthOneByteShort) {
    publish();
    vfnet::Bytes state(50000, 3), r;
    ASSERT_TRUE(vfnet::watch::pack_snapshot(0x1234abcd, 900, 1, 0, state.data(), state.size(), {}, r));
    // Stores a record, as hex, under frame 900. The good and the spoilt record both go there, so
    // one address serves both downloads.
    auto put = [&](const vfnet::Bytes& record) {
        std::string hex;
        char b[3];
        // The bytes are taken as unsigned: a negative char would be widened and print as more than
        // the two digits b has room for.
        for (unsigned char c : record) {
            std::snprintf(b, sizeof b, "%02x", c);
            hex += b;
        }
        ASSERT_EQ(call("POST", "/_test/watch_snap_put",
                       R"({"code":")" + code + R"(","frame":900,"record":")" + hex + R"("})")
                      .status,
                  200);
    };
    const std::string url = base + "/v1/watch/snap?w=" + code + "&m=000000001234abcd&f=900";
    put(r);
    auto good = std::make_shared<SnapGet>();
    start_snap_get(good, url, 0, UINT64_MAX);
    ASSERT_TRUE(qvtest::wait_until([&] { return good->done.load(); }));
    EXPECT_TRUE(good->ok);
    EXPECT_EQ(good->bytes, r.size());
    EXPECT_EQ(good->snapshot.state, state);
    // The record is a header of 42 bytes and then the packed state, whose length stands in bytes
    // 38 to 41, lowest byte first. A record of 542 bytes has a length of 500; the 499 written
    // instead is f3 01 00 00.
    const std::uint32_t plen = std::uint32_t(r.size() - 42) - 1;
    for (int k = 0; k < 4; ++k)
        r[38 + k] = std::uint8_t(plen >> (8 * k));
    put(r);
    auto bad = std::make_shared<SnapGet>();
    start_snap_get(bad, url, 0, UINT64_MAX);
    ASSERT_TRUE(qvtest::wait_until([&] { return bad->done.load(); }));
    EXPECT_FALSE(bad->ok);
    // The transfer itself went well. It is the record that was refused, which is why the watcher's
    // line below shows 200 for a failure.
    EXPECT_EQ(bad->status, 200);
    // The watcher's line for it.
    Logged t;
    Online& o = t.online;
    qv::net::FakeGame game;
    o.viewer = std::make_unique<Viewer>();
    o.viewer->game = &game;
    o.viewer->state = Viewer::catching_up;
    // State 2 means a download is awaited. The poll finds it done but not ok, and settles on 3,
    // the match from its start.
    watch_of(o).snap_state = 2;
    watch_of(o).snap_get = bad;
    o.snapshot_poll();
    EXPECT_EQ(t.lines, std::vector<std::string>{
                           "online: watching: the snapshot couldn't be had (200): the match from its start"});
    EXPECT_EQ(watch_of(o).snap_state, 3);
}

// A listening socket on 127.0.0.1 that accepts nothing: a connection to it
// is made and then waits, until close() resets it.
struct Silent {
    int fd = -1;
    int port = 0;
    Silent() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port asked for is 0 and the system picks a free one; getsockname then
        // tells which.
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        // The calls run in this order and the first failure ends the chain, leaving port at 0,
        // which the test checks before using it.
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 4) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
            return;
        port = ntohs(sa.sin_port);
    }
    void close() {
        if (fd >= 0)
            ::close(fd);
        // Forgetting the descriptor lets the destructor call close() again after a test has done
        // so, without closing a number that may since belong to something else.
        fd = -1;
    }
    ~Silent() { close(); }
};

// The asking steps by the lobby's answer; the viewer is at frame `done`.
TEST(SnapshotAsking, TheLobbysAnswerDecides) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::uint32_t done;
        double asked_ago_ms;
        std::int32_t pending_frame;  // snap_frame before the answer
        bool caught_up;
        // The steps are 1 asked, 2 downloading, 3 settled and 4 waiting to ask again.
        std::int32_t state_after;
        std::string line;  // empty: none
    };
    // A snapshot must be far enough ahead to be worth having: 900 - 350 = 550 frames is too
    // little, 951 - 350 = 601 is enough. After 90 s of pending the frame noted earlier is weighed
    // the same way: 5000 against 1000 is fetched, 1500 against 1000 is not.
    const std::vector<Case> cases = {
        {"frame 900 against 350", 200, R"({"frame":900,"pending":false})", 350, 0, -1, false, 3,
         "online: watching: no snapshot needed: the match from its start"},
        {"frame 951 against 350", 200, R"({"frame":951})", 350, 0, -1, false, 2, ""},
        {"pending", 200, R"({"frame":5000,"pending":true})", 1000, 1000, -1, false, 4, ""},
        {"pending at 90 s with 5,000 against 1,000", 200, R"({"frame":6000,"pending":true})", 1000, 90000, 5000,
         false, 2, ""},
        {"pending at 90 s with 1,500 against 1,000", 200, R"({"frame":6000,"pending":true})", 1000, 90000, 1500,
         false, 3, "online: watching: caught up from the start before the snapshot came: the match from its start"},
        {"pending when caught up", 200, R"({"frame":6000,"pending":true})", 1000, 1000, 5000, true, 2, ""},
        {"the lobby has none", 404, R"({"error":"no_snapshot"})", 1000, 0, -1, false, 3,
         "online: watching: no snapshot (the lobby has none): the match from its start"},
        {"not JSON", 200, "frame", 1000, 0, -1, false, 3,
         "online: watching: no snapshot (the lobby has none): the match from its start"},
    };
    for (const Case& c : cases) {
        Logged t;
        Online& o = t.online;
        // A download started waits on a socket that never answers, so it is
        // still on its way when the poll returns; closing the socket ends it.
        Silent lobby;
        ASSERT_GT(lobby.port, 0);
        o.lobby_base = "http://127.0.0.1:" + std::to_string(lobby.port);
        o.watch_code = code;
        o.watch_info.snap = true;
        o.viewer = std::make_unique<Viewer>();
        o.viewer->state = Viewer::catching_up;
        o.viewer->done = c.done;
        o.watching.caught_up = c.caught_up;
        o.now_ms = 100000;
        watch_of(o).snap_state = 1;
        // The time of asking is set back from the clock, so 90000 puts it at 10000 and the wait
        // looks 90 s old without any sleeping.
        watch_of(o).snap_asked_ms = o.now_ms - c.asked_ago_ms;
        watch_of(o).snap_frame = c.pending_frame;
        watch_of(o).snap_fetch = answered(c.status, c.body);
        o.snapshot_poll();
        EXPECT_EQ(watch_of(o).snap_state, c.state_after) << c.name;
        EXPECT_EQ(t.lines, c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line}) << c.name;
        if (c.state_after == 4) {
            // The frame of the pending answer is kept for the later weighing, and the next asking
            // is due one second on, 100000 + 1000.
            EXPECT_EQ(watch_of(o).snap_frame, 5000) << c.name;
            EXPECT_EQ(watch_of(o).snap_next_ms, 101000) << c.name;
        }
        if (c.state_after == 2) {
            ASSERT_TRUE(watch_of(o).snap_get) << c.name;
            EXPECT_FALSE(watch_of(o).snap_get->done.load()) << c.name;
            // Closing the socket makes the download fail. Its thread has to end before the next
            // case and before the thread check at the end of the test.
            lobby.close();
            ASSERT_TRUE(qvtest::wait_until([&] { return watch_of(o).snap_get->done.load(); }));
        }
    }
    // Without the players' offer, or once off, it is settled without a word.
    for (bool off : {false, true}) {
        Logged t;
        t.online.viewer = std::make_unique<Viewer>();
        t.online.viewer->state = Viewer::start_loaded;
        // One flag makes both cases: false is a match without the offer, true is an offer that the
        // watcher has turned off.
        t.online.watch_info.snap = off;
        watch_of(t.online).snap_off = off;
        watch_of(t.online).snap_state = 0;
        t.online.snapshot_poll();
        EXPECT_EQ(watch_of(t.online).snap_state, 3);
        EXPECT_FALSE(watch_of(t.online).snap_fetch);
        EXPECT_TRUE(t.lines.empty());
    }
    EXPECT_TRUE(qvtest::online_threads_gone());
}

// A downloaded snapshot, checked and loaded or refused.
TEST(SnapshotAsking, TheDownloadedSnapshotIsLoadedOrRefused) {
    struct Case {
        const char* name;
        int version;
        std::uint32_t frame;
        bool caught_up;
        std::string line;
    };
    // Each refusal differs from the loaded case in one thing: the game's version 0 against the
    // snapshot's 1, frame 900 against the viewer's 1000, or a viewer already caught up.
    const std::vector<Case> cases = {
        {"loaded", 1, 5000, false,
         "online: watching: from the host's snapshot at frame 5000 (0.12 MB, 3.0 s after asking): the match from "
         "there, not from its start (this one was at frame 1000)"},
        {"another format", 0, 5000, false,
         "online: watching: the host's snapshot wasn't taken (another format): the match from its start"},
        {"behind", 1, 900, false, "online: watching: the host's snapshot wasn't taken (behind): the match from its start"},
        {"caught up", 1, 5000, true, "online: watching: caught up from the start before the snapshot came"},
    };
    for (const Case& c : cases) {
        Logged t;
        Online& o = t.online;
        qv::net::FakeGame game;
        game.version = c.version;
        o.viewer = std::make_unique<Viewer>();
        Viewer& v = *o.viewer;
        v.game = &game;
        v.started = true;
        // The same id as the snapshot's below, so the match is never the reason for a refusal.
        v.match_id = 3;
        v.state = Viewer::catching_up;
        v.done = 1000;
        o.watching.caught_up = c.caught_up;
        o.now_ms = 53000;
        // Asked at 50000 with the clock at 53000, which the line gives as 3.0 s after asking.
        watch_of(o).snap_asked_ms = 50000;
        watch_of(o).snap_state = 2;
        auto g = std::make_shared<SnapGet>();
        g->status = 200;
        g->ok = true;
        // Only the figure for the line, 0.12 MB; the state below has its own size.
        g->bytes = 123456;
        g->snapshot.id = 3;
        g->snapshot.frame = c.frame;
        g->snapshot.version = 1;
        g->snapshot.state.assign(qv::net::FakeGame::state_bytes, 9);
        // The hash is worked out with the game's own skip over the very bytes given, so the
        // snapshot agrees with its hash in all cases.
        g->snapshot.hash = vfnet::watch::snapshot_hash(g->snapshot.state.data(),
                                                       g->snapshot.state.data() + g->snapshot.state.size(), game.skip);
        g->done = true;
        watch_of(o).snap_get = g;
        o.snapshot_poll();
        EXPECT_EQ(t.lines, std::vector<std::string>{c.line}) << c.name;
        EXPECT_EQ(watch_of(o).snap_state, 3);
        // The expected line decides the frame too: a loaded snapshot moves the viewer to 5000, and
        // in the other cases it stays at 1000.
        EXPECT_EQ(v.done, c.line.find("from the host's") != std::string::npos ? c.frame : 1000u) << c.name;
    }
}

}  // namespace
