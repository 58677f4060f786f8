// The sound chip's register window: write and read rules, key on/off through
// KYONEX, the status words, the DSP arrays, the ARM's view and the clock.
#include "tests/sound/aica_harness.h"

namespace {

using aica_test::Chip;
using naomi2::Aica;

TEST(AicaRegisters, KyonexKeysOnAndReadsBackCleared) {
    Chip c;
    // 0xC000 is KYONEX, bit 15, with KYONB, bit 14. KYONEX acts once and is not kept, so 0x4000
    // reads back.
    c.vw(3, 0x00, 0xC000);
    EXPECT_EQ(c.r16(3 * 0x80), 0x4000u);
    EXPECT_EQ(c->voices[3].active, 1);
    EXPECT_EQ(c->voices[3].eg_state, Aica::EG_ATTACK);
    EXPECT_EQ(c->active_mask, 1ull << 3);
}

TEST(AicaRegisters, ByteWriteOfHighByteTriggersAllVoicesLowByteNever) {
    Chip c;
    c.vw(5, 0x00, 0x4000);  // KYONB without KYONEX: nothing yet
    EXPECT_EQ(c->voices[5].active, 0);
    c.w8(0x0000, 0xFF);     // low byte of voice 0: never executes
    EXPECT_EQ(c->voices[5].active, 0);
    c.w8(0x0001, 0x80);     // KYONEX alone, through voice 0
    EXPECT_EQ(c->voices[5].active, 1);
    // Voice 0 stays off because 0xFF went into the low byte and 0x80 leaves KYONB, bit 14, clear,
    // while voice 5 had it set beforehand.
    EXPECT_EQ(c->voices[0].active, 0);
    EXPECT_EQ(c.r8(0x0001), 0x00u);
}

TEST(AicaRegisters, PlainWriteWithoutKyonexKeysNothingOff) {
    Chip c;
    c.vw(0, 0x00, 0xC000);
    ASSERT_EQ(c->voices[0].active, 1);
    c.vw(0, 0x00, 0x0000);
    EXPECT_EQ(c->voices[0].eg_state, Aica::EG_ATTACK);
    c.vw(1, 0x00, 0x8000);  // KYONEX with voice 0's KYONB clear: key off
    EXPECT_EQ(c->voices[0].eg_state, Aica::EG_RELEASE);
}

TEST(AicaRegisters, StartAddressDropsBitZeroFor16BitPcmOnly) {
    Chip c;
    c.vw(2, 0x04, 0x3457);
    c.vw(2, 0x00, 0x0012);  // PCMS 0
    // The start is derived again from both registers when either changes: 0x12 supplies bits 22-16
    // and 0x3457 the low 16. Register 4 keeps its odd bit, which is why switching to PCMS 1 turns
    // 0x123456 into 0x123457.
    EXPECT_EQ(c->voices[2].start, 0x123456u);
    c.vw(2, 0x00, 0x0092);  // PCMS 1
    EXPECT_EQ(c->voices[2].start, 0x123457u);
    EXPECT_EQ(c->voices[2].format, Aica::FMT_PCM8);
    c.vw(2, 0x00, 0x0492);  // SSCTL: noise
    EXPECT_EQ(c->voices[2].format, Aica::FMT_NOISE);
    c.vw(2, 0x0C, 0x0009);
    EXPECT_EQ(c->voices[2].loop_end4, 12u);
}

TEST(AicaRegisters, MonitorLoopedFlagClearsOnceRead) {
    Chip c;
    c.vw(2, 0x0C, 4);          // LEA 4, LSA 0, looping 16-bit voice
    c.vw(2, 0x28, 0x0020);     // LPOFF
    c.vw(2, 0x00, 0xC200);
    // Eight samples carry the voice past its end at 4, which sets the looped flag; 2 << 8 then
    // points the monitor at voice 2.
    c.samples(8);
    c.w16(0x280C, 2 << 8);
    ASSERT_EQ(c->voices[2].looped, 1);
    c.r8(0x2810);
    EXPECT_EQ(c->voices[2].looped, 1);            // an 8-bit read of 0x2810 keeps it
    const uint32_t first = c.r16(0x2810);
    EXPECT_EQ(first & 0x8000u, 0x8000u);
    EXPECT_EQ((first >> 13) & 3u, 0u);            // attack
    EXPECT_EQ(c.r16(0x2810) & 0x8000u, 0u);
    c->voices[2].looped = 1;
    c.r8(0x2811);                                  // the high byte clears it
    EXPECT_EQ(c->voices[2].looped, 0);
}

TEST(AicaRegisters, MonitorReportsLevelOrFull) {
    Chip c;
    c.w16(0x280C, 7 << 8);
    // The level is held in units of 1 << 16. At 959 it is reported as it is, with the envelope
    // state in bits 14-13, here 0x43BF; at 960 the whole level field reads as ones.
    c->voices[7].level = 959 << 16;
    c->voices[7].eg_state = 2;
    EXPECT_EQ(c.r16(0x2810), (2u << 13) | 959u);
    c->voices[7].level = 960 << 16;
    EXPECT_EQ(c.r16(0x2810) & 0x1FFFu, 0x1FFFu);
}

TEST(AicaRegisters, CurrentAddressNearLoopEnd) {
    Chip c;
    c.w16(0x280C, 1 << 8);
    Aica::Voice& v = c->voices[1];
    v.loop_start = 2;
    v.loop_end = 20;
    // With the loop start below the end, a position past loop_end - 3 reads as loop_end - 3, so 18
    // and 19 give 17 for an end of 20.
    struct Case { uint32_t position, expect; } cases[] = {{5, 5}, {16, 16}, {17, 17}, {18, 17}, {19, 17}};
    for (const Case& k : cases) {
        v.position = k.position;
        EXPECT_EQ(c.r16(0x2814), k.expect) << k.position;
    }
    v.loop_start = 30;  // loop start beyond the end: the position as it is
    v.position = 19;
    EXPECT_EQ(c.r16(0x2814), 19u);
    v.position = 0x12345;
    EXPECT_EQ(c.r16(0x2814), 0x2345u);
}

TEST(AicaRegisters, MidiStatusAlwaysEmpty) {
    Chip c;
    c.w16(0x2808, 0xFFFF);
    // Bits 12-8 read 0x09 whatever was written, and bits 15-13 keep the written ones: 0xE0 | 0x09
    // = 0xE9.
    EXPECT_EQ(c.r8(0x2809), 0xE9u);
    c.w16(0x2808, 0x0000);
    EXPECT_EQ((c.r16(0x2808) >> 8) & 0x1Fu, 0x09u);
}

TEST(AicaRegisters, DspAreaUpperHalvesDropped) {
    Chip c;
    c->dsp_run();  // clears the changed mark
    ASSERT_EQ(c->dsp.changed, 0);
    c.w16(0x3002, 0x1234);
    c.w8(0x3403, 0x55);
    EXPECT_EQ(c.r16(0x3002), 0u);
    EXPECT_EQ(c.r8(0x3403), 0u);
    EXPECT_EQ(c->dsp.changed, 0);
    c.w16(0x3000, 0x1234);
    EXPECT_EQ(c.r16(0x3000), 0x1234u);
    EXPECT_EQ(c->dsp.changed, 1);
    c.w16(0x7002, 0x1);  // no-function area: upper halves dropped too
    c.w16(0x7000, 0xBEEF);
    EXPECT_EQ(c.r16(0x7002), 0u);
    EXPECT_EQ(c.r16(0x7000), 0xBEEFu);
}

TEST(AicaRegisters, DspArrayPacking) {
    Chip c;
    c->dsp.temp[5] = 0x12;
    // A TEMP entry takes 8 bytes of registers: entry 5 has bits 7-0 at 0x4028 and bits 23-8 at
    // 0x402C. The high write sign-extends, so 0x8000 puts 0xFF8000 into bits 31-8 and the low 0x12
    // stays.
    c.w16(0x402C, 0x8000);
    EXPECT_EQ(static_cast<uint32_t>(c->dsp.temp[5]), 0xFF800012u);
    EXPECT_EQ(c.r16(0x402C), 0x8000u);
    EXPECT_EQ(c.r16(0x4028), 0x12u);
    EXPECT_EQ(c.r16(0x402E), 0u);  // upper half of a slot reads 0

    // MEMS splits its 24 bits into 8 and 16, MIXS its 20 bits into 4 and 16, low part first, so
    // equal writes land differently: 0xAB goes to bits 15-8 through 0x4404 but to bits 11-4
    // through 0x4504, turning 0x12345 into 0x12AB5.
    struct Case {
        uint32_t r;
        int size;
        uint32_t value;
        int32_t before, after;
    } cases[] = {
        {0x4400, 2, 0x1FF, 0x123456, 0x1234FF},          // MEMS low: bits 7-0
        {0x4400, 1, 0xAB, 0x123456, 0x1234AB},           // low even byte
        {0x4401, 1, 0xAB, 0x123456, 0x123456},           // low odd byte dropped
        {0x4404, 1, 0xAB, 0x123456, 0x12AB56},           // high even byte: bits 15-8
        {0x4405, 1, 0x80, 0x123456, static_cast<int32_t>(0xFF803456u)},  // high odd: bits 31-16 signed
        {0x4500, 2, 0xFFFF, 0x12345, 0x1234F},           // MIXS low: bits 3-0
        {0x4504, 2, 0x8000, 0x12345, static_cast<int32_t>(0xFFF80005u)},  // high: bits 31-4
        {0x4504, 1, 0xAB, 0x12345, 0x12AB5},             // high even: bits 11-4
        {0x4505, 1, 0xFF, 0x12345, static_cast<int32_t>(0xFFFFF345u)},   // high odd: bits 31-12
        {0x4501, 1, 0xF, 0x12345, 0x12345},
    };
    for (const Case& k : cases) {
        int32_t& slot = k.r < 0x4500 ? c->dsp.mems[0] : c->dsp.mixs[0];
        // Refilled for each case, since the bits a write must keep are checked along with those it
        // changes.
        slot = k.before;
        if (k.size == 2)
            c.w16(k.r, k.value);
        else
            c.w8(k.r, k.value);
        EXPECT_EQ(slot, k.after) << std::hex << k.r << " " << k.value;
    }
    c->dsp.mixs[3] = 0x12345;
    EXPECT_EQ(c.r16(0x451C), 0x1234u);
    EXPECT_EQ(c.r16(0x4518), 0x5u);
    EXPECT_EQ(c.r8(0x451D), 0x12u);
}

TEST(AicaRegisters, RingRegisterSetsMaskAndBase) {
    Chip c;
    EXPECT_EQ(c->dsp.ring_mask, 0x7FFFu);
    c->dsp.mdec_ct = 77;
    c.w16(0x2804, (2 << 13) | 0x123);
    EXPECT_EQ(c->dsp.ring_mask, (8192u << 2) - 1);
    EXPECT_EQ(c->dsp.ring_base, 0x123u << 11);
    EXPECT_EQ(c->dsp.mdec_ct, 77u);  // not reset by it
    c.w8(0x2805, 0x60);              // a byte write re-derives from both bytes
    EXPECT_EQ(c->dsp.ring_mask, (8192u << 3) - 1);
    // The register went from 0x4123 to 0x6023, so the size code is 3 and the base 0x123 has lost
    // its upper part.
    EXPECT_EQ(c->dsp.ring_base, 0x23u << 11);
}

TEST(AicaRegisters, EnableAndPendingWrites) {
    Chip c;
    c.w16(0x289C, 0xFFFF);
    EXPECT_EQ(c.r16(0x289C), 0x7FFu);
    // A byte write replaces the whole enable register: the upper bits of 0x7FF are gone, not kept.
    c.w8(0x289C, 0x12);
    EXPECT_EQ(c.r16(0x289C), 0x12u);
    c.w16(0x28A0, 0xFFDF);  // only bit 5 can be raised
    EXPECT_EQ(c.r16(0x28A0), 0u);
    c.w16(0x28A0, 0x20);
    EXPECT_EQ(c.r16(0x28A0), 0x20u);
    c.samples(1);
    EXPECT_EQ(c.r16(0x28A0), 0x420u);
    c.w8(0x28A4, 0xFF);     // an 8-bit reset clears the low byte only
    EXPECT_EQ(c.r16(0x28A0), 0x400u);
    c.w16(0x28A4, 0x400);
    EXPECT_EQ(c.r16(0x28A0), 0u);
}

TEST(AicaRegisters, ArmSeesWaveMemoryAndRegisters) {
    Chip c;
    Aica& a = *c;
    a.write32(0xFF000100, 0x11223344);  // address bits 31-24 ignored
    EXPECT_EQ(a.read32(0x100), 0x11223344u);
    EXPECT_EQ(a.read32(0x101), 0x44112233u);  // rotated
    EXPECT_EQ(a.read16(0x102), 0x1122u);
    EXPECT_EQ(a.read8(0x103), 0x11u);
    // A fetch goes to wave memory even at 0x800102, where data accesses find registers, and drops
    // the low two address bits, so it returns the word at 0x100.
    EXPECT_EQ(a.fetch32(0x800102), 0x11223344u);
    EXPECT_EQ(c.stamps[0], 7u);
    a.write16(0x802890, 0x0300);
    EXPECT_EQ(c.r16(0x2890), 0x0300u);
    a.write32(0x802894, 0xABCD0122);            // low 16 bits only
    EXPECT_EQ(c.r16(0x2894), 0x0122u);
    EXPECT_EQ(a.read32(0x802894), 0x0122u);
    c->irq_latched_level = 5;
    EXPECT_EQ(a.read32(0x802D00), 5u);
    EXPECT_EQ(a.read32(0x802D04), 0u);
    a.write16(0x802D00, 3);                     // read-only
    EXPECT_EQ(c->irq_latched_level, 5u);
    EXPECT_EQ(a.read16(0x804002), 0u);
}

TEST(AicaRegisters, ArmWriteOfResetRegisterDoesNotStopIt) {
    Chip c;
    c->set_arm_reset(0, 0);
    ASSERT_EQ(c->arm.running, 1);
    // The ARM's write is stored and reads back as 1, yet the ARM runs on until set_arm_reset is
    // called.
    c->write32(0x00802C00, 1);
    EXPECT_EQ(c->arm.running, 1);
    EXPECT_EQ(c->read16(0x00802C00), 1u);
    c->set_arm_reset(0, 1);
    EXPECT_EQ(c->arm.running, 0);
}

TEST(AicaRegisters, ClockCountsSecondsFromItsSeed) {
    Chip c;
    EXPECT_EQ(c->clock_read(0, 2), 0x259Eu);
    EXPECT_EQ(c->clock_read(4, 2), 0x9D80u);
    // At 448 cycles a tick, 446,430 ticks make 200,000,640 cycles, just past one second at 200
    // MHz, so the clock gains exactly 1. At 4,535 cycles a sample that is about 44,101 samples.
    for (int i = 0; i < 200000000 / 448 + 2; ++i) c.scheduler.tick();
    EXPECT_EQ(c->clock, 0x259E9D81u);
    EXPECT_GT(c->sample_count, 44000u);
}

TEST(AicaRegisters, ClockWriteProtocol) {
    Chip c;
    c->clock_write(4, 0x1111, 2);       // not enabled: dropped
    EXPECT_EQ(c->clock, Aica::CLOCK_EPOCH_1970);
    // Offset 8 opens the clock for writing and a write of the high half at offset 0 closes it
    // again, so the low half at offset 4 must come first.
    c->clock_write(8, 1, 2);
    c->clock_write(4, 0x1234, 2);
    c->clock_write(0, 0xAB, 1);         // a byte replaces the half, zero-extended
    EXPECT_EQ(c->clock, 0x00AB1234u);
    EXPECT_EQ(c->clock_write_enable, 0);
    c->clock_write(0, 0x5555, 2);
    EXPECT_EQ(c->clock, 0x00AB1234u);
    EXPECT_EQ(c->clock_read(0, 1), 0xABu);
    EXPECT_EQ(c->clock_read(12, 2), 0u);
}

TEST(AicaRegisters, ResetSilencesEveryVoice) {
    Chip c;
    c.vw(9, 0x00, 0xC000);
    // A voice is keyed on first because the harness has already reset the chip once, and an
    // untouched chip would prove little.
    c->reset();
    for (const Aica::Voice& v : c->voices) {
        EXPECT_EQ(v.active, 0);
        EXPECT_EQ(v.eg_state, Aica::EG_RELEASE);
        EXPECT_EQ(v.level, Aica::LEVEL_SILENT);
        EXPECT_EQ(v.step, 0x400u);
        EXPECT_EQ(v.pm_mult, 1024);
    }
    EXPECT_EQ(c->active_mask, 0u);
    EXPECT_EQ(c->dsp.mdec_ct, 1u);
    // Due one period after time zero, as the harness reset the scheduler and no tick has run
    // since.
    EXPECT_EQ(c.scheduler.slots[Aica::SAMPLE_SLOT].due, Aica::SAMPLE_CYCLES);
}

TEST(AicaRegisters, SeedIsAfterTheEpoch) {
    EXPECT_GE(Aica::seed_rtc(), Aica::CLOCK_EPOCH_1970);
}

}  // namespace
