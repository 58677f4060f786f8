// Requests through the real libcurl against an HTTP server the test runs on
// 127.0.0.1: statuses, bodies and methods as the server saw them, the cap,
// a quit during a slow answer, time-outs and a kept client's one connection.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "net/http/http.h"
#include "plat/libcurl.h"
#include "tests/net/http/loopback.h"

using namespace vfnet::http;

namespace {

struct Seen {
    std::string method, path, body, content_type;
};

// Keep-alive HTTP/1.1 with Content-Length bodies. Paths: /status/N, /bytes/N,
// /slow (a header, one byte, then nothing), anything else 200 "ok".
class HttpServer {
public:
    HttpServer() : thread_([this] { accept_loop(); }) {}
    ~HttpServer() {
        stop_ = true;
        thread_.join();
        for (std::thread& t : connections_)
            t.join();
    }
    std::string base() const { return listener_.base(); }
    int connections() const { return accepted_; }
    std::vector<Seen> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    std::atomic<bool> slow_asked{false};

private:
    void accept_loop() {
        while (!stop_) {
            int fd = listener_.accept(20);
            if (fd < 0)
                continue;
            ++accepted_;
            connections_.emplace_back([this, fd] { serve(fd); });
        }
    }
    void serve(int fd) {
        std::string in;
        while (!stop_) {
            std::size_t end = in.find("\r\n\r\n");
            if (end == std::string::npos) {
                if (!qvtest::read_more(fd, in, 20) && !wait_open(fd))
                    break;
                continue;
            }
            std::string head = in.substr(0, end + 4);
            std::size_t length = 0;
            if (auto at = lower(head).find("content-length:"); at != std::string::npos)
                length = std::stoul(head.substr(at + 15));
            while (in.size() < end + 4 + length && qvtest::read_more(fd, in, 1000)) {
            }
            Seen s;
            s.method = head.substr(0, head.find(' '));
            s.path = head.substr(s.method.size() + 1, head.find(' ', s.method.size() + 1) - s.method.size() - 1);
            s.body = in.substr(end + 4, length);
            if (auto at = lower(head).find("content-type: "); at != std::string::npos)
                s.content_type = head.substr(at + 14, head.find("\r\n", at) - at - 14);
            in.erase(0, end + 4 + length);
            {
                std::lock_guard lock(mutex_);
                seen_.push_back(s);
            }
            if (s.path == "/slow") {
                qvtest::write_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nx");
                slow_asked = true;
                while (!stop_ && wait_open(fd)) {
                }
                break;
            }
            int status = 200;
            std::string body = "ok";
            if (s.path.rfind("/status/", 0) == 0)
                status = std::stoi(s.path.substr(8)), body = "status " + s.path.substr(8);
            if (s.path.rfind("/bytes/", 0) == 0)
                body.assign(std::stoul(s.path.substr(7)), 'x');
            if (s.path == "/echo")
                body = s.method + " " + s.body;
            qvtest::write_all(fd, "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " +
                                      std::to_string(body.size()) + "\r\n\r\n" + body);
        }
        ::close(fd);
    }
    // Waits a little; false once the peer has gone.
    static bool wait_open(int fd) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) == 0)
            return true;
        char c;
        return ::recv(fd, &c, 1, MSG_PEEK) > 0;
    }
    static std::string lower(std::string s) {
        for (char& c : s)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }

    qvtest::Listener listener_;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::mutex mutex_;
    std::vector<Seen> seen_;
    std::vector<std::thread> connections_;
    std::thread thread_;
};

class RealCurl : public testing::Test {
protected:
    void SetUp() override {
        use_curl_for_tests(plat::libcurl());
        if (!load_curl())
            GTEST_SKIP() << "no libcurl on this system";
        quitting = false;
    }
    void TearDown() override { quitting = false; }
};

TEST_F(RealCurl, StatusesBodiesAndMethods) {
    HttpServer server;
    Result r;
    request(r, "GET", server.base() + "/status/500", "", 5000, 65536);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, "status 500");
    EXPECT_EQ(r.error, "");

    request(r, "GET", server.base() + "/echo", "not sent", 5000, 65536);
    EXPECT_EQ(r.body, "GET ") << "a GET sends no body";
    request(r, "POST", server.base() + "/echo", "{\"a\":1}", 5000, 65536);
    EXPECT_EQ(r.body, "POST {\"a\":1}");
    request(r, "PATCH", server.base() + "/echo", "{}", 5000, 65536);
    EXPECT_EQ(r.body, "PATCH {}");
    EXPECT_EQ(server.seen().back().content_type, "application/json");
}

TEST_F(RealCurl, AnswersUpToTheCap) {
    HttpServer server;
    Result r;
    request(r, "GET", server.base() + "/bytes/65536", "", 5000, 65536);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body.size(), 65536u);
    request(r, "GET", server.base() + "/bytes/65537", "", 5000, 65536);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, "couldn't reach the online service (Failed writing received data to disk/application)");

    Client client;
    client.request(r, "GET", server.base() + "/bytes/4096", "", 5000);
    EXPECT_EQ(r.body.size(), 4096u);
    client.request(r, "GET", server.base() + "/bytes/4097", "", 5000);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.error.find("Failed writing received data"), std::string::npos) << r.error;
}

TEST_F(RealCurl, QuitDuringASlowAnswer) {
    HttpServer server;
    Result r;
    std::thread worker([&] { request(r, "GET", server.base() + "/slow", "", 60000, 65536); });
    while (!server.slow_asked)
        std::this_thread::yield();
    EXPECT_EQ(in_flight, 1);
    quitting = true;
    worker.join();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, "couldn't reach the online service (Operation was aborted by an application callback)");
    EXPECT_EQ(in_flight, 0);

    request(r, "GET", server.base() + "/echo", "", 5000, 65536);
    EXPECT_EQ(r.error, "quitting");
    EXPECT_EQ(in_flight, 0);
}

TEST_F(RealCurl, NoServerAndTimeOut) {
    HttpServer server;
    Result r;
    request(r, "GET", server.base() + "/slow", "", 300, 65536);
    EXPECT_EQ(r.error, "couldn't reach the online service (Timeout was reached)");
    std::string closed;
    {
        qvtest::Listener gone;
        closed = gone.base();
    }
    request(r, "GET", closed + "/", "", 3000, 65536);
    EXPECT_EQ(r.error, "couldn't reach the online service (Couldn't connect to server)");
}

TEST_F(RealCurl, KeptClientReusesItsConnection) {
    HttpServer server;
    Client client;
    Result r;
    client.request(r, "PUT", server.base() + "/echo", "a", 5000);
    EXPECT_EQ(r.body, "PUT a");
    client.request(r, "GET", server.base() + "/echo", "b", 5000);
    EXPECT_EQ(r.body, "GET ") << "the custom method is not kept for a GET";
    client.request(r, "POST", server.base() + "/echo", "c", 5000);
    EXPECT_EQ(r.body, "POST c");
    EXPECT_EQ(server.connections(), 1);

    request(r, "POST", server.base() + "/echo", "d", 5000, 4096);
    request(r, "POST", server.base() + "/echo", "e", 5000, 4096);
    EXPECT_EQ(server.connections(), 3) << "fresh handles connect anew";
}

}  // namespace
