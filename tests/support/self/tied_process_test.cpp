// The test kit's helper processes end with the test that started them: a
// helper started with spawn_tied, and the lobby stand-in, are gone soon
// after their starter is killed with SIGKILL (as the test runner ends a test
// at its time-out), and a helper holds no descriptor it was not given.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/lobby_process.h"
#include "tests/support/tied_process.h"

namespace {

// Gone, or a zombie nobody reaps (its parent was killed).
bool gone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto at = text.rfind(')');
    return text.empty() || at == std::string::npos || at + 2 >= text.size() || text[at + 2] == 'Z';
}

bool gone_within(pid_t pid, std::chrono::seconds bound) {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < until) {
        if (gone(pid))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return gone(pid);
}

TEST(TiedProcess, EndsWhenItsStarterIsKilled) {
    struct Case {
        const char* what;
        std::function<pid_t()> start;
    };
    const Case cases[] = {
        {"a helper", [] { return qvtest::spawn_tied({"/bin/sleep", "120"}); }},
        {"the lobby stand-in",
         [] {
             auto* lobby = new qvtest::LobbyProcess();  // never destroyed: its starter is killed
             return lobby->ok() ? lobby->pid() : pid_t(-1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int told[2];
        ASSERT_EQ(::pipe(told), 0);
        const pid_t starter = ::fork();
        ASSERT_GE(starter, 0);
        if (starter == 0) {
            ::close(told[0]);
            const pid_t helper = c.start();
            (void)!::write(told[1], &helper, sizeof helper);
            for (;;)
                ::pause();
        }
        ::close(told[1]);
        pid_t helper = -1;
        ASSERT_EQ(::read(told[0], &helper, sizeof helper), ssize_t(sizeof helper));
        ::close(told[0]);
        ASSERT_GT(helper, 0);
        EXPECT_FALSE(gone(helper));
        ::kill(starter, SIGKILL);
        ::waitpid(starter, nullptr, 0);
        EXPECT_TRUE(gone_within(helper, std::chrono::seconds(10))) << "pid " << helper << " still runs";
        if (!gone(helper))
            ::kill(helper, SIGKILL);
    }
}

TEST(TiedProcess, TakesOnlyTheDescriptorsItIsGiven) {
    int in[2], out[2], other[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    ASSERT_EQ(::pipe(other), 0);
    const pid_t pid =
        qvtest::spawn_tied({"/bin/sh", "-c", "read x; echo got $x; exec sleep 30"}, {.in = in[0], .out = out[1]});
    ASSERT_GT(pid, 0);
    ::close(in[0]);
    ::close(out[1]);
    // The child never had this pipe's writing end: closing ours ends it at once.
    ::close(other[1]);
    pollfd p{other[0], POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    char c;
    EXPECT_EQ(::read(other[0], &c, 1), 0);
    // Its standard input and output are the pipes it was given.
    ASSERT_EQ(::write(in[1], "hi\n", 3), 3);
    std::string line;
    while (::read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    EXPECT_EQ(line, "got hi");
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    for (int fd : {in[1], out[0], other[0]})
        ::close(fd);
}

}  // namespace
