#pragma once
// A helper process for one test (a server, the lobby stand-in) that ends
// with the test: the child asks the kernel for SIGKILL once its parent is
// gone (PR_SET_PDEATHSIG), so a test killed at its time-out or by a crash
// leaves nothing running. The signal follows the thread that forked the
// child: start helpers from the test's own thread, never from a thread that
// ends while the helper is still wanted. (tests/support/tied.py is the same
// for the Python drivers.)
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace qvtest {

// The parent's descriptors that become the child's 0, 1 and 2; -1 gives
// /dev/null for standard input and the parent's own for the other two. No
// other descriptor of the parent reaches the child. `dir`, when given, is
// the folder it starts in.
struct ChildSetup {
    int in = -1, out = -1, err = -1;
    const char* dir = nullptr;
};

// In a child just forked from `parent`: SIGKILL once the parent is gone,
// and at once when it already is.
inline void tie_to_parent(pid_t parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    if (::getppid() != parent)
        ::_exit(127);
}

// Starts argv[0] (a whole path) with the given environment (the parent's
// when null). Returns the child's pid, or -1.
inline pid_t spawn_tied(const std::vector<std::string>& argv, ChildSetup fds = {},
                        const std::vector<std::string>* env = nullptr) {
    if (argv.empty())
        return -1;
    std::vector<char*> args, envp;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (env) {
        for (const std::string& e : *env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
    }
    char* const* child_env = env ? envp.data() : environ;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    // The child: only calls that are safe between fork and exec.
    tie_to_parent(parent);
    if (fds.dir && ::chdir(fds.dir) != 0)
        ::_exit(127);
    int in = fds.in >= 0 ? fds.in : ::open("/dev/null", O_RDONLY);
    const int from[3] = {in, fds.out, fds.err};
    for (int fd = 0; fd < 3; ++fd) {
        if (from[fd] >= 0 && from[fd] != fd && ::dup2(from[fd], fd) < 0)
            ::_exit(127);
        if (from[fd] == fd)
            ::fcntl(fd, F_SETFD, 0);
    }
    ::close_range(3, ~0U, 0);
    ::execve(args[0], args.data(), child_env);
    ::_exit(127);
}

}  // namespace qvtest
