// The interpreter's idle-loop skip: boards run with the skip on and off
// must agree at every field end (processor record, instruction count, RAM,
// scheduler time), and loops that read anything but RAM and the status
// words that only events set are not skipped.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "board/board.h"
#include "tests/cpu/rec/diff_support.h"
#include "tests/support/programs.h"

QV_PROGRAM(rec_tmu);

namespace {

using namespace rec_diff;

// At 0: r1 = the word at 0x0C; then `loop: mov.l @r1,r0; tst r0,r0; b? loop`.
std::vector<uint8_t> poll_loop(uint16_t branch, uint32_t address) {
    const uint16_t code[] = {0xD102, 0x6012, 0x2008, branch, 0x0009, 0x0009,
                             static_cast<uint16_t>(address), static_cast<uint16_t>(address >> 16)};
    std::vector<uint8_t> bytes(sizeof code);
    std::memcpy(bytes.data(), code, sizeof code);
    return bytes;
}
// At 0: r1 = the word at 0x0C; `loop: mov.l @r1,r0; tst #8,r0; bt loop`
// until VBlank-in's status bit is set, then `bra .` for good.
std::vector<uint8_t> vblank_status_wait() {
    const uint16_t code[] = {0xD102, 0x6012, 0xC808, 0x89FC, 0xAFFE, 0x0009, 0x6900, 0xA05F};
    std::vector<uint8_t> bytes(sizeof code);
    std::memcpy(bytes.data(), code, sizeof code);
    return bytes;
}
constexpr uint16_t BT_LOOP = 0x89FC, BF_LOOP = 0x8BFC;
constexpr uint32_t ERROR_STATUS = 0xA05F6908;  // SB_ISTERR: stays 0
constexpr uint32_t RAM_WORD = 0x8C001000;   // stays 0
constexpr uint32_t TIMER_COUNT = 0xFFD8000C;  // TCNT0: not RAM

std::unique_ptr<naomi2::Board> board_with(const std::vector<uint8_t>& bios, const std::vector<uint8_t>& ram_code,
                                          uint32_t pc) {
    auto b = std::make_unique<naomi2::Board>(bios, std::vector<uint8_t>{}, std::vector<uint8_t>{});
    b->reset();
    if (!ram_code.empty()) std::memcpy(b->system_ram.data() + (pc & 0x1FFFFFF), ram_code.data(), ram_code.size());
    b->cpu.pc = pc;
    return b;
}

struct Case {
    const char* name;
    std::vector<uint8_t> bios;
    std::vector<uint8_t> ram_code;
    uint32_t pc;
    bool skipped;
};

TEST(IdleSkip, OnAndOffAgreeAtEveryFieldEnd) {
    const qv::Program& tmu = qv_prog_rec_tmu;
    const std::vector<uint8_t> tmu_image(tmu.data, tmu.data + tmu.size);
    const std::vector<uint8_t> nop_rom{0x09, 0x00, 0x09, 0x00};
    const Case cases[] = {
        {"RAM poll", nop_rom, poll_loop(BT_LOOP, RAM_WORD), 0x8C010000, true},
        {"boot ROM poll", poll_loop(BT_LOOP, RAM_WORD), {}, 0xA0000000, true},
        {"timer count poll", poll_loop(BF_LOOP, TIMER_COUNT), {}, 0xA0000000, false},
        {"interrupt error poll", poll_loop(BT_LOOP, ERROR_STATUS), {}, 0xA0000000, true},
        {"VBlank status wait", vblank_status_wait(), {}, 0xA0000000, true},
        {"RAM wait for interrupts", nop_rom, tmu_image, tmu.link_address, true},
    };
    for (const Case& k : cases) {
        auto on = board_with(k.bios, k.ram_code, k.pc);
        auto off = board_with(k.bios, k.ram_code, k.pc);
        if (k.pc == tmu.link_address) on->cpu.pc = off->cpu.pc = kMain;
        off->cpu.idle_skip = 0;
        for (int f = 0; f < 4; ++f) {
            on->cpu.run();
            off->cpu.run();
            expect_same_cpu(on->cpu, off->cpu, f);
            EXPECT_EQ(on->cpu.executed, off->cpu.executed) << k.name << " field " << f;
            EXPECT_TRUE(on->system_ram == off->system_ram) << k.name << " field " << f;
            EXPECT_EQ(on->scheduler.now(), off->scheduler.now()) << k.name << " field " << f;
        }
        EXPECT_EQ(off->cpu.idle_skipped, 0u) << k.name;
        if (k.skipped) {
            // Nearly all of the waiting is charged, not run.
            EXPECT_GT(on->cpu.idle_skipped * 10, on->cpu.executed * 9) << k.name;
        } else {
            EXPECT_EQ(on->cpu.idle_skipped, 0u) << k.name;
        }
    }
}

}  // namespace
