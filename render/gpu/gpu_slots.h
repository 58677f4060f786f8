#pragma once
// The three in-flight slots every GPU raster keeps, and the hand-back of a
// finished picture: at once, through finish_oldest (pipelined), or on the
// raster's completion path through on_done (asynchronous).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "render/gpu/gpu_raster.h"
#include "render/renderer.h"

namespace naomi2::rend {

struct FlightSlot {
    uint32_t* output = nullptr;  // the picture's output buffer
    int32_t width = 0, height = 0;
    RasterParams params;
    void* target = nullptr;
    uint64_t key = 0;
    double submitted_ms = 0;
    // Set when the draw failed after submission was promised: the output
    // keeps its previous content, but the picture is still handed back.
    uint8_t failed = 0;
    uint8_t busy = 0;  // under the raster's mutex only
    std::function<void(unsigned long long)> hook;  // asynchronous pictures
    std::vector<uint32_t> pixels;  // the picture as read back
};

// A GpuRaster with the slots, their mutex and condition variable and the
// in-flight queue. A raster takes a slot with take_slot, fills and submits
// it, then calls hand_off; it says how to wait for a picture and how to
// start the completion path.
class SlotRaster : public GpuRaster {
public:
    static constexpr int kSlots = 3;

    void finish_oldest() override;
    uint32_t in_flight() override;
    void drain() override;
    bool can_deliver_async() override { return true; }

protected:
    FlightSlot slots_[kSlots];
    std::mutex mutex_;
    std::condition_variable released_;
    std::deque<int> queue_;  // pipelined slot numbers, oldest first
    // Times take_slot and wait_all_free had to wait (under the mutex), so
    // a test can tell that a caller is blocked.
    uint32_t slot_waits_ = 0;
    uint32_t free_waits_ = 0;

    // The first free slot of 0, 1, 2, marked busy. With all busy: finishes
    // the oldest queued picture, or waits for the completion path.
    int take_slot();
    // take_slot, then the slot filled with the picture's output, size,
    // parameters, target, key and (for asynchronous delivery) the hook.
    int take_slot_for(uint32_t* output, int32_t width, int32_t height, const RasterParams& params);
    // Clears the busy flag and wakes every waiter.
    void release_slot(int i);
    // Waits until the three slots are free. Derived destructors call it
    // (after drain) before their objects go.
    void wait_all_free();
    // After the slot's picture was submitted (or failed): hands it back
    // by the slot's params.
    void hand_off(int i);
    // The completion path's end: finishes the slot, frees it and reports
    // its key through the slot's own copy of the hook.
    void complete_async(int i);

    // Waits until the slot's picture is done on the GPU and fills
    // slot.pixels (width x height); false when it failed.
    virtual bool wait_and_read(FlightSlot& slot) = 0;
    // Starts the completion path for an asynchronous slot; it ends in
    // complete_async.
    virtual void start_async(int i) = 0;

private:
    void finish_slot(FlightSlot& slot);
};

}  // namespace naomi2::rend
