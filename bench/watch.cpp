// Watching: the host's publishing work per frame on two sessions over the
// test relay (FakeGames, virtual clock), and a watcher's catch-up on the
// synthetic game "ZZZ", recompiled: frames a second, the pace's own share
// (the time outside the game's advances and the hash checks), the hash
// checks' share and the most one frame spends on a check.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "board/board.h"
#include "cpu/rec/rec.h"
#include "net/vf4/adapter.h"
#include "net/vf4/boot_block.h"
#include "net/watch/pace.h"
#include "net/watch/publish.h"
#include "net/watch/viewer.h"
#include "tests/support/net_match.h"
#include "tests/support/programs.h"

// Measures both ends of watching a match. publishing plays a match on a virtual clock and times,
// on the real one, the host's work of recording inputs, building payloads and taking in answers
// made up on the spot. catching_up first plays a game to make a record of inputs and hashes, then
// replays it twice over: once with the hash checks timed alone, and once through the pace. What
// the pace itself costs is the replay's time less the game's advances and the checks.
QV_PROGRAM(bench_g1_boot_bios);
QV_PROGRAM(bench_zzz_game);

namespace {

double now_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void publishing() {
    qv::net::Match m({}, 11);
    vfnet::watch::Publication p;
    vfnet::watch::Snapper snapper;
    p.on = true;
    p.start.id = vfnet::watch::new_id();
    // Gets the match past its first frames before counting begins; first marks where the count
    // starts.
    m.run_until_frames(120, 60000);
    const uint32_t first = m.host.session->frame;
    double work_ms = 0;
    uint64_t records = 0, bytes = 0;
    // Left open on purpose: the number of records kept and the closing brace are added for each
    // answer.
    const std::string answer_head = R"({"watchers":1,"every":200,"has":)";
    while (m.host.session->frame < first + 20000 && m.host.session->state == 1) {
        m.tick();
        // Two clocks: now is the match's virtual time, which the publishing code works by, while
        // t0 is real time for the measurement.
        const double now = qv::net::virtual_now_ms;
        const double t0 = now_ms();
        vfnet::watch::keep_input(p, *m.host.session);
        vfnet::watch::Payload pay;
        if (vfnet::watch::push_payload(p, pay, now)) {
            // Only payloads of kind 0 count towards the average size; the others still cost time
            // in work_ms.
            if (pay.kind == 0) {
                records += 1;
                bytes += pay.bytes.size();
            }
            // Answered at once, as push_poll reads an answer on a later frame.
            const std::string answer =
                pay.kind == 1 ? std::string(R"({"ok":true})") : answer_head + std::to_string(p.kept()) + "}";
            // The same now stands for sending and answer, so the answer seems to take no time at
            // all.
            vfnet::watch::apply_push_answer(p, snapper, pay, now, vfnet::watch::read_push_answer(answer), now);
        }
        work_ms += now_ms() - t0;
    }
    const uint32_t frames = m.host.session->frame - first;
    std::printf("publish_us_per_frame=%.2f push_bytes=%.0f frames=%u records=%" PRIu64 "\n",
                work_ms * 1000 / std::max(frames, 1u), double(bytes) / double(std::max<uint64_t>(records, 1)), frames,
                records);
}

// Builds a board with the game at the start of a zeroed 128 KiB ROM. The board keeps only a raw
// pointer to the recompiler, so the caller must hold rec for as long as the board runs; declaring
// rec before the board, as the callers do, destroys them in the right order.
std::unique_ptr<naomi2::Board> zzz_board(std::unique_ptr<sh4rec::Rec>& rec) {
    std::vector<uint8_t> bios(qv_prog_bench_g1_boot_bios.data,
                              qv_prog_bench_g1_boot_bios.data + qv_prog_bench_g1_boot_bios.size);
    auto board = std::make_unique<naomi2::Board>(std::move(bios), std::vector<uint8_t>{}, std::vector<uint8_t>{});
    board->media.rom.assign(0x20000, 0);
    std::memcpy(board->media.rom.data(), qv_prog_bench_zzz_game.data, qv_prog_bench_zzz_game.size);
    // The ROM is filled before the reset, so the machine starts with the game in place.
    board->reset();
    rec = std::make_unique<sh4rec::Rec>(*sh4rec::test_config());
    board->cpu.rec = rec.get();
    return board;
}

// The adapter with the time its advances take.
struct TimedGame : vfnet::Game {
    // A reference, not a copy: the wrapped game must outlive this object.
    vfnet::Game& g;
    double advance_ms = 0;
    explicit TimedGame(vfnet::Game& game) : g(game) {}
    bool begin(const std::vector<unsigned char>& s) override { return g.begin(s); }
    void save_state(std::vector<unsigned char>& out) override { g.save_state(out); }
    bool load_state(const std::vector<unsigned char>& s) override { return g.load_state(s); }
    void advance(const unsigned short* w, bool replay) override {
        const double t0 = now_ms();
        g.advance(w, replay);
        // Only advance is timed; the other calls pass straight through, so their cost stays in the
        // caller's total.
        advance_ms += now_ms() - t0;
    }
    size_t hash_skip() override { return g.hash_skip(); }
    void take_peer_identity(const std::string& t) override { g.take_peer_identity(t); }
    void apply_flags(const std::string& p, std::vector<unsigned char>& b) override { g.apply_flags(p, b); }
    int state_version() override { return g.state_version(); }
    void snapshot_extras(const std::vector<unsigned char>& s, std::vector<unsigned char>& e) override {
        g.snapshot_extras(s, e);
    }
    bool load_snapshot(const std::vector<unsigned char>& s, const std::vector<unsigned char>& e,
                       uint32_t f) override {
        return g.load_snapshot(s, e, f);
    }
    std::pair<uint64_t, uint64_t> state_size_range() override { return g.state_size_range(); }
};

// The players' hash of a state: four quarters after the skipped bytes.
uint64_t players_hash(const std::vector<unsigned char>& s, size_t skip) {
    // Without the clamp, a skip longer than the state would make the unsigned size below wrap
    // round.
    skip = std::min(skip, s.size());
    const uint64_t m = s.size() - skip;
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (uint64_t q = 0; q < 4; ++q) {
        // Bounds are computed from the whole length, so the quarters meet without gaps: 10 bytes
        // split at 0, 2, 5, 7 and 10.
        const uint64_t from = skip + q * m / 4, to = skip + (q + 1) * m / 4;
        h = (h ^ vfnet::state_hash(s.data() + from, size_t(to - from))) * 0x100000001B3ull;
    }
    return h;
}

void catching_up() {
    constexpr uint32_t frames = 3600;
    std::vector<uint8_t> block;
    vfnet::watch::FrameBatch record;
    std::vector<unsigned char> state;
    {
        std::unique_ptr<sh4rec::Rec> rec;
        auto board = zzz_board(rec);
        vf4net::Adapter players(board.get());
        vf4net::host_boot_block(block, *board, 2, 0, true, -1, false, 0, 2);
        players.begin(block);
        record.id = 5;
        record.state = 2;
        record.lobby_frames = frames;
        for (uint32_t f = 0; f < frames; ++f) {
            // The hash describes the state before frame f is played, which is why it is taken
            // ahead of advance. Over 3600 frames this gives 30 hashes, at frames 0 to 3480.
            if (f % 120 == 0) {
                players.save_state(state);
                record.hashes.push_back({f, players_hash(state, players.hash_skip())});
            }
            // Two words for each frame, changing every 7 and every 11 frames, so the players'
            // inputs drift apart. At frame 3599 they are 514 & 0x1FF = 2 and 327.
            const unsigned short w[2] = {static_cast<unsigned short>((f / 7) & 0x1FF),
                                         static_cast<unsigned short>((f / 11) & 0x1FF)};
            record.words.insert(record.words.end(), w, w + 2);
            players.advance(w, false);
        }
    }
    // Makes a viewer that has already started and holds the whole record, so no network is needed.
    // It keeps a pointer to g, which must outlive it.
    auto viewer_on = [&](vfnet::Game& g) {
        vfnet::watch::Viewer v;
        v.game = &g;
        v.match_id = 5;
        v.started = true;
        v.state = vfnet::watch::Viewer::start_loaded;
        g.begin(block);
        vfnet::watch::take_frames(v, record, 0);
        return v;
    };

    // The hash checks alone, frame by frame, on a board of their own; three
    // runs, the least of their worst frames counts (a loaded machine's
    // preemptions land in single frames).
    struct Checks {
        // ms adds up every frame, while the three maxima start only after the first matched hash.
        double ms = 0, max = 0, first_max = 0, piece_max = 0;
        uint32_t matched = 0;
    };
    auto check_run = [&] {
        Checks c;
        std::unique_ptr<sh4rec::Rec> rec;
        auto board = zzz_board(rec);
        vf4net::Adapter a(board.get());
        vfnet::watch::Viewer v = viewer_on(a);
        bool first_done = false;
        for (uint32_t f = 0; f < frames && v.state != vfnet::watch::Viewer::out_of_step; ++f) {
            // Both values are read before the check because the check may change them; comparing
            // afterwards tells which kind of frame this was.
            const uint32_t before = v.hashes_matched;
            const bool was_checking = v.checking;
            const double t0 = now_ms();
            // Runs before advance, at the same point where the record's hashes were taken.
            vfnet::watch::check_state_hash(v, f);
            const double t = now_ms() - t0;
            c.ms += t;
            if (first_done) {
                c.max = std::max(c.max, t);
                // A check begins with the state's save and its first piece;
                // the next four frames hash a piece each.
                if (!was_checking && v.checking)
                    c.first_max = std::max(c.first_max, t);
                else if (was_checking)
                    c.piece_max = std::max(c.piece_max, t);
            }
            // Set after the maxima are updated, so the frame with the first match is itself left
            // out of them.
            if (v.hashes_matched > before)
                first_done = true;
            // Frame f's two words begin at index 2 * f, as they were appended to the record.
            a.advance(v.inputs.data() + 2 * size_t(f), true);
            v.done = f + 1;
        }
        c.matched = v.hashes_matched;
        return c;
    };
    Checks runs[3];
    for (Checks& c : runs)
        c = check_run();
    const Checks& best = *std::min_element(std::begin(runs), std::end(runs),
                                           [](const Checks& x, const Checks& y) { return x.max < y.max; });
    // The total and the match count come from the first run; best supplies only the worst-frame
    // figures.
    const double check_ms = runs[0].ms;
    const uint32_t matched = runs[0].matched;

    // The catch-up through the pace, as the step runs it each field.
    std::unique_ptr<sh4rec::Rec> rec;
    auto board = zzz_board(rec);
    vf4net::Adapter a(board.get());
    // The pace sees the timed wrapper, so the time spent in the game can be taken out later.
    TimedGame timed(a);
    vfnet::watch::Viewer v = viewer_on(timed);
    vfnet::watch::Pace pace(now_ms);
    double field = 0, total_ms = 0;
    uint32_t caught_at = 0;
    // The limit on field ends the loop even if the viewer never catches up.
    while (!pace.caught_up && v.state != vfnet::watch::Viewer::out_of_step && v.state != vfnet::watch::Viewer::over &&
           field < 1e7) {
        // Field time moves on by one frame per step however long the step took, so the pace is
        // driven at its nominal rate.
        field += v.frame_ms;
        const double t0 = now_ms();
        pace.step(v, field);
        total_ms += now_ms() - t0;
        caught_at = v.done;
    }
    // The checks were timed over all 3600 frames, so their cost is scaled to the frames replayed
    // here: with caught_at = 1800, half of it is taken off. That cost comes from another run and
    // may exceed what is left, hence the floor at zero.
    const double other = std::max(0.0, total_ms - timed.advance_ms - check_ms * caught_at / frames);
    std::printf("catchup_frames_per_s=%.0f catchup_overhead_pct=%.2f check_share_pct=%.1f check_ms_max_frame=%.3f "
                "(save and first piece %.3f, piece %.3f; runs %.3f %.3f %.3f) caught_up_at=%u hashes_matched=%u of %zu "
                "state_bytes=%zu\n",
                caught_at * 1000.0 / std::max(total_ms, 1e-9), 100 * other / std::max(total_ms, 1e-9),
                100 * check_ms * caught_at / frames / std::max(total_ms, 1e-9), best.max, best.first_max, best.piece_max,
                runs[0].max, runs[1].max, runs[2].max, caught_at, matched, record.hashes.size(), state.size());
}

}  // namespace

int main() {
    publishing();
    catching_up();
    return 0;
}
