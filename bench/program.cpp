// The program itself: the front end's game thread, drawing thread and main
// loop on the demo set, in this process under SDL's dummy video (or
// offscreen, with --video offscreen) and disk audio drivers, presenting
// through the window's own path. The presents are paced by the clock at the
// display's rate (as V-Sync would) unless --no-pace is given.
//
// After a warm-up of 60 fields it measures the next N fields (600 unless
// --fields N) at the default settings (16:9 at scale 2, CPU raster,
// recompiler on; --interp, --scale N and --aspect A pass through), then
// the same with the renderer benchmark's 2,550-polygon frame drawn as the
// picture of every field, and again with that frame moved a little every
// field (busy_moving_...: a new picture every field, so that nothing drawn
// before can be reused):
//   cpu_cores=C            process user+sys CPU / wall time
//   fields_per_s=F
//   pictures_dropped_pct=P frames handed to the drawing thread never shown
//   share game=G% draw=D% main=M% other=O%   of the process CPU
//   cores game=... draw=... main=... other=...
//   cpu_ms_per_field=T game=... draw=... main=... other=...
//   busy_cpu_cores=... busy_fields_per_s=... busy_pictures_dropped_pct=...
//   busy_share ... busy_cores ...
//   busy_moving_cpu_cores=... and the rest as busy_
// The drawing thread's band threads are counted as draw.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/frontend/frontend_run.h"
#include "bench/render_frame.h"
#include "plat/files.h"
#include "tests/support/demo_run.h"

namespace {

namespace fs = std::filesystem;

enum Kind { kGame, kDraw, kMain, kOther, kKinds };
const char* const kKindNames[kKinds] = {"game", "draw", "main", "other"};

std::string read_line(const fs::path& p) {
    std::ifstream in(p);
    std::string s;
    std::getline(in, s);
    return s;
}

// Each live thread's CPU time in ns, by thread id, with its kind.
struct ThreadTimes {
    std::map<long, std::pair<Kind, double>> by_tid;
};

ThreadTimes thread_times() {
    ThreadTimes t;
    const long pid = long(getpid());
    const double tick_ns = 1e9 / double(sysconf(_SC_CLK_TCK));
    for (const fs::directory_entry& e : fs::directory_iterator("/proc/self/task")) {
        const long tid = std::strtol(e.path().filename().c_str(), nullptr, 10);
        const std::string comm = read_line(e.path() / "comm");
        const Kind kind = tid == pid ? kMain : comm == "qv-game" ? kGame : comm == "qv-draw" ? kDraw : kOther;
        double ns = 0;
        // schedstat's first field is the time on a CPU in ns; stat's
        // utime and stime (in clock ticks) where it is missing.
        const std::string sched = read_line(e.path() / "schedstat");
        if (!sched.empty()) {
            ns = std::strtod(sched.c_str(), nullptr);
        } else {
            const std::string stat = read_line(e.path() / "stat");
            const size_t close = stat.rfind(')');
            if (close == std::string::npos) continue;
            std::vector<double> fields;
            const char* c = stat.c_str() + close + 2;
            while (*c) {
                char* end = nullptr;
                fields.push_back(std::strtod(c, &end));
                if (end == c) {
                    fields.back() = 0;
                    while (*c && *c != ' ') ++c;
                } else {
                    c = end;
                }
                while (*c == ' ') ++c;
            }
            // Fields 14 and 15 of the line; the list starts at field 3.
            if (fields.size() > 12) ns = (fields[11] + fields[12]) * tick_ns;
        }
        t.by_tid[tid] = {kind, ns};
    }
    return t;
}

double process_cpu_ns() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e9 +
           (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) * 1e3;
}

struct Sample {
    int64_t wall_ns = 0;
    double cpu_ns = 0;
    ThreadTimes threads;
    uint64_t fields = 0, frames = 0, shown = 0;
};

struct Result {
    double cores = 0, fields_per_s = 0, dropped_pct = 0;
    double kind_ns[kKinds] = {}, cpu_ns = 0, wall_ns = 0, fields = 0;
    bool ok = false;
};

struct Options {
    std::vector<std::string> pass;  // to the program
    std::string video = "dummy";
    uint64_t fields = 600;
    bool busy = true, plain = true;
};

enum Busy { kPlain, kBusy, kBusyMoving };

// The moving picture's frames: the busy frame moved by a quarter pixel a
// field across, and as much down every eighth field, 64 positions in turn.
constexpr int kMovingFrames = 64;

Result run_once(const Options& o, Busy busy, const char* name) {
    qv::DemoRun run("bench-program", name);
    setenv("SDL_VIDEODRIVER", o.video.c_str(), 1);
    std::ofstream(run.dir / "data" / "settings.ini") << "update_check = 0\n";

    const uint64_t warm = 60, end = warm + o.fields;
    std::atomic<uint64_t> frames{0};
    uint64_t shown = 0;
    Sample first, last;
    bool first_taken = false, last_taken = false;
    auto take = [&](Sample& s, uint64_t fields) {
        s.wall_ns = plat::current_time_ns();
        s.cpu_ns = process_cpu_ns();
        s.threads = thread_times();
        s.fields = fields;
        s.frames = frames.load();
        s.shown = shown;
    };

    std::vector<naomi2::Ta::Frame> busy_frames;
    std::vector<uint8_t> busy_vram;
    size_t next_frame = 0;
    frontend::TestHooks hooks;
    hooks.read_back = false;  // as the window presents, without the tests' read-back
    hooks.each_frame = [&frames] { frames.fetch_add(1); };
    hooks.each_picture = [&shown](uint64_t, uint32_t, uint32_t) { ++shown; };
    if (busy == kBusy) busy_frames.push_back(bench_frame());
    if (busy == kBusyMoving)
        for (int k = 0; k < kMovingFrames; ++k) busy_frames.push_back(bench_frame(0.25f * float(k), float(k / 8)));
    if (busy != kPlain) {
        busy_vram.assign(0x1000000, 0);
        // Called on the drawing thread only, once a drawing.
        hooks.draw_instead = [&](const naomi2::Ta::Frame*& f, const uint8_t*& v) {
            f = &busy_frames[next_frame++ % busy_frames.size()];
            v = busy_vram.data();
        };
    }
    hooks.each_pass = [&](uint64_t fields, uint32_t) {
        if (!first_taken && fields >= warm) {
            take(first, fields);
            first_taken = true;
        }
        if (first_taken && !last_taken && fields >= first.fields + o.fields) {
            take(last, fields);
            last_taken = true;
        }
        return !last_taken && fields < end + 600;
    };
    std::vector<std::string> args = o.pass;
    args.push_back("--fields");
    args.push_back(std::to_string(end + 600));
    args.push_back(QV_DEMO_SET);
    Result r;
    if (run.start(args, &hooks) != 0 || !last_taken) {
        std::fprintf(stderr, "program: the %s run did not reach its fields\n", name);
        return r;
    }
    r.wall_ns = double(last.wall_ns - first.wall_ns);
    r.cpu_ns = last.cpu_ns - first.cpu_ns;
    r.cores = r.cpu_ns / r.wall_ns;
    r.fields = double(last.fields - first.fields);
    r.fields_per_s = r.fields / (r.wall_ns / 1e9);
    const double made = double(last.frames - first.frames), seen = double(last.shown - first.shown);
    r.dropped_pct = made > 0 ? std::max(0.0, (made - seen) / made * 100.0) : 100.0;
    for (const auto& [tid, v] : last.threads.by_tid) {
        const auto before = first.threads.by_tid.find(tid);
        const double b = before == first.threads.by_tid.end() ? 0 : before->second.second;
        r.kind_ns[v.first] += v.second - b;
    }
    r.ok = true;
    return r;
}

void print(const Result& r, const char* prefix) {
    std::printf("%scpu_cores=%.2f\n", prefix, r.cores);
    std::printf("%sfields_per_s=%.2f\n", prefix, r.fields_per_s);
    std::printf("%spictures_dropped_pct=%.1f\n", prefix, r.dropped_pct);
    std::printf("%sshare", prefix);
    for (int k = 0; k < kKinds; ++k) std::printf(" %s=%.0f%%", kKindNames[k], r.kind_ns[k] / r.cpu_ns * 100.0);
    std::printf("\n%scores", prefix);
    for (int k = 0; k < kKinds; ++k) std::printf(" %s=%.2f", kKindNames[k], r.kind_ns[k] / r.wall_ns);
    // CPU a field, which a loaded machine changes less than the cores.
    std::printf("\n%scpu_ms_per_field=%.2f", prefix, r.cpu_ns / r.fields / 1e6);
    for (int k = 0; k < kKinds; ++k) std::printf(" %s=%.2f", kKindNames[k], r.kind_ns[k] / r.fields / 1e6);
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    bool pace = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--fields" && i + 1 < argc) {
            o.fields = std::strtoull(argv[++i], nullptr, 10);
        } else if (a == "--busy-only") {
            o.plain = false;
        } else if (a == "--no-busy") {
            o.busy = false;
        } else if (a == "--no-pace") {
            pace = false;
        } else if (a == "--video" && i + 1 < argc) {
            o.video = argv[++i];
        } else if ((a == "--scale" || a == "--aspect") && i + 1 < argc) {
            o.pass.push_back(a);
            o.pass.push_back(argv[++i]);
        } else if (a == "--interp") {
            o.pass.push_back(a);
        } else {
            std::fprintf(stderr,
                         "usage: program [--fields N] [--busy-only|--no-busy] [--no-pace] [--video dummy|offscreen]\n"
                         "               [--interp] [--scale N] [--aspect A]\n");
            return 2;
        }
    }
    if (pace) setenv("OMBREL_OWN_PACE", "1", 1);
    bool ok = true;
    if (o.plain) {
        const Result r = run_once(o, kPlain, "plain");
        ok &= r.ok;
        if (r.ok) print(r, "");
    }
    if (o.busy) {
        const Result r = run_once(o, kBusy, "busy");
        ok &= r.ok;
        if (r.ok) print(r, "busy_");
        const Result m = run_once(o, kBusyMoving, "busy-moving");
        ok &= m.ok;
        if (m.ok) print(m, "busy_moving_");
    }
    return ok ? 0 : 1;
}
