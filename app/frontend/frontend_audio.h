#pragma once
// The game's sound through SDL2 audio: 44.1 kHz, signed 16-bit stereo. Each
// field's samples are pushed with the volume as gain and a small rate bend
// that holds about three fields queued; when the board falls behind the
// queue runs dry (silence), never a stall.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "app/frontend/frontend_rules.h"

namespace frontend {

class AudioOut {
public:
    static constexpr int kRate = 44100;
    static constexpr double kFieldPairs = 737.0;

    ~AudioOut();
    // Opens the device; false (and a log line) when there is none.
    bool open();
    void close();
    bool is_open() const { return device_ != 0; }
    // Game thread: one field's interleaved samples.
    void push(std::vector<int16_t>& samples);
    void pause(bool paused);
    std::atomic<int32_t> volume{100};
    uint64_t pushed_pairs() const { return pushed_; }
    // Tests: sees each field's samples before and after the gain.
    std::function<void(const std::vector<int16_t>&, const std::vector<int16_t>&)> watch;

private:
    uint32_t device_ = 0;
    Resampler resampler_;
    std::vector<int16_t> out_;
    std::vector<int16_t> before_;
    uint64_t pushed_ = 0;
};

}  // namespace frontend
