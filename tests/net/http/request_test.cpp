// Requests through the real libcurl against an HTTP server the test runs on
// 127.0.0.1: statuses, bodies and methods as the server saw them, the cap,
// a quit during a slow answer, time-outs and a kept client's one connection.
#include <gtest/gtest.h>

#include <thread>

#include "net/http/http.h"
#include "plat/libcurl.h"
#include "tests/net/http/http_server.h"

using namespace vfnet::http;

namespace {

class RealCurl : public testing::Test {
protected:
    void SetUp() override {
        use_curl_for_tests(plat::libcurl());
        if (!load_curl())
            GTEST_SKIP() << "no libcurl on this system";
        // The flag is shared by all requests in the process; left set, it would make the next
        // test's requests end with "quitting".
        quitting = false;
    }
    void TearDown() override { quitting = false; }
};

TEST_F(RealCurl, StatusesBodiesAndMethods) {
    qvtest::HttpServer server;
    Result r;
    // The last two arguments are the time limit in milliseconds and the largest body accepted in
    // bytes.
    request(r, "GET", server.base() + "/status/500", "", 5000, 65536);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, "status 500");
    EXPECT_EQ(r.error, "");

    request(r, "GET", server.base() + "/echo", "not sent", 5000, 65536);
    // /echo answers the method, a space and the body, so "GET " with nothing after the space shows
    // that the text passed in was not sent.
    EXPECT_EQ(r.body, "GET ") << "a GET sends no body";
    request(r, "POST", server.base() + "/echo", "{\"a\":1}", 5000, 65536);
    EXPECT_EQ(r.body, "POST {\"a\":1}");
    request(r, "PATCH", server.base() + "/echo", "{}", 5000, 65536);
    EXPECT_EQ(r.body, "PATCH {}");
    // The latest request recorded is the PATCH, so this checks the type sent with its body.
    EXPECT_EQ(server.seen().back().content_type, "application/json");
}

TEST_F(RealCurl, AnswersUpToTheCap) {
    qvtest::HttpServer server;
    Result r;
    // Exactly the cap is accepted and one byte more is refused. The refused request reports status
    // 0 although the server answered 200, and its error is libcurl's text for a write callback
    // that didn't take all its data.
    request(r, "GET", server.base() + "/bytes/65536", "", 5000, 65536);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body.size(), 65536u);
    request(r, "GET", server.base() + "/bytes/65537", "", 5000, 65536);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, "couldn't reach the online service (Failed writing received data to disk/application)");

    Client client;
    // A Client call takes no cap argument; its limit shows here as 4096 bytes, again inclusive.
    client.request(r, "GET", server.base() + "/bytes/4096", "", 5000);
    EXPECT_EQ(r.body.size(), 4096u);
    client.request(r, "GET", server.base() + "/bytes/4097", "", 5000);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.error.find("Failed writing received data"), std::string::npos) << r.error;
}

TEST_F(RealCurl, QuitDuringASlowAnswer) {
    qvtest::HttpServer server;
    Result r;
    // The limit of 60 s is far beyond the test's length, so the quit, not a time-out, is what ends
    // this request.
    std::thread worker([&] { request(r, "GET", server.base() + "/slow", "", 60000, 65536); });
    // Waiting for the server's flag puts the quit in the middle of a transfer: the header and 1 of
    // 10 promised bytes are out.
    while (!server.slow_asked)
        std::this_thread::yield();
    EXPECT_EQ(in_flight, 1);
    quitting = true;
    // The worker writes r, so r may be read only after the join.
    worker.join();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, "couldn't reach the online service (Operation was aborted by an application callback)");
    EXPECT_EQ(in_flight, 0);

    // While the flag is still set a new request fails with its own text, and the count of running
    // requests stays at 0.
    request(r, "GET", server.base() + "/echo", "", 5000, 65536);
    EXPECT_EQ(r.error, "quitting");
    EXPECT_EQ(in_flight, 0);
}

TEST_F(RealCurl, NoServerAndTimeOut) {
    qvtest::HttpServer server;
    Result r;
    // The answer stops after 1 of its 10 bytes, so the 300 ms limit has to end it.
    request(r, "GET", server.base() + "/slow", "", 300, 65536);
    EXPECT_EQ(r.error, "couldn't reach the online service (Timeout was reached)");
    std::string closed;
    {
        // Binding a listener and closing it again yields a port on which nothing listens any more.
        qvtest::Listener gone;
        closed = gone.base();
    }
    request(r, "GET", closed + "/", "", 3000, 65536);
    EXPECT_EQ(r.error, "couldn't reach the online service (Couldn't connect to server)");
}

TEST_F(RealCurl, KeptClientReusesItsConnection) {
    qvtest::HttpServer server;
    Client client;
    Result r;
    client.request(r, "PUT", server.base() + "/echo", "a", 5000);
    EXPECT_EQ(r.body, "PUT a");
    // The handle has just done a PUT with a body; neither that method nor a body may carry over
    // into the GET.
    client.request(r, "GET", server.base() + "/echo", "b", 5000);
    EXPECT_EQ(r.body, "GET ") << "the custom method is not kept for a GET";
    client.request(r, "POST", server.base() + "/echo", "c", 5000);
    EXPECT_EQ(r.body, "POST c");
    EXPECT_EQ(server.connections(), 1);

    // Each free request opens its own connection, so the two of them raise the count from 1 to 3.
    request(r, "POST", server.base() + "/echo", "d", 5000, 4096);
    request(r, "POST", server.base() + "/echo", "e", 5000, 4096);
    EXPECT_EQ(server.connections(), 3) << "fresh handles connect anew";
}

}  // namespace
