// The system block's record in a board snapshot: the PVR register block,
// the interrupt status and mask words, the register values and the line
// timing.
#include "board/system/holly.h"
#include "board/snapshot/snapshot_io.h"

namespace naomi2::snap {

namespace {
// SPG_LOAD's 10-bit fields at the slower pixel clock: at most 1,024 lines
// of 1,024 pixels, 15,170 cycles each.
constexpr uint32_t kMaxLines = 1024;
constexpr uint32_t kMaxCyclesPerLine = 15170;
constexpr uint32_t kNoLine = 0xFFFFFFFFu;
}  // namespace

void save_holly(Writer& w, const Holly& h) {
    w.value(h.pvr_regs);
    w.value(h.istnrm);
    w.value(h.istnrm2);
    w.value(h.istext);
    w.value(h.isterr);
    w.value(h.iml);
    w.count(h.registers.size());
    for (const auto& [key, reg] : h.registers) {
        w.value(key);
        w.value(reg.value);
    }
    w.value(h.cycles_per_line);
    w.value(h.cycles_per_field);
    w.value(h.lines_per_field);
    w.value(h.line);
    w.value(h.line_cycles);
}

bool load_holly(Reader& r, Holly& h) {
    if (!r.value(h.pvr_regs) || !r.value(h.istnrm) || !r.value(h.istnrm2) || !r.value(h.istext) ||
        !r.value(h.isterr) || !r.value(h.iml))
        return false;
    // The register table keeps its records (access rules and callbacks are
    // this board's own); only the values travel.
    uint64_t n = 0;
    if (!r.count(n, kMaxHollyRegisters)) return false;
    for (uint64_t i = 0; i < n; ++i) {
        uint32_t key = 0, value = 0;
        if (!r.value(key) || !r.value(value)) return false;
        auto it = h.registers.find(key);
        if (it == h.registers.end()) {
            // Keys this board lacks are added; a map grown past the limit
            // would make this board's own next snapshot unloadable.
            if (h.registers.size() >= kMaxHollyRegisters) return r.fail();
            Holly::Register fresh;
            fresh.value = value;
            h.registers.emplace(key, std::move(fresh));
        } else {
            it->second.value = value;
        }
    }
    // The line event divides by these and loops once per line passed, so
    // each stays within what the video registers can produce.
    if (!r.ranged(h.cycles_per_line, 0u, kMaxCyclesPerLine) ||
        !r.ranged(h.cycles_per_field, 0u, kMaxLines * kMaxCyclesPerLine) ||
        !r.ranged(h.lines_per_field, 1u, kMaxLines))
        return false;
    uint32_t line = 0;
    if (!r.value(line)) return false;
    if (line != kNoLine && line >= h.lines_per_field) return r.fail();
    h.line = line;
    return r.ranged(h.line_cycles, 0u, h.cycles_per_field + h.cycles_per_line);
}

}  // namespace naomi2::snap
