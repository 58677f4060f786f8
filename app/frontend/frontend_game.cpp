// The game thread and the frame sink's records (see frontend_game.h).
#include "app/frontend/frontend_game.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "cpu/sh4.h"
#include "plat/files.h"

namespace frontend {

namespace {
constexpr uint32_t kTestBit = 0x40000;  // player 1's TEST switch
}

// Tries a free record, then a new one while the pool is not full, then the oldest waiting one. A
// reused record keeps its old video memory and stamp, which lets bring_vram_up_to_date copy only
// the changed pages.
std::unique_ptr<DrawRecord> FrameQueue::take_free() {
    std::lock_guard<std::mutex> lock(m_);
    if (!free_.empty()) {
        std::unique_ptr<DrawRecord> r = std::move(free_.front());
        free_.pop_front();
        return r;
    }
    if (made_ < kPool) {
        ++made_;
        return std::make_unique<DrawRecord>();
    }
    // The oldest picture not yet drawn is given up, so a slow drawing thread skips frames rather
    // than falling behind.
    if (!ready_.empty()) {
        std::unique_ptr<DrawRecord> r = std::move(ready_.front());
        ready_.pop_front();
        ++dropped_;
        return r;
    }
    // Every record is being drawn: one more, so the game never waits.
    ++made_;
    return std::make_unique<DrawRecord>();
}

void FrameQueue::push(std::unique_ptr<DrawRecord> r) {
    {
        std::lock_guard<std::mutex> lock(m_);
        ready_.push_back(std::move(r));
    }
    cv_.notify_all();
}

std::unique_ptr<DrawRecord> FrameQueue::pop() {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait(lock, [this] { return stopped_ || !ready_.empty(); });
    // A stop wins over records still waiting: they are not drawn, and the null ends the drawing
    // thread's loop.
    if (stopped_) return nullptr;
    std::unique_ptr<DrawRecord> r = std::move(ready_.front());
    ready_.pop_front();
    return r;
}

void FrameQueue::give_back(std::unique_ptr<DrawRecord> r) {
    std::lock_guard<std::mutex> lock(m_);
    free_.push_back(std::move(r));
}

void FrameQueue::drop_waiting() {
    std::lock_guard<std::mutex> lock(m_);
    while (!ready_.empty()) {
        free_.push_back(std::move(ready_.front()));
        ready_.pop_front();
        ++dropped_;
    }
}

void FrameQueue::stop() {
    {
        std::lock_guard<std::mutex> lock(m_);
        stopped_ = true;
    }
    cv_.notify_all();
}

// std::thread has no timed join, so the flag is polled every 2 ms and join is called only once the
// thread is about to return. On false the thread is still joinable and the caller must deal with
// it.
bool join_within(std::thread& t, const std::atomic<bool>& ended, int limit_ms) {
    if (!t.joinable()) return true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    while (!ended && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!ended) return false;
    t.join();
    return true;
}

void bring_vram_up_to_date(naomi2::Board& board, DrawRecord& r) {
    const size_t bytes = board.texture_ram.size();
    // A new or resized copy starts as zeros with stamp 0, so every page with a stamp above 0 is
    // copied below.
    if (r.vram.size() != bytes) {
        r.vram.assign(bytes, 0);
        r.copied_stamp = 0;
    }
    const size_t page = naomi2::Board::kPageBytes;
    for (size_t p = 0; p < board.vram_stamps.size() && (p + 1) * page <= bytes; ++p)
        if (board.vram_stamps[p] > r.copied_stamp)
            std::memcpy(r.vram.data() + p * page, board.texture_ram.data() + p * page, page);
    // The record takes the current stamp and the board moves on to the next, so a page stamped
    // after this copy compares greater. With a copy made at 7, a page stamped 7 is skipped next
    // time and one stamped 8 is copied.
    r.copied_stamp = board.vram_stamp;
    r.stamps.assign(board.vram_stamps.begin(), board.vram_stamps.end());
    ++board.vram_stamp;
}

GameThread::GameThread(naomi2::Board& board, FrameQueue& frames) : board_(board), frames_(frames) {}

GameThread::~GameThread() {
    stop(4000);
    // Destroying a joinable std::thread would end the program, so one that missed the limit is
    // detached.
    if (thread_.joinable()) thread_.detach();
}

void GameThread::start(std::unique_ptr<sh4::Recompiler> rec) {
    power_on();
    rec_ = std::move(rec);
    // The board holds only a plain pointer; rec_ owns the recompiler. All the wiring comes before
    // the thread starts, as the thread uses the board without a lock.
    board_.cpu.rec = rec_.get();
    board_.ta.capture = 1;
    board_.ta.frame_sink = [this](const naomi2::Ta::Frame& f) { sink(f); };
    board_.aica.sample_output = &samples_;
    stats_ns_ = plat::current_time_ns();
    thread_ = std::thread([this] { run(); });
}

// The budget is a total to reach, not an amount to add: with 118 fields counted, allow(120) lets
// two more run. A lower total is ignored.
void GameThread::allow(uint64_t fields) {
    {
        std::lock_guard<std::mutex> lock(m_);
        if (fields <= budget_) return;
        budget_ = fields;
    }
    cv_.notify_all();
}

uint64_t GameThread::field_count() {
    std::lock_guard<std::mutex> lock(m_);
    return field_count_;
}

// Includes the unshown boot fields and the counts from before each restart_count, so it does not
// fall back when field_count_ returns to 0.
uint64_t GameThread::fields_run() {
    std::lock_guard<std::mutex> lock(m_);
    return retired_ + field_count_;
}

// Returns true once the game thread is parked between fields, and it stays parked until release().
// The thread must have been started, as it alone sets held_.
bool GameThread::hold() {
    std::unique_lock<std::mutex> lock(m_);
    if (ended_) return !quit_requested_;
    hold_requested_ = true;
    cv_.notify_all();
    cv_.wait(lock, [this] { return held_ || quit_requested_ || ended_.load(); });
    return held_ && !quit_requested_;
}

void GameThread::release() {
    {
        std::lock_guard<std::mutex> lock(m_);
        hold_requested_ = false;
    }
    cv_.notify_all();
}

bool GameThread::hold_requested() {
    std::lock_guard<std::mutex> lock(m_);
    return hold_requested_;
}

void GameThread::add_fields(uint64_t n) {
    std::lock_guard<std::mutex> lock(m_);
    field_count_ += n;
    // The budget never lags behind the count, but no extra field is granted: count 100 and budget
    // 101 plus 5 give 105 for both, and the thread waits for allow().
    budget_ = std::max(budget_, field_count_);
}

void GameThread::restart_count() {
    {
        std::lock_guard<std::mutex> lock(m_);
        retired_ += field_count_;
        field_count_ = 0;
        budget_ = 0;
        // The drawing thread compares this number with its own and clears the renderer's caches
        // when it differs.
        generation.fetch_add(1);
    }
    power_on();
}

void GameThread::power_on() {
    booting = 1;
    skip_fields_ = 0;
    // skip_ is 1 while waiting for the main program's load, 2 while waiting for the first frame
    // after it, and 0 when fields are shown.
    skip_ = skip_boot.load() ? 1 : 0;
}

void GameThread::fresh_recompiler() {
    if (!rec_ || !make_rec) return;
    // The assignment destroys the old recompiler while the board still points to it, so the game
    // thread must not be running a field here.
    rec_ = make_rec();
    board_.cpu.rec = rec_.get();
}

bool GameThread::stop(int limit_ms) {
    {
        std::lock_guard<std::mutex> lock(m_);
        quit_requested_ = true;
    }
    cv_.notify_all();
    return join_within(thread_, ended_, limit_ms);
}

void GameThread::run() {
    // Named for per-thread figures (top, the program benchmark).
    pthread_setname_np(pthread_self(), "qv-game");
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_);
            // An unshown boot runs whatever the budget.
            cv_.wait(lock, [this] {
                return quit_requested_ || hold_requested_ || field_count_ < budget_ || skip_.load() != 0;
            });
            if (quit_requested_) break;
            if (hold_requested_) {
                held_ = true;
                cv_.notify_all();
                // The hold ends on release or on quitting, never waits past a quit.
                cv_.wait(lock, [this] { return quit_requested_ || !hold_requested_; });
                held_ = false;
                continue;
            }
        }
        // Run without the lock, so that allow() and hold() can leave their requests in the middle
        // of a field.
        const bool shown = run_field();
        std::lock_guard<std::mutex> lock(m_);
        if (!shown) {
            // An unshown field uses none of the budget and leaves field_count_ as it was.
            ++retired_;
            cv_.notify_all();
            continue;
        }
        ++field_count_;
        if (field_count_ % 600 == 0) {
            const int64_t now = plat::current_time_ns();
            const double secs = double(now - stats_ns_) / 1e9;
            std::fprintf(stderr, "game: %s%" PRIu64 " fields, %.1f a second over the last 600\n",
                         rec_ ? "[recompiled] " : "", field_count_, secs > 0 ? 600.0 / secs : 0.0);
            stats_ns_ = now;
        }
        cv_.notify_all();
    }
    board_.aica.sample_output = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_);
        // Set under the lock, so that a hold() between its check and its wait cannot miss the
        // wake-up.
        ended_ = true;
    }
    cv_.notify_all();
}

bool GameThread::run_field() {
    // The unshown boot: its phase moves on before the field, as the bound
    // ends it; the field's sound and frames are not handed on.
    if (skip_.load() == 1 && naomi2::main_program_loaded(board_)) {
        skip_ = 2;
        skip_fields_ = 0;
    }
    // Each phase has its own bound. The count goes up before the field runs, so the field that
    // passes the bound is already shown and the message takes one off.
    if (skip_.load() != 0 && ++skip_fields_ > (skip_.load() == 1 ? kSkipToLoad : kSkipToFrame)) {
        std::fprintf(stderr, "game: the boot ran %u fields %s; shown from here\n", skip_fields_ - 1,
                     skip_.load() == 1 ? "without the main program's load" : "without a frame after it");
        skip_ = 0;
    }
    // Decided before the field runs: the field in which sink() ends the boot still counts as
    // unshown, and its sound is dropped.
    const bool shown = skip_.load() == 0;
    // A request made during the boot is left pending until booting ends, then holds the TEST
    // switch for ten fields.
    if (!booting.load() && service_request.exchange(0)) test_fields_ = 10;
    board_.maple.inputs[0] = inputs[0].load() | (test_fields_ > 0 ? kTestBit : 0u);
    if (test_fields_ > 0) --test_fields_;
    board_.maple.inputs[1] = inputs[1].load();
    if (before_field) before_field();
    board_.cpu.running = 1;
    board_.cpu.run();
    if (on_samples && shown) on_samples(samples_);
    // Cleared even when not handed on, or the boot's sound would come out with the first shown
    // field.
    samples_.clear();
    if (wants_restart && !restarted_ && wants_restart()) {
        // Set first and never cleared here, so the board is restarted this way at most once.
        restarted_ = true;
        restart_board();
    }
    return shown;
}

void GameThread::restart_board() {
    std::fprintf(stderr, "game: the backup memory was repaired; starting the board again\n");
    // The SRAM is copied out before the reset and written back after it, so the repaired contents
    // last into the new start.
    std::vector<uint8_t> sram(board_.sram, board_.sram + sizeof board_.sram);
    std::memcpy(board_.main_eeprom, board_.maple.eeprom, sizeof board_.main_eeprom);
    board_.reset();
    std::memcpy(board_.sram, sram.data(), sram.size());
    generation.fetch_add(1);
    power_on();
    if (rec_ && make_rec) {
        rec_ = make_rec();
        board_.cpu.rec = rec_.get();
    }
}

void GameThread::sink(const naomi2::Ta::Frame& f) {
    // In the unshown boot, a frame once the main program is in RAM (looked
    // at here too, so a game that draws in the field the copy ended in is
    // shown from that frame) ends it and is shown as the game's first.
    bool first_after_boot = false;
    if (skip_.load() == 1 && naomi2::main_program_loaded(board_)) skip_ = 2;
    if (skip_.load() == 1) return;
    if (skip_.load() == 2) {
        skip_ = 0;
        booting = 0;
        first_after_boot = true;
    }
    std::unique_ptr<DrawRecord> r = frames_.take_free();
    r->generation = generation.load();
    r->field = field_count_;  // read on the game thread, which alone writes it
    // The exchange marks only the first frame after power_on() as the boot frame; one that ended
    // an unshown boot is never marked.
    r->boot = !first_after_boot && booting.exchange(0) != 0;
    r->frame = f;
    if (fill_record) fill_record(*r);
    bring_vram_up_to_date(board_, *r);
    // Read before the push, which leaves r empty.
    const bool boot = r->boot;
    frames_.push(std::move(r));
    if (on_frame && !boot) on_frame();
}

}  // namespace frontend
