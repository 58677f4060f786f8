// Slot choice, release and the three ways a picture comes back.
#include "render/gpu/gpu_slots.h"

#include "render/gpu/gpu_prep.h"

namespace naomi2::rend {

// Lends out three picture slots and brings each picture back by one of three routes. A raster
// takes a slot, submits its work and calls hand_off, which finishes the picture on the spot,
// queues the slot number for finish_oldest, or starts the completion path that ends in
// complete_async. Those routes meet in finish_slot followed by release_slot. The mutex guards the
// busy flags and wait counters; the completion path leaves queue_ alone.
int SlotRaster::take_slot() {
    for (;;) {
        std::unique_lock<std::mutex> lock(mutex_);
        for (int i = 0; i < kSlots; ++i)
            if (!slots_[i].busy) {
                slots_[i].busy = 1;
                return i;
            }
        // The lock is dropped first because finish_oldest ends in release_slot, which takes the
        // same non-recursive mutex.
        if (!queue_.empty()) {
            lock.unlock();
            finish_oldest();
            continue;
        }
        ++slot_waits_;
        released_.wait(lock);
    }
}

int SlotRaster::take_slot_for(uint32_t* output, int32_t width, int32_t height, const RasterParams& params) {
    const int i = take_slot();
    FlightSlot& s = slots_[i];
    s.output = output;
    s.width = width;
    s.height = height;
    s.params = params;
    s.target = params.target;
    s.key = picture_key;
    s.hook = params.deliver_async ? on_done : nullptr;
    return i;
}

void SlotRaster::release_slot(int i) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        slots_[i].busy = 0;
    }
    // Callers of take_slot and wait_all_free share this condition variable, so waking a single
    // waiter could pick one whose condition still fails.
    released_.notify_all();
}

void SlotRaster::wait_all_free() {
    std::unique_lock<std::mutex> lock(mutex_);
    auto all_free = [&] {
        for (const FlightSlot& s : slots_)
            if (s.busy) return false;
        return true;
    };
    if (all_free()) return;
    ++free_waits_;
    released_.wait(lock, all_free);
}

void SlotRaster::finish_slot(FlightSlot& s) {
    const bool read = !s.failed && wait_and_read(s);
    if (read && !s.target && s.output) finish_read_back(s.output, s.pixels.data(), s.width, s.height, s.params);
    s.failed = 0;
}

void SlotRaster::finish_oldest() {
    if (queue_.empty()) return;
    const int i = queue_.front();
    queue_.pop_front();
    finish_slot(slots_[i]);
    release_slot(i);
}

uint32_t SlotRaster::in_flight() { return uint32_t(queue_.size()); }

void SlotRaster::drain() {
    while (!queue_.empty()) finish_oldest();
    wait_all_free();
}

void SlotRaster::hand_off(int i) {
    FlightSlot& s = slots_[i];
    if (s.params.deliver_async && s.hook) {
        start_async(i);
    } else if (s.params.pipelined) {
        queue_.push_back(i);
    } else {
        finish_slot(s);
        release_slot(i);
    }
}

void SlotRaster::complete_async(int i) {
    FlightSlot& s = slots_[i];
    finish_slot(s);
    const uint64_t key = s.key;
    // Key and hook are taken out beforehand, since a released slot may be refilled at once.
    std::function<void(unsigned long long)> hook = std::move(s.hook);
    s.hook = nullptr;
    // Reported before the slot is free, so that a drain that returns has
    // seen every key of its pictures reported.
    if (hook) hook(key);
    release_slot(i);
}

}  // namespace naomi2::rend
