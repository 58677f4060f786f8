/*
 * draw notes each picture's factor and key, takes a slot, fills it through the CPU raster at the
 * picture's own size and passes it to hand_off. Slots given to start_async queue in async_ under
 * async_mutex_ until complete_one, on whichever thread calls it, takes the oldest.
 */
#include "tests/render/gpu/test_raster.h"

#include <thread>

#include "render/raster/cpu_raster.h"

namespace qvtest {

using namespace naomi2::rend;

TestRaster::~TestRaster() {
    // The completion path of this raster is the test itself; whatever it
    // left waiting is completed here so the slots can be freed.
    while (complete_one()) {}
    drain();
}

void TestRaster::draw(const Scene& scene, const uint8_t* regs, const uint8_t* vram, TextureCache& textures,
                      uint32_t* pixels, int32_t width, int32_t height, const RasterParams& params) {
    int32_t e = supersample_factor(params.antialias, width, height);
    if (e > 1 && no_downsample) e = 1;
    prep.prepare(scene, regs, vram, textures, width, height, params, e);
    factors.push_back(prep.factor);
    keys.push_back(picture_key);

    const int i = take_slot_for(pixels, width, height, params);
    FlightSlot& s = slots_[i];
    s.failed = fail_draws;
    // A failed draw leaves the slot's pixels untouched but still goes through hand_off, so the
    // failure takes the same path as a picture.
    if (!s.failed) {
        s.pixels.assign(size_t(width) * size_t(height), params.border_colour);
        cpu_raster_picture(scene, regs, vram, textures, s.pixels.data(), uint32_t(width), uint32_t(height),
                           params);
    }
    gpu_ms = 0.25;
    hand_off(i);
}

void TestRaster::start_async(int i) {
    {
        std::lock_guard<std::mutex> lock(async_mutex_);
        async_.push_back(i);
    }
    async_cv_.notify_all();
}

bool TestRaster::complete_one() {
    int i;
    {
        std::lock_guard<std::mutex> lock(async_mutex_);
        if (async_.empty()) return false;
        i = async_.front();
        async_.pop_front();
    }
    // async_mutex_ is released by now, so start_async can queue another picture while this one
    // completes.
    complete_async(i);
    return true;
}

void TestRaster::wait_for_async(size_t n) {
    std::unique_lock<std::mutex> lock(async_mutex_);
    // The count is tested before sleeping, so pictures queued earlier count and an n of 0 returns
    // at once.
    async_cv_.wait(lock, [&] { return async_.size() >= n; });
}

uint32_t TestRaster::slot_waits() {
    std::lock_guard<std::mutex> lock(mutex_);
    return slot_waits_;
}

uint32_t TestRaster::free_waits() {
    std::lock_guard<std::mutex> lock(mutex_);
    return free_waits_;
}

}  // namespace qvtest
