// Steady-state rendering allocates nothing: list data moves between list
// sets, the frame and the buffer pool without new storage.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/board/ta/ta_rig.h"

namespace {
// Counts calls of the global operator new while the same frame is rendered over and over. The
// counter is read after 30 warm-up frames and again after 30 more, and both readings must match.
// Input packets are built beforehand and the sink adds up sizes without copying, so the test's own
// work stays out of the count.
std::atomic<long> g_allocations{0};
}

// Counting replacements of the global allocation functions.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken for a failure here, so a size of zero asks
    // for one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using qvtest::TaList;
using qvtest::TaRig;
using qvtest::TaStream;

TEST(TaAlloc, SteadyStateRenderingAllocatesNothing) {
    TaRig rig;
    rig.ta.capture = 1;
    size_t delivered = 0;
    rig.ta.frame_sink = [&delivered](const naomi2::Ta::Frame& f) {
        delivered += f.fifo.size() + f.geometry.size();
    };
    rig.one_tile_setup();
    TaStream s;
    s.polygon(TaList::opaque).strip(40).end_of_list();
    auto packets = s.packets();
    std::vector<uint8_t> geometry;
    qvtest::append(geometry, qvtest::geometry_packet(0));
    qvtest::append(geometry, s.bytes());

    auto frame = [&] {
        rig.list_init();
        for (const auto& p : packets) rig.ta.fifo_write(p.data());
        rig.window(geometry);
        rig.start_render();
        // 4000 ticks are 1,792,000 cycles, longer than the 1,500,000 a render takes, so a frame is
        // finished before the next begins.
        rig.ticks(4000);
    };
    for (int i = 0; i < 30; ++i) frame();
    // The rig's own logs must not grow inside the measured frames.
    rig.raised.reserve(rig.raised.size() + 1000);
    rig.stamped_pages.reserve(rig.stamped_pages.size() + 1000);
    long before = g_allocations.load();
    for (int i = 0; i < 30; ++i) frame();
    long during = g_allocations.load() - before;
    EXPECT_EQ(during, 0);
    // Without delivered data the zero above would prove nothing.
    EXPECT_GT(delivered, 0u);
}

}  // namespace
