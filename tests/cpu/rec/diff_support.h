#pragma once
// Pieces shared by the differential tests that run a program on two boards,
// one interpreted and one with the recompiler.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "tests/support/programs.h"

namespace rec_diff {

// Where the test programs' main code starts.
constexpr uint32_t kMain = 0x0C000620;

using Vars = std::vector<std::pair<std::string, std::string>>;

// Sets environment switches for the lifetime of the object.
class Switches {
public:
    explicit Switches(Vars vars) : vars_(std::move(vars)) {
        for (const auto& [k, v] : vars_) setenv(k.c_str(), v.c_str(), 1);
    }
    ~Switches() {
        for (const auto& [k, v] : vars_) unsetenv(k.c_str());
    }
    Switches(const Switches&) = delete;
    Switches& operator=(const Switches&) = delete;

private:
    Vars vars_;
};

inline std::unique_ptr<naomi2::Board> board_running(const qv::Program& p) {
    // A boot ROM that is never run: the program is placed in RAM directly.
    auto b = std::make_unique<naomi2::Board>(std::vector<uint8_t>{0x09, 0x00, 0x09, 0x00},
                                             std::vector<uint8_t>{}, std::vector<uint8_t>{});
    b->reset();
    std::memcpy(b->system_ram.data() + (p.link_address & 0x1FFFFFF), p.data, p.size);
    b->cpu.pc = kMain;
    return b;
}

// The saved part of the processor record word by word, then the banks.
inline void expect_same_cpu(const sh4::Cpu& a, const sh4::Cpu& b, int field) {
    const size_t saved = offsetof(sh4::Cpu, executed) + sizeof a.executed;
    if (std::memcmp(&a, &b, saved) != 0) {
        const auto* x = reinterpret_cast<const uint32_t*>(&a);
        const auto* y = reinterpret_cast<const uint32_t*>(&b);
        for (size_t i = 0; i < saved / 4; ++i)
            EXPECT_EQ(x[i], y[i]) << "field " << field << ", processor byte offset " << 4 * i;
    }
    EXPECT_EQ(a.bank_rb, b.bank_rb) << "field " << field;
    EXPECT_EQ(a.bank_fr, b.bank_fr) << "field " << field;
}

}  // namespace rec_diff
