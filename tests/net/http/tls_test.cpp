// The WebSocket over TLS against a python3 server whose certificate the test
// makes with openssl: refused without the test CA, open with it, and on
// HTTP/1.1 (the server also offers h2).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>

#include "plat/libcurl.h"
#include "tests/net/http/ws_peer.h"
#include "tests/support/tied_process.h"

// Handed to posix_spawn, so that the openssl process gets the same environment as the test.
extern char** environ;

using namespace vfnet::http;

namespace {

class Tls : public testing::Test {
protected:
    void SetUp() override {
        use_curl_for_tests(plat::libcurl());
        if (std::string(QV_PYTHON3).empty() || std::string(QV_OPENSSL).empty() || !load_curl_send_recv())
            GTEST_SKIP() << "needs python3, openssl and libcurl";
        quitting = false;
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char dir[] = "/tmp/qv_tls_XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        // Stored only after the directory exists. TearDown also runs when SetUp stops early, and
        // it removes whatever dir_ names.
        dir_ = dir;
        cert_ = dir_ + "/cert.pem";
        std::string key = dir_ + "/key.pem";
        const char* make[] = {QV_OPENSSL, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                              "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1",
                              "-keyout", key.c_str(), "-out", cert_.c_str(), nullptr};
        ASSERT_EQ(run(make), 0) << "openssl req failed";

        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        pid_ = qvtest::spawn_tied({QV_PYTHON3, QV_TLS_WS_SERVER, cert_, key}, {.out = out[1]});
        ASSERT_GT(pid_, 0);
        ::close(out[1]);
        std::string line;
        char ch;
        // The server prints its port as one line. The parent has closed its own writing end, so a
        // server that dies early gives an end of file here instead of a wait without end.
        while (::read(out[0], &ch, 1) == 1 && ch != '\n')
            line += ch;
        ::close(out[0]);
        ASSERT_FALSE(line.empty()) << "the server did not start";
        url_ = "https://127.0.0.1:" + line + "/room?x=1";
    }
    void TearDown() override {
        set_test_ca("");
        // waitpid after the signal collects the process, so none is left behind as a zombie.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (!dir_.empty())
            std::filesystem::remove_all(dir_);
    }
    // Runs a program to its end and returns its exit status, or -1 when it couldn't start or was
    // killed by a signal. argv must end with a null, and argv[0] has to be a path because
    // posix_spawn doesn't search PATH.
    static int run(const char* const* argv) {
        pid_t pid;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // Descriptor 2 is stderr, where openssl reports its progress in making the key.
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        int rc = ::posix_spawn(&pid, argv[0], &fa, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0)
            return -1;
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string dir_, cert_, url_;
    pid_t pid_ = 0;
};

TEST_F(Tls, RefusedWithoutTheTestCa) {
    Socket s;
    s.start(url_);
    ASSERT_TRUE(qvtest::ended(s, 10000));
    EXPECT_EQ(s.end_text(), "couldn't reach the online service (SSL peer certificate or SSH remote key was not OK)");
    Result r;
    // A plain request must refuse the certificate just as the socket does.
    request(r, "GET", url_, "", 5000, 4096);
    EXPECT_EQ(r.error, "couldn't reach the online service (SSL peer certificate or SSH remote key was not OK)");
}

TEST_F(Tls, UpgradesOnHttp11WithTheTestCa) {
    // Has to come before the start, since the certificate is checked while connecting.
    set_test_ca(cert_);
    Socket s;
    s.start(url_);
    Message m;
    // An ended socket also stops the wait, so a refused connection shows its end text below at
    // once and not after 10 s.
    ASSERT_TRUE(qvtest::eventually([&] { return s.take(m) || s.state() == Socket::ended; }, 10000));
    EXPECT_EQ(s.end_text(), "");
    EXPECT_EQ(s.http_status(), 101);
    // The server's first message names the protocol agreed in the TLS handshake. The Upgrade
    // header exists only in HTTP/1.1, so choosing h2 would leave this kind of opening impossible.
    EXPECT_EQ(m.text, "alpn=http/1.1");
    s.send("over tls", false);
}

}  // namespace
