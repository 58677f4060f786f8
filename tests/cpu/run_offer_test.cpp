// The run loop with a recompiler whose map offers a place but that runs
// nothing there: every run ends as the interpreter alone ends it.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "tests/cpu/cpu_fixture.h"

namespace qv {
namespace {

struct OfferRec : sh4::Recompiler {
    std::vector<uint8_t> offer = std::vector<uint8_t>(0x200000, 0);
    int calls = 0;
    OfferRec() {
        run_bits = offer.data();
        maps_epoch = 9;
    }
    void want(uint32_t a) { offer[(a & 0x1FFFFFF) >> 4] |= 1u << ((a >> 1) & 7); }
    void watch_all_pages() override {}
    bool run(sh4::Cpu&) override {
        ++calls;
        return false;
    }
    void note_write(uint32_t, uint32_t) override {}
};

// A straight run's branch, whichever way it is executed (decoded with its
// slot, or left to its handler when the slot is not one runs hold), reaches
// a target the map offers: the slice goes on with the cycles it had.
TEST_F(CpuTest, ABranchToAnOfferedTargetKeepsTheSlicesCycles) {
    struct Case {
        const char* what;
        uint16_t slot;
    };
    const Case cases[] = {
        {"slot in the run", 0x7401},      // add #1,r4
        {"slot left to the handler", 0x0002},  // stc sr,r0
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Three adds, then bra back to the first with the slot.
        auto run_slices = [&](sh4::Recompiler* r) {
            place(CODE, {0x7501, 0x7601, 0x7701, 0xAFFB, k.slot});
            cpu.reset();
            cpu.set_sr(0x400000F0);
            cpu.update_accept();
            cpu.r[4] = cpu.r[5] = 0;
            cpu.rec = r;
            cpu.pc = CODE;
            cpu.transfer = 0;
            cpu.loop_head = 0;
            cpu.idle_skip = 0;
            cpu.mem_count = 100;
            cpu.budget = 448;
            bus->ticks = 0;
            bus->on_tick = [&] {
                if (bus->ticks == 6) cpu.running = 0;
            };
            cpu.run();
            cpu.rec = nullptr;
            return std::make_tuple(cpu.executed, cpu.budget, cpu.pc, cpu.r[4], cpu.r[5]);
        };
        const auto alone = run_slices(nullptr);
        OfferRec rec;
        rec.want(CODE);
        const auto with_rec = run_slices(&rec);
        EXPECT_GT(std::get<0>(alone), 1000u);
        EXPECT_GT(rec.calls, 6);
        EXPECT_EQ(with_rec, alone);
    }
}

}  // namespace
}  // namespace qv
