/*
 * Checks the store's helpers in memory, with no file involved: the reset, the cleaning and
 * trimming of names, and the comparison of looks. The texts and looks are chosen at the edges
 * where a simpler version would go wrong, such as a cut inside a character or differing pad bytes.
 */
#include "ui/profile/looks_store.h"

#include <gtest/gtest.h>

namespace {

TEST(LooksStore, ResetNamesProfilesAndEmptiesSlots) {
    looks::Store s;
    // Dirties a player, a team and a slot first, as a reset of an untouched store would prove
    // little.
    s.player1 = 3;
    s.profiles[2].team = "X";
    s.profiles[1].slots[4][2].look.items[0] = 9;
    looks::looks_store_reset(s);
    for (int p = 0; p < looks::kProfiles; ++p) {
        EXPECT_EQ(s.profiles[p].name, "PLAYER " + std::to_string(p + 1));
        EXPECT_EQ(s.profiles[p].team, "");
        for (const auto& fighter : s.profiles[p].slots)
            for (const auto& slot : fighter)
                EXPECT_TRUE(looks::slot_empty(slot));
    }
    EXPECT_EQ(s.player1, 0);
    EXPECT_EQ(s.player2, 1);
}

TEST(LooksStore, CleanName) {
    struct Case {
        std::string text;
        // Counted in bytes, not characters: ten letters and a 3-byte character need 13. With
        // eleven letters and a limit of 12 the character goes whole, leaving 11 bytes.
        size_t limit;
        std::string want;
    } cases[] = {
        {"a\tb\nc\x7F" "d", 12, "abcd"},
        {"ABCDEFGHIJKLM", 12, "ABCDEFGHIJKL"},
        {"ABCDEFGHIJK\xE3\x81\x82", 12, "ABCDEFGHIJK"},  // the cut would split the 3-byte character
        {"ABCDEFGHIJ\xE3\x81\x82", 13, "ABCDEFGHIJ\xE3\x81\x82"},
        {"\xE3\x81\x82\xE3\x81\x82", 4, "\xE3\x81\x82"},
        {"\x81\x82\x83", 2, ""},  // only continuation bytes up to the cut
        {"", 12, ""},
        {"caf\xC3\xA9 ok", 12, "caf\xC3\xA9 ok"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(looks::clean_name(c.text, c.limit), c.want) << c.text;
}

TEST(LooksStore, TrimSpaces) {
    struct Case {
        std::string text, want;
    } cases[] = {
        {"  in ner \r\n", "in ner"}, {" \t \t", ""}, {"", ""}, {"x", "x"}, {"\tx y\t", "x y"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(looks::trim_spaces(c.text), c.want) << c.text;
}

TEST(LooksStore, LookEqual) {
    naomi2::Vf4Look a;
    a.items[1] = 4;
    a.own_rgb[2] = naomi2::kLookColourSet;  // black, chosen
    a.b.eye_rgb = 0x01123456;
    naomi2::Vf4Look b;
    // Same fields filled another way, pad bytes different.
    b.pad_[1] = 7;
    // A memcmp of the two looks would fail here though all their real fields agree.
    b.b.pad_[0] = 3;
    b.items[1] = 4;
    b.own_rgb[2] = 0x01000000;
    b.b.eye_rgb = 0x01123456;
    EXPECT_TRUE(looks::look_equal(a, b));

    naomi2::Vf4Look c = a;
    c.b.eye_rgb = 0x01123457;
    EXPECT_FALSE(looks::look_equal(a, c));
    EXPECT_FALSE(looks::compare_look_parts(a.b, c.b));

    naomi2::Vf4Look unset = a;
    unset.own_rgb[2] = 0;  // not set is not black
    EXPECT_FALSE(looks::look_equal(a, unset));

    naomi2::Vf4Look d = a;
    // The flag counts by itself, even with costume B's values the same in both looks.
    d.b_own = 1;
    EXPECT_FALSE(looks::look_equal(a, d));
}

}  // namespace
