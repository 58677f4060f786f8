/*
 * The constructor makes a temporary directory, starts the script with paths for its port and pid
 * files there, and polls until a port number appears. That number is the only sign of readiness,
 * so a test checks ok() before using base() or call(). Each call() opens a fresh socket through
 * lobby_call() and reads until the server closes it. stop() ends and reaps the child, removes the
 * directory and resets the state, so the destructor can run it again without effect.
 */
#pragma once
// The lobby stand-in (tools/lobby/lobby.py) as a process of its own for one
// test: started on 127.0.0.1 and tied to this process (tied_process.h),
// stopped by its pid when the object goes, also when the test fails. Proxy
// variables are cleared in this process and the child's, so no request is
// routed off the machine.
// Needs QV_PYTHON3 and QV_LOBBY_SCRIPT defined by the build.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/tied_process.h"

namespace qvtest {

// The change affects the whole process and is not undone when a LobbyProcess goes. It runs before
// the spawn so that the child does not inherit the variables.
inline void clear_proxy_environment() {
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "ftp_proxy", "FTP_PROXY", "socks_proxy", "SOCKS_PROXY"})
        ::unsetenv(name);
}

struct LobbyAnswer {
    // Stays 0 when the connection fails or no complete header arrives.
    int status = 0;
    std::string body;
};

// One request to 127.0.0.1:port on a connection of its own, written here
// rather than through the client under test.
inline LobbyAnswer lobby_call(int port, const std::string& method, const std::string& path,
                              const std::string& body = {}, int wait_ms = 10000) {
    LobbyAnswer a;
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return a;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(std::uint16_t(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return a;
    }
    // Connection: close lets the read loop take the end of the stream as the end of the answer, so
    // it needs no length parsing.
    std::string req = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                      "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                      "\r\n\r\n" + body;
    ::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
    std::string got;
    char buf[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // The time limit applies to each wait, not to the whole answer. A timeout or error ends
        // the reading, and whatever has arrived is still parsed.
        if (::poll(&p, 1, wait_ms) != 1)
            break;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        got.append(buf, std::size_t(n));
    }
    ::close(fd);
    // In "HTTP/1.1 200 OK" the first space is at index 8, so atoi starts at 9 and stops after 200.
    std::size_t sp = got.find(' ');
    std::size_t head_end = got.find("\r\n\r\n");
    if (sp == std::string::npos || head_end == std::string::npos)
        return a;
    a.status = std::atoi(got.c_str() + sp + 1);
    a.body = got.substr(head_end + 4);
    return a;
}

class LobbyProcess {
public:
    // A failure returns early rather than throwing, leaving port_ at 0. Passing a list replaces
    // the default, so a test that still wants --test-control must include it.
    explicit LobbyProcess(std::vector<std::string> extra = {"--test-control"}) {
        clear_proxy_environment();
        // It must be a writable array, because mkdtemp replaces the X characters in place.
        char dir_template[] = "/tmp/qv_lobby_XXXXXX";
        if (!::mkdtemp(dir_template))
            return;
        dir_ = dir_template;
        std::string port_file = dir_ + "/port";
        std::string pid_file = dir_ + "/pid";
        // Port 0 lets the system pick a free port, so tests running side by side do not collide;
        // the script reports the choice in the port file.
        std::vector<std::string> args = {QV_PYTHON3,  QV_LOBBY_SCRIPT, "--listen", "127.0.0.1:0",
                                         "--port-file", port_file,     "--pid-file", pid_file,
                                         "--with-parent"};
        args.insert(args.end(), extra.begin(), extra.end());
        pid_ = spawn_tied(args);
        if (pid_ < 0)
            return;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            std::ifstream f(port_file);
            int p = 0;
            // A file that is missing or still empty fails the extraction, and the loop tries
            // again.
            if (f >> p && p > 0) {
                port_ = p;
                break;
            }
            int status = 0;
            // A child that exits early ends the wait at once. This call has reaped it, so pid_ is
            // cleared to keep stop() from signalling a number the system may have reused.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~LobbyProcess() { stop(); }
    LobbyProcess(const LobbyProcess&) = delete;
    LobbyProcess& operator=(const LobbyProcess&) = delete;

    bool ok() const { return port_ > 0; }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    LobbyAnswer call(const std::string& method, const std::string& path, const std::string& body = {}) const {
        return lobby_call(port_, method, path, body);
    }

    // SIGTERM, and SIGKILL when it has not gone within 5 s. True when it
    // ended on the SIGTERM.
    bool stop() {
        bool clean = false;
        // Still true after a startup timeout, so a child that never reported a port is ended as
        // well.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            int status = 0;
            bool gone = false;
            while (std::chrono::steady_clock::now() < until) {
                if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                    gone = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (!gone) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
            }
            // Exit code 0 is needed too: a child killed by the signal itself gives false, as does
            // a call with no child left.
            clean = gone && WIFEXITED(status) && WEXITSTATUS(status) == 0;
            pid_ = -1;
        }
        if (!dir_.empty()) {
            // rmdir removes only an empty directory, so the known files go first. Names that do
            // not exist just make unlink fail.
            for (const char* f : {"/port", "/pid", "/port.tmp", "/pid.tmp"})
                ::unlink((dir_ + f).c_str());
            ::rmdir(dir_.c_str());
            dir_.clear();
        }
        port_ = 0;
        return clean;
    }

private:
    // -1 means there is no child to signal or reap.
    pid_t pid_ = -1;
    int port_ = 0;
    std::string dir_;
};

}  // namespace qvtest
