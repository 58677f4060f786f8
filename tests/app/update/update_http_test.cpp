// The release check end to end over HTTP against a scripted server that the
// test starts on 127.0.0.1: statuses, the https-only redirects, the answer
// cap and a stop during a slow answer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/settings/settings.h"
#include "app/update/update_check.h"
#include "plat/libcurl.h"
#include "tests/support/tied_process.h"

using namespace update_check;

namespace {

// Runs the release check against a real child server and judges it by its results and its log
// lines. SetUp starts the server, reads its port from the first line it prints and builds base_
// from it; TearDown ends that process. Tests of single answers go through ask, which runs one
// check and returns its Result. The last two tests start the check through a checker instead, so
// they have to wait or quit before they take the result.
class ReleaseServer : public testing::Test {
protected:
    void SetUp() override {
        if (std::string(QV_PYTHON3).empty() || !load_curl())
            GTEST_SKIP() << "needs python3 and libcurl";
        int in[2], out[2];
        ASSERT_EQ(::pipe(in), 0);
        ASSERT_EQ(::pipe(out), 0);
        pid_ = qvtest::spawn_tied({QV_PYTHON3, QV_RELEASE_SERVER}, {.in = in[0], .out = out[1]});
        ASSERT_GT(pid_, 0);
        ::close(in[0]);
        ::close(out[1]);
        // Kept open until TearDown, so the child meets no end of file on its standard input while
        // a test runs.
        stdin_ = in[1];
        std::string line;
        char ch;
        // Blocks until the port line is complete. Our copy of out[1] had to be closed first: with
        // it open, a child that died early would leave this read waiting instead of giving an
        // empty line.
        while (::read(out[0], &ch, 1) == 1 && ch != '\n')
            line += ch;
        ::close(out[0]);
        ASSERT_FALSE(line.empty()) << "the server did not start";
        base_ = "http://127.0.0.1:" + line;
    }
    void TearDown() override {
        // After a skipped SetUp pid_ is still 0, and kill with 0 would signal the test's own
        // process group.
        if (pid_ > 0) {
            ::close(stdin_);
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Result ask(const std::string& path, const std::string& version = "v1.0.0") {
        auto st = std::make_shared<checker::state>();
        // The result is read right after this returns, with no wait, so the check must be finished
        // by then.
        run_update_check(st, base_ + path, "Quorvane/test (update check)", version, "quorvane");
        return st->result;
    }

    pid_t pid_ = 0;
    int stdin_ = -1;
    std::string base_;
};

TEST_F(ReleaseServer, Statuses) {
    Result ok = ask("/ok");
    EXPECT_EQ(ok.kind, newer);
    EXPECT_EQ(ok.tag, "v1.0.1");
    EXPECT_EQ(ask("/403").message, "GitHub answered 403 (its rate limit?)");
    EXPECT_EQ(ask("/429").message, "GitHub answered 429 (its rate limit?)");
    EXPECT_EQ(ask("/nothing-here-404s-as-403").kind, failed);
}

TEST_F(ReleaseServer, AnswerCap) {
    Result big = ask("/big");
    EXPECT_EQ(big.kind, failed);
    // Only the start is compared, as the text in the brackets is the transfer's own reason.
    EXPECT_EQ(big.message.rfind("couldn't connect (", 0), 0u) << big.message;
}

TEST_F(ReleaseServer, RedirectsOnlyToHttps) {
    Result plain = ask("/redirect-http");
    EXPECT_EQ(plain.kind, failed);
    EXPECT_EQ(plain.message, "couldn't connect (Unsupported protocol)");
    EXPECT_EQ(ask("/tls").tag, "") << "the redirect to http was not followed";

    // Needed only for its stop flag, which fetch takes below.
    auto st = std::make_shared<checker::state>();
    Result secure = ask("/redirect-https");
    EXPECT_EQ(secure.kind, failed) << "no TLS on this server";
    EXPECT_EQ(secure.message.rfind("couldn't connect (", 0), 0u) << secure.message;
    // The hello reached the server: the redirect to https was followed.
    Fetched count = fetch(plat::libcurl(), base_ + "/tls", "ua", st->stop);
    EXPECT_EQ(count.body, "1");
}

TEST_F(ReleaseServer, EndToEndFromTheFrontEndsSide) {
    Settings s;
    checker c;
    Launch l;
    // A fixed time, which must come back unchanged in update_checked.
    l.now = 1800000000;
    l.version = "v1.0.0";
    l.repository = "quorvane";
    l.url_override = true;
    l.url = base_ + "/ok";
    testing::internal::CaptureStderr();
    ASSERT_TRUE(begin(c, s, l));
    // Waits at most 1000 times 10 ms, about ten seconds, so a check that hangs fails the test
    // instead of blocking it.
    for (int i = 0; i < 1000 && !c.shared->done.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(collect(c, s));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "updates: asking the test's address\nupdates: v1.0.1 is out (this is v1.0.0)\n");
    EXPECT_EQ(s.update_tag, "v1.0.1");
    EXPECT_EQ(s.update_checked, 1800000000);
    EXPECT_TRUE(quit(c));
}

TEST_F(ReleaseServer, QuitStopsASlowAnswer) {
    checker c;
    start_update_check(c, base_ + "/slow", "ua", "v1.0.0", "quorvane");
    // Gives the request time to get under way, so that quit meets a running transfer.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(quit(c)) << "the stop flag aborts the transfer within the wait";
    Result r;
    // A stopped check still leaves a result to pick up, worded as a failed connection.
    EXPECT_TRUE(poll_update_result(c, r));
    EXPECT_EQ(r.message.rfind("couldn't connect (", 0), 0u) << r.message;
}

}  // namespace
