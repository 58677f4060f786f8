/*
 * Encodes fighter looks to text codes and decodes them again: against fixed codes, typed variants,
 * refused texts and 2000 generated looks. make builds a look from plain ints, and same_core
 * compares it with what a decode gave back. A decode answers true or false and writes the fighter
 * and the look through its last two arguments.
 */
#include "net/vf4/look_code.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using naomi2::Vf4Look;

Vf4Look make(std::initializer_list<int> items, std::initializer_list<int> colours, int hair, int eyes, int vf1 = 0,
             int moves = 0) {
    Vf4Look l;
    int i = 0;
    for (int v : items) l.items[i++] = static_cast<uint8_t>(v);
    i = 0;
    for (int v : colours) l.colours[i++] = static_cast<uint8_t>(v);
    l.hair = static_cast<uint8_t>(hair);
    l.eyes = static_cast<uint8_t>(eyes);
    l.vf1_model = static_cast<uint8_t>(vf1);
    l.moves = static_cast<uint8_t>(moves);
    return l;
}

// Leaves out the own colours and costume B, which a code does not carry, so a look with them set
// still equals its decoded form.
bool same_core(const Vf4Look& a, const Vf4Look& b) {
    return std::memcmp(a.items, b.items, 4) == 0 && std::memcmp(a.colours, b.colours, 4) == 0 && a.hair == b.hair &&
           a.eyes == b.eyes && a.vf1_model == b.vf1_model && a.moves == b.moves;
}

TEST(LookCode, KnownCodes) {
    struct Case {
        int fighter;
        Vf4Look look;
        const char* code;
    } cases[] = {
        {0, Vf4Look{}, "AK-8000-0000-00CV"},
        {0, make({0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 1), "AK-G000-0000-0002-00C4"},
        {8, Vf4Look{}, "LI-8000-0000-00KA"},
        {1, make({1, 2, 3, 4}, {1, 2, 3, 4}, 1, 2), "SR-8210-C428-T6V4"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vf4net::look_code_encode(c.fighter, c.look), c.code);
        int f = -1;
        Vf4Look back;
        ASSERT_TRUE(vf4net::look_code_decode(c.code, f, back)) << c.code;
        EXPECT_EQ(f, c.fighter);
        EXPECT_TRUE(same_core(back, c.look)) << c.code;
    }
    // Fighters run from 0 to 15; a number on either side gives an empty string instead of a code.
    EXPECT_EQ(vf4net::look_code_encode(16, Vf4Look{}), "");
    EXPECT_EQ(vf4net::look_code_encode(-1, Vf4Look{}), "");
}

TEST(LookCode, TypedForms) {
    for (const char* text : {"li-8000-0000-00ka", "LI8000000000KA", "LI-8OOO-OOOO-OOKA", "  LI 8000 0000 00KA "}) {
        int f = -1;
        Vf4Look l;
        EXPECT_TRUE(vf4net::look_code_decode(text, f, l)) << text;
        EXPECT_EQ(f, 8) << text;
    }
}

TEST(LookCode, RefusedTextsLeaveOutputs) {
    // The first text is the known SR code with its last symbol changed from 4 to 0. The sixth is
    // AK's code under SR, so the ending has to fit the fighter too.
    for (const char* text : {"SR-8210-C428-T6V0", "AK-8000-0000-00C", "AK-8000-0000-00CVV", "XX-8000-0000-00CV",
                             "AK-8000-0000-00CU", "SR-8000-0000-00CV", "A-8000-0000-00CV", ""}) {
        int f = 77;
        Vf4Look l;
        l.items[0] = 99;
        l.hair_rgb = 5;
        EXPECT_FALSE(vf4net::look_code_decode(text, f, l)) << text;
        EXPECT_EQ(f, 77);
        EXPECT_EQ(l.items[0], 99);
        EXPECT_EQ(l.hair_rgb, 5u);
    }
}

TEST(LookCode, FormChoiceAndOneCodePerLook) {
    const Vf4Look wide_item = make({128, 0, 0, 0}, {0, 0, 0, 0}, 0, 0);
    const Vf4Look wide_colour = make({0, 0, 0, 0}, {0, 16, 0, 0}, 0, 0);
    for (const Vf4Look& l : {wide_item, wide_colour}) {
        const std::string code = vf4net::look_code_encode(3, l);
        // The long form has 22 characters, the short one 17. One item of 128 or one colour of 16
        // is enough to switch to the long form.
        EXPECT_EQ(code.size(), 22u) << code;
        int f = 0;
        Vf4Look back;
        ASSERT_TRUE(vf4net::look_code_decode(code, f, back));
        EXPECT_TRUE(same_core(back, l));
    }
    // Own colours and costume B never change the code and come back zero.
    Vf4Look coloured = make({5, 6, 7, 8}, {1, 1, 1, 1}, 2, 1, 0, 3);
    const std::string plain = vf4net::look_code_encode(4, coloured);
    coloured.hair_rgb = 0x1ff0000;
    coloured.own_rgb[2] = 0x1000000;
    coloured.b_own = 1;
    coloured.b.items[0] = 9;
    EXPECT_EQ(vf4net::look_code_encode(4, coloured), plain);
    int f = 0;
    Vf4Look back;
    // Preset so that the zero checked below can only come from the decode writing the field.
    back.eye_rgb = 3;
    ASSERT_TRUE(vf4net::look_code_decode(plain, f, back));
    EXPECT_EQ(back.hair_rgb, 0u);
    EXPECT_EQ(back.eye_rgb, 0u);
    EXPECT_EQ(back.b_own, 0);
    EXPECT_EQ(back.moves, 3);
}

TEST(LookCode, RoundTripOverGeneratedLooks) {
    uint32_t seed = 12345;
    // The comma steps the seed first, then yields its upper 16 bits, because the low bits of such
    // a generator repeat after short periods.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    for (int n = 0; n < 2000; ++n) {
        Vf4Look l;
        // Odd n keeps items below 128 and colours below 16, even n takes the wider ranges, so
        // narrow and wide looks both come up.
        for (auto& i : l.items) i = static_cast<uint8_t>(next() % (n % 2 ? 128 : 256));
        for (auto& c : l.colours) c = static_cast<uint8_t>(next() % (n % 2 ? 16 : 32));
        l.hair = static_cast<uint8_t>(next() % 3);
        l.eyes = static_cast<uint8_t>(next() % 4);
        l.vf1_model = static_cast<uint8_t>(n % 5 == 0);
        l.moves = static_cast<uint8_t>(n % 7 == 0 ? next() % 4 : 0);
        const int fighter = n % 16;
        const std::string code = vf4net::look_code_encode(fighter, l);
        int f = -1;
        Vf4Look back;
        ASSERT_TRUE(vf4net::look_code_decode(code, f, back)) << code;
        EXPECT_EQ(f, fighter);
        EXPECT_TRUE(same_core(back, l)) << code;
    }
}

}  // namespace
