// The board recompiled against interpreted, as n2run runs it: every test
// BIOS image under build/tests/bios and the demo set, each run both ways.
// A figure is n2run's own count of the process's CPU time over fields N+1
// to 2N of a 2N-field run, per field (--cpu-from N: start-up and the first
// N fields left out), each mode's the best of R runs (R = 5 by default; the
// mode going first alternates by round). N is given, or by default chosen
// for each workload so that an interpreted N-field run takes about two
// seconds (at least 300 fields): a test BIOS image takes about 1 ms a
// field, and runs a few tenths of a second long differed mostly by the
// machine's load. The board's --hash must be equal both ways.
//   NAME interp_ms=I rec_ms=C rec_over_interp=C/I hash_equal=yes|no fields=N
// Arguments: [--fields N] [--runs R] [NAME...] (names as printed).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Workload {
    std::string name;
    std::vector<std::string> args;  // what n2run is given besides the fields
};

// Runs n2run; returns the child's CPU seconds (negative on failure) and
// its standard output.
double run_n2run(const std::vector<std::string>& args, std::string* out) {
    std::vector<std::string> all = {QV_N2RUN};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, pipe_fds[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&fa, pipe_fds[0]);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, QV_N2RUN, &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(pipe_fds[1]);
    if (rc != 0) {
        close(pipe_fds[0]);
        return -1;
    }
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    close(pipe_fds[0]);
    int status = 0;
    rusage u{};
    if (wait4(pid, &status, 0, &u) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    if (out) *out = text;
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

std::string state_line(const std::string& text) {
    const size_t at = text.find("state=");
    return at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at);
}

// n2run's cpu_ms_per_field line, or -1.
double field_ms(const std::string& text) {
    constexpr std::string_view kKey = "cpu_ms_per_field=";
    const size_t at = text.find(kKey);
    return at == std::string::npos ? -1 : std::atof(text.c_str() + at + kKey.size());
}

}  // namespace

int main(int argc, char** argv) {
    int given_fields = 0, runs = 5;
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fields") == 0 && i + 1 < argc) {
            given_fields = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (argv[i][0] == '-') {
            std::fprintf(stderr, "usage: rec_vs_interp [--fields N] [--runs R] [NAME...]\n");
            return 2;
        } else {
            only.push_back(argv[i]);
        }
    }
    std::vector<Workload> loads;
    std::vector<fs::path> images;
    if (fs::is_directory(QV_BIOS_DIR))
        for (const fs::directory_entry& e : fs::directory_iterator(QV_BIOS_DIR))
            if (e.path().extension() == ".bin" && e.path().stem().string().find("driver") == std::string::npos)
                images.push_back(e.path());
    std::sort(images.begin(), images.end());
    for (const fs::path& p : images) loads.push_back({p.stem().string(), {"--bios-image", p.string()}});
    loads.push_back({"demo_set", {"--roms", fs::path(QV_DEMO_SET).parent_path().string(), "--game", "vf4cart"}});

    bool all_equal = true;
    for (const Workload& w : loads) {
        if (!only.empty() && std::find(only.begin(), only.end(), w.name) == only.end()) continue;
        int fields = given_fields;
        if (fields == 0) {
            std::vector<std::string> a = w.args;
            a.insert(a.end(), {"--interp", "--fields", "300"});
            const double t = run_n2run(a, nullptr);
            fields = t > 0 ? std::clamp(static_cast<int>(300 * 2.0 / t), 300, 30000) : 300;
        }
        double best[2] = {1e30, 1e30};
        std::string hashes[2];
        bool failed = false;
        for (int r = 0; r < runs && !failed; ++r) {
            // Alternating, the mode going first changing each round, so that
            // a change in the machine's load falls on both alike.
            for (int k = 0; k < 2 && !failed; ++k) {
                const int mode = (r + k) % 2;
                std::vector<std::string> a = w.args;
                if (mode == 0) a.push_back("--interp");
                a.insert(a.end(), {"--fields", std::to_string(2 * fields), "--cpu-from", std::to_string(fields),
                                   "--hash"});
                std::string out;
                const double ms = run_n2run(a, &out) < 0 ? -1 : field_ms(out);
                if (ms < 0) {
                    failed = true;
                    break;
                }
                best[mode] = std::min(best[mode], ms);
                hashes[mode] = state_line(out);
            }
        }
        if (failed) {
            std::printf("%s failed\n", w.name.c_str());
            all_equal = false;
            continue;
        }
        const bool equal = !hashes[0].empty() && hashes[0] == hashes[1];
        all_equal &= equal;
        std::printf("%s interp_ms=%.3f rec_ms=%.3f rec_over_interp=%.3f hash_equal=%s fields=%d\n", w.name.c_str(),
                    best[0], best[1], best[0] > 0 ? best[1] / best[0] : 0.0, equal ? "yes" : "no", fields);
        std::fflush(stdout);
    }
    return all_equal ? 0 : 1;
}
