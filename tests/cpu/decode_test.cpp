// The opcode table: shape, no overlaps, coverage and handler binding.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "cpu/interp.h"
#include "cpu/sh4.h"

namespace {

using sh4::opcode_patterns;

// The bits a pattern fixes and what they must be. An opcode matches when (op & mask) == value;
// "0110nnnnmmmm0011" gives mask 0xF00F and value 0x6003.
struct Mask {
    uint32_t mask, value;
};
// The first character is bit 15. The string must have at least 16 characters; letters leave their
// bit clear in both fields.
Mask mask_of(const char* p) {
    Mask m{0, 0};
    for (int k = 0; k < 16; ++k) {
        uint32_t bit = 1u << (15 - k);
        if (p[k] == '0' || p[k] == '1') m.mask |= bit;
        if (p[k] == '1') m.value |= bit;
    }
    return m;
}

TEST(DecodeTable, RowsAreWellFormedAndUnique) {
    std::set<std::string> names;
    for (const auto& row : opcode_patterns) {
        // This is an assertion because the loop below indexes 16 characters. It also matters for
        // strchr, which would accept a terminating zero as a match.
        ASSERT_EQ(std::strlen(row.pattern), 16u) << row.mnemonic;
        for (int k = 0; k < 16; ++k)
            EXPECT_NE(std::strchr("01nmdi", row.pattern[k]), nullptr) << row.pattern;
        // Handlers are looked up by mnemonic, so two rows with one name could not be told apart.
        EXPECT_TRUE(names.insert(row.mnemonic).second) << "duplicate " << row.mnemonic;
        EXPECT_GE(row.info & 0xFF, 1u);
        EXPECT_LE(row.info & 0xFF, 7u);
        EXPECT_LE((row.info >> 8) & 0xFF, 5u);
        EXPECT_NE(sh4::find_handler(row.mnemonic), nullptr) << "no handler for " << row.mnemonic;
    }
    // Duplicates are rejected above, so this equals the number of rows and must change when a row
    // is added or removed.
    EXPECT_EQ(names.size(), 212u);
}

TEST(DecodeTable, NoTwoPatternsOverlap) {
    for (int i = 0; i < sh4::OPCODE_PATTERN_COUNT; ++i) {
        Mask a = mask_of(opcode_patterns[i].pattern);
        for (int j = i + 1; j < sh4::OPCODE_PATTERN_COUNT; ++j) {
            // For masks 0xF00F with values 0x6003 and 0x600B the expression is 8, so no opcode
            // fits both. Zero would mean that at least one opcode matches two rows.
            Mask b = mask_of(opcode_patterns[j].pattern);
            // Two patterns overlap when they agree on every bit both fix.
            EXPECT_NE((a.value ^ b.value) & a.mask & b.mask, 0u)
                << opcode_patterns[i].mnemonic << " overlaps " << opcode_patterns[j].mnemonic;
        }
    }
}

TEST(DecodeTable, CoversTheExpectedOpcodes) {
    int missing = 0;
    for (int op = 0; op < 65536; ++op) {
        const auto& e = sh4::decode_table[op];
        // The info word is stored in two tables, which must agree for every opcode.
        EXPECT_EQ(e.info, sh4::decode_info[op]);
        EXPECT_EQ(e.zero, 0u);
        if (std::strcmp(e.mnemonic, "missing") == 0) {
            ++missing;
            EXPECT_EQ(e.info, 0x00000501u);
        }
    }
    // An exact count catches a pattern that became too wide or too narrow, even if no sample below
    // touches it.
    EXPECT_EQ(missing, 6486);
    EXPECT_EQ(65536 - missing, 59050);
}

TEST(DecodeTable, SampleOpcodes) {
    struct Case {
        uint16_t op;
        const char* mnemonic;
        uint32_t info;
    };
    // The opcodes ending in 0xFD are told apart by their second hex digit: 1 and 5 are ftrv, 3 is
    // fschg, B is frchg, 0 is fsca and 7 matches nothing.
    const Case cases[] = {
        {0x0009, "nop", 0x00000001},
        {0x0000, "nop0", 0x00000001},
        {0x312C, "add rm,rn", 0x00000101},
        {0x8BFE, "bf", 0x00000201},
        {0x6122, "mov.l @rm,rn", 0x00010301},
        {0xF12E, "fmac", 0x01000401},
        {0xF0FD, "fsca", 0x01000401},
        {0xF1FD, "ftrv", 0x01000401},
        {0xFBFD, "frchg", 0x01000401},
        {0xF3FD, "fschg", 0x01000401},
        {0x002B, "rte", 0x00000505},
        {0xC320, "trapa #imm", 0x00000507},
        {0x4F0E, "ldc rn,sr", 0x00000504},
        {0x41FE, "ldc rn,rm_bank", 0x00000501},
        {0x0FFF, "mac.l @rm+,@rn+", 0x00010502},
        // Unlisted forms are undecodable.
        {0xF00F, "missing", 0x00000501},
        {0xF0CD, "missing", 0x00000501},
        {0xF0DD, "missing", 0x00000501},
        {0xF7FD, "missing", 0x00000501},
        {0xF5FD, "ftrv", 0x01000401},
        {0xFFFF, "missing", 0x00000501},
        {0x0001, "missing", 0x00000501},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(sh4::decode_table[c.op].mnemonic, c.mnemonic) << std::hex << c.op;
        EXPECT_EQ(sh4::decode_info[c.op], c.info) << std::hex << c.op;
    }
}

}  // namespace
