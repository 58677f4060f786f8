// The board recompiled against interpreted, as n2run runs it: every test
// BIOS image under build/tests/bios and the demo set, each run both ways.
// A figure is n2run's own count of the process's CPU time over fields N+1
// to 2N of a 2N-field run, per field (--cpu-from N: start-up and the first
// N fields left out). In each of R rounds (R = 9 by default) the two runs
// go at the same time on one core, the one started first taking turns, so
// that the host's load, which on a shared machine drifts by several per
// cent within seconds, falls on both alike: run one after the other, two
// interpreted runs differed by up to 5 %, at the same time by under 0.5 %.
// N is given, or by default chosen for each workload so that an
// interpreted N-field run alone takes about a second (at least 300
// fields). The board's --hash must be equal both ways.
//   core=K (the core the runs share: the first this program may use)
//   NAME interp_ms=I rec_ms=C rec_over_interp=Q hash_equal=yes|no fields=N
//   (I, C: medians of the rounds; Q: the median of their C/I, not C/I of the
//   medians; hash_equal: the last round's state lines)
// Arguments: [--fields N] [--runs R] [NAME...] (names as printed).
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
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

// An n2run process, its output read through a pipe.
struct Child {
    pid_t pid = -1;
    int fd = -1;
    std::string text;
    double cpu_s = -1;  // the child's CPU seconds once it has ended well
};

bool spawn(const std::vector<std::string>& args, Child& ch) {
    std::vector<std::string> all = {QV_N2RUN};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, pipe_fds[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&fa, pipe_fds[0]);
    const int rc = posix_spawn(&ch.pid, QV_N2RUN, &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(pipe_fds[1]);
    if (rc != 0) {
        close(pipe_fds[0]);
        ch.pid = -1;
        return false;
    }
    ch.fd = pipe_fds[0];
    return true;
}

// Reads the children's output to its end, all at once so that none waits
// on a full pipe while another is read, then reaps them.
void finish(std::initializer_list<Child*> kids) {
    for (;;) {
        std::vector<pollfd> fds;
        for (Child* k : kids)
            if (k->fd >= 0) fds.push_back({k->fd, POLLIN, 0});
        if (fds.empty()) break;
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (const pollfd& p : fds) {
            if (p.revents == 0) continue;
            for (Child* k : kids) {
                if (k->fd != p.fd) continue;
                char buf[4096];
                const ssize_t n = read(k->fd, buf, sizeof buf);
                if (n > 0) {
                    k->text.append(buf, size_t(n));
                } else if (n == 0 || errno != EINTR) {
                    close(k->fd);
                    k->fd = -1;
                }
            }
        }
    }
    for (Child* k : kids) {
        if (k->fd >= 0) close(k->fd);
        k->fd = -1;
        int status = 0;
        rusage u{};
        if (k->pid < 0 || wait4(k->pid, &status, 0, &u) != k->pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            continue;
        k->cpu_s = double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                   double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    }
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

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    int given_fields = 0, runs = 9;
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
    // Both runs of a round on one core: the children inherit it.
    cpu_set_t set;
    CPU_ZERO(&set);
    int core = -1;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int k = 0; k < CPU_SETSIZE && core < 0; ++k)
            if (CPU_ISSET(k, &set)) core = k;
    if (core >= 0) {
        CPU_ZERO(&set);
        CPU_SET(core, &set);
        if (sched_setaffinity(0, sizeof set, &set) != 0) core = -1;
    }
    std::printf("core=%d\n", core);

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
            Child probe;
            if (spawn(a, probe)) finish({&probe});
            const double t = probe.cpu_s;
            fields = t > 0 ? std::clamp(static_cast<int>(300 * 1.0 / t), 300, 30000) : 300;
        }
        std::vector<double> ms[2], ratios;
        std::string hashes[2];
        bool failed = false;
        for (int r = 0; r < runs && !failed; ++r) {
            // Started first in turn, for whatever starting first brings.
            Child kids[2];
            for (int k = 0; k < 2; ++k) {
                const int mode = (r + k) % 2;
                std::vector<std::string> a = w.args;
                if (mode == 0) a.push_back("--interp");
                a.insert(a.end(), {"--fields", std::to_string(2 * fields), "--cpu-from", std::to_string(fields),
                                   "--hash"});
                if (!spawn(a, kids[mode])) failed = true;
            }
            finish({&kids[0], &kids[1]});
            double round[2];
            for (int mode = 0; mode < 2; ++mode) {
                round[mode] = kids[mode].cpu_s < 0 ? -1 : field_ms(kids[mode].text);
                if (round[mode] <= 0) failed = true;
                ms[mode].push_back(round[mode]);
                hashes[mode] = state_line(kids[mode].text);
            }
            if (!failed) ratios.push_back(round[1] / round[0]);
        }
        if (failed) {
            std::printf("%s failed\n", w.name.c_str());
            all_equal = false;
            continue;
        }
        const bool equal = !hashes[0].empty() && hashes[0] == hashes[1];
        all_equal &= equal;
        std::printf("%s interp_ms=%.3f rec_ms=%.3f rec_over_interp=%.3f hash_equal=%s fields=%d\n", w.name.c_str(),
                    median(ms[0]), median(ms[1]), median(ratios), equal ? "yes" : "no", fields);
        std::fflush(stdout);
    }
    return all_equal ? 0 : 1;
}
