/*
 * Answers HTTP requests on a loopback port from construction until destruction. One thread accepts
 * connections and gives each its own thread, which collects a request, records it in a shared list
 * under a mutex, and answers on the same connection until the peer leaves or the server stops. The
 * threads notice the stop flag between short waits, so destruction ends by joining them. Tests run
 * requests against base() and then look at what was recorded and how many connections were made.
 */
#pragma once
// A small keep-alive HTTP/1.1 server on 127.0.0.1 for the request tests and
// the benchmark. Paths: /status/N answers N, /bytes/N a body of N bytes,
// /echo the method and body, /slow a header and one byte and then nothing,
// anything else 200 "ok".
#include <atomic>
#include <cctype>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/net/http/loopback.h"

namespace qvtest {

struct Seen {
    std::string method, path, body, content_type;
};

class HttpServer {
public:
    HttpServer() : thread_([this] { accept_loop(); }) {}
    ~HttpServer() {
        // The accept thread is joined first: only it appends to connections_, so the loop below
        // walks a vector that no longer changes.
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
                // read_more gives false for a time-out as well as for the end of the stream.
                // wait_open tells them apart, so an idle kept connection stays open.
                if (!read_more(fd, in, 20) && !wait_open(fd))
                    break;
                continue;
            }
            std::string head = in.substr(0, end + 4);
            std::size_t length = 0;
            // The offset found in the lowered copy also fits head, since lowering keeps the
            // length. 15 is the length of "content-length:", and stoul skips the space after it.
            if (auto at = lower(head).find("content-length:"); at != std::string::npos)
                length = std::stoul(head.substr(at + 15));
            while (in.size() < end + 4 + length && read_more(fd, in, 1000)) {
            }
            Seen s;
            s.method = head.substr(0, head.find(' '));
            // For "GET /echo HTTP/1.1" the method has 3 characters and the next space is at 9, so
            // this takes 9 - 3 - 1 = 5 characters from 4: "/echo".
            s.path = head.substr(s.method.size() + 1, head.find(' ', s.method.size() + 1) - s.method.size() - 1);
            s.body = in.substr(end + 4, length);
            if (auto at = lower(head).find("content-type: "); at != std::string::npos)
                s.content_type = head.substr(at + 14, head.find("\r\n", at) - at - 14);
            // Only this request is removed; bytes of a following one stay for the next round.
            in.erase(0, end + 4 + length);
            {
                std::lock_guard lock(mutex_);
                seen_.push_back(s);
            }
            if (s.path == "/slow") {
                write_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nx");
                // Set after the write, so a test that sees it knows the partial answer has been
                // sent.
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
            // Content-Length marks where the body ends, which lets the client keep the connection
            // for another request.
            write_all(fd, "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " +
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
        // MSG_PEEK leaves the byte in the socket for the next read_more.
        return ::recv(fd, &c, 1, MSG_PEEK) > 0;
    }
    static std::string lower(std::string s) {
        for (char& c : s)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }

    Listener listener_;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::mutex mutex_;
    std::vector<Seen> seen_;
    std::vector<std::thread> connections_;
    // Declared last because its thread starts in the constructor and uses the members above, which
    // must exist by then.
    std::thread thread_;
};

}  // namespace qvtest
