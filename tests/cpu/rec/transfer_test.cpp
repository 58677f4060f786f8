// Transfers that leave system RAM, run compiled and interpreted on two
// boards from the same state: PC-relative branches whose target lies below
// RAM (the offset wraps below 0) or past its end, and register targets in
// the boot ROM, the other areas, P4 and at odd addresses. After a bounded
// run the processor record, system and area-10 RAM and the scheduler's time
// must be the same on both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/event_slots.h"
#include "board/board.h"
#include "cpu/rec/rec.h"
#include "tests/cpu/rec/diff_support.h"

namespace {

constexpr uint32_t kBase = 0x0C000000;
constexpr uint32_t kBiosStub = 0x1000;     // the boot ROM's stub
constexpr int32_t kRunCycles = 60000;

constexpr uint16_t NOP = 0x0009;
constexpr uint16_t BRA_SELF = 0xAFFE;
constexpr uint16_t SETT = 0x0018;
constexpr uint16_t CLRT = 0x0008;
// What a landing place holds: mov #42,r12; jmp @r9; nop (r9 = the done
// loop). The boot ROM's stub and the address-error handler set 43 and 44,
// so that a run that ends up elsewhere than it should shows in r12.
std::vector<uint16_t> stub(uint8_t mark) { return {static_cast<uint16_t>(0xEC00 | mark), 0x492B, NOP}; }
const std::vector<uint16_t> kStub = stub(42);

struct TargetCase {
    const char* name;
    uint32_t at;                  // RAM offset of the code (seeded)
    std::vector<uint16_t> code;
    uint32_t lands;               // where `landing` is placed (0: nowhere)
    std::vector<std::pair<int, uint32_t>> regs;
    uint32_t pr = 0;              // 0: the done loop
    std::vector<uint16_t> landing = kStub;
    uint32_t r12 = 42;            // what the stub that runs leaves in r12 (0: none runs)
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

// The done loop and the handler (VBR + 0x100) sit in the 64 KB block of the
// code, so that a build near the end of RAM stays small.
uint32_t home(const TargetCase& k) { return kBase + (k.at & 0x1FF0000); }
uint32_t done(const TargetCase& k) { return home(k) + 0x700; }
uint32_t handler(const TargetCase& k) { return home(k) + 0x100; }

std::unique_ptr<naomi2::Board> board_for(const TargetCase& k) {
    const std::vector<uint16_t> rom_stub = stub(43);
    std::vector<uint8_t> bios(kBiosStub + 2 * rom_stub.size(), 0);
    for (size_t i = 0; i < bios.size(); i += 2) bios[i] = 0x09;  // nop
    for (size_t i = 0; i < rom_stub.size(); ++i) {
        bios[kBiosStub + 2 * i] = static_cast<uint8_t>(rom_stub[i]);
        bios[kBiosStub + 2 * i + 1] = static_cast<uint8_t>(rom_stub[i] >> 8);
    }
    auto b = std::make_unique<naomi2::Board>(bios, std::vector<uint8_t>{}, std::vector<uint8_t>{});
    b->reset();
    auto put = [&](uint32_t address, const std::vector<uint16_t>& ops) {
        // Through the bus, as a program would: the same bytes on both boards
        // whatever the area.
        for (uint16_t op : ops) {
            b->write16(address, op);
            address += 2;
        }
    };
    put(handler(k), stub(44));
    put(done(k), {BRA_SELF, NOP});
    put(kBase + k.at, k.code);
    if (k.lands != 0) put(k.lands, k.landing);
    b->cpu.vbr = home(k);
    b->cpu.pr = k.pr != 0 ? k.pr : done(k);
    b->cpu.r[9] = done(k);
    for (const auto& [n, v] : k.regs) b->cpu.r[n] = v;
    b->cpu.pc = kBase + k.at;
    naomi2::Board* board = b.get();
    b->scheduler.slots[naomi2::slot::kNetwork].callback = [board](int, int) {
        board->cpu.running = 0;
        board->cpu.budget = 0;
        return 0;
    };
    b->scheduler.arm(naomi2::slot::kNetwork, kRunCycles);
    return b;
}

class LeavingRam : public ::testing::TestWithParam<TargetCase> {};

TEST_P(LeavingRam, CompiledMatchesInterpreted) {
    const TargetCase& k = GetParam();
    std::vector<uint32_t> seeds = {handler(k), done(k), kBase + k.at};
    std::sort(seeds.begin(), seeds.end());
    const sh4rec::Config config{kBase, seeds.data(), seeds.size(), nullptr, 0, 3000000000ull};
    auto interp = board_for(k);
    auto compiled = board_for(k);
    sh4rec::Rec rec(config);
    compiled->cpu.rec = &rec;
    ASSERT_TRUE(rec.build(compiled->cpu));
    interp->cpu.run();
    compiled->cpu.run();
    compiled->cpu.rec = nullptr;

    rec_diff::expect_same_cpu(interp->cpu, compiled->cpu, 0);
    EXPECT_TRUE(interp->system_ram == compiled->system_ram);
    EXPECT_TRUE(interp->area10_ram == compiled->area10_ram);
    EXPECT_EQ(interp->scheduler.now(), compiled->scheduler.now());
    // The branch reached its landing place and ran what stands there.
    if (k.r12 != 0) {
        EXPECT_EQ(interp->cpu.r[12], k.r12);
    }
    EXPECT_GT(rec.compiled_run, 0u);
}

// The code stands at RAM offset 0x600, the BT and BF forms at offset 0
// (the branch at 2, inside the first 256 bytes), the forms past the end in
// the last bytes of RAM. A transfer into the boot ROM runs its stub (43),
// one to an odd address the handler (44).
constexpr uint32_t kAfterBraf = kBase + 0x604;  // BRAF and BSRF add their address + 4
INSTANTIATE_TEST_SUITE_P(
    Targets, LeavingRam,
    ::testing::Values(
        // Below RAM, into area-10 RAM: the RAM offset has wrapped below 0.
        TargetCase{"bra_below_ram", 0x600, {0xA9A9, NOP}, 0x0BFFF956, {}},
        TargetCase{"bra_farthest_back", 0x600, {0xA800, NOP}, 0x0BFFF604, {}},
        TargetCase{"bsr_below_ram", 0x600, {0xB9A9, NOP}, 0x0BFFF956, {}},
        TargetCase{"bsr_ba96", 0x600, {0xBA96, NOP}, 0x0BFFFB30, {}},
        TargetCase{"bsr_bc00", 0x600, {0xBC00, NOP}, 0x0BFFFE04, {}},
        TargetCase{"bt_below_ram", 0, {SETT, 0x8980, BRA_SELF, NOP}, 0x0BFFFF06, {}},
        // A BF right after the comparison that sets T compares again.
        TargetCase{"bf_below_ram", 0, {0x3010, 0x8B80, BRA_SELF, NOP}, 0x0BFFFF06, {{0, 1}, {1, 2}}},
        TargetCase{"bts_below_ram", 0, {SETT, 0x8D80, 0x7D01, BRA_SELF, NOP}, 0x0BFFFF06, {}},
        TargetCase{"bfs_below_ram", 0, {CLRT, 0x8F80, 0x7D01, BRA_SELF, NOP}, 0x0BFFFF06, {}},
        // Past the end of RAM, into its mirror at 0x0E000000.
        TargetCase{"bra_past_end", 0x1FFFF00, {0xA7FF, NOP}, 0x0E000F02, {}},
        TargetCase{"bt_past_end", 0x1FFFFF0, {SETT, 0x897F, BRA_SELF, NOP}, 0x0E0000F4, {}},
        TargetCase{"falls_off_end", 0x1FFFFFC, {0xED05, 0xEE06}, 0x0E000000, {}},
        // The slot of a BRA in the last half-word is the mirror's first.
        TargetCase{"bra_slot_past_end", 0x1FFFFFE, {0xA001}, 0x0E000000, {}, 0, {NOP, NOP, 0xEC2A, 0x492B, NOP}},
        // Register targets.
        TargetCase{"jmp_boot_rom_p2", 0x600, {0x412B, NOP}, 0, {{1, 0xA0000000 | kBiosStub}}, 0, {}, 43},
        TargetCase{"jsr_boot_rom", 0x600, {0x410B, NOP, BRA_SELF, NOP}, 0, {{1, kBiosStub}}, 0, {}, 43},
        TargetCase{"braf_area0_sram", 0x600, {0x0123, NOP}, 0x00200000, {{1, 0x00200000 - kAfterBraf}}},
        TargetCase{"bsrf_area0_wave", 0x600, {0x0103, NOP, BRA_SELF, NOP}, 0x00800000,
                   {{1, 0x00800000 - kAfterBraf}}},
        // Reads as zeros: runs on to the end.
        TargetCase{"jmp_area1", 0x600, {0x412B, NOP}, 0, {{1, 0x01000000}}, 0, {}, 0},
        TargetCase{"rts_area4", 0x600, {0x000B, NOP}, 0x04000100, {}, 0x04000100},
        TargetCase{"jsr_area5", 0x600, {0x410B, NOP, BRA_SELF, NOP}, 0x05000000, {{1, 0x05000000}}},
        TargetCase{"jmp_area6", 0x600, {0x412B, NOP}, 0x06000010, {{1, 0x06000010}}},
        TargetCase{"jmp_area10", 0x600, {0x412B, NOP}, 0x0A000000, {{1, 0x0A000000}}},
        TargetCase{"rts_area10_p1", 0x600, {0x000B, NOP}, 0x8BFFFF00, {}, 0x8BFFFF00},
        TargetCase{"jmp_p4_store_queue", 0x600, {0x412B, NOP}, 0xE0000000, {{1, 0xE0000000}}},
        TargetCase{"jmp_p4_on_chip", 0x600, {0x412B, NOP}, 0, {{1, 0xFFFFF956}}, 0, {}, 0},
        // Odd targets: the fetch raises an address error.
        TargetCase{"jmp_odd_ram", 0x600, {0x412B, NOP}, 0, {{1, 0x0C000701}}, 0, {}, 44},
        TargetCase{"rts_odd_area10", 0x600, {0x000B, NOP}, 0, {}, 0x0A000001, {}, 44},
        TargetCase{"braf_odd_boot_rom", 0x600, {0x0123, NOP}, 0, {{1, kBiosStub + 1 - kAfterBraf}}, 0, {}, 44},
        TargetCase{"jsr_odd_p4", 0x600, {0x410B, NOP, BRA_SELF, NOP}, 0, {{1, 0xE0000001}}, 0, {}, 44}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
