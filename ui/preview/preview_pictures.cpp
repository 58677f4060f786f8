/*
 * Keeps drawn pictures in order from the renderer to the page. queue_picture adds them at the back
 * and picture_done marks them by key, in whichever order the two calls come; take_picture removes
 * the front one. Pixel buffers go round through the pool instead of being allocated for each
 * picture.
 */
#include "ui/preview/preview_pictures.h"

#include <algorithm>

namespace vf4preview {

namespace {

void complete(Pictures& p, Picture& pic, uint64_t taken, std::atomic<int32_t>& state) {
    if (!pic.done)
        ++p.finished;
    pic.done = 1;
    // Only the first finished capture of the current request becomes the ready picture; a late one
    // from an older request just counts as finished. The pixels are copied because the queue still
    // has to show them.
    if (pic.capture && p.ready_pixels.empty() && pic.request == taken) {
        p.ready_pixels = pic.pixels;
        p.ready_width = pic.width;
        p.ready_height = pic.height;
        state.exchange(3);
    }
}

}  // namespace

int pictures_for_frame(int32_t drawn_run, uint32_t first_drawn_field, bool to_texture, int32_t drawn_field,
                       uint32_t field_count, int per_field) {
    // With drawn_field 99, field 100 gets the full count, while field 102 follows a gap and gets
    // one picture.
    if (drawn_run == static_cast<int32_t>(first_drawn_field) && !to_texture &&
        static_cast<int64_t>(drawn_field) + 1 == static_cast<int64_t>(field_count))
        return std::clamp(per_field, 1, 4);
    return 1;
}

int64_t picture_due(int64_t field_start, int i, int n) {
    // With n = 2 the step is 8366800, so the second picture is due 20917000 ns after the field's
    // start, already inside the next field.
    const int64_t step = static_cast<int64_t>(kFieldNsExact / n);
    return field_start + kFirstDueNs + (i - 1) * step;
}

void queue_picture(Pictures& p, Picture&& pic, bool in_flight, uint64_t taken, std::atomic<int32_t>& state) {
    p.queue.push_back(std::move(pic));
    Picture& q = p.queue.back();
    if (!in_flight) {
        complete(p, q, taken, state);
    } else {
        auto it = std::find(p.early_keys.begin(), p.early_keys.end(), q.key);
        if (it != p.early_keys.end()) {
            p.early_keys.erase(it);
            complete(p, q, taken, state);
        }
    }
    // Keys that never meet a picture would pile up here; at 65 only the newest 32 stay.
    if (p.early_keys.size() > 64)
        p.early_keys.erase(p.early_keys.begin(), p.early_keys.end() - 32);
    // Drops the oldest pictures down to 8 when nobody takes them. An unfinished front stops this,
    // since its pixels may still be written.
    while (p.queue.size() >= 9 && p.queue.front().done) {
        p.pixel_pool.push_back(std::move(p.queue.front().pixels));
        p.queue.pop_front();
    }
}

void picture_done(Pictures& p, uint64_t key, uint64_t taken, std::atomic<int32_t>& state) {
    for (Picture& q : p.queue)
        if (q.key == key) {
            complete(p, q, taken, state);
            return;
        }
    // The renderer was faster than the queueing; queue_picture will look for this key.
    p.early_keys.push_back(key);
}

void take_picture(Pictures& p) {
    if (!p.shown_pixels.empty())
        p.pixel_pool.push_back(std::move(p.shown_pixels));
    Picture& f = p.queue.front();
    p.shown_pixels = std::move(f.pixels);
    p.shown_width = f.width;
    p.shown_height = f.height;
    p.shown_fraction = f.fraction;
    ++p.picture_number;
    p.queue.pop_front();
}

std::vector<uint32_t> spare_pixels(Pictures& p, size_t count) {
    std::vector<uint32_t> v;
    if (!p.pixel_pool.empty()) {
        v = std::move(p.pixel_pool.back());
        p.pixel_pool.pop_back();
    }
    // A reused buffer keeps its old pixels, so the drawing has to cover the whole picture.
    v.resize(count);
    return v;
}

}  // namespace vf4preview
