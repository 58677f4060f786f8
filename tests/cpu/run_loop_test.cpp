// The run loop: cycle accounting, dual issue, the early memory penalty,
// slices and ticks, exceptions raised during fetch and execution.
#include <algorithm>
#include <tuple>
#include <vector>

#include "tests/cpu/cpu_fixture.h"

QV_PROGRAM(sum_loop);

namespace qv {
namespace {

TEST(RunLoop, SumLoopCountsAndCharges) {
    FakeBus bus;
    sh4::Cpu cpu;
    bus.attach(cpu);
    bus.load(qv_prog_sum_loop);
    cpu.pc = 0x0C000000;
    step_until(cpu, 0x0C00000A);  // label done
    EXPECT_EQ(cpu.r[0], 5050u);
    EXPECT_EQ(cpu.executed, 302u);
    EXPECT_EQ(cpu.budget, 246);
}

TEST_F(CpuTest, DualIssueRule) {
    struct Case {
        const char* what;
        uint16_t first, second;
        int32_t cycles;
    };
    const Case cases[] = {
        {"mov then cmp/eq (MT, MT) pair", 0x6123, 0x3120, 1},
        {"add then sub (EX, EX) do not pair", 0x312C, 0x3128, 2},
        {"add then bf (EX, BR) pair", 0x312C, 0x8B00, 1},
        {"sts mach (CO) never pairs", 0x010A, 0x6123, 2},
        {"never pairs after CO either", 0x6123, 0x010A, 2},
        {"mul.l (CO, 2 cycles) then mov", 0x0127, 0x6123, 3},
    };
    for (const Case& c : cases) {
        cpu.last_group = 5;
        cpu.mem_count = 3;
        cpu.budget = 448;
        cpu.t = 1;  // BF not taken
        run_ops({c.first, c.second});
        EXPECT_EQ(448 - cpu.budget, c.cycles) << c.what;
    }
}

TEST_F(CpuTest, PairingFollowsTheRuleForEveryGroupBefore) {
    // One 1-cycle opcode of each issue group, after every previous group the
    // record can hold (out-of-range ones only come from a loaded record).
    const uint16_t by_group[] = {0x6123, 0x312C, 0x8B00, 0x0093, 0xF120, 0x010A};
    const int32_t before[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, 1000};
    for (int32_t g : before) {
        for (int32_t h = 0; h < 6; ++h) {
            cpu.last_group = g;
            cpu.mem_count = 3;
            cpu.budget = 448;
            cpu.t = 1;  // BF not taken
            cpu.pc = 0x0C000002;
            cpu.execute_timed(by_group[h]);
            const bool pair = g != sh4::ISSUE_CO && h != sh4::ISSUE_CO && (g == sh4::ISSUE_MT || g != h);
            EXPECT_EQ(448 - cpu.budget, pair ? 0 : 1) << "after " << g << ", group " << h;
            EXPECT_EQ(cpu.last_group, pair ? sh4::ISSUE_CO : h) << "after " << g << ", group " << h;
        }
    }
}

TEST_F(CpuTest, ThirdInstructionNeverJoinsAPair) {
    cpu.mem_count = 3;
    run_ops({0x6123, 0x312C, 0x3128});  // MT + EX pair, then EX alone
    EXPECT_EQ(448 - cpu.budget, 2);
    EXPECT_EQ(cpu.executed, 3u);
}

TEST_F(CpuTest, FirstThreeMemoryInstructionsPayTwoMore) {
    // Six MOV.L @R1,R2 (group LS, same group: no pairing): 1 cycle each
    // plus 2 for the first three since reset.
    cpu.r[1] = 0x8C020000;
    run_ops({0x6212, 0x6212, 0x6212, 0x6212, 0x6212, 0x6212});
    EXPECT_EQ(448 - cpu.budget, 6 + 3 * 2);
    EXPECT_EQ(cpu.mem_count, 6);
}

TEST_F(CpuTest, MemoryCountSaturatesInsteadOfWrapping) {
    cpu.mem_count = INT32_MAX;
    cpu.r[1] = 0x8C020000;
    run_ops({0x6212});
    EXPECT_EQ(cpu.mem_count, INT32_MAX);
    EXPECT_EQ(448 - cpu.budget, 1);
}

TEST_F(CpuTest, TickFollowsWhenBudgetReachesZero) {
    for (int32_t start : {1, 2}) {
        bus->ticks = 0;
        cpu.budget = start;
        cpu.last_group = 5;
        cpu.pc = CODE;  // NOPs (MT) all the way; stop after one slice
        uint64_t first_tick_at = 0;
        bus->on_tick = [&] {
            if (first_tick_at == 0) first_tick_at = cpu.executed;
            cpu.running = 0;
        };
        cpu.executed = 0;
        cpu.run();
        // budget 1: one NOP brings it to 0 and the tick follows at once.
        // budget 2: NOP (1) then NOP pairs (0), a third NOP costs the last.
        EXPECT_EQ(first_tick_at, start == 1 ? 1u : 3u) << start;
        EXPECT_EQ(bus->ticks, 1u);
        EXPECT_EQ(cpu.budget, 448);
    }
}

TEST_F(CpuTest, FieldEndsRightAfterTheTickThatClearedRunning) {
    cpu.pc = CODE;
    int calls = 0;
    bus->on_tick = [&] {
        if (++calls == 3) {
            cpu.running = 0;
            cpu.budget = 0;  // as the field hook does
        }
    };
    cpu.run();
    EXPECT_EQ(bus->ticks, 3u);
    // The next call starts with budget 0 and ticks after its first
    // instruction.
    uint64_t before = cpu.executed;
    bus->on_tick = [&] { cpu.running = 0; };
    cpu.run();
    EXPECT_EQ(cpu.executed, before + 1);
    EXPECT_EQ(bus->ticks, 4u);
}

TEST_F(CpuTest, InterruptAcceptedAtTheLastTickIsEnteredBeforeReturning) {
    cpu.vbr = 0x8C000000;
    cpu.set_sr(0x40000000);  // IMASK 0
    cpu.update_accept();
    cpu.pc = CODE;
    bus->on_tick = [&] {
        cpu.set_pending(sh4::IntSource::IRL6, true);
        cpu.running = 0;
    };
    cpu.run();
    EXPECT_EQ(bus->ticks, 1u);
    EXPECT_EQ(cpu.pc, 0x8C000600u);
    EXPECT_EQ(cpu.intevt, 0x320u);
}

TEST_F(CpuTest, IllegalOpcodeRaises0x180) {
    place(CODE, {0xFFFF});
    cpu.vbr = 0x8C000000;
    step();
    EXPECT_EQ(cpu.expevt, 0x180u);
    EXPECT_EQ(cpu.spc, CODE);
    EXPECT_EQ(cpu.pc, 0x8C000100u);
    EXPECT_EQ(cpu.executed, 0u);    // not counted
    EXPECT_EQ(cpu.budget, 448 - 5); // only the entry charge
}

TEST_F(CpuTest, DelaySlotExceptionsAreRelabelled) {
    struct Case {
        const char* what;
        uint16_t slot;
        uint32_t sr_extra;
        uint32_t code;
    };
    const Case cases[] = {
        {"illegal in the slot of BRA", 0xFFFF, 0, 0x1A0},
        {"FPU disabled in a slot", 0xF00C, sh4::SR_FD, 0x820},
    };
    for (const Case& c : cases) {
        cpu.set_sr(0x400000F0 | c.sr_extra);
        cpu.vbr = 0x8C000000;
        place(CODE, {0xA010, c.slot});  // BRA +0x20
        cpu.pc = CODE;
        step();
        EXPECT_EQ(cpu.expevt, c.code) << c.what;
        EXPECT_EQ(cpu.spc, CODE) << c.what;
        EXPECT_EQ(cpu.pc, 0x8C000100u) << c.what;
    }
}

TEST_F(CpuTest, FpuDisabledRaises0x800) {
    cpu.set_sr(0x400080F0);
    place(CODE, {0xF00C});
    cpu.vbr = 0x8C000000;
    step();
    EXPECT_EQ(cpu.expevt, 0x800u);
    EXPECT_EQ(cpu.spc, CODE);
}

TEST_F(CpuTest, OddProgramCounter) {
    cpu.vbr = 0x8C000000;
    // In the loop: the fetch raises 0x0E0 with SPC = the odd address.
    cpu.pc = CODE + 1;
    bus->on_tick = [&] { cpu.running = 0; };
    cpu.budget = 5;
    cpu.run();
    EXPECT_EQ(cpu.expevt, 0x0E0u);
    EXPECT_EQ(cpu.spc, CODE + 1);
    // step_at does the same at once.
    cpu.expevt = 0;
    cpu.step_at(CODE + 3, 0x0009);
    EXPECT_EQ(cpu.expevt, 0x0E0u);
    EXPECT_EQ(cpu.spc, CODE + 3);
}

TEST_F(CpuTest, RunOffersEachInstructionToTheRecompiler) {
    struct Rec : sh4::Recompiler {
        int offers = 0;
        void watch_all_pages() override {}
        bool run(sh4::Cpu& c) override {
            // Every other offer "executes" compiled code worth 10 cycles.
            if (++offers % 2 == 0) {
                c.budget -= 10;
                return true;
            }
            return false;
        }
        void note_write(uint32_t, uint32_t) override {}
    } rec;
    cpu.rec = &rec;
    cpu.pc = CODE;
    bus->on_tick = [&] { cpu.running = 0; };
    cpu.run();
    EXPECT_GT(rec.offers, 10);
    EXPECT_EQ(cpu.executed, static_cast<uint64_t>((rec.offers + 1) / 2));
    cpu.rec = nullptr;
}

// A recompiler with its own maps: run is called only at transfers to
// offered addresses, every computed target in RAM outside [run_start,
// run_end) is recorded and no direct one, and a map changed inside run
// counts from the next transfer on.
TEST_F(CpuTest, TransfersOfferOnlyMappedTargetsAndRecordComputedOnes) {
    struct MapRec : sh4::Recompiler {
        std::vector<uint8_t> offer = std::vector<uint8_t>(0x200000, 0), recorded = std::vector<uint8_t>(0x200000, 0);
        std::vector<uint32_t> calls;
        uint32_t add_at = 0, add = 0;
        bool maps_set_inside = false;
        MapRec() {
            run_bits = offer.data();
            record_bits = recorded.data();
        }
        void set(std::vector<uint8_t>& m, uint32_t a) { m[(a & 0x1FFFFFF) >> 4] |= 1u << ((a >> 1) & 7); }
        bool has(const std::vector<uint8_t>& m, uint32_t a) const {
            return ((m[(a & 0x1FFFFFF) >> 4] >> ((a >> 1) & 7)) & 1) != 0;
        }
        void watch_all_pages() override {}
        bool run(sh4::Cpu& c) override {
            calls.push_back(c.pc);
            // Compiled code's own transfers are not the loop's to record.
            if (c.offers.offer != nullptr) maps_set_inside = true;
            if (c.pc == add_at && add != 0) set(offer, add);
            return false;
        }
        void note_write(uint32_t, uint32_t) override {}
    };
    // bsr to +0x20; jsr @r2 (+0x40); jmp @r3 (+0x60); +0x20 and +0x40 return;
    // +0x60 branches to itself, counting in its slot.
    place(CODE, {0xB00E, 0x0009, 0x420B, 0x0009, 0x432B, 0x0009});
    place(CODE + 0x20, {0x000B, 0x0009});
    place(CODE + 0x40, {0x000B, 0x0009});
    place(CODE + 0x60, {0xAFFE, 0x7501});
    struct Case {
        const char* what;
        uint32_t add;  // offered by run at +0x40, 0 = nothing
    };
    for (const Case& k : {Case{"fixed map", 0}, Case{"run adds the loop", CODE + 0x60}}) {
        SCOPED_TRACE(k.what);
        MapRec rec;
        rec.set(rec.offer, CODE + 0x40);
        rec.add_at = CODE + 0x40;
        rec.add = k.add;
        rec.run_start = (CODE + 0x60) & 0x1FFFFFF;
        rec.run_end = rec.run_start + 4;
        cpu.rec = &rec;
        cpu.pc = CODE;
        cpu.r[2] = CODE + 0x40;
        cpu.r[3] = CODE + 0x60;
        cpu.transfer = 0;
        cpu.loop_head = 0;
        cpu.budget = 448;
        bus->on_tick = [&] { cpu.running = 0; };
        cpu.run();
        cpu.rec = nullptr;
        ASSERT_GE(rec.calls.size(), 1u);
        EXPECT_EQ(rec.calls[0], CODE + 0x40);
        const size_t loop_calls = static_cast<size_t>(std::count(rec.calls.begin(), rec.calls.end(), CODE + 0x60));
        if (k.add == 0) EXPECT_EQ(rec.calls.size(), 1u);
        else EXPECT_GT(loop_calls, 50u);
        EXPECT_EQ(rec.calls.size(), 1 + loop_calls);
        EXPECT_FALSE(rec.maps_set_inside);
        // Computed: the two returns and the jsr; the jmp's target is the
        // build's. Direct: the bsr and the loop.
        EXPECT_TRUE(rec.has(rec.recorded, CODE + 0x04));
        EXPECT_TRUE(rec.has(rec.recorded, CODE + 0x08));
        EXPECT_TRUE(rec.has(rec.recorded, CODE + 0x40));
        EXPECT_FALSE(rec.has(rec.recorded, CODE + 0x60));
        EXPECT_FALSE(rec.has(rec.recorded, CODE + 0x20));
        EXPECT_FALSE(rec.has(rec.recorded, CODE));
        // Left with the loop: a branch outside it consults no map.
        EXPECT_EQ(cpu.offers.offer, nullptr);
        EXPECT_EQ(cpu.offers.record, nullptr);
    }
}

// A run remembers a target the recompiler did not want only under the
// maps it asked them with: once the maps change (a new epoch) every branch
// to a target they now offer reaches the recompiler again, not only the
// slices that start there. A recompiler that keeps no epoch (0) has every
// branch look its target up. Alike for a fixed target and a computed one.
TEST_F(CpuTest, ARememberedUnwantedTargetIsOfferedOnceTheMapsChange) {
    struct EpochRec : sh4::Recompiler {
        std::vector<uint8_t> offer = std::vector<uint8_t>(0x200000, 0);
        std::vector<uint32_t> calls;
        void watch_all_pages() override {}
        bool run(sh4::Cpu& c) override {
            calls.push_back(c.pc);
            return false;
        }
        void note_write(uint32_t, uint32_t) override {}
    };
    struct Case {
        const char* loop;
        uint16_t branch;  // back to the add
        uint32_t epoch_before, epoch_after;
    };
    for (const Case& k : {Case{"bra", 0xAFFC, 7, 8}, Case{"bra", 0xAFFC, 0, 0}, Case{"jmp @r3", 0x432B, 17, 18},
                          Case{"jmp @r3", 0x432B, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << k.loop << " epoch " << k.epoch_before);
        EpochRec rec;
        rec.run_bits = rec.offer.data();
        rec.maps_epoch = k.epoch_before;
        // add #1,r5; nop; the branch; nop.
        place(CODE, {0x7501, 0x0009, k.branch, 0x0009});
        cpu.rec = &rec;
        cpu.pc = CODE;
        cpu.r[3] = CODE;
        cpu.r[5] = 0;
        cpu.transfer = 0;
        cpu.loop_head = 0;
        cpu.idle_skip = 0;
        cpu.mem_count = 100;  // runs leave the first memory accesses to the loop
        cpu.budget = 448;
        bus->ticks = 0;
        size_t before_change = 0;
        bus->on_tick = [&] {
            if (bus->ticks == 3) {
                before_change = rec.calls.size();
                rec.offer[(CODE & 0x1FFFFFF) >> 4] |= 1u << ((CODE >> 1) & 7);
                rec.maps_epoch = k.epoch_after;
            }
            if (bus->ticks == 5) cpu.running = 0;
        };
        cpu.run();
        cpu.rec = nullptr;
        EXPECT_EQ(before_change, 0u);
        // Two slices of about a hundred rounds each.
        EXPECT_GT(rec.calls.size(), 40u);
        EXPECT_GT(cpu.r[5], 200u);
    }
}

// An installed recompiler whose map offers nothing is never called: not at
// slice starts, and not by the idle skip on its way to a waiting loop's head.
TEST_F(CpuTest, ARecompilerThatOffersNothingIsNeverCalled) {
    struct EmptyRec : sh4::Recompiler {
        std::vector<uint8_t> offer = std::vector<uint8_t>(0x200000, 0);
        int calls = 0;
        EmptyRec() {
            run_bits = offer.data();
            maps_epoch = 3;
        }
        void watch_all_pages() override {}
        bool run(sh4::Cpu&) override {
            ++calls;
            return false;
        }
        void note_write(uint32_t, uint32_t) override {}
    } rec;
    // mov.l @r1,r0; tst r0,r0; bt back to the load: waits on a RAM word of 0.
    place(CODE, {0x6012, 0x2008, 0x89FC});
    cpu.rec = &rec;
    cpu.pc = CODE;
    cpu.r[1] = CODE + 0x100;
    cpu.transfer = 0;
    cpu.loop_head = 0;
    cpu.budget = 448;
    bus->on_tick = [&] {
        if (bus->ticks == 20) cpu.running = 0;
    };
    cpu.run();
    cpu.rec = nullptr;
    EXPECT_GT(cpu.idle_skipped, 0u);
    EXPECT_EQ(rec.calls, 0);
}

// Once the idle skip has charged a waiting loop, what is left of the slice
// (less than one turn) runs without the recompiler's offers, even where its
// map offers the loop's head; the state is what the interpreter alone makes.
TEST_F(CpuTest, AChargedWaitingLoopsSliceEndsWithoutTheRecompiler) {
    struct HeadRec : sh4::Recompiler {
        std::vector<uint8_t> offer = std::vector<uint8_t>(0x200000, 0);
        uint64_t slice_skipped = 0;  // idle_skipped when the slice began
        int calls = 0, after_charge = 0;
        HeadRec() {
            run_bits = offer.data();
            maps_epoch = 5;
        }
        void watch_all_pages() override {}
        bool run(sh4::Cpu& c) override {
            ++calls;
            if (c.idle_skipped != slice_skipped) ++after_charge;
            return false;
        }
        void note_write(uint32_t, uint32_t) override {}
    } rec;
    // mov.l @r1,r0; tst r0,r0; bt back to the load: waits on a RAM word of 0.
    auto run_slices = [&](sh4::Recompiler* r) {
        bus->attach(cpu);
        cpu.set_sr(0x400000F0);
        cpu.update_accept();
        cpu.idle_skipped = 0;
        cpu.executed = 0;
        place(CODE, {0x6012, 0x2008, 0x89FC});
        cpu.rec = r;
        cpu.pc = CODE;
        cpu.r[1] = CODE + 0x100;
        cpu.transfer = 0;
        cpu.loop_head = 0;
        cpu.budget = 448;
        bus->ticks = 0;
        rec.slice_skipped = 0;
        bus->on_tick = [&] {
            rec.slice_skipped = cpu.idle_skipped;
            if (bus->ticks == 20) cpu.running = 0;
        };
        cpu.run();
        cpu.rec = nullptr;
        return std::make_tuple(cpu.executed, cpu.idle_skipped, cpu.budget, cpu.pc);
    };
    const auto alone = run_slices(nullptr);
    rec.offer[(CODE & 0x1FFFFFF) >> 4] |= 1u << ((CODE >> 1) & 7);
    const auto with_rec = run_slices(&rec);
    EXPECT_GT(cpu.idle_skipped, 0u);
    EXPECT_GT(rec.calls, 0);  // offered where the loop is not charged
    EXPECT_EQ(rec.after_charge, 0);
    EXPECT_EQ(with_rec, alone);
}

TEST_F(CpuTest, CompiledOvershootGetsOneTickPerPass) {
    struct Rec : sh4::Recompiler {
        bool done = false;
        void watch_all_pages() override {}
        bool run(sh4::Cpu& c) override {
            if (done) return false;
            done = true;
            c.budget -= 1000;  // more than two slices at once
            return true;
        }
        void note_write(uint32_t, uint32_t) override {}
    } rec;
    cpu.rec = &rec;
    cpu.pc = CODE;
    std::vector<int32_t> budgets;
    std::vector<uint64_t> executed;
    bus->on_tick = [&] {
        budgets.push_back(cpu.budget);
        executed.push_back(cpu.executed);
        if (bus->ticks == 3) cpu.running = 0;
    };
    cpu.run();
    // 448 - 1000 = -552: one tick (-104), then one instruction and the next
    // tick, then a normal slice.
    ASSERT_EQ(budgets.size(), 3u);
    EXPECT_EQ(budgets[0], -104);
    EXPECT_EQ(executed[0], 0u);
    EXPECT_EQ(executed[1], 1u);
    EXPECT_GT(executed[2], 300u);
    cpu.rec = nullptr;
}

}  // namespace
}  // namespace qv
