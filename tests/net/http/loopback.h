#pragma once
// A TCP listener on 127.0.0.1 for the tests' own servers, and the blocking
// reads and writes they script with. Every wait has a bound so that a broken
// client fails a test instead of hanging it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace qvtest {

class Listener {
public:
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 64);
        socklen_t n = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
    }
    ~Listener() { close(); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int port() const { return port_; }
    std::string base(const char* scheme = "http") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_);
    }
    // A connection, or -1 when none came within the wait.
    int accept(int wait_ms = 5000) {
        pollfd p{fd_, POLLIN, 0};
        if (fd_ < 0 || ::poll(&p, 1, wait_ms) != 1)
            return -1;
        return ::accept(fd_, nullptr, nullptr);
    }
    void close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

inline bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

// Appends what arrives within the wait; false on end of stream or time-out.
inline bool read_more(int fd, std::string& into, int wait_ms = 5000) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, wait_ms) != 1)
        return false;
    char buf[65536];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0)
        return false;
    into.append(buf, std::size_t(n));
    return true;
}

// Reads until the text holds the mark; false when it never came.
inline bool read_until(int fd, std::string& into, const std::string& mark, int wait_ms = 5000) {
    while (into.find(mark) == std::string::npos)
        if (!read_more(fd, into, wait_ms))
            return false;
    return true;
}

}  // namespace qvtest
