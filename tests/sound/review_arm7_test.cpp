// ARM7 memory instructions against a plain model written from the transfer
// rules: random LDM/STM in every addressing mode and processor mode (S bit,
// base in the list, R15 in the list, blocks that straddle the end of plain
// memory), random LDR/STR/LDRB/STRB, random LDRSB/LDRSH, random multiplies
// with their cycle rule, random MSR by mode and field mask, and random data
// processing that writes R15 (with and without S, test opcodes with Rd 15)
// in every mode. The model works on a copy of the processor record and a
// second bus, and the two records, memories, page stamps and bus logs must
// agree after every instruction.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "sound/arm7.h"
#include "tests/sound/arm7_flat_bus.h"

namespace {

using namespace arm7;

using Bus2 = arm7_test::FlatBusOf<0x5A5A0FF0u>;

// A count of 0 is handled apart, because v << 32 is undefined in C++. Counts must stay in 0 to 31,
// which callers keep with masks or by the width of the field.
uint32_t rotr(uint32_t v, uint32_t n) { return n ? (v >> n) | (v << (32 - n)) : v; }

// The model's memory operations: the direct path rule, else the virtuals
// with the unmasked address.
uint32_t m_read32(Bus2& b, uint32_t address) {
    const uint32_t a = address & 0xFFFFFF;
    // An unaligned word read takes the aligned word and rotates the addressed byte to the bottom:
    // 0x44332211 read at an address ending in 1 gives 0x11443322.
    if (a < Bus2::SIZE) return rotr(b.word(a & ~3u), 8 * (a & 3));
    return b.read32(address);
}
uint32_t m_read8(Bus2& b, uint32_t address) {
    const uint32_t a = address & 0xFFFFFF;
    if (a < Bus2::SIZE) return b.mem[a];
    return b.read8(address) & 0xFF;
}
uint32_t m_read16(Bus2& b, uint32_t address) {
    const uint32_t a = address & 0xFFFFFF;
    // An odd address reads the halfword below it, with no rotation, unlike the word read.
    if (a < Bus2::SIZE) return b.mem[a & ~1u] | (uint32_t(b.mem[(a & ~1u) + 1]) << 8);
    return b.read16(address) & 0xFFFF;
}
void m_write32(Bus2& b, uint32_t address, uint32_t v) {
    const uint32_t a = address & 0xFFFFFF;
    if (a < Bus2::SIZE) {
        b.set_word(a & ~3u, v);
        // A direct store must mark its 4 KB page, since check compares the stamps of both buses as
        // well as the bytes.
        b.stamps[a >> 12] = b.stamp;
        return;
    }
    b.write32(address, v);
}
void m_write8(Bus2& b, uint32_t address, uint32_t v) {
    const uint32_t a = address & 0xFFFFFF;
    if (a < Bus2::SIZE) {
        b.mem[a] = uint8_t(v);
        b.stamps[a >> 12] = b.stamp;
        return;
    }
    b.write8(address, v & 0xFF);
}

// LDM/STM by the rules: start address, user bank with S, write-back after
// the first store or after the loads, R15 stored as +12, exception return.
// Returns the extra cycles.
int32_t model_block(Cpu& r, Bus2& b, uint32_t insn, uint32_t at) {
    // Shifts bind tighter than &, so insn >> 24 & 1 picks bit 24. The same unparenthesised form is
    // used in all the models.
    const bool P = insn >> 24 & 1, U = insn >> 23 & 1, S = insn >> 22 & 1, W = insn >> 21 & 1,
               L = insn >> 20 & 1;
    const uint32_t rn = insn >> 16 & 15, list = insn & 0xFFFF;
    int32_t extra = 2;
    // An empty list moves nothing and leaves the base alone even with W set; just the two fixed
    // extra cycles remain.
    if (list == 0) return extra;
    const uint32_t n = uint32_t(std::popcount(list));
    const uint32_t base = r.r[rn];
    // The lowest register goes to the lowest address, so the loops below count upward even for
    // descending modes. With base 0x1000 and three registers, decrement-after starts at 0xFF8 and
    // decrement-before at 0xFF4.
    uint32_t address = U ? (P ? base + 4 : base) : (P ? base - 4 * n : base - 4 * n + 4);
    // Only the transfer address is aligned. The write-back value is worked out from the raw base
    // and keeps its low two bits.
    address &= ~3u;
    const uint32_t updated = U ? base + 4 * n : base - 4 * n;
    const bool has_pc = list >> 15 & 1;
    // S selects the user bank, except in a load that includes R15, where it asks for the exception
    // return and the registers load into the current bank.
    const bool user = S && !(L && has_pc);
    // Picks where a listed register lives. In FIQ mode r8 to r12 of the other modes sit in
    // other_r8_r12, and r13 and r14 need redirecting in every mode but USR and SYS, which use the
    // user pair directly.
    auto reg = [&](uint32_t i) -> uint32_t& {
        if (user) {
            if (i >= 8 && i <= 12 && r.mode == MODE_FIQ) return r.other_r8_r12[i - 8];
            const bool banked = r.mode != MODE_USR && r.mode != MODE_SYS;
            if (i == 13 && banked) return r.usr_r13;
            if (i == 14 && banked) return r.usr_r14;
        }
        return r.r[i];
    };
    if (L) {
        for (uint32_t i = 0; i < 16; ++i) {
            if (!(list >> i & 1)) continue;
            reg(i) = m_read32(b, address);
            address += 4;
            // R15 costs one cycle more than the others: a load of two registers and R15 gives 2 +
            // 2 + 2 + 3 = 9 extra.
            extra += i == 15 ? 3 : 2;
        }
        // When the base is in the list the loaded value wins and write-back is dropped. The test
        // is on the list alone, so it also holds when S sent the load to the user bank.
        const bool wb = W && !(list >> rn & 1);
        if (has_pc && S) {
            // Write-back comes before the mode switch, so it reaches the base register of the mode
            // that ran the instruction and not one of the mode returned to.
            if (wb) r.r[rn] = updated;
            r.switch_mode(r.spsr & 0x1F, false);
            r.pc = r.r[15] & ~3u;
            r.r[15] = r.pc + 4;
            return extra;
        }
        if (has_pc) {
            r.pc = r.r[15];
            // Between instructions R15 stands 4 ahead of pc, so each jump has to set both or the
            // record compare fails.
            r.r[15] = r.pc + 4;
        }
        if (wb) r.r[rn] = updated;
        return extra;
    }
    bool first = true;
    for (uint32_t i = 0; i < 16; ++i) {
        if (!(list >> i & 1)) continue;
        m_write32(b, address, i == 15 ? at + 12 : reg(i));
        address += 4;
        extra += 2;
        // The base changes after the first store, so a listed base is stored old only if it is the
        // lowest register. With r1 = 0x1000 and write-back upward, {r1, r2} stores 0x1000 for r1,
        // while {r0, r1} stores 0x1008.
        if (first && W) r.r[rn] = updated;
        first = false;
    }
    return extra;
}

// LDR/STR/LDRB/STRB by the rules.
int32_t model_single(Cpu& r, Bus2& b, uint32_t insn) {
    const bool I = insn >> 25 & 1, P = insn >> 24 & 1, U = insn >> 23 & 1, B = insn >> 22 & 1,
               W = insn >> 21 & 1, L = insn >> 20 & 1;
    const uint32_t rn = insn >> 16 & 15, rd = insn >> 12 & 15;
    uint32_t offset = insn & 0xFFF;
    if (I) {
        const uint32_t rm = r.r[insn & 15], s = insn >> 7 & 31, type = insn >> 5 & 3;
        // A zero shift amount has its own meaning except for type 0: type 1 gives 0, type 2 fills
        // with the sign bit, and the last type shifts right by one with the carry (bit 29 of
        // flags) entering at the top.
        switch (type) {
        case 0: offset = rm << s; break;
        case 1: offset = s ? rm >> s : 0; break;
        case 2: offset = s ? uint32_t(int32_t(rm) >> s) : uint32_t(int32_t(rm) >> 31); break;
        default: offset = s ? rotr(rm, s) : ((r.flags >> 29 & 1) << 31) | (rm >> 1); break;
        }
    }
    const uint32_t base = r.r[rn];
    const uint32_t updated = U ? base + offset : base - offset;
    const uint32_t address = P ? updated : base;
    if (L) {
        const uint32_t v = B ? m_read8(b, address) : m_read32(b, address);
        r.r[rd] = v;
        // Post-indexing writes back whether or not W is set. If Rd is also the base, the loaded
        // value stays.
        if ((!P || W) && rd != rn) r.r[rn] = updated;
        // Only a word load to R15 jumps, and the post-indexed immediate form with W does not. In
        // the cases that don't jump, the loaded value simply stays in r[15], pc is untouched and
        // the cost remains 4.
        const bool branches = !B && !(!P && W && !I);
        if (rd == 15 && branches) {
            r.pc = v & ~3u;
            r.r[15] = r.pc + 4;
            return 6;
        }
        return 4;
    }
    if (!P) {
        // The value is read before write-back, so a post-indexed store of its own base stores the
        // old base. R15 as Rd stores at + 8 here, where the block store uses at + 12.
        const uint32_t v = r.r[rd];
        B ? m_write8(b, base, v) : m_write32(b, base, v);
        r.r[rn] = updated;
    } else if (W) {
        // Here the base is updated before Rd is read. Storing r1 through r1 = 0x1000 with a
        // pre-indexed offset of 4 and write-back puts 0x1004 at address 0x1004.
        r.r[rn] = updated;
        const uint32_t v = r.r[rd];
        B ? m_write8(b, updated, v) : m_write32(b, updated, v);
    } else {
        B ? m_write8(b, updated, r.r[rd]) : m_write32(b, updated, r.r[rd]);
    }
    return 3;
}

// LDRSB/LDRSH by the rules.
int32_t model_signed(Cpu& r, Bus2& b, uint32_t insn) {
    const bool P = insn >> 24 & 1, U = insn >> 23 & 1, I = insn >> 22 & 1, W = insn >> 21 & 1,
               H = insn >> 5 & 1;
    const uint32_t rn = insn >> 16 & 15, rd = insn >> 12 & 15;
    // The immediate is split over two nibbles: bits 11-8 form the high half and bits 3-0 the low
    // half, so 0xA and 0x5 give 0xA5.
    const uint32_t raw = I ? ((insn >> 4 & 0xF0) | (insn & 0xF)) : r.r[insn & 15];
    const uint32_t off = U ? raw : 0u - raw;
    const uint32_t base = r.r[rn];
    const uint32_t a = P ? base + off : base;
    // The narrowing casts do the sign extension: byte 0x80 becomes 0xFFFFFF80, and a halfword
    // extends from bit 15.
    const uint32_t v = H ? uint32_t(int32_t(int16_t(m_read16(b, a)))) : uint32_t(int32_t(int8_t(m_read8(b, a))));
    r.r[rd] = v;
    if (rd != rn) {
        if (!P)
            r.r[rn] = base + off;
        else if (W)
            r.r[rn] = a;
    }
    return 4;
}

// Mixes addresses served by direct access with ones that reach the virtual calls. The range at
// 0xFFFC0 lets one block start on the direct path and finish on the virtual one.
uint32_t pick_address(std::mt19937& rng) {
    switch (rng() % 6) {
    case 0: return 0x1000 + (rng() % 0x4000);                 // plain memory
    case 1: return 0xFFFC0 + (rng() % 0x80);                  // across the end of plain memory
    case 2: return (rng() % 0x100) << 24 | (rng() % 0x8000);  // high bits that the mask drops
    case 3: return 0xFFFFFFC0u + (rng() % 0x80);              // wrapping
    case 4: return rng();
    default: return 0x40000 + (rng() % 0x100);
    }
}

const int32_t kModes[] = {MODE_USR, MODE_FIQ, MODE_IRQ, MODE_SVC, MODE_ABT, MODE_UND, MODE_SYS};

// Holds the processor under test and two buses that start with equal memory. The buses and c live
// on from one instruction to the next, while the model's record is a fresh copy of c each time, so
// each test loop is randomize, encode an instruction, then check.
struct Rig {
    Bus2 bus, ref_bus;
    Cpu c;
    std::mt19937 rng;
    bool memory = true;  // instructions that touch no memory skip the 1 MB compare

    explicit Rig(uint32_t seed) : rng(seed) {
        for (auto& byte : bus.mem) byte = uint8_t(rng());
        ref_bus.mem = bus.mem;
        c.bus = &bus;
        c.reset();
        c.write_reset(false);
    }

    // A random processor state in a random mode, with every bank filled.
    void randomize(uint32_t insn_address) {
        // The switch comes first so that the values written next belong to the new mode; switching
        // afterwards could move them into another bank.
        c.switch_mode(uint32_t(kModes[rng() % std::size(kModes)]), true);
        // About two registers in three get a likely address, so that random bases often hit
        // interesting memory. R15 is left out because check derives it from the instruction
        // address.
        for (int i = 0; i < 15; ++i) c.r[i] = rng() % 3 ? pick_address(rng) : rng();
        for (auto& v : c.other_r8_r12) v = rng();
        c.usr_r13 = rng();
        c.usr_r14 = rng();
        c.irq_r13 = rng();
        c.svc_r13 = rng();
        c.fiq_r13 = rng();
        c.flags = (rng() & 0xF) << 28;
        // An SPSR naming a valid mode, for the exception returns.
        const uint32_t spsr = ((rng() & 0xF) << 28) | (rng() & 0xC0) | uint32_t(kModes[rng() % std::size(kModes)]);
        // USR and SYS have no SPSR of their own, so the field is left as it was there.
        if (c.mode != MODE_USR && c.mode != MODE_SYS) c.spsr = spsr;
        c.pc = insn_address;
        c.fiq_take = 0;
        c.fiq_line = 0;
        c.running = 1;  // an earlier return may have named an invalid mode
    }

    // One instruction through both; the records, memories and logs agree.
    template <typename ModelFn>
    void check(uint32_t insn, uint32_t at, ModelFn model, int iteration) {
        // Both memories receive the instruction, or they would differ before anything ran.
        bus.set_word(at, insn);
        ref_bus.set_word(at, insn);
        Cpu ref = c;
        ref.bus = &ref_bus;
        // The record as an executing instruction sees it: R15 reads two instructions ahead, and pc
        // already points at the next one.
        ref.r[15] = at + 8;
        ref.pc = at + 4;
        const int32_t extra = model(ref, ref_bus, insn);

        // This budget lets run_slice execute a single instruction. Its cost is read back from what
        // is left: a load of 10 cycles ends with a budget of 9.
        c.budget = SLICE_CYCLES - 1;
        c.run_slice();
        const int32_t cycles = c.budget + 1;

        // Each instruction costs 6 cycles for itself, and the models return only what comes on
        // top.
        ASSERT_EQ(cycles, 6 + extra) << std::hex << "insn " << insn << " iteration " << std::dec << iteration;
        // The models don't count the budget, so it is copied over to keep it from failing the byte
        // compare below.
        ref.budget = c.budget;
        // Registers are compared one at a time first, so that a failure names the register; the
        // memcmp after it can only say that something differs.
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ(c.r[i], ref.r[i]) << std::hex << "insn " << insn << " r" << std::dec << i << " iteration "
                                        << iteration << " mode " << std::hex << c.mode;
        // This also covers the banked registers and bookkeeping such as cpsr and fiq_take, so a
        // model has to update every field in this range that the processor changes.
        ASSERT_EQ(0, std::memcmp(&c, &ref, SNAPSHOT_BYTES)) << std::hex << "insn " << insn << " mode " << ref.mode;
        ASSERT_EQ(bus.log, ref_bus.log) << std::hex << "insn " << insn;
        ASSERT_TRUE(bus.stamps == ref_bus.stamps) << std::hex << "insn " << insn;
        if (memory) {
            ASSERT_TRUE(bus.mem == ref_bus.mem) << std::hex << "insn " << insn;
        }
        bus.log.clear();
        ref_bus.log.clear();
        // A new stamp for each instruction makes a store that forgets to mark its page show up,
        // even if the page was written before.
        bus.stamp++;
        ref_bus.stamp++;
    }
};

constexpr uint32_t CODE = 0xF0000;  // away from where the random blocks land most

TEST(ReviewArm7, RandomBlockTransfersMatchTheRules) {
    // The seed is fixed, so the iteration number in a failure message leads back to the same
    // instruction and state.
    Rig rig(0xB10C);
    for (int it = 0; it < 20000; ++it) {
        const uint32_t at = CODE + 4 * (rig.rng() % 256);
        rig.randomize(at);
        // P U S W L, base 0-14, and a list that often holds the base or R15.
        uint32_t list = rig.rng() & 0xFFFF;
        // Combining two random masks halves the average list from eight registers to four.
        if (rig.rng() % 4 == 0) list &= rig.rng() & 0xFFFF;
        const uint32_t rn = rig.rng() % 15;
        if (rig.rng() % 3 == 0) list |= 1u << rn;
        if (rig.rng() % 3 == 0) list |= 0x8000;
        // Clearing comes last, since the two steps before it could put bits back into an empty
        // list.
        if (rig.rng() % 8 == 0) list = 0;
        const uint32_t insn = 0xE8000000u | ((rig.rng() & 31) << 20) | (rn << 16) | list;
        rig.check(insn, at, [at](Cpu& r, Bus2& b, uint32_t w) { return model_block(r, b, w, at); }, it);
        // ASSERT returns only from check, so the loop has to stop itself; otherwise it would go on
        // with records that already differ.
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(ReviewArm7, RandomSingleTransfersMatchTheRules) {
    Rig rig(0x51A9);
    for (int it = 0; it < 20000; ++it) {
        const uint32_t at = CODE + 4 * (rig.rng() % 256);
        rig.randomize(at);
        const bool reg = rig.rng() & 1;
        const uint32_t pubwl = rig.rng() & 31;
        // Bit 4 of the field is P and bit 1 is W: a post-indexed form, or a pre-indexed one with
        // W, changes the base.
        const bool writes_back = !(pubwl & 0x10) || (pubwl & 0x2);
        // A base of R15 only where nothing is written back to it.
        const uint32_t rn = writes_back ? rig.rng() % 15 : rig.rng() % 16;
        const uint32_t rd = rig.rng() % 16;
        uint32_t insn = 0xE4000000u | (reg ? 1u << 25 : 0) | (pubwl << 20) | (rn << 16) | (rd << 12);
        if (reg)
            insn |= ((rig.rng() & 31) << 7) | ((rig.rng() & 3) << 5) | (rig.rng() % 16);
        else
            insn |= rig.rng() & 0xFFF;
        if (reg && ((insn & 15) == 15)) insn &= ~15u;  // Rm = R15 is not a form drivers use
        rig.check(insn, at, [](Cpu& r, Bus2& b, uint32_t w) { return model_single(r, b, w); }, it);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(ReviewArm7, RandomSignedLoadsMatchTheRules) {
    Rig rig(0x5167);
    for (int it = 0; it < 20000; ++it) {
        const uint32_t at = CODE + 4 * (rig.rng() % 256);
        rig.randomize(at);
        const uint32_t rn = rig.rng() % 15, rd = rig.rng() % 15;
        const uint32_t pu_iw = rig.rng() & 15;  // P U I W
        const bool half = rig.rng() & 1;
        // The low byte separates the two loads: 0x90 with 0x60 gives 0xF0 for the halfword, and
        // with 0x40 gives 0xD0 for the byte. Bit 20, the load bit, is already in the constant.
        uint32_t insn = 0xE0100090u | (pu_iw << 21) | (rn << 16) | (rd << 12) | (half ? 0x60 : 0x40);
        if (pu_iw & 2)
            insn |= ((rig.rng() & 15) << 8) | (rig.rng() & 15);
        else
            insn |= rig.rng() % 15;
        rig.check(insn, at, [](Cpu& r, Bus2& b, uint32_t w) { return model_signed(r, b, w); }, it);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// MUL, MLA and the long multiplies by the rules, with the cycle rule.
int32_t model_multiply(Cpu& r, uint32_t insn) {
    const bool S = insn >> 20 & 1, A = insn >> 21 & 1, lng = insn >> 23 & 1, sgn = insn >> 22 & 1;
    const uint32_t rm = r.r[insn & 15], rs = r.r[insn >> 8 & 15];
    // The cost depends on how many leading bytes of Rs are plain sign fill; the unsigned long
    // forms count only zeros. Rs = 0xFFFFFF80 turns into 0x7F and takes 1 step when signed, but 4
    // in an unsigned long multiply.
    const uint32_t x = (lng && !sgn) ? rs : (rs >> 31 ? ~rs : rs);
    const int32_t m = x < 0x100 ? 1 : x < 0x10000 ? 2 : x < 0x1000000 ? 3 : 4;
    if (!lng) {
        const uint32_t res = rm * rs + (A ? r.r[insn >> 12 & 15] : 0);
        r.r[insn >> 16 & 15] = res;
        // C and V keep their old values; only N and Z follow the result.
        if (S) r.flags = (r.flags & 0x30000000u) | (res & 0x80000000u) | (res ? 0 : FLAG_Z);
    } else {
        const uint32_t hi = insn >> 16 & 15, lo = insn >> 12 & 15;
        uint64_t res = sgn ? uint64_t(int64_t(int32_t(rm)) * int32_t(rs)) : uint64_t(rm) * rs;
        // Both halves of the accumulator are read before either is written. If RdHi and RdLo name
        // the same register, the high half, written last, is what stays.
        if (A) res += (uint64_t(r.r[hi]) << 32) | r.r[lo];
        r.r[lo] = uint32_t(res);
        r.r[hi] = uint32_t(res >> 32);
        if (S) r.flags = (r.flags & 0x30000000u) | (uint32_t(res >> 32) & 0x80000000u) | (res ? 0 : FLAG_Z);
    }
    return m + (A ? 2 : 1);
}

// MSR to the CPSR or the SPSR by the field-mask rules of each mode.
int32_t model_msr(Cpu& r, uint32_t insn) {
    const uint32_t value = (insn >> 25 & 1) ? rotr(insn & 0xFF, 2 * (insn >> 8 & 15)) : r.r[insn & 15];
    if (insn >> 22 & 1) {
        // Only modes 0x11 to 0x1E have an SPSR; in USR (0x10) and SYS (0x1F) the write does
        // nothing.
        if (r.mode >= 0x11 && r.mode <= 0x1E)
            for (uint32_t i = 0; i < 4; ++i)
                if (insn >> (16 + i) & 1) r.spsr = (r.spsr & ~(0xFFu << 8 * i)) | (value & (0xFFu << 8 * i));
        return 0;
    }
    // The record keeps the CPSR in pieces, so it is put together first. The enable fields are the
    // inverse of the disable bits 0x80 and 0x40.
    const uint32_t c = r.flags | (r.irq_enabled ? 0 : 0x80) | (r.fiq_enabled ? 0 : 0x40) | (uint32_t(r.mode) & 0x1F);
    r.cpsr = c;
    uint32_t n = c;
    // User mode may change only the flags byte, so the three lower fields are skipped there.
    if (r.mode > 0x10) {
        if (insn >> 16 & 1) n = (c & 0xF0000000u) | (value & 0xFF);
        if (insn >> 17 & 1) n = (n & ~0xFF00u) | (value & 0xFF00u);
        if (insn >> 18 & 1) n = (n & ~0xFF0000u) | (value & 0xFF0000u);
    }
    if (insn >> 19 & 1) n = (value & 0xFF000000u) | (n & 0x00FFFFEFu);
    // Mode bit 4 is forced on: a value naming mode 0x03 selects 0x13.
    n |= 0x10;
    r.switch_mode(n & 0x1F, false);
    // cpsr keeps all of the written top byte, while flags takes just its upper four bits.
    r.cpsr = n;
    r.flags = n & 0xF0000000u;
    r.irq_enabled = !(n & 0x80);
    r.fiq_enabled = !(n & 0x40);
    r.fiq_take = r.fiq_enabled && r.fiq_line;
    return 0;
}

TEST(ReviewArm7, RandomMultipliesMatchTheRules) {
    Rig rig(0x3017);
    rig.memory = false;
    for (int it = 0; it < 20000; ++it) {
        const uint32_t at = CODE + 4 * (rig.rng() % 256);
        rig.randomize(at);
        // Random words seldom have a short Rs, so some registers get small positive or negative
        // values around the 0x100 and 0x10000 limits of the cycle rule.
        if (rig.rng() % 3 == 0) rig.c.r[rig.rng() % 15] = rig.rng() % 2 ? rig.rng() & 0x1FF : ~(rig.rng() & 0x1FFFF);
        const bool lng = rig.rng() & 1;
        // Bits 7-4 are cleared because they must read 1001 for a multiply, which the 0x90 in the
        // opcode supplies.
        const uint32_t fields = (rig.rng() & 0xFFFF) & ~0xF0u;  // Rd/RdHi, Rn/RdLo, Rs; Rm in bits 3-0
        const uint32_t insn = 0xE0000090u | (lng ? 0x00800000u : 0) | ((rig.rng() & (lng ? 7u : 3u)) << 20) |
                              ((rig.rng() & 15) << 16) | fields;
        rig.check(insn, at, [](Cpu& r, Bus2&, uint32_t w) { return model_multiply(r, w); }, it);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(ReviewArm7, RandomStatusWritesMatchTheFieldRules) {
    Rig rig(0x7523);
    rig.memory = false;
    for (int it = 0; it < 20000; ++it) {
        const uint32_t at = CODE + 4 * (rig.rng() % 256);
        rig.randomize(at);
        // Set after randomize, which clears the line, so that unmasking FIQ is tried with the line
        // both up and down.
        rig.c.fiq_line = rig.rng() & 1;
        const bool imm = rig.rng() & 1, to_spsr = rig.rng() & 1;
        // Mostly values that name a valid mode, so the run goes on.
        if (rig.rng() % 4) {
            const uint32_t v = (rig.rng() & 0xFFFFFF00u) | (rig.rng() & 0xC0) |
                               uint32_t(kModes[rig.rng() % std::size(kModes)]);
            // All fifteen registers get the value, so the register form reads it whichever Rm is
            // drawn.
            for (int i = 0; i < 15; ++i) rig.c.r[i] = v;
        }
        uint32_t insn = (imm ? 0xE320F000u : 0xE120F000u) | (to_spsr ? 1u << 22 : 0) | ((rig.rng() & 15) << 16);
        insn |= imm ? (rig.rng() & 0xFFF) : rig.rng() % 15;
        rig.check(insn, at, [](Cpu& r, Bus2&, uint32_t w) { return model_msr(r, w); }, it);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// Data processing by the shifter, ALU and R15 rules, for instructions that
// name R15 as Rd: the plain jump, the exception return with S, and the test
// opcodes with an Rd field of 15.
int32_t model_data_processing(Cpu& r, uint32_t insn, uint32_t at) {
    const bool imm = insn >> 25 & 1, S = insn >> 20 & 1;
    const uint32_t op = insn >> 21 & 15, rd = insn >> 12 & 15;
    const bool by_reg = !imm && (insn >> 4 & 1);
    const uint32_t cin = r.flags >> 29 & 1;
    int32_t extra = 0;
    uint32_t op2, carry = cin;
    // R15 as an operand reads at + 8, or at + 12 when a register gives the shift amount. The
    // amount register itself, read below, still sees at + 8.
    auto reg = [&](uint32_t n) { return n == 15 ? at + (by_reg ? 12 : 8) : r.r[n]; };
    if (imm) {
        const uint32_t rot = 2 * (insn >> 8 & 15);
        op2 = rotr(insn & 0xFF, rot);
        // A rotation of 0 leaves the carry alone. Otherwise it is the top bit of the result: 0xFF
        // rotated by 8 gives 0xFF000000 and carry 1.
        if (rot) carry = op2 >> 31;
    } else {
        const uint32_t type = insn >> 5 & 3;
        uint32_t n;
        if (by_reg) {
            n = (((insn >> 8 & 15) == 15) ? at + 8 : r.r[insn >> 8 & 15]) & 0xFF;
            extra += 1;
        } else {
            n = insn >> 7 & 31;
        }
        const uint32_t rm = reg(insn & 15);
        if (!by_reg && n == 0 && type == 3) {
            op2 = (cin << 31) | (rm >> 1);
            carry = rm & 1;
        } else {
            // An immediate amount of 0 means 32 for LSR and ASR. For LSL, and for any amount of 0
            // from a register, operand and carry pass through unchanged.
            if (!by_reg && n == 0 && (type == 1 || type == 2)) n = 32;
            op2 = rm;
            if (n) {
                switch (type) {
                case 0:
                    op2 = n < 32 ? rm << n : 0;
                    // Register amounts can reach 255. At exactly 32 the last bit shifted out is
                    // still bit 0, beyond that the carry is 0: 0x80000001 gives carry 1 for 32 and
                    // 0 for 33.
                    carry = n < 32 ? rm >> (32 - n) & 1 : n == 32 ? rm & 1 : 0;
                    break;
                case 1:
                    op2 = n < 32 ? rm >> n : 0;
                    carry = n < 32 ? rm >> (n - 1) & 1 : n == 32 ? rm >> 31 : 0;
                    break;
                case 2:
                    op2 = n < 32 ? uint32_t(int32_t(rm) >> n) : uint32_t(int32_t(rm) >> 31);
                    carry = n < 32 ? rm >> (n - 1) & 1 : rm >> 31;
                    break;
                default:
                    op2 = rotr(rm, n & 31);
                    carry = (n & 31) ? rm >> ((n & 31) - 1) & 1 : rm >> 31;
                    break;
                }
            }
        }
    }
    const uint32_t rn = reg(insn >> 16 & 15);
    uint64_t wide = 0;
    uint32_t res;
    bool logical = true, sub = false;
    uint32_t x = rn, y = op2, b = 0;
    switch (op) {
    case 0: case 8: res = rn & op2; break;
    case 1: case 9: res = rn ^ op2; break;
    case 12: res = rn | op2; break;
    case 13: res = op2; break;
    case 14: res = rn & ~op2; break;
    case 15: res = ~op2; break;
    case 4: case 5: case 11:
        logical = false;
        wide = uint64_t(rn) + op2 + (op == 5 ? cin : 0);
        res = uint32_t(wide);
        break;
    default:
        logical = false;
        sub = true;
        // The reverse subtractions swap their operands, so that the result, carry and overflow
        // below can all treat the operation as x - y - b.
        if (op == 3 || op == 7) std::swap(x, y);
        b = (op == 6 || op == 7) ? 1 - cin : 0;
        res = x - y - b;
        break;
    }
    auto set_flags = [&] {
        // Logical results take C from the shifter and keep V. For subtractions C means no borrow,
        // so 5 - 5 sets it; the compare is in 64 bits because y + b can pass 32 bits when y is
        // 0xFFFFFFFF.
        uint32_t f = (res & 0x80000000u) | (res ? 0 : FLAG_Z);
        if (logical)
            f |= (carry << 29) | (r.flags & FLAG_V);
        else if (sub)
            f |= (uint64_t(x) >= uint64_t(y) + b ? FLAG_C : 0) | ((((x ^ y) & (x ^ res)) >> 31) << 28);
        else
            f |= (uint32_t(wide >> 32) << 29) | (((~(rn ^ op2) & (rn ^ res)) >> 31) << 28);
        r.flags = f;
    };
    const bool test = op >= 8 && op <= 11;
    if (test) {
        set_flags();
        // With Rd 15 a test opcode also restores the mode from the SPSR, and execution goes on
        // from the R15 value the operands saw, not from at + 4.
        if (rd == 15) {
            extra += 1;
            r.switch_mode(r.spsr & 0x1F, false);
            r.pc = (at + (by_reg ? 12 : 8)) & ~3u;
            r.r[15] = r.pc + 4;
        } else if (by_reg) {
            r.r[15] = at + 12;
        }
        return extra;
    }
    if (rd != 15) {
        r.r[rd] = res;
        if (S) set_flags();
    } else if (S) {
        r.r[15] = res;
        extra += 1;
        r.switch_mode(r.spsr & 0x1F, false);
        r.pc = res & ~3u;
        r.r[15] = r.pc + 4;
    } else {
        r.pc = res & ~3u;
        r.r[15] = r.pc + 4;
    }
    if (by_reg && rd != 15) r.r[15] = at + 12;  // the advanced R15 stays until the next instruction
    return extra;
}

TEST(ReviewArm7, RandomWritesToR15MatchTheRules) {
    Rig rig(0x15AA);
    rig.memory = false;
    for (int it = 0; it < 30000; ++it) {
        const uint32_t at = CODE + 4 * (rig.rng() % 256);
        rig.randomize(at);
        const bool imm = rig.rng() & 1;
        const uint32_t op = rig.rng() % 16;
        const bool test = op >= 8 && op <= 11;
        // Test opcodes need S set, because without it those encodings belong to other instructions
        // such as MRS and MSR.
        const bool s = test || (rig.rng() & 1);
        const uint32_t rd = rig.rng() % 4 ? 15 : rig.rng() % 15;
        uint32_t insn = 0xE0000000u | (imm ? 1u << 25 : 0) | (op << 21) | (s ? 1u << 20 : 0) |
                        ((rig.rng() % 16) << 16) | (rd << 12);
        // The register-shift form sets bit 4 and leaves bit 7 clear, since both set would encode a
        // multiply or a halfword transfer. The mask 0xFE0 keeps bit 4 clear for immediate shifts.
        if (imm)
            insn |= rig.rng() & 0xFFF;
        else if (rig.rng() & 1)
            insn |= ((rig.rng() % 16) << 8) | ((rig.rng() & 3) << 5) | 0x10 | (rig.rng() % 16);
        else
            insn |= (rig.rng() & 0xFE0) | (rig.rng() % 16);
        rig.check(insn, at, [at](Cpu& r, Bus2&, uint32_t w) { return model_data_processing(r, w, at); }, it);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace
