/*
 * Shows an open-file dialog by running zenity or kdialog as a child process and reading the path
 * it prints. The caller's thread only finds the program and builds its arguments; a detached
 * thread then spawns it, waits and calls done there. Null means failure, an empty list a cancel.
 */
#include "plat/dialog.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace plat {

namespace {

// Gives the first executable match in PATH order, or an empty string. Relative entries are skipped
// as well as empty ones.
std::string on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        // An empty entry would mean the working folder: never looked in.
        if (!dir.empty() && dir[0] == '/') {
            std::string full = dir + "/" + program;
            if (::access(full.c_str(), X_OK) == 0)
                return full;
        }
        start = end + 1;
    }
    return {};
}

// For a filter named Discs with pattern "a;b", zenity gets "--file-filter=Discs | *.a *.b" and
// kdialog "*.a *.b|Discs", its filters joined by newlines into one last argument.
std::vector<std::string> arguments(const std::string& program, const std::vector<DialogFilter>& filters) {
    std::vector<std::string> args{program};
    bool kdialog = program.size() >= 7 && program.compare(program.size() - 7, 7, "kdialog") == 0;
    std::string globs;
    for (const DialogFilter& f : filters) {
        std::string list;
        std::size_t start = 0;
        while (start <= f.pattern.size()) {
            std::size_t end = f.pattern.find(';', start);
            if (end == std::string::npos)
                end = f.pattern.size();
            // Skips empty pieces, so "a;;b" still gives "*.a *.b".
            if (end > start)
                list += (list.empty() ? "*." : " *.") + f.pattern.substr(start, end - start);
            start = end + 1;
        }
        if (kdialog)
            globs += (globs.empty() ? "" : "\n") + list + "|" + f.name;
        else
            args.push_back("--file-filter=" + f.name + " | " + list);
    }
    if (kdialog) {
        args.insert(args.end(), {"--getopenfilename", "."});
        if (!globs.empty())
            args.push_back(globs);
    } else {
        args.insert(args.begin() + 1, "--file-selection");
    }
    return args;
}

// Runs the chooser and reports what it printed: exit 0 a path, 1 a cancel,
// anything else a failure.
void run(std::vector<std::string> args, DialogDone done) {
    int out[2];
    if (::pipe(out) != 0) {
        done(nullptr);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end; the original descriptors are then
    // closed in the child.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::vector<char*> argv;
    // These pointers lead into args, which must stay unchanged until the spawn.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    if (rc == 0) {
        char buf[4096];
        ssize_t n;
        // Reads to end of file before waitpid, so a child with much to print can't block on a full
        // pipe. A read interrupted by a signal is tried again.
        while ((n = ::read(out[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0)
                text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    if (rc != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        done(nullptr);
        return;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    std::vector<std::string> chosen;
    // Exit 0 with no text falls through to the empty list, the same as exit 1.
    if (WEXITSTATUS(status) == 0 && !text.empty())
        chosen.push_back(text);
    else if (WEXITSTATUS(status) != 1 && WEXITSTATUS(status) != 0) {
        done(nullptr);
        return;
    }
    // The list is local to this call, so done must copy what it wants to keep.
    done(&chosen);
}

}  // namespace

std::string dialog_program() {
    for (const char* p : {"zenity", "kdialog"})
        if (std::string full = on_path(p); !full.empty())
            return full;
    return {};
}

// False means no chooser was found and done will not be called.
bool show_open_file_dialog(const std::vector<DialogFilter>& filters, DialogDone done) {
    std::string program = dialog_program();
    if (program.empty())
        return false;
    // The thread gets its own copies of the arguments, so filters may go once this returns.
    std::thread(run, arguments(program, filters), std::move(done)).detach();
    return true;
}

}  // namespace plat
