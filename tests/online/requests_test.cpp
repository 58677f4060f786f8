/*
 * Runs the online layer's background requests against a real lobby process, whose answers each
 * test scripts over HTTP before it sends anything. A request or job works on a thread of its own
 * and fills a shared record; the test polls that record's done flag and reads the other fields
 * only afterwards. Fire-and-forget posts and releases have no record, so they are followed through
 * the thread and request counters, the lobby's own log or an object's deleter. Every test has to
 * end with no online thread left.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "app/json/json.h"
#include "net/http/http.h"
#include "online/online.h"
#include "tests/online/wait.h"
#include "tests/support/lobby_process.h"

namespace {

class Requests : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(lobby.ok()); }
    // This runs before the lobby member is destroyed, so the threads are waited for while the
    // server can still answer them.
    void TearDown() override { EXPECT_TRUE(qvtest::online_threads_gone()); }
    void script(const std::string& json) { ASSERT_EQ(lobby.call("POST", "/_test/script", json).status, 200); }
    // The function returns a value, so it can only use EXPECT; gtest's ASSERT macros need a void
    // function.
    json::value log() {
        json::value v;
        EXPECT_TRUE(json::parse(lobby.call("GET", "/_test/log").body, v));
        return v.member("requests");
    }
    qvtest::LobbyProcess lobby;
};

TEST_F(Requests, FetchFillsItsRecordBeforeDone) {
    script("{\"path\":\"/v1/t\",\"status\":201,\"body\":\"hello\"}");
    auto f = start_fetch("POST", lobby.base() + "/v1/t", "{\"a\":1}", 8000, 4096);
    ASSERT_TRUE(qvtest::wait_until([&] { return f->done.load(); }));
    EXPECT_EQ(f->status, 201);
    EXPECT_EQ(f->body, "hello");
    EXPECT_EQ(f->error, "");

    Online o;
    // A dropped connection gives no HTTP status, so the failure shows as status 0 with an error
    // text.
    script("{\"path\":\"/v1/gone\",\"drop\":true}");
    auto dropped = o.fetch("GET", lobby.base() + "/v1/gone", "", 8000, 4096);
    ASSERT_TRUE(qvtest::wait_until([&] { return dropped->done.load(); }));
    EXPECT_EQ(dropped->status, 0);
    EXPECT_NE(dropped->error, "");
}

// The record's fields are all in place before done, whatever runs between.
TEST_F(Requests, DoneComesLast) {
    script("{\"path\":\"/v1/t\",\"status\":202,\"body\":\"x\"}");
    std::atomic<bool> inside{false}, go_on{false};
    int seen_status = -1;
    std::string seen_body;
    // The hook runs on the request's thread between filling the record and setting done, and holds
    // it there. The two seen_ variables are plain, but they are written before the atomic inside
    // is set and read after it was seen, so there is no race.
    auto f = start_fetch("GET", lobby.base() + "/v1/t", "", 8000, 4096, [&](LobbyFetch& r) {
        seen_status = r.status;
        seen_body = r.body;
        inside = true;
        qvtest::wait_until([&] { return go_on.load(); }, 10000);
    });
    ASSERT_TRUE(qvtest::wait_until([&] { return inside.load(); }));
    EXPECT_FALSE(f->done.load());
    go_on = true;
    ASSERT_TRUE(qvtest::wait_until([&] { return f->done.load(); }));
    EXPECT_EQ(seen_status, 202);
    EXPECT_EQ(seen_body, "x");

    Online o;
    inside = false;
    go_on = false;
    // A job has no such hook, so its own body blocks instead: status is already 7 while done must
    // still be false.
    o.start_job([&](Online::Job& j) {
        j.status = 7;
        inside = true;
        qvtest::wait_until([&] { return go_on.load(); }, 10000);
    });
    ASSERT_TRUE(qvtest::wait_until([&] { return inside.load(); }));
    EXPECT_FALSE(o.job->done.load());
    go_on = true;
    ASSERT_TRUE(qvtest::wait_until([&] { return o.job->done.load(); }));
    EXPECT_EQ(o.job->status, 7);
}

TEST_F(Requests, AnAnswerOverTheCapFails) {
    // The body is 5000 bytes against a cap of 4096. The whole request fails with status 0; a
    // shortened body is not passed off as an answer.
    script("{\"path\":\"/v1/big\",\"body\":\"" + std::string(5000, 'x') + "\"}");
    auto f = start_fetch("GET", lobby.base() + "/v1/big", "", 8000, 4096);
    ASSERT_TRUE(qvtest::wait_until([&] { return f->done.load(); }));
    EXPECT_EQ(f->status, 0);
    EXPECT_NE(f->error, "");
}

TEST_F(Requests, JobsRunToTheirEndWhenReplaced) {
    Online o;
    std::string url = lobby.base() + "/v1/job";
    // The 200 ms delay keeps the first job busy while the second one replaces it.
    script("{\"path\":\"/v1/job\",\"status\":200,\"body\":\"{}\",\"delay_ms\":200}");
    o.start_job([url](Online::Job& j) {
        vfnet::http::Result r;
        vfnet::http::request(r, "POST", url, "{}", 8000, 4096);
        j.status = r.status;
        j.body = r.body;
        j.country = "FR";
        j.relay_address = "127.0.0.1:3478";
    });
    // start_job puts a new record in o.job, so this copy is the test's only way to reach the first
    // job's results.
    auto first = o.job;
    o.start_job([](Online::Job& j) { j.stun_server = "127.0.0.1:3478"; });
    EXPECT_NE(o.job, first);
    ASSERT_TRUE(qvtest::wait_until([&] { return first->done.load() && o.job->done.load(); }));
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(first->body, "{}");
    EXPECT_EQ(first->country, "FR");
    EXPECT_EQ(first->relay_address, "127.0.0.1:3478");
    // Each job writes to the record it was handed, so the late first job does not touch the second
    // one's fields.
    EXPECT_EQ(o.job->stun_server, "127.0.0.1:3478");
}

TEST_F(Requests, FireAndForgetIsCountedAndSent) {
    script("{\"path\":\"/v1/bye\",\"status\":204,\"delay_ms\":400}");
    start_detached_thread(lobby.base() + "/v1/bye?code=ABCDEF&key=s3cret", "{\"key\":\"s3cret\",\"code\":\"ABCDEF\"}");
    // The answer is held back, so the post is still on its way here.
    EXPECT_EQ(requests_in_flight.load(), 1);
    EXPECT_GE(online_threads.load(), 1);
    // The count returns to 0 only after the held answer, so the log is read once the post is
    // complete.
    ASSERT_TRUE(qvtest::wait_until([] { return requests_in_flight.load() == 0; }));
    json::value entries = log();
    ASSERT_EQ(entries.items.size(), 1u);
    const json::value& e = entries.items[0];
    EXPECT_EQ(e.member("method").text(), "POST");
    EXPECT_EQ(e.member("path").text(), "/v1/bye?code=ABCDEF&key=");
    EXPECT_EQ(e.member("body").text(), "{\"key\":\"\",\"code\":\"ABCDEF\"}");
    EXPECT_EQ(e.member("status").number, 204);
}

// The object's deleter blocks until the test lets it go: a release on the
// caller's thread would never come back from release_on_thread.
TEST_F(Requests, ReleaseThreadTakesTheTearDown) {
    // The mutex guards let_go and the two results. The deleter takes it on whichever thread drops
    // the last reference, and waiting on cv frees it so the test can set let_go.
    std::mutex m;
    std::condition_variable cv;
    bool let_go = false;
    bool waited_out = false;
    std::thread::id dropped_on;
    std::shared_ptr<int> held(new int(1), [&](int* p) {
        std::unique_lock lock(m);
        dropped_on = std::this_thread::get_id();
        // wait_for returns the predicate's value, so waited_out becomes true only if 10 seconds
        // pass without let_go.
        waited_out = !cv.wait_for(lock, std::chrono::seconds(10), [&] { return let_go; });
        delete p;
    });
    release_on_thread(std::move(held));
    EXPECT_FALSE(held);
    {
        std::lock_guard lock(m);
        let_go = true;
    }
    cv.notify_all();
    // Once the threads are gone the deleter has finished, so its results can be read without the
    // lock.
    ASSERT_TRUE(qvtest::online_threads_gone());
    EXPECT_FALSE(waited_out);
    EXPECT_NE(dropped_on, std::this_thread::get_id());
}

TEST_F(Requests, RoomSocketReleased) {
    Online o;
    o.room_socket = std::make_shared<vfnet::http::Socket>();
    o.room_socket_room = "ABCDEF";
    o.room_socket->start("ws://127.0.0.1:" + std::to_string(lobby.port()) + "/v1/room/ABCDEF/ws");
    // Waiting for the open state makes sure the release acts on a live connection.
    ASSERT_TRUE(qvtest::wait_until([&] { return o.room_socket->state() == vfnet::http::Socket::open; }));
    o.release_room_socket();
    EXPECT_FALSE(o.room_socket);
    EXPECT_EQ(o.room_socket_room, "");
    ASSERT_TRUE(qvtest::online_threads_gone());
    // The lobby notices the close a little later than the client, so its socket count is polled
    // until it reaches 0.
    EXPECT_TRUE(qvtest::wait_until([&] {
        json::value v;
        return json::parse(lobby.call("GET", "/_test/state").body, v) && v.member("sockets").number == 0;
    }));
}

}  // namespace
