// Compiled memory paths on a flat bus that logs its traffic: store-queue
// bytes stay off the bus and PREF bursts the half that address bit 5
// selects; stores into compiled code raise write notices with their size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>

#include "cpu/rec/rec.h"
#include "tests/support/fake_bus.h"

namespace {

constexpr uint16_t NOP = 0x0009;
constexpr uint16_t BRA_SELF = 0xAFFE;

struct Rig {
    qv::FakeBus bus;
    sh4::Cpu cpu;
    std::unique_ptr<sh4rec::Rec> rec;

    explicit Rig(const sh4rec::Config& config = *sh4rec::test_config()) {
        sh4::build_decode_tables();
        bus.attach(cpu);
        std::fill(bus.ram.begin(), bus.ram.end(), 0xFF);  // undecodable: discovery stops
        rec = std::make_unique<sh4rec::Rec>(config);
        cpu.rec = rec.get();
        put(0x600, {BRA_SELF, NOP});
        bus.on_tick = [this] { cpu.running = 0; };
    }
    void put(uint32_t off, std::initializer_list<uint16_t> ops) {
        for (uint16_t op : ops) {
            std::memcpy(&bus.ram[off], &op, 2);
            off += 2;
        }
    }
    void put32(uint32_t off, uint32_t v) { std::memcpy(&bus.ram[off], &v, 4); }
    // Builds, then runs one slice from 0x0C000620.
    void build_and_run() {
        ASSERT_TRUE(rec->build(cpu));
        cpu.pc = 0x0C000620;
        cpu.run();
    }
};

TEST(NativePaths, StoreQueueBytesStayOffTheBusAndPrefBurstsTheSelectedHalf) {
    Rig g;
    // r1 = 0xE0000010; r2 = 0x11223344; mov.l r2,@r1; r3 = 0xE0000020; pref @r3
    g.put(0x620, {0xD103, 0xD204, 0x2122, 0xD304, 0x0383, BRA_SELF, NOP, NOP});
    g.put32(0x630, 0xE0000010);
    g.put32(0x634, 0x11223344);
    g.put32(0x638, 0xE0000020);
    g.cpu.sq[1][0] = 0xCAFEF00D;
    g.bus.logging = true;
    g.build_and_run();
    EXPECT_EQ(g.cpu.sq[0][4], 0x11223344u);
    for (const auto& a : g.bus.log) EXPECT_NE(a.kind, qv::FakeBus::Kind::WRITE) << std::hex << a.address;
    ASSERT_EQ(g.bus.bursts.size(), 1u);
    EXPECT_EQ(g.bus.bursts[0].address, 0xE0000020u);
    EXPECT_EQ(g.bus.bursts[0].words[0], 0xCAFEF00Du);
    EXPECT_EQ(g.rec->fallbacks, 0u);
}

struct NoticeCase {
    const char* name;
    uint16_t store;      // opcode storing r2 at @r1
    uint32_t address;    // r1
    uint32_t value;      // r2
    bool off;            // the build is off afterwards
};

// The routine at 0x0C002000 (compiled, never run) is the target; the
// misaligned stores start in 0x0C001000-0x0C001FFF, a page without code.
const uint32_t kNoticeSeeds[] = {0x0C000600, 0x0C000620, 0x0C002000};
const sh4rec::Config kNoticeConfig{0x0C000000, kNoticeSeeds, 3, nullptr, 0, 3000000000ull};

void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }

class NativeNotices : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(NativeNotices, StoresIntoCompiledCodeTakeTheBuildOffOnlyWhenTheyChangeIt) {
    const NoticeCase& k = GetParam();
    Rig g(kNoticeConfig);
    // r1 = [0x630]; r2 = [0x634]; store; loop
    g.put(0x620, {0xD103, 0xD204, k.store, BRA_SELF, NOP, NOP});
    g.put32(0x630, k.address);
    g.put32(0x634, k.value);
    g.put(0x2000, {0xE101, BRA_SELF, NOP});  // mov #1,r1
    g.build_and_run();
    ASSERT_EQ(g.rec->flags[1], 0u);
    ASSERT_NE(g.rec->flags[2], 0u);
    EXPECT_EQ(g.rec->current.changed_count != 0, k.off);
    EXPECT_EQ(g.rec->fallbacks, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, NativeNotices,
    ::testing::Values(
        // mov.b r2,@r1 at the low byte of mov #1,r1: the same byte, then another
        NoticeCase{"byte_same", 0x2120, 0x0C002000, 0x01, false},
        NoticeCase{"byte_changed", 0x2120, 0x0C002000, 0x02, true},
        // misaligned stores whose last bytes reach the compiled page
        NoticeCase{"long_across_same", 0x2122, 0x0C001FFE, 0xE101FFFF, false},
        NoticeCase{"long_across_changed", 0x2122, 0x0C001FFE, 0xE102FFFF, true},
        NoticeCase{"word_across_changed", 0x2121, 0x0C001FFF, 0x000002FF, true},
        // the same through the P2 mirror
        NoticeCase{"long_across_mirror", 0x2122, 0xAC001FFE, 0xE103FFFF, true}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
