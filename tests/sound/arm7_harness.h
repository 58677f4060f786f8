#pragma once
// Test harness for the ARM7: the flat bus of arm7_flat_bus.h, the named
// snippets of arm7_cases.s, and single-stepping.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "sound/arm7.h"
#include "tests/sound/arm7_flat_bus.h"
#include "tests/support/programs.h"

QV_PROGRAM(arm7_cases);

namespace arm7_test {

using FlatBus = FlatBusOf<0xA5A5A5A5u>;

// The snippets of arm7_cases.s by name: each starts with a marker word and
// its NUL-terminated name, padded to a word, then its instructions.
inline const std::map<std::string, std::vector<uint32_t>>& snippets() {
    static const std::map<std::string, std::vector<uint32_t>> all = [] {
        constexpr uint32_t MARKER = 0xCA5EC0DE;
        std::map<std::string, std::vector<uint32_t>> out;
        const auto* p = qv_prog_arm7_cases.data;
        const size_t n = qv_prog_arm7_cases.size / 4;
        auto at = [&](size_t i) {
            uint32_t v;
            std::memcpy(&v, p + 4 * i, 4);
            return v;
        };
        std::vector<uint32_t>* current = nullptr;
        for (size_t i = 0; i < n; ++i) {
            if (at(i) == MARKER) {
                const char* name = reinterpret_cast<const char*>(p + 4 * (i + 1));
                size_t len = strnlen(name, (n - i - 1) * 4);
                current = &out[std::string(name, len)];
                i += (len + 4) / 4;  // the name with its NUL, in words
                continue;
            }
            if (current) current->push_back(at(i));
        }
        return out;
    }();
    return all;
}

inline const std::vector<uint32_t>& snippet(const std::string& name) {
    auto it = snippets().find(name);
    if (it == snippets().end()) {
        ADD_FAILURE() << "no snippet " << name;
        static const std::vector<uint32_t> none;
        return none;
    }
    return it->second;
}

// A single instruction snippet.
inline uint32_t insn(const std::string& name) {
    const auto& s = snippet(name);
    EXPECT_EQ(s.size(), 1u) << name;
    return s.empty() ? 0 : s[0];
}

// A processor fresh from reset, released, on the bus.
inline void start(arm7::Cpu& c, FlatBus& bus, uint32_t pc = 0) {
    c.bus = &bus;
    c.reset();
    c.write_reset(false);
    c.pc = pc;
}

// Run exactly one instruction boundary through the run slice; returns the
// cycles it cost.
inline int32_t step(arm7::Cpu& c) {
    c.budget = arm7::SLICE_CYCLES - 1;
    c.run_slice();
    return c.budget + 1;
}

// Run instructions until pc reaches `end` (or a bound); returns the cycles.
inline int32_t run_to(arm7::Cpu& c, uint32_t end, int limit = 64) {
    int32_t cycles = 0;
    for (int i = 0; i < limit && c.pc != end && c.running; ++i) cycles += step(c);
    EXPECT_EQ(c.pc, end);
    return cycles;
}

inline std::string hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%08X", v);
    return b;
}

struct Reg {
    int n;
    uint32_t value;
};
struct Word {
    uint32_t address;
    uint32_t value;
};

// One table row: a snippet run at an address from a given state, and what
// must hold afterwards. Rd fields can be patched for forms gas refuses.
struct Case {
    const char* name;               // snippet in arm7_cases.s
    uint32_t at = 0x1000;           // where it is loaded and started
    int32_t mode = arm7::MODE_SVC;  // mode it runs in
    uint32_t flags = 0;
    std::vector<Reg> regs = {};
    std::vector<Word> mem = {};
    int rd = -1;                    // >= 0: replace the Rd field (bits 15-12)
    std::vector<Reg> want_regs = {};
    int64_t want_flags = -1;        // -1: flags must be unchanged
    std::vector<Word> want_mem = {};
    int64_t want_pc = -1;           // -1: the instruction after the snippet
    int32_t want_cycles = 0;        // 0: not checked
};

inline void run_case(const Case& k) {
    SCOPED_TRACE(k.name);
    FlatBus bus;
    arm7::Cpu c;
    start(c, bus, k.at);
    if (k.mode != arm7::MODE_SVC) c.switch_mode(uint32_t(k.mode), true);
    std::vector<uint32_t> code = snippet(k.name);
    if (k.rd >= 0)
        for (auto& w : code) w = (w & ~0xF000u) | (uint32_t(k.rd) << 12);
    bus.load(k.at, code);
    for (const auto& w : k.mem) bus.set_word(w.address, w.value);
    for (const auto& r : k.regs) c.r[r.n] = r.value;
    c.flags = k.flags;
    int32_t cycles = 0;
    for (size_t i = 0; i < code.size(); ++i) cycles += step(c);
    for (const auto& r : k.want_regs) EXPECT_EQ(hex(c.r[r.n]), hex(r.value)) << "r" << r.n;
    EXPECT_EQ(hex(c.flags), hex(k.want_flags < 0 ? k.flags : uint32_t(k.want_flags)));
    for (const auto& w : k.want_mem)
        EXPECT_EQ(hex(bus.word(w.address)), hex(w.value)) << "at " << hex(w.address);
    const uint32_t end = k.at + 4 * uint32_t(code.size());
    EXPECT_EQ(hex(c.pc), hex(k.want_pc < 0 ? end : uint32_t(k.want_pc)));
    if (k.want_cycles) {
        EXPECT_EQ(cycles, k.want_cycles);
    }
    EXPECT_EQ(c.mode, k.mode);
}


}  // namespace arm7_test
