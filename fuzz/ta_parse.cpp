// Fuzzes the geometry parser with random area-10 contents: the input is the
// area-10 RAM image and also the stream of window packets, so calls, jumps
// and transfers point into fuzzed data. Every parse must end (ParseError at
// worst) and leave well-formed geometry records.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/ta/ta.h"
#include "cpu/scheduler.h"

namespace {

constexpr uint32_t kArea10 = 0x10000;
constexpr uint32_t kSystem = 0x10000;

void check_records(const std::vector<uint8_t>& g) {
    size_t at = 0;
    while (at < g.size()) {
        if (g.size() - at < 5) std::abort();
        uint8_t kind = g[at] & 0x7F;
        if (kind > 3 || (g[at] & 0x80 && g[at] != (kind | 0x80))) std::abort();
        uint32_t n;
        std::memcpy(&n, &g[at + 1], 4);
        if (g.size() - at - 5 < n) std::abort();
        at += 5 + n;
    }
}

struct Rig {
    std::vector<uint8_t> texture = std::vector<uint8_t>(naomi2::Ta::kTextureRamSize);
    std::vector<uint8_t> area10 = std::vector<uint8_t>(kArea10);
    std::vector<uint8_t> system = std::vector<uint8_t>(kSystem);
    std::vector<uint8_t> pvr = std::vector<uint8_t>(naomi2::Ta::kPvrRegsSize);
    naomi2::Scheduler scheduler;
    naomi2::Ta ta;
    uint32_t sar2 = 0;

    Rig() {
        ta.texture_ram = texture.data();
        ta.area10_ram = area10.data();
        ta.system_ram = system.data();
        ta.area10_ram_size = kArea10;
        ta.system_ram_size = kSystem;
        ta.parse_byte_limit = 0x100000;
        ta.stamp_texture = [](uint32_t offset, uint32_t length) {
            if (offset >= naomi2::Ta::kTextureRamSize ||
                length > naomi2::Ta::kTextureRamSize - offset)
                std::abort();
        };
        ta.source_address = [this] { return sar2; };
        ta.pvr_regs = pvr.data();
        ta.raise_interrupt = [](int bit) {
            if (bit < 0 || bit > 21) std::abort();
        };
        ta.scheduler = &scheduler;
        ta.init();
        ta.capture = 1;
        ta.frame_sink = [](const naomi2::Ta::Frame& f) { check_records(f.geometry); };
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Rig rig;
    naomi2::Ta& ta = rig.ta;
    ta.reset();
    ta.frame.geometry.clear();
    std::memset(rig.area10.data(), 0, kArea10);
    size_t n = size < kArea10 ? size : kArea10;
    if (n) std::memcpy(rig.area10.data(), data, n);
    if (size >= 4) std::memcpy(&rig.sar2, data, 4);

    // With a list set open, records land in it and STARTRENDER hands them
    // over; without one they go to the frame.
    uint32_t region = 0x1000;
    std::memcpy(&rig.pvr[naomi2::Ta::REGION_BASE], &region, 4);
    uint32_t ol = 0x2000;
    std::memcpy(&rig.pvr[naomi2::Ta::TA_OL_BASE], &ol, 4);
    uint32_t alloc = 1;
    std::memcpy(&rig.pvr[naomi2::Ta::TA_ALLOC_CTRL], &alloc, 4);
    if (size && (data[0] & 1)) ta.pvr_write(naomi2::Ta::TA_LIST_INIT, 0x80000000u);

    // The input as window packets, at most 64 of them.
    size_t packets = n / 32 < 64 ? n / 32 : 64;
    for (size_t i = 0; i < packets; ++i) {
        for (uint32_t w = 0; w < 8; ++w) {
            uint32_t v;
            std::memcpy(&v, data + i * 32 + w * 4, 4);
            ta.window_write(w, v);
        }
    }
    check_records(ta.frame.geometry);
    for (const auto& s : ta.list_sets) check_records(s.geometry);

    // And the whole image parsed in place, as a call would.
    try {
        ta.parse(rig.area10.data(), uint32_t(n));
    } catch (const naomi2::ParseError&) {
    }
    ta.pvr_write(naomi2::Ta::STARTRENDER, 0);
    check_records(ta.frame.geometry);
    return 0;
}
