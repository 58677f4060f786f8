// The host's push slots against the lobby stand-in: a post answered on the
// slot's kept client, and a slot let go while its post is still running,
// whose client lives until that post has ended.
#include "online/watch/watch_posts.h"

#include <gtest/gtest.h>

#include "plat/libcurl.h"
#include "tests/online/wait.h"
#include "tests/support/lobby_process.h"

namespace {

const std::string code = "POSTSS";
const std::string key(32, 'c');

class WatchPosts : public testing::Test {
protected:
    void SetUp() override {
        vfnet::http::use_curl_for_tests(plat::libcurl());
        if (!vfnet::http::load_curl())
            GTEST_SKIP() << "no libcurl on this system";
        ASSERT_TRUE(lobby.ok());
        // The lobby has to know this code and key before a post arrives, because url() puts the
        // same pair into each query string.
        ASSERT_EQ(qvtest::lobby_call(lobby.port(), "POST", "/_test/watch_code",
                                     R"({"code":")" + code + R"(","key":")" + key + R"("})")
                      .status,
                  200);
    }
    // Runs after the slots in the test body are gone, so a post that outlived its slot for good
    // would show up here as a leftover online thread.
    void TearDown() override { EXPECT_TRUE(qvtest::online_threads_gone()); }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(lobby.port()) + path + "?w=" + code + "&k=" + key;
    }
    qvtest::LobbyProcess lobby;
};

TEST_F(WatchPosts, AStartRecordPostedOnTheSlotsClient) {
    vfnet::watch::Publication p;
    p.on = true;
    p.start.id = 42;
    WatchPost slot;
    ASSERT_TRUE(vfnet::watch::push_payload(p, slot.payload, 0));
    post_watch_slot(slot, url("/v1/watch/start"), 5);
    ASSERT_TRUE(slot.client);
    // The bare pointer is only compared after the second post. If the slot had made a second
    // client, the addresses would differ.
    auto* kept = slot.client.get();
    ASSERT_TRUE(qvtest::wait_until([&] { return slot.request->done.load(); }));
    EXPECT_EQ(slot.request->status, 200);
    vfnet::watch::Snapper s;
    // The answer is applied with the payload and send time the slot kept from the post, and this
    // is what turns p.started on. The next payload is then posted to the push path.
    EXPECT_TRUE(vfnet::watch::apply_push_answer(p, s, slot.payload, slot.sent_ms,
                                                vfnet::watch::read_push_answer(slot.request->body), 10));
    EXPECT_TRUE(p.started);
    // The finished request is dropped before the slot is used again, while the client stays in the
    // slot for the next post.
    slot.request.reset();
    ASSERT_TRUE(vfnet::watch::push_payload(p, slot.payload, 2000)) << "every 2,000 ms while nobody watches";
    post_watch_slot(slot, url("/v1/watch/push"), 2000);
    EXPECT_EQ(slot.client.get(), kept) << "the slot keeps its client";
    ASSERT_TRUE(qvtest::wait_until([&] { return slot.request->done.load(); }));
    EXPECT_NE(slot.request->body.find("\"has\": 0"), std::string::npos) << slot.request->body;
    let_go_watch_slot(slot);
    EXPECT_FALSE(slot.client);
    EXPECT_FALSE(slot.request);
}

TEST_F(WatchPosts, ASlotLetGoKeepsItsClientUntilThePostEnds) {
    // The lobby holds this answer for 600 ms.
    ASSERT_EQ(qvtest::lobby_call(lobby.port(), "POST", "/_test/script",
                                 R"({"method":"POST","path":"/v1/watch/push","body":"{\"has\":1}","delay_ms":600,"times":1})")
                  .status,
              200);
    WatchPost slot;
    slot.payload.bytes = {1, 2, 3};
    post_watch_slot(slot, url("/v1/watch/push"), 0);
    // A weak pointer lets the test see when the client goes without keeping it alive itself. The
    // request is held by a shared pointer, because letting the slot go clears the slot's own.
    std::weak_ptr<vfnet::http::Client> client = slot.client;
    std::shared_ptr<LobbyFetch> request = slot.request;
    // Under way: the stand-in has the request.
    ASSERT_TRUE(qvtest::wait_until([&] { return vfnet::http::in_flight.load() > 0; }));
    let_go_watch_slot(slot);
    // 100 ms is well inside the 600 ms the answer is held for, so the transfer is still running
    // when the client is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(client.expired()) << "torn down under a running transfer";
    ASSERT_TRUE(qvtest::wait_until([&] { return request->done.load(); }));
    EXPECT_EQ(request->status, 200);
    // Polled rather than checked once, since done can be seen before the last owner of the client
    // has let it go.
    EXPECT_TRUE(qvtest::wait_until([&] { return client.expired(); })) << "let go once the post ended";
}

}  // namespace
