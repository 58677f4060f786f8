// The guest's float mode (round toward zero, flush-to-zero) stays on the
// thread that runs guest code: a running program's main thread, its sound
// thread and its drawing threads work in the default mode. Each thread's
// MXCSR is read from the context a signal interrupts it in.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/frontend/frontend_run.h"
#include "tests/support/demo_run.h"

namespace {

namespace fs = std::filesystem;

std::atomic<uint32_t> g_mxcsr{0};
std::atomic<int> g_read{0};

void read_mxcsr(int, siginfo_t*, void* context) {
    const ucontext_t* uc = static_cast<const ucontext_t*>(context);
    g_mxcsr = uc->uc_mcontext.fpregs ? uc->uc_mcontext.fpregs->mxcsr : 0xFFFFFFFFu;
    g_read = 1;
}

// The thread's MXCSR, or nothing when it ended first.
bool mxcsr_of(pid_t tid, uint32_t& out) {
    g_read = 0;
    if (syscall(SYS_tgkill, getpid(), tid, SIGUSR2) != 0) return false;
    for (long spin = 0; spin < 2000000000L && !g_read; ++spin) sched_yield();
    if (!g_read) return false;
    out = g_mxcsr & 0xFFC0u;  // less the sticky exception flags
    return true;
}

std::string thread_name(const fs::path& task) {
    std::ifstream in(task / "comm");
    std::string name;
    std::getline(in, name);
    return name;
}

TEST(FrontEndRun, OnlyTheGameThreadRunsInTheGuestsFloatMode) {
    qv::DemoRun run("frontend-inproc", "float-mode");
    struct sigaction sa {};
    sa.sa_sigaction = read_mxcsr;
    sa.sa_flags = SA_SIGINFO | SA_RESTART;
    struct sigaction old {};
    ASSERT_EQ(sigaction(SIGUSR2, &sa, &old), 0);

    std::map<pid_t, std::pair<std::string, uint32_t>> seen;  // tid: name, MXCSR
    frontend::TestHooks hooks;
    hooks.each_pass = [&](uint64_t fields, uint32_t) {
        if (fields < 20) return true;
        for (const auto& task : fs::directory_iterator("/proc/self/task")) {
            const pid_t tid = pid_t(std::stol(task.path().filename().string()));
            uint32_t m = 0;
            if (mxcsr_of(tid, m)) seen[tid] = {thread_name(task.path()), m};
        }
        return false;
    };
    ASSERT_EQ(run.start({"--interp", "--window", QV_DEMO_SET}, &hooks), 0);
    sigaction(SIGUSR2, &old, nullptr);

    ASSERT_GE(seen.size(), 4u);
    constexpr uint32_t kDefault = 0x1F80;
    ASSERT_TRUE(seen.count(getpid()));
    EXPECT_EQ(seen[getpid()].second, kDefault) << "the main thread";
    int audio = 0, other = 0;
    for (const auto& [tid, thread] : seen) {
        if (thread.first.rfind("SDLAudio", 0) == 0) {
            ++audio;
            EXPECT_EQ(thread.second, kDefault) << "the sound thread";
        } else if (thread.second != kDefault) {
            ++other;
        }
    }
    EXPECT_GE(audio, 1) << "no sound thread";
    // The game thread may be inside the guest's run when it is read; no other.
    EXPECT_LE(other, 1);
}

}  // namespace
