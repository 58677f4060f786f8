#pragma once
// A GPU raster for tests: each picture is prepared like a GPU picture, drawn
// with the CPU raster into its slot, and completed on demand, so the slots
// and the hand-back of pictures are tested without a GPU.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "render/gpu/gpu_prep.h"
#include "render/gpu/gpu_slots.h"

namespace qvtest {

class TestRaster : public naomi2::rend::SlotRaster {
public:
    // Switches a test sets between draws.
    bool idle = true;           // is_idle's answer
    bool fail_draws = false;    // each draw fails after its slot was taken
    bool no_downsample = false; // the downsampling step cannot be made

    naomi2::rend::GpuPrep prep;
    std::vector<int32_t> factors;  // the supersampling factor of each draw
    std::vector<uint64_t> keys;    // picture_key of each draw

    ~TestRaster() override;
    void draw(const naomi2::rend::Scene& scene, const uint8_t* regs, const uint8_t* vram,
              naomi2::rend::TextureCache& textures, uint32_t* pixels, int32_t width, int32_t height,
              const naomi2::rend::RasterParams& params) override;
    bool is_idle() override { return idle; }
    bool lights_vertices() override { return false; }
    bool shares_device() override { return false; }

    // The completion path: completes the oldest asynchronous picture (any
    // thread). False when none is waiting.
    bool complete_one();
    // Blocks until `n` asynchronous pictures wait for completion.
    void wait_for_async(size_t n);
    uint32_t slot_waits();
    uint32_t free_waits();

private:
    std::mutex async_mutex_;
    std::condition_variable async_cv_;
    std::deque<int> async_;

    bool wait_and_read(naomi2::rend::FlightSlot&) override { return true; }
    void start_async(int i) override;
};

// Spins (yielding) until `done` answers true.
template <class F>
void spin_until(F&& done) {
    while (!done()) std::this_thread::yield();
}

}  // namespace qvtest
