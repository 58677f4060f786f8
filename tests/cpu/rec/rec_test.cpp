// The recompiler object on a flat-RAM bus: configurations, pacing with a
// fake instruction counter, write notices, watch marks, kept builds,
// take-back and the conditions for entering compiled code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <cstring>
#include <memory>
#include <vector>

#include "cpu/rec/rec.h"
#include "tests/support/fake_bus.h"

namespace {

using sh4rec::Rec;

constexpr uint16_t NOP = 0x0009;
constexpr uint16_t BRA_SELF = 0xAFFE;  // bra to itself, slot follows

struct Rig {
    qv::FakeBus bus;
    sh4::Cpu cpu;
    std::unique_ptr<Rec> rec;

    Rig() {
        sh4::build_decode_tables();
        bus.attach(cpu);
        // Undecodable filler, so discovery stops where the test code ends.
        std::fill(bus.ram.begin(), bus.ram.end(), 0xFF);
        rec = std::make_unique<Rec>(*sh4rec::test_config());
        cpu.rec = rec.get();
        // Two self-loops at the two seeded entries.
        put(0x600, {BRA_SELF, NOP});
        put(0x620, {BRA_SELF, NOP});
    }
    void put(uint32_t off, std::initializer_list<uint16_t> ops) {
        for (uint16_t op : ops) {
            std::memcpy(&bus.ram[off], &op, 2);
            off += 2;
        }
    }
    // A store the way the interpreter makes it: RAM, then the notice.
    void store16(uint32_t off, uint16_t v) {
        std::memcpy(&bus.ram[off], &v, 2);
        if (rec->page_flags != nullptr && rec->page_flags[off >> 12] != 0) rec->note_write(off, 2);
    }
    // Offers pc at instruction count n, as the run loop would.
    bool offer(uint32_t pc, uint64_t n) {
        cpu.pc = pc;
        cpu.executed = n;
        cpu.budget = 448;
        return rec->run(cpu);
    }
};

TEST(RecConfig, ListsHaveTheFixedShape) {
    const sh4rec::Config* sets[] = {sh4rec::config_for_set("vf4"), sh4rec::config_for_set("vf4evo"),
                                    sh4rec::config_for_set("vf4cart"), sh4rec::config_for_set("vf4tuned"),
                                    sh4rec::vf4evoct_config(), sh4rec::test_config()};
    for (const sh4rec::Config* c : sets) {
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->base, 0x0C000000u);
        EXPECT_EQ(c->boot_limit, 3000000000ull);
        ASSERT_GE(c->entry_count, 2u);
        EXPECT_EQ(c->entries[0], 0x0C000600u);
        EXPECT_EQ(c->entries[1], 0x0C000620u);
        for (const auto& [list, n] : {std::pair{c->entries, c->entry_count}, std::pair{c->boot_entries, c->boot_count}}) {
            EXPECT_TRUE(std::is_sorted(list, list + n));
            EXPECT_EQ(std::adjacent_find(list, list + n), list + n);
            for (uint64_t i = 0; i < n; ++i) {
                EXPECT_EQ(list[i] & 1, 0u);
                EXPECT_GE(list[i], 0x0C000000u);
                EXPECT_LE(list[i], 0x0DFFFFFFu);
            }
        }
        for (uint64_t i = 0; i < c->boot_count; ++i)
            EXPECT_FALSE(std::binary_search(c->entries, c->entries + c->entry_count, c->boot_entries[i]));
    }
    EXPECT_EQ(sh4rec::config_for_set("vf4evoct"), nullptr);
    EXPECT_EQ(sh4rec::config_for_set("naomi2"), nullptr);
    EXPECT_EQ(sh4rec::config_for_set(""), nullptr);
}

TEST(RecPacing, FirstBuildNeedsTheSameProgramTwiceThirtyMillionApart) {
    Rig r;
    EXPECT_FALSE(r.offer(0x0C000600, 29999999));
    EXPECT_EQ(r.rec->last_hash, 0u);
    EXPECT_FALSE(r.offer(0x0C000600, 30000000));  // first attempt: remembers the hash
    EXPECT_NE(r.rec->last_hash, 0u);
    EXPECT_EQ(r.rec->build_count, 0u);
    EXPECT_FALSE(r.offer(0x0C000600, 59999999));
    EXPECT_FALSE(r.offer(0x0C000604, 60000000));  // not a seed: no trigger
    EXPECT_EQ(r.rec->build_count, 0u);
    EXPECT_TRUE(r.offer(0x0C000600, 60000000));   // same hash again: build and enter
    EXPECT_EQ(r.rec->build_count, 1u);
    EXPECT_TRUE(r.rec->current.active);
    EXPECT_EQ(r.rec->last_hash, 0u);
    // Compiled code ran the self-loop until the budget ran out.
    EXPECT_LE(r.cpu.budget, 0);
    EXPECT_GT(r.cpu.executed, 60000000u);
    EXPECT_EQ(r.cpu.pc, 0x0C000600u);
}

TEST(RecPacing, AChangedProgramRestartsTheCount) {
    Rig r;
    EXPECT_FALSE(r.offer(0x0C000600, 30000000));
    r.put(0x602, {0xE001});
    EXPECT_FALSE(r.offer(0x0C000600, 60000000));  // another hash: remembered, no build
    EXPECT_EQ(r.rec->build_count, 0u);
    EXPECT_TRUE(r.offer(0x0C000600, 90000000));
    EXPECT_EQ(r.rec->build_count, 1u);
}

TEST(RecPacing, EntryPointResetDropsBuildsOnce) {
    static const uint32_t entries[] = {0x0C000600, 0x0C000620};
    static const uint32_t boot[] = {0x0C008000};
    static const sh4rec::Config config = {0x0C000000, entries, 2, boot, 1, 3000000000ull};
    Rig r;
    r.rec = std::make_unique<Rec>(config);
    r.cpu.rec = r.rec.get();
    r.rec->entry_point = 0x0C000620;
    // Before the entry point only boot entries seed.
    EXPECT_EQ(r.rec->seeds(r.cpu), std::vector<uint32_t>{0x0C008000});
    r.put(0x8000, {BRA_SELF, NOP});
    EXPECT_FALSE(r.offer(0x0C008000, 30000000));
    EXPECT_TRUE(r.offer(0x0C008000, 60000000));
    EXPECT_EQ(r.rec->build_count, 1u);
    // Reaching the entry point frees the boot build, once; the pacing
    // starts over, so the same call already makes a first attempt.
    EXPECT_FALSE(r.offer(0x0C000620, 70000000));
    EXPECT_EQ(r.rec->entry_seen, 1);
    EXPECT_FALSE(r.rec->current.active);
    EXPECT_EQ(r.rec->last_attempt, 70000000u);
    EXPECT_NE(r.rec->last_hash, 0u);
    EXPECT_FALSE(r.offer(0x0C000620, 99999999));
    EXPECT_TRUE(r.offer(0x0C000620, 100000000));
    EXPECT_EQ(r.rec->build_count, 2u);
    EXPECT_TRUE(r.rec->kept.empty());  // the boot build was freed, not kept
    EXPECT_TRUE(r.offer(0x0C000620, 120000000));
    EXPECT_TRUE(r.rec->current.active);
    EXPECT_EQ(r.rec->seeds(r.cpu), (std::vector<uint32_t>{0x0C000600, 0x0C000620, 0x0C008000}));
    setenv("VF4_REC_NOBOOT", "", 1);
    EXPECT_EQ(r.rec->seeds(r.cpu), (std::vector<uint32_t>{0x0C000600, 0x0C000620}));
    unsetenv("VF4_REC_NOBOOT");
    r.cpu.executed = 3000000000ull;
    EXPECT_EQ(r.rec->seeds(r.cpu), (std::vector<uint32_t>{0x0C000600, 0x0C000620}));
}

TEST(RecBuild, SymbolFileListsEveryInstruction) {
    Rig r;
    const std::string path = std::string(QV_BINARY_DIR) + "/rec_syms_test.txt";
    std::remove(path.c_str());
    setenv("VF4_REC_SYMS", path.c_str(), 1);
    const bool built = r.rec->build(r.cpu);
    unsetenv("VF4_REC_SYMS");
    ASSERT_TRUE(built);
    std::ifstream f(path);
    std::string line;
    ASSERT_TRUE(std::getline(f, line));
    EXPECT_EQ(line.rfind("build 0x", 0), 0u) << line;
    std::vector<std::string> rest;
    while (std::getline(f, line)) rest.push_back(line);
    ASSERT_EQ(rest.size(), 4u);  // two self-loops with their slots
    EXPECT_NE(rest[0].find(" 0c000600"), std::string::npos) << rest[0];
    EXPECT_NE(rest[3].find(" 0c000622"), std::string::npos) << rest[3];
    std::remove(path.c_str());
}

TEST(RecEnter, OnlyCompiledEvenAddressesInsideTheBuild) {
    Rig r;
    ASSERT_TRUE(r.rec->build(r.cpu));
    EXPECT_FALSE(r.offer(0x0C000601, 1));
    EXPECT_FALSE(r.offer(0x0C000700, 1));   // inside the span, no instruction
    EXPECT_FALSE(r.offer(0x0C000630, 1));   // beyond the end
    EXPECT_FALSE(r.offer(0x8C000600, 1));   // fails the configuration's RAM test
    EXPECT_TRUE(r.offer(0x0C000602, 1));    // a delay slot is an entry too
}

TEST(RecWrites, SameOpcodeKeepsTheBuildAndRestoringReturnsIt) {
    Rig r;
    ASSERT_TRUE(r.rec->build(r.cpu));
    EXPECT_EQ(r.rec->page_flags[0], Rec::PAGE_CODE);
    r.store16(0x602, NOP);
    EXPECT_EQ(r.rec->current.changed_count, 0u);
    r.store16(0x602, 0xE005);
    EXPECT_EQ(r.rec->current.changed_count, 1u);
    EXPECT_FALSE(r.offer(0x0C000600, 10));  // off: not entered
    r.store16(0x606, 0xE005);               // not compiled: ignored
    EXPECT_EQ(r.rec->current.changed_count, 1u);
    r.store16(0x602, NOP);
    EXPECT_EQ(r.rec->current.changed_count, 0u);
    EXPECT_TRUE(r.offer(0x0C000600, 20));
    r.rec->note_write(0x602, 0);
    EXPECT_EQ(r.rec->current.changed_count, 0u);
}

TEST(RecWrites, WatchMarksStampTheFirstWriteAfterASnapshot) {
    Rig r;
    std::vector<uint32_t> stamps(Rec::PAGE_COUNT, 0);
    uint32_t now = 7;
    r.rec->page_stamps = stamps.data();
    r.rec->stamp_now = &now;
    r.rec->watch_all_pages();
    r.rec->note_write(0x1FFF, 2);   // crosses pages 1 and 2
    EXPECT_EQ(stamps[1], 7u);
    EXPECT_EQ(stamps[2], 7u);
    EXPECT_EQ(stamps[3], 0u);
    now = 8;
    r.rec->note_write(0x1000, 4);   // mark already cleared
    EXPECT_EQ(stamps[1], 7u);
    r.rec->note_write(0x1FFFFFF, 0x100);  // stops at the last page
    EXPECT_EQ(stamps[8191], 8u);
    const uint64_t g = r.rec->generation;
    ASSERT_TRUE(r.rec->build(r.cpu));
    EXPECT_EQ(r.rec->generation, g + 1);
    EXPECT_EQ(r.rec->page_flags[5] & Rec::PAGE_WATCH, 0);
}

// Compiled code that uses up a slice inside the run loop makes the tick
// itself and goes on; after a tick that rewrote compiled code (a DMA does,
// with its notice) it leaves, as the run loop would not enter it again, and
// the new code runs interpreted.
TEST(RecWrites, ATickThatRewritesCompiledCodeEndsItThere) {
    constexpr uint16_t MOV_0_R1 = 0xE100, ADD_1_R1 = 0x7101, ADD_2_R1 = 0x7102;
    constexpr uint16_t BRA_BACK = 0xAFFD;  // at 0x624, to 0x622
    struct Result {
        uint32_t r1;
        uint64_t executed;
        int32_t budget;
    };
    auto run = [&](bool compiled) {
        Rig r;
        r.put(0x620, {MOV_0_R1, ADD_1_R1, BRA_BACK, NOP});
        r.cpu.pc = 0x0C000620;
        if (compiled) {
            EXPECT_TRUE(r.rec->build(r.cpu));
        } else {
            r.cpu.rec = nullptr;
        }
        r.bus.on_tick = [&] {
            if (r.bus.ticks == 3) {
                std::memcpy(&r.bus.ram[0x622], &ADD_2_R1, 2);
                if (compiled) r.rec->note_write(0x622, 2);
            }
            if (r.bus.ticks == 6) r.cpu.running = 0;
        };
        r.cpu.run();
        EXPECT_EQ(r.bus.ticks, 6u);
        if (compiled) {
            EXPECT_EQ(r.rec->current.changed_count, 1u);
        }
        return Result{r.cpu.r[1], r.cpu.executed, r.cpu.budget};
    };
    const Result interp = run(false), rec = run(true);
    EXPECT_EQ(rec.r1, interp.r1);
    EXPECT_EQ(rec.executed, interp.executed);
    EXPECT_EQ(rec.budget, interp.budget);
    EXPECT_GT(interp.r1, 3u * 150u);
}

// The interpreter skips the flag bytes while page_flags is null, so it may
// be null only while no page is flagged; stores it makes after a watch or a
// build must still reach note_write.
TEST(RecWrites, InterpretedStoresAreNoticedOnceAPageIsFlagged) {
    Rig r;
    EXPECT_EQ(r.rec->page_flags, nullptr);
    constexpr uint16_t MOV_W_R1_AT_R2 = 0x2211;
    std::vector<uint32_t> stamps(Rec::PAGE_COUNT, 0);
    uint32_t now = 3;
    r.rec->page_stamps = stamps.data();
    r.rec->stamp_now = &now;
    r.cpu.r[1] = NOP;
    r.cpu.r[2] = 0x0C005000;
    r.cpu.execute(MOV_W_R1_AT_R2);   // nothing flagged yet
    EXPECT_EQ(stamps[5], 0u);
    r.rec->watch_all_pages();
    ASSERT_NE(r.rec->page_flags, nullptr);
    now = 4;
    r.cpu.execute(MOV_W_R1_AT_R2);
    EXPECT_EQ(stamps[5], 4u);
    ASSERT_TRUE(r.rec->build(r.cpu));
    ASSERT_NE(r.rec->page_flags, nullptr);
    r.cpu.r[1] = 0xE005;
    r.cpu.r[2] = 0x0C000602;
    r.cpu.execute(MOV_W_R1_AT_R2);
    EXPECT_EQ(r.rec->current.changed_count, 1u);
}

TEST(RecKept, ThirdBuildDropsTheOldestAndEqualHashReplaces) {
    Rig r;
    auto program = [&](uint16_t slot) { r.put(0x602, {slot}); };
    auto build = [&](uint16_t slot) {
        program(slot);
        EXPECT_TRUE(r.rec->build(r.cpu));
        return r.rec->current.hash;
    };
    const uint64_t h1 = build(0xE001), h2 = build(0xE002), h3 = build(0xE003);
    ASSERT_EQ(r.rec->kept.size(), 2u);
    EXPECT_EQ(r.rec->kept[0].hash, h1);
    EXPECT_EQ(r.rec->kept[1].hash, h2);
    build(0xE004);
    ASSERT_EQ(r.rec->kept.size(), 2u);  // h1 dropped
    EXPECT_EQ(r.rec->kept[0].hash, h2);
    EXPECT_EQ(r.rec->kept[1].hash, h3);
}

TEST(RecKept, AStashedBuildReplacesAKeptOneWithItsHash) {
    Rig r;
    r.put(0x602, {0xE001});
    ASSERT_TRUE(r.rec->build(r.cpu));
    const uint64_t ha = r.rec->current.hash;
    r.put(0x602, {0xE002});
    ASSERT_TRUE(r.rec->build(r.cpu));
    const uint64_t hb = r.rec->current.hash;
    ASSERT_TRUE(r.rec->build(r.cpu));  // kept: A, B; current B again
    ASSERT_TRUE(r.rec->build(r.cpu));  // the kept B is replaced, A stays
    ASSERT_EQ(r.rec->kept.size(), 2u);
    EXPECT_EQ(r.rec->kept[0].hash, ha);
    EXPECT_EQ(r.rec->kept[1].hash, hb);
    EXPECT_EQ(r.rec->build_count, 4u);
}

TEST(RecKept, ProbeTakesAKeptBuildBackWhenItsCodeReturns) {
    Rig r;
    r.put(0x602, {0xE001});
    ASSERT_TRUE(r.rec->build(r.cpu));
    const uint64_t h1 = r.rec->current.hash;
    r.store16(0x602, 0xE002);  // build off
    ASSERT_TRUE(r.rec->build(r.cpu));
    ASSERT_EQ(r.rec->kept.size(), 1u);
    const uint64_t gen = r.rec->generation;
    r.store16(0x602, 0xE001);   // program 1 is back: build 2 off
    EXPECT_EQ(r.rec->current.changed_count, 1u);
    // Within 30,000,000 of the last attempt only a probe may look, after
    // its interval.
    r.rec->last_attempt = 1000;
    r.rec->last_probe = 1000;
    EXPECT_FALSE(r.offer(0x0C000600, 1000 + 2999999));
    EXPECT_TRUE(r.offer(0x0C000600, 1000 + 3000000));
    EXPECT_EQ(r.rec->current.hash, h1);
    EXPECT_TRUE(r.rec->current.active);
    EXPECT_EQ(r.rec->current.changed_count, 0u);
    EXPECT_EQ(r.rec->generation, gen + 1);
    ASSERT_EQ(r.rec->kept.size(), 1u);  // build 2 kept in its place
    EXPECT_NE(r.rec->kept[0].hash, h1);
    EXPECT_EQ(r.rec->build_count, 2u);
}

// A loop that counts in a register never comes back to the same state:
// its spin check gives up after eight failed probes.
TEST(RecSpin, ACountingLoopIsDisabledAfterEightFailures) {
    Rig r;
    r.put(0x620, {0x7101, 0x4111, 0x89FC, 0x000B, NOP});  // add #1,r1; cmp/pz r1; bt back
    ASSERT_TRUE(r.rec->build(r.cpu));
    ASSERT_EQ(r.rec->current.spins.size(), 1u);
    r.cpu.pc = 0x0C000620;
    r.cpu.budget = 100000;
    r.cpu.r[1] = 0;
    ASSERT_TRUE(r.rec->run(r.cpu));
    const sh4rec::SpinRecord& s = *r.rec->current.spins[0];
    EXPECT_EQ(s.failures, 8u);
    EXPECT_EQ(s.disabled, 1);
    EXPECT_EQ(s.learned, 0u);
    // Every iteration ran, the probes included: three instructions each,
    // the last one possibly cut short by the end of the budget.
    EXPECT_LE(r.cpu.executed, 3u * r.cpu.r[1]);
    EXPECT_GE(r.cpu.executed + 2, 3u * r.cpu.r[1]);
    EXPECT_LE(r.cpu.budget, 0);
}

struct SpinCase {
    const char* name;
    uint32_t nops;        // NOPs from 0x620 before the branch
    uint16_t branch;
    size_t records;
};
class RecSpinCandidates : public ::testing::TestWithParam<SpinCase> {};

// Short backward conditional branches get a spin check at their target.
TEST_P(RecSpinCandidates, OnlyBackwardBranchesWithin128Bytes) {
    Rig r;
    uint32_t off = 0x620;
    for (uint32_t i = 0; i < GetParam().nops; ++i, off += 2) r.put(off, {NOP});
    r.put(off, {GetParam().branch, 0x000B, NOP});
    ASSERT_TRUE(r.rec->build(r.cpu));
    ASSERT_EQ(r.rec->current.spins.size(), GetParam().records);
    if (GetParam().records != 0) {
        EXPECT_EQ(r.rec->current.spins[0]->loop_address, 0x0C000620u);
    }
}
INSTANTIATE_TEST_SUITE_P(Distances, RecSpinCandidates,
                         ::testing::Values(SpinCase{"bt_128_back", 64, 0x89BE, 1},
                                           SpinCase{"bf_s_128_back", 64, 0x8FBE, 1},
                                           SpinCase{"bt_130_back", 65, 0x89BD, 0},
                                           SpinCase{"bt_forward", 4, 0x8901, 0},
                                           SpinCase{"bra_back", 4, 0xAFFA, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

// The offer map (run_bits) holds exactly the seeds, the entry point and the
// active build's compiled instructions, and [run_start, run_end) is the
// active build: checked over the test programs' 64 KB. Every change of the
// maps raises the maps epoch (`epoch`: the last one seen), which the run
// loop's remembered targets are kept under.
void expect_exact_offers(const Rec& rec, uint32_t& epoch, const char* when) {
    EXPECT_NE(rec.maps_epoch, 0u) << when;
    EXPECT_NE(rec.maps_epoch, epoch) << when;
    epoch = rec.maps_epoch;
    auto bit = [](const uint8_t* bits, uint32_t off) { return ((bits[off >> 4] >> ((off >> 1) & 7)) & 1) != 0; };
    const sh4rec::Build& b = rec.current;
    int wrong = 0;
    for (uint32_t off = 0; off < 0x10000 && wrong < 5; off += 2) {
        bool want = bit(rec.entry_bits.data(), off) || bit(rec.boot_bits.data(), off) ||
                    (rec.entry_point != 0 && (rec.entry_point & sh4::RAM_MASK) == off);
        if (b.active != 0 && off >= b.start && off < b.end && b.compiled[(off - b.start) / 2] != 0) want = true;
        if (bit(rec.run_bits, off) != want) {
            ADD_FAILURE() << when << ": offset " << std::hex << off << (want ? " not offered" : " offered");
            ++wrong;
        }
    }
    EXPECT_EQ(rec.run_start, b.active != 0 ? b.start : 0u) << when;
    EXPECT_EQ(rec.run_end, b.active != 0 ? b.end : 0u) << when;
}

bool offered(const Rec& rec, uint32_t a) {
    const uint32_t off = a & sh4::RAM_MASK;
    return ((rec.run_bits[off >> 4] >> ((off >> 1) & 7)) & 1) != 0;
}

TEST(RecOffers, TheMapFollowsSeedsBuildsTakeBacksAndDrops) {
    Rig r;
    uint32_t epoch = 0;
    expect_exact_offers(*r.rec, epoch, "new");
    EXPECT_TRUE(offered(*r.rec, 0x0C000600));
    EXPECT_FALSE(offered(*r.rec, 0x0C000602));

    r.rec->add_seeds({0x0C004000}, {0x0C005000});
    expect_exact_offers(*r.rec, epoch, "seeds added");
    EXPECT_TRUE(offered(*r.rec, 0x0C004000));
    EXPECT_TRUE(offered(*r.rec, 0x0C005000));
    r.rec->set_entry_point(0x0C006000);
    expect_exact_offers(*r.rec, epoch, "entry point");
    EXPECT_TRUE(offered(*r.rec, 0x0C006000));
    r.rec->entry_seen = 1;  // builds are kept from here on

    // Program 1: the self-loops and a third one at the added entry seed.
    r.put(0x4000, {BRA_SELF, NOP});
    r.put(0x602, {0xE001});
    ASSERT_TRUE(r.rec->build(r.cpu));
    expect_exact_offers(*r.rec, epoch, "build 1");
    EXPECT_TRUE(offered(*r.rec, 0x0C000602));   // a slot
    EXPECT_TRUE(offered(*r.rec, 0x0C004002));
    EXPECT_FALSE(offered(*r.rec, 0x0C000700));  // inside the range, no instruction
    const uint64_t h1 = r.rec->current.hash;

    // The recording merged while a build is active keeps its bits.
    r.rec->recorded_entry[0x7000 >> 4] |= 1u << ((0x7000 >> 1) & 7);
    ASSERT_TRUE(r.rec->merge_recorded());
    expect_exact_offers(*r.rec, epoch, "merged");
    EXPECT_TRUE(offered(*r.rec, 0x0C007000));
    EXPECT_TRUE(offered(*r.rec, 0x0C004002));

    // Program 2 has no loop at 0x4000 any more: its build no longer offers
    // the old slot there.
    r.put(0x4000, {0xFFFF, 0xFFFF});
    r.store16(0x602, 0xE002);
    ASSERT_TRUE(r.rec->build(r.cpu));
    ASSERT_EQ(r.rec->kept.size(), 1u);
    expect_exact_offers(*r.rec, epoch, "build 2");
    EXPECT_TRUE(offered(*r.rec, 0x0C004000));   // still a seed
    EXPECT_FALSE(offered(*r.rec, 0x0C004002));

    // Program 1 back: the probe takes build 1 back, with its bits.
    r.put(0x4000, {BRA_SELF, NOP});
    r.store16(0x602, 0xE001);
    r.rec->last_attempt = 1000;
    r.rec->last_probe = 1000;
    EXPECT_TRUE(r.offer(0x0C000600, 1000 + 3000000));
    ASSERT_EQ(r.rec->current.hash, h1);
    expect_exact_offers(*r.rec, epoch, "taken back");
    EXPECT_TRUE(offered(*r.rec, 0x0C004002));

    // Reaching the entry point drops every build: only the seeds are left.
    r.rec->entry_seen = 0;
    EXPECT_FALSE(r.offer(0x0C006000, 2000000000));
    EXPECT_FALSE(r.rec->current.active);
    expect_exact_offers(*r.rec, epoch, "dropped");
    EXPECT_FALSE(offered(*r.rec, 0x0C000602));
    EXPECT_FALSE(offered(*r.rec, 0x0C004002));
}

}  // namespace

namespace {

// Every opcode of a row: the fixed bits with the operand bits all clear,
// then all set.
std::vector<uint16_t> row_extremes(const sh4::OpcodePattern& p) {
    uint16_t fixed = 0, operands = 0;
    for (int k = 0; k < 16; ++k) {
        const uint16_t bit = static_cast<uint16_t>(1u << (15 - k));
        if (p.pattern[k] == '1') fixed |= bit;
        if (p.pattern[k] != '0' && p.pattern[k] != '1') operands |= bit;
    }
    return {fixed, static_cast<uint16_t>(fixed | operands)};
}

}  // namespace

// A row that promises a native form must have one: the build of a run of
// every such opcode succeeds (a missing form stops the process).
TEST(RecBuild, EveryNativeRowHasItsEmitter) {
    Rig r;
    uint32_t off = 0x620;
    size_t natives = 0;
    for (const sh4::OpcodePattern& p : sh4::opcode_patterns) {
        if ((p.rec & (sh4::rec_info::NATIVE | sh4::rec_info::FP_MASK)) == 0) continue;
        ASSERT_EQ(p.rec & sh4::rec_info::BRANCH_MASK, 0u) << p.mnemonic;
        for (uint16_t op : row_extremes(p)) {
            EXPECT_EQ(sh4rec::is_inline(op), (p.rec & sh4::rec_info::NATIVE) != 0) << p.mnemonic;
            r.put(off, {op});
            off += 2;
            ++natives;
        }
    }
    r.put(off, {BRA_SELF, NOP});
    ASSERT_TRUE(r.rec->build(r.cpu));
    EXPECT_GT(natives, 200u);
    EXPECT_EQ(r.rec->current.compiled[(0x620 - r.rec->current.start) / 2 + natives], 1u);
}

// Discovery and the build read branch kinds from the rows: every transfer
// row carries one, and only calls carry the call mark.
TEST(RecBuild, TransferRowsCarryTheirBranchKind) {
    struct Row {
        const char* mnemonic;
        sh4::rec_info::Branch kind;
        bool call;
    };
    const Row rows[] = {{"bt", sh4::rec_info::BR_COND, false},     {"bf/s", sh4::rec_info::BR_COND_DELAYED, false},
                        {"bra", sh4::rec_info::BR_DISP, false},    {"bsr", sh4::rec_info::BR_DISP, true},
                        {"braf rn", sh4::rec_info::BR_FAR, false}, {"bsrf rn", sh4::rec_info::BR_FAR, true},
                        {"jmp @rn", sh4::rec_info::BR_REG, false}, {"jsr @rn", sh4::rec_info::BR_REG, true},
                        {"rts", sh4::rec_info::BR_RET, false},     {"rte", sh4::rec_info::BR_RTE, false}};
    size_t transfers = 0;
    for (const sh4::OpcodePattern& p : sh4::opcode_patterns) {
        const uint32_t kind = (p.rec & sh4::rec_info::BRANCH_MASK) >> sh4::rec_info::BRANCH_SHIFT;
        if (kind != sh4::rec_info::BR_NONE) ++transfers;
        for (const Row& row : rows) {
            if (std::strcmp(row.mnemonic, p.mnemonic) != 0) continue;
            for (uint16_t op : row_extremes(p)) {
                EXPECT_EQ(sh4rec::branch_kind(op), row.kind) << p.mnemonic;
                EXPECT_EQ(sh4rec::is_call(op), row.call) << p.mnemonic;
            }
        }
    }
    EXPECT_EQ(transfers, 12u);  // the ten above with BF and BT/S
}
