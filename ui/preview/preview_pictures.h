// The preview's timed pictures: how many a field gives, when each is due,
// and the queue the page takes them from. Callers hold the preview's mutex
// around every function that takes a Pictures.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

namespace vf4preview {

inline constexpr int64_t kFieldNs = 16733601;           // one field at 59.76 Hz
inline constexpr int64_t kFirstDueNs = 12550200;        // first picture of a field
inline constexpr double kFieldNsExact = 16733601.070950469;

// In-betweens for a frame: the page's pictures per field (clamped to 1..4)
// only when this frame follows the last drawn one without a gap in the same
// run and does not render into texture memory; else one.
int pictures_for_frame(int32_t drawn_run, uint32_t first_drawn_field, bool to_texture, int32_t drawn_field,
                       uint32_t field_count, int per_field);
// When in-between i (1..n) of a field that started at `field_start` is due.
int64_t picture_due(int64_t field_start, int i, int n);

struct Picture {
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    int64_t due = 0;
    uint64_t key = 0;
    uint64_t request = 0;
    float fraction = 1.0f;
    uint8_t done = 0;
    uint8_t capture = 0;
};

struct Pictures {
    std::vector<uint32_t> shown_pixels;
    uint32_t shown_width = 0, shown_height = 0;
    float shown_fraction = 1.0f;
    uint64_t picture_number = 0;
    uint64_t finished = 0;  // pictures drawn to the end, taken or not
    std::deque<Picture> queue;
    std::vector<uint64_t> early_keys;
    std::vector<std::vector<uint32_t>> pixel_pool;
    std::vector<uint32_t> ready_pixels;
    uint32_t ready_width = 0, ready_height = 0;
};

// Queues a drawn picture. `in_flight`: the GPU still draws it, so it is done
// now only when its key already came back. `taken` is the request the thread
// works on; the ready picture sets `state` to 3.
void queue_picture(Pictures& p, Picture&& pic, bool in_flight, uint64_t taken, std::atomic<int32_t>& state);
// The renderer finished the picture with `key`.
void picture_done(Pictures& p, uint64_t key, uint64_t taken, std::atomic<int32_t>& state);
// Moves the front picture into the shown one. The queue must not be empty.
void take_picture(Pictures& p);
// A spare pixel buffer of `count` pixels (from the pool when it has one).
std::vector<uint32_t> spare_pixels(Pictures& p, size_t count);

}  // namespace vf4preview
