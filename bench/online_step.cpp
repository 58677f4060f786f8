// The online service's own cost per field: two online objects on loopback
// through the test relay, whose delay makes rollbacks of each depth. The
// game does next to nothing, so the figures are the step's and the tick's.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "board/board.h"
#include "cpu/rec/rec.h"
#include "net/clock.h"
#include "net/snapshot_pool.h"
#include "tests/online/match_pair.h"
#include "tests/support/programs.h"

QV_PROGRAM(bench_g1_boot_bios);
QV_PROGRAM(bench_zzz_game);

namespace {

// operator new below reads this on whatever thread allocates, hence the atomic. It is initialised
// as a constant, so allocations made before main already see false. run() sets it once a side is
// past its warm-up and clears it after the loop.
std::atomic<bool> counting{false};
// The total runs on across the depths and is never set back; run() subtracts the value it noted
// when counting began.
std::atomic<unsigned long long> allocations{0};

// A game whose work costs nothing: a few bytes of state.
struct NullGame : qv::net::FakeGame {
    std::vector<unsigned char> small = std::vector<unsigned char>(16, 0);
    void save_state(std::vector<unsigned char>& out) override { out.assign(small.begin(), small.end()); }
    bool load_state(const std::vector<unsigned char>& s) override {
        small.assign(s.begin(), s.end());
        return true;
    }
    void advance(const unsigned short* w, bool) override {
        // The state depends on both words and on what came before, so a rerun with other inputs
        // gives another state: from 2, words 5 and 5 give 2 x 31 + 10 = 72. Both bytes wrap at
        // 256.
        small[0] = static_cast<unsigned char>(small[0] * 31 + w[0] + w[1]);
        ++small[1];
    }
};

// game stands before online because online is given a pointer to it: it is built first and
// destroyed last, and a Side must stay where it was built. next_due is in virtual milliseconds;
// step_us and tick_us are sums of real microseconds.
struct Side {
    NullGame game;
    Online online;
    double next_due = 0;
    std::uint16_t word = 0;
    double step_us = 0, tick_us = 0;
    std::uint64_t steps = 0;
    Side() {
        online.game = &game;
        online.log_sink = [](const std::string&) {};
        online.local.game = "bench";
        online.local.version = online_protocol_tag;
        online.boot_block_source = [] { return std::vector<std::uint8_t>(64, 1); };
    }
};

// Plays one match between two sides and prints the averages. The loop moves the virtual clock 1 ms
// a turn as fast as the machine can, while the costs are taken from the real clock.
void run(int depth) {
    qv::net::VirtualClock clock(1000);
    qv::online_test::NoLocalAddress no_address;
    ::setenv("VF3_TEST_LAN", "none", 1);
    Side host, guest;
    const int port = qv::online_test::free_udp_port();
    // Depths 0 and 1 get no delay. Depth 3 gets 2 x 17.384 / 2 = 17.384 ms, and depth 7 gets (6 +
    // 2) x 17.384 / 2 = 69.536 ms.
    qv::net::RelayParams r;
    // Time sync splits the round trip: each one-way half field adds a frame.
    r.delay_ms = depth > 1 ? (depth - 1 + std::max(depth - 5, 0)) * 17.384 / 2 : 0;
    OnlineSettings hs;
    hs.udp_port = port;
    hs.input_delay = 0;
    tr::line why;
    // The host takes the port first, then the relay is built for that port, and the guest joins
    // the relay's port and not the host's, so that the delay lies between them.
    if (!host.online.host(hs, why)) {
        std::printf("depth=%d host failed: %s\n", depth, why.literal.c_str());
        return;
    }
    qv::net::Relay relay(std::uint16_t(port), r, 9);
    OnlineSettings gs;
    gs.input_delay = 0;
    gs.address = "127.0.0.1:" + std::to_string(relay.guest_port());
    if (!guest.online.join(gs, why))
        return;
    const std::uint32_t frames = 1200;
    std::uint64_t counted_frames = 0;
    unsigned long long allocs_at = 0;
    double limit = qv::net::virtual_now_ms + 120000;
    while (qv::net::virtual_now_ms < limit) {
        qv::net::virtual_now_ms += 1;
        relay.pump(qv::net::virtual_now_ms);
        for (Side* s : {&host, &guest}) {
            // The first 60 frames are left out. Whichever side gets there first starts the count
            // for both, and from then on anything the relay allocates falls into it too.
            const bool measure = s->online.session && s->online.mode == online_mode::in_match && s->online.session->frame >= 60;
            if (measure && !counting) {
                counting = true;
                allocs_at = allocations.load();
            }
            double t0 = vfnet::real_steady_ms();
            s->online.tick(qv::net::virtual_now_ms);
            double t1 = vfnet::real_steady_ms();
            // Until the match runs, the due time follows the clock, so the first field is due at
            // once and no backlog of missed fields builds up.
            if (s->online.mode != online_mode::in_match) {
                s->next_due = qv::net::virtual_now_ms;
                continue;
            }
            if (qv::net::virtual_now_ms < s->next_due)
                continue;
            // Adding to the due time and not to the current time keeps the 1 ms turns from slowing
            // the rate: due at 1000, 1017.384 and 1034.768, the fields run at 1000, 1018 and 1035.
            s->next_due += 17.384;
            // A new word every field makes every late word a misprediction;
            // depth 0 keeps one word.
            if (depth > 0)
                s->word = static_cast<std::uint16_t>((s->word + 1) & 0x1FF);
            double t2 = vfnet::real_steady_ms();
            const bool ran = s->online.step(s->word);
            double t3 = vfnet::real_steady_ms();
            // A step that didn't run is left out. The tick charged is the one just before the
            // step; ticks in the turns between fields are not.
            if (measure && ran) {
                s->tick_us += (t1 - t0) * 1000;
                s->step_us += (t3 - t2) * 1000;
                ++s->steps;
                ++counted_frames;
            }
        }
        if (host.online.session && guest.online.session && host.online.session->frame >= frames &&
            guest.online.session->frame >= frames)
            break;
    }
    // Counting stops before the total is read. If no frame was measured, the divisors below are 0
    // and the averages print as 0.
    counting = false;
    const unsigned long long allocs = allocations.load() - allocs_at;
    const double n = double(host.steps + guest.steps);
    // The rollback figures are the host's and cover its whole match, the first 60 frames included;
    // 3,500 frames rerun in 500 rollbacks print as 7.00.
    const auto& hs_ = *host.online.session;
    std::printf("depth=%d step_us=%.2f tick_us=%.2f allocs_per_frame=%.2f (measured: rollbacks of %.2f frames on average, %llu "
                "rollbacks, %u frames)\n",
                depth, n ? (host.step_us + guest.step_us) / n : 0.0, n ? (host.tick_us + guest.tick_us) / n : 0.0,
                counted_frames ? double(allocs) / double(counted_frames) : 0.0,
                hs_.rollbacks ? double(hs_.frames_rerun) / double(hs_.rollbacks) : 0.0,
                static_cast<unsigned long long>(hs_.rollbacks), hs_.frame);
}

// The synthetic game, recompiled, at 7-frame rollbacks: each field's step
// time from frame 120 to 1,320 on the host.
std::unique_ptr<naomi2::Board> zzz_board(std::uint32_t clock_seed) {
    std::vector<std::uint8_t> bios(qv_prog_bench_g1_boot_bios.data,
                                   qv_prog_bench_g1_boot_bios.data + qv_prog_bench_g1_boot_bios.size);
    auto b = std::make_unique<naomi2::Board>(std::move(bios), std::vector<std::uint8_t>{},
                                             std::vector<std::uint8_t>(128, 0));
    // The program goes to the start of 0x20000 zero bytes and has to fit in them. reset() comes
    // last, once the ROM and the clock seed are in place.
    b->media.rom.assign(0x20000, 0);
    std::memcpy(b->media.rom.data(), qv_prog_bench_zzz_game.data, qv_prog_bench_zzz_game.size);
    b->media.gdrom = false;
    b->aica.clock_seed = clock_seed;
    b->reset();
    return b;
}

// The order of the members matters: online is built from the board, so board comes first. When
// recompiled is false, rec is null and the board runs on the interpreter.
struct BoardSide {
    std::unique_ptr<naomi2::Board> board;
    std::unique_ptr<sh4rec::Rec> rec;
    Online online;
    double next_due = 0;
    std::uint16_t word = 0;
    explicit BoardSide(std::uint32_t seed, bool recompiled = true)
        : board(zzz_board(seed)), rec(recompiled ? std::make_unique<sh4rec::Rec>(*sh4rec::test_config()) : nullptr),
          online(board.get()) {
        board->cpu.rec = rec.get();
        online.adapter.desync_test_frame = 0;
        online.log_sink = [](const std::string&) {};
        online.local.game = "bench";
        online.local.version = online_protocol_tag;
    }
};

void run_board() {
    qv::net::VirtualClock clock(1000);
    BoardSide host(0x1000), guest(0x7000);
    const int port = qv::online_test::free_udp_port();
    qv::net::RelayParams r;
    r.delay_ms = (7 - 1 + 2) * 17.384 / 2;
    OnlineSettings hs;
    hs.udp_port = port;
    hs.input_delay = 0;
    tr::line why;
    if (!host.online.host(hs, why))
        return;
    qv::net::Relay relay(std::uint16_t(port), r, 5);
    OnlineSettings gs;
    gs.input_delay = 0;
    gs.address = "127.0.0.1:" + std::to_string(relay.guest_port());
    if (!guest.online.join(gs, why))
        return;
    std::vector<double> step_ms;
    const double limit = qv::net::virtual_now_ms + 200000;
    while (qv::net::virtual_now_ms < limit) {
        qv::net::virtual_now_ms += 1;
        relay.pump(qv::net::virtual_now_ms);
        for (BoardSide* s : {&host, &guest}) {
            s->online.tick(qv::net::virtual_now_ms);
            if (s->online.mode != online_mode::in_match) {
                s->next_due = qv::net::virtual_now_ms;
                continue;
            }
            if (qv::net::virtual_now_ms < s->next_due)
                continue;
            s->next_due += 17.384;
            s->word = static_cast<std::uint16_t>((s->word + 1) & 0x1FF);
            const std::uint32_t frame = s->online.session->frame;
            const double t0 = vfnet::real_steady_ms();
            const bool ran = s->online.step(s->word);
            const double t1 = vfnet::real_steady_ms();
            // Only the host's steps are kept. Frames 120 to 1,319 make 1,200 samples, the number
            // that ends the loop.
            if (s == &host && ran && frame >= 120 && frame < 1320)
                step_ms.push_back(t1 - t0);
        }
        if (step_ms.size() >= 1200 || !host.online.session || host.online.session->state == 2)
            break;
    }
    if (step_ms.empty()) {
        std::printf("board step_ms_p99= (no frames ran)\n");
        return;
    }
    // Sorted, the times give percentiles by index: of 1,200, index 1,188 is the 99th percentile,
    // with 11 samples above it, and index 600 the median.
    std::sort(step_ms.begin(), step_ms.end());
    const auto& s = *host.online.session;
    std::printf("board step_ms_p99=%.3f (median %.3f, %zu fields, rollbacks of %.2f frames on average)\n",
                step_ms[std::min(step_ms.size() - 1, step_ms.size() * 99 / 100)], step_ms[step_ms.size() / 2],
                step_ms.size(), s.rollbacks ? double(s.frames_rerun) / double(s.rollbacks) : 0.0);
}

// The main loop's passes (a side's tick and step) after the one in which
// its game boots, to one second of the match's fields later, on the
// synthetic game: the longest, and apart from it the boot's own pass (it
// fills the snapshot ring; on the host it also begins the match) and the
// pass that begins the match when that is another. A first match
// allocates its ring; the second one takes the buffers the first left.
void run_start(bool recompiled, int match) {
    qv::net::VirtualClock clock(1000);
    BoardSide host(0x1000, recompiled), guest(0x7000, recompiled);
    const int port = qv::online_test::free_udp_port();
    qv::net::RelayParams r;
    r.delay_ms = 2 * 17.384 / 2;
    OnlineSettings hs;
    hs.udp_port = port;
    hs.input_delay = 0;
    tr::line why;
    if (!host.online.host(hs, why))
        return;
    qv::net::Relay relay(std::uint16_t(port), r, 5);
    OnlineSettings gs;
    gs.input_delay = 0;
    gs.address = "127.0.0.1:" + std::to_string(relay.guest_port());
    if (!guest.online.join(gs, why))
        return;
    // longest covers the counted passes other than boots; begin_pass and longest_other split those
    // same passes in two, so longest is the larger of them.
    double longest = 0, longest_other = 0, boot_pass = 0, begin_pass = 0;
    double begun_at[2] = {-1, -1};
    bool booted[2] = {false, false};
    const double limit = qv::net::virtual_now_ms + 60000;
    while (qv::net::virtual_now_ms < limit) {
        qv::net::virtual_now_ms += 1;
        relay.pump(qv::net::virtual_now_ms);
        int k = 0;
        for (BoardSide* s : {&host, &guest}) {
            // Noted before tick(), because tick() can be what brings the mode to 3; comparing
            // afterwards shows the pass that begins the match.
            const bool playing = s->online.mode == 3;
            const double t0 = vfnet::real_steady_ms();
            s->online.tick(qv::net::virtual_now_ms);
            if (s->online.mode == 3 && qv::net::virtual_now_ms >= s->next_due) {
                // next_due is still 0 when the match begins, so it is moved to now first;
                // otherwise every turn would run a field until it caught up.
                if (!playing)
                    s->next_due = qv::net::virtual_now_ms;
                s->next_due += 17.384;
                s->word = static_cast<std::uint16_t>((s->word + 1) & 0x1FF);
                s->online.step(s->word);
            }
            const double took = vfnet::real_steady_ms() - t0;
            const bool boots = !booted[k] && s->online.session && s->online.session->game_begun;
            const bool begins = !playing && s->online.mode == 3;
            booted[k] = booted[k] || boots;
            if (begins)
                begun_at[k] = qv::net::virtual_now_ms;
            // A side's passes count from its boot until 1,000 virtual ms after its match begins,
            // about 57 fields; while begun_at is -1 the window stays open.
            if (booted[k] && (begun_at[k] < 0 || qv::net::virtual_now_ms - begun_at[k] <= 1000)) {
                if (boots)
                    boot_pass = std::max(boot_pass, took);
                else
                    longest = std::max(longest, took);
                if (begins && !boots)
                    begin_pass = std::max(begin_pass, took);
                if (!boots && !begins)
                    longest_other = std::max(longest_other, took);
            }
            ++k;
        }
        if (begun_at[0] >= 0 && begun_at[1] >= 0 && qv::net::virtual_now_ms - std::max(begun_at[0], begun_at[1]) > 1000)
            break;
    }
    const char* mode = recompiled ? "rec" : "interp";
    if (begun_at[0] < 0 || begun_at[1] < 0) {
        std::printf("start mode=%s match=%d (the match did not begin)\n", mode, match);
        return;
    }
    std::printf("start mode=%s match=%d first_second_longest_pass_ms=%.2f boot_pass_ms=%.2f (the guest's first pass "
                "of the match %.2f, any other %.2f)\n",
                mode, match, longest, boot_pass, begin_pass, longest_other);
}

}  // namespace

// Replaces the global operator new, so library containers and plain new[] come through here too.
// Relaxed order is enough, as the value is only a count.
void* operator new(std::size_t n) {
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure, so a request for no bytes asks
    // for one.
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
// g++ inlines library code that frees with these and then takes the pair
// for a mismatch; they do match the malloc above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

int main() {
    for (int depth = 0; depth <= 7; ++depth)
        run(depth);
    run_board();
    for (bool recompiled : {true, false}) {
        // Buffers left by run_board or by the round before would spare the first match its
        // allocation, so they are given back first; the second match must follow with no release
        // between.
        vfnet::release_snapshot_buffers();
        run_start(recompiled, 1);
        run_start(recompiled, 2);
    }
    return 0;
}
