#pragma once
// The game thread: runs the board field by field up to the budget the main
// loop raises, answers holds, pushes each field's sound and hands each
// captured frame to the drawing thread as a pooled drawing record.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "board/ta/ta.h"

namespace naomi2 {
class Board;
}
namespace sh4 {
class Recompiler;
}

namespace frontend {

// One captured frame and the video memory of its moment.
struct DrawRecord {
    uint64_t generation = 0;  // bumped by a board reset
    uint64_t field = 0;
    bool boot = false;        // the first frame after a reset
    naomi2::Ta::Frame frame;
    std::vector<uint8_t> vram;  // 16 MiB, brought up to date from the page stamps
    uint32_t copied_stamp = 0;  // the board's stamp counter at this record's last copy
    std::vector<uint32_t> stamps;  // the board's page stamps at that copy (empty: not known)
    uint8_t game_wide = 0;
    float game_aspect = 4.0f / 3.0f;
};

// The frame sink's records: a few pooled, the newest waiting for the
// drawing thread. When the drawing thread falls behind the oldest waiting
// record is dropped (the game never waits for the picture).
class FrameQueue {
public:
    static constexpr size_t kPool = 3;
    // Game thread: a record to fill (a free one, else the oldest waiting).
    std::unique_ptr<DrawRecord> take_free();
    void push(std::unique_ptr<DrawRecord> r);
    // Drawing thread: waits for a record or the end; null at the end.
    std::unique_ptr<DrawRecord> pop();
    void give_back(std::unique_ptr<DrawRecord> r);
    void stop();
    // Drops the records waiting for the drawing thread (a new shape of picture comes).
    void drop_waiting();
    size_t dropped() const { return dropped_; }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::unique_ptr<DrawRecord>> ready_, free_;
    size_t made_ = 0, dropped_ = 0;
    bool stopped_ = false;
};

// Joins a thread once it has raised `ended`, waiting at most limit_ms;
// false (the thread left running) when it did not end in time.
bool join_within(std::thread& t, const std::atomic<bool>& ended, int limit_ms);

// Copies the pages stamped since the record's last copy.
void bring_vram_up_to_date(naomi2::Board& board, DrawRecord& r);

class GameThread {
public:
    // Called on the game thread after every field with the field's samples
    // (interleaved L, R; may be empty).
    std::function<void(std::vector<int16_t>&)> on_samples;
    // Called on the game thread before every field (the offline hook's inputs).
    std::function<void()> before_field;
    // Called after a field; true asks for the first-start restart.
    std::function<bool()> wants_restart;
    // Fills the game's own facts into a new drawing record (game thread).
    std::function<void(DrawRecord&)> fill_record;
    // Makes the recompiler again after a restart (null: interpreted).
    std::function<std::unique_ptr<sh4::Recompiler>()> make_rec;
    // Called on the game thread for each record handed on that is not a
    // boot frame.
    std::function<void()> on_frame;

    GameThread(naomi2::Board& board, FrameQueue& frames);
    ~GameThread();
    GameThread(const GameThread&) = delete;
    GameThread& operator=(const GameThread&) = delete;

    void start(std::unique_ptr<sh4::Recompiler> rec);
    // Main thread: lets the game run up to `fields` (never lowers it).
    void allow(uint64_t fields);
    uint64_t field_count();
    // Every field run since the start, counts put back to 0 included.
    uint64_t fields_run();
    // Holds the game between fields; false when quitting ended the wait.
    bool hold();
    void release();
    // Whether a hold is asked for (under the game mutex).
    bool hold_requested();
    // Fields the main thread ran itself while the game was held.
    void add_fields(uint64_t n);
    // After online play: the count and its budget from 0, booting again.
    void restart_count();
    // The board was just reset (a power-on): its first frame is the boot
    // frame, and with skip_boot raised the boot runs unshown (below).
    // Main thread while the game is held, or the game thread itself.
    void power_on();
    // Whether the boot is being run unshown now (the main loop's pacing
    // counts from its end).
    bool skipping_boot() const { return skip_.load() != 0; }
    // While held: a fresh recompiler for the board, when one is in use.
    void fresh_recompiler();
    // While held: the board's samples of the fields the main thread ran.
    std::vector<int16_t>& held_samples() { return samples_; }
    // Ends the thread; waits up to `limit_ms`; false when it did not end.
    bool stop(int limit_ms);

    std::atomic<uint32_t> inputs[2] = {0, 0};
    std::atomic<uint8_t> booting{1};
    // The PC play style's rule, read at each power-on: the board runs as
    // fast as it can, with no picture and no sound handed on, until the
    // first frame captured once the game's main program is in RAM (at most
    // 1,800 fields to get there, and 600 more to that frame: a game draws
    // soon after it starts). The fields it runs are not counted in
    // field_count.
    std::atomic<uint8_t> skip_boot{0};
    static constexpr uint32_t kSkipToLoad = 1800, kSkipToFrame = 600;
    // Raised by the arcade-settings row: once the game's own program has
    // drawn (the boot frame is past), TEST is held for 10 fields.
    std::atomic<uint8_t> service_request{0};
    std::atomic<uint64_t> generation{0};
    bool recompiled() const { return rec_ != nullptr; }
    // The recompiler the game ran with (none when interpreted); read it
    // only once the thread has stopped.
    const sh4::Recompiler* recompiler() const { return rec_.get(); }

private:
    void run();
    // One field; false when it ran in the unshown boot.
    bool run_field();
    void sink(const naomi2::Ta::Frame& f);
    void restart_board();

    naomi2::Board& board_;
    FrameQueue& frames_;
    std::unique_ptr<sh4::Recompiler> rec_;
    std::vector<int16_t> samples_;
    std::mutex m_;
    std::condition_variable cv_;
    uint64_t field_count_ = 0, budget_ = 0, retired_ = 0;
    bool quit_requested_ = false, hold_requested_ = false, held_ = false;
    std::atomic<bool> ended_{false};
    bool restarted_ = false;
    // 0 shown, 1 to the main program's load, 2 to the first frame after it.
    std::atomic<int> skip_{0};
    uint32_t skip_fields_ = 0;
    int test_fields_ = 0;
    int64_t stats_ns_ = 0;
    std::thread thread_;
};

}  // namespace frontend
