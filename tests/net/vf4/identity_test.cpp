/*
 * Encodes player identities to text and decodes them again, covering exact strings, malformed
 * items, length limits and generated round trips. A text is a name, a bar, then comma-separated
 * items whose first character tells their kind, with numbers mostly in base 36. identity_text
 * writes the items in order and finishes with the "^" card text code, decode_identity fills a
 * DecodedIdentity from them, and card_text_code reads that last code alone. Separators inside free
 * text are percent-escaped, which is what lets the text be split on commas.
 */
#include "net/vf4/identity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "net/vf4/look_code.h"

namespace {

using namespace vf4net;

// Default looks, empty records and no card leave just the shape, the long text marker and a "^0"
// for card texts off.
std::string plain_text(std::string_view name, int shape = 2) {
    return identity_text(name, Looks{}, Records{}, shape, nullptr, false, 0);
}

// Starts from a fresh DecodedIdentity, so fields that no item sets show their defaults.
DecodedIdentity decode(std::string_view text, bool colours = true) {
    DecodedIdentity d;
    decode_identity(text, d, colours);
    return d;
}

TEST(IdentityText, NamesAndPlainText) {
    // The comma and bar are dropped from a name because they would end it or split the items; the
    // tilde may stay. Names are cut at 12 characters, and control and non-ASCII bytes go.
    EXPECT_EQ(plain_text("A,B|C~"), "ABC~|!2,~1,^0");
    EXPECT_EQ(plain_text("ABCDEFGHIJKLMNOPQRST"), "ABCDEFGHIJKL|!2,~1,^0");
    EXPECT_EQ(plain_text("x\ty\x80z"), "xyz|!2,~1,^0");
    // The code is the language plus one, so language 4 gives 5. Language 40 is held to the digit
    // v, which is 31.
    EXPECT_EQ(identity_text("P", Looks{}, Records{}, 2, nullptr, true, 4), "P|!2,~1,^5");
    EXPECT_EQ(identity_text("P", Looks{}, Records{}, 2, nullptr, true, 40), "P|!2,~1,^v");
}

TEST(IdentityText, Escaping) {
    EXPECT_EQ(escape_text("50%, ok"), "50%25%2C ok");
    EXPECT_EQ(escape_text("a|~\x01\xff"), "a%7C%7E%01%FF");
    EXPECT_EQ(unescape_text("50%25%2C ok"), "50%, ok");
    // An escape cut short has too few digits to decode and is kept as it stands.
    EXPECT_EQ(unescape_text("%4"), "%4");
    IdentityCard card;
    // Marks the card as present, so its comment is written as an "@c" item.
    card.record.in_use = 1;
    card.titles.comment = "50%, ok";
    const std::string t = identity_text("P", Looks{}, Records{}, 2, &card, false, 0);
    EXPECT_NE(t.find(",@c50%25%2C ok,"), std::string::npos) << t;
    EXPECT_EQ(decode(t).card.titles.comment, "50%, ok");
}

TEST(IdentityText, DecodedItems) {
    // In "#3a2s.1k" the fighter is 3, the rank a = 10, the wins 2s = 2 * 36 + 28 = 100 and the
    // losses 1k = 36 + 20 = 56. A record with no wins digits, or with six of them, is dropped
    // whole, while values in range of the digits but too large are capped at rank 30 and 999999.
    struct Case {
        const char* text;
        std::function<void(const DecodedIdentity&)> check;
    } cases[] = {
        {"n|#3a2s.1k",
         [](const DecodedIdentity& d) {
             EXPECT_EQ(d.records[3].rank, 10);
             EXPECT_EQ(d.records[3].wins, 100);
             EXPECT_EQ(d.records[3].losses, 56);
         }},
        {"n|#3a.5", [](const DecodedIdentity& d) { EXPECT_EQ(d.records[3].losses, 0); }},
        {"n|#fzzzzzzz.z", [](const DecodedIdentity& d) { EXPECT_EQ(d.records[15].rank, 0); }},  // six digits
        {"n|#fzzzzzz.zzzzz",
         [](const DecodedIdentity& d) {
             EXPECT_EQ(d.records[15].rank, 30);
             EXPECT_EQ(d.records[15].wins, 999999);
         }},
        {"n|#f1zzzzz.zzzzz",
         [](const DecodedIdentity& d) {
             EXPECT_EQ(d.records[15].wins, 999999);
             EXPECT_EQ(d.records[15].losses, 999999);
         }},
        {"n|@s95",
         [](const DecodedIdentity& d) {
             // The digit 9 is above the highest title and is capped at 6; for the style, only a 1
             // counts as set.
             EXPECT_EQ(d.card.titles.title, 6);
             EXPECT_FALSE(d.card.titles.style);
             EXPECT_EQ(d.card.record.in_use, 1);
         }},
        {"n|@sz1",
         [](const DecodedIdentity& d) {
             EXPECT_EQ(d.card.titles.title, 6);
             EXPECT_TRUE(d.card.titles.style);
         }},
        {"n|@s!1",
         [](const DecodedIdentity& d) {
             // "!" is not a base 36 digit, so the title becomes -1, yet the item still marks the
             // card as in use.
             EXPECT_EQ(d.card.titles.title, -1);
             EXPECT_FALSE(d.card.titles.style);
             EXPECT_EQ(d.card.record.in_use, 1);
         }},
        {"n|@l3999999999",
         [](const DecodedIdentity& d) {
             // Levels are capped at 7, but a 9 in the ninth place does not count as set.
             for (uint8_t v : d.card.titles.levels[3].level) EXPECT_EQ(v, 7);
             EXPECT_FALSE(d.card.titles.levels[3].ninth);
             EXPECT_EQ(d.card.titles.levels[3].shown, 1);
         }},
        {"n|@ezz,@p1ekg",
         [](const DecodedIdentity& d) {
             // zz is 1295 and is capped at 174. 1ekg is 65536, one more than 16 bits can hold, and
             // comes out as 0.
             EXPECT_EQ(d.card.record.emblem, 174);
             EXPECT_EQ(d.card.titles.near_rank_up, 0);
         }},
        {"n|!5,^3", [](const DecodedIdentity& d) { EXPECT_EQ(d.screen_shape, 5); }},
        {"n|!?", [](const DecodedIdentity& d) { EXPECT_EQ(d.screen_shape, -1); }},
        {"no bar!2,~1",
         [](const DecodedIdentity& d) {
             // Without a bar there is neither a name nor an item list, so the "~1" is not picked
             // up.
             EXPECT_EQ(d.name, "");
             EXPECT_EQ(d.screen_shape, -1);
             EXPECT_FALSE(d.long_texts);
         }},
        {"|",
         [](const DecodedIdentity& d) {
             EXPECT_EQ(d.name, "");
             EXPECT_EQ(d.card.record.in_use, 0);
         }},
        {"n|~1", [](const DecodedIdentity& d) { EXPECT_TRUE(d.long_texts); }},
        {"n|SR8210C428T6V4,junk,,AK80000000",
         [](const DecodedIdentity& d) {
             // Unknown and empty items are skipped without spoiling the look code before them.
             EXPECT_EQ(d.looks[1].items[3], 4);
             EXPECT_EQ(d.looks[1].eyes, 2);
             EXPECT_EQ(d.looks[0].items[0], 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        c.check(decode(c.text));
    }
}

TEST(IdentityText, NameCutKeepsUtf8Whole) {
    // 47 letters plus a two-byte character make 49 bytes. A cut at 48 would split that character,
    // so it is dropped whole.
    std::string name(47, 'a');
    name += "\xc3\xa9tail|";
    EXPECT_EQ(decode(name).name, std::string(47, 'a'));
}

TEST(IdentityText, OwnColoursAndSecondCostume) {
    // Slot 11 of fighter 0 lands only when the fighter has a second costume.
    EXPECT_EQ(decode("n|*0;00ff00").looks[0].b.own_rgb[3], 0u);
    // The slot is one character counted up from "0": ":" is 10 and ";" is 11, which land in
    // own_rgb[2] and own_rgb[3] of the second costume. The costume's code comes last here, so the
    // colours must be kept until the whole text has been read.
    naomi2::Vf4Look b;
    b.items[0] = 3;
    const std::string code = "%" + look_code_encode(0, b);
    const auto with_b = decode("n|*0;00ff00,*0:123456," + code);
    EXPECT_EQ(with_b.looks[0].b_own, 1);
    EXPECT_EQ(with_b.looks[0].b.items[0], 3);
    // A set colour carries 0x1000000 above its RGB value, which tells a chosen black from the 0 of
    // no colour.
    EXPECT_EQ(with_b.looks[0].b.own_rgb[3], 0x100ff00u);
    EXPECT_EQ(with_b.looks[0].b.own_rgb[2], 0x1123456u);
    // b is 11 in base 36, but slots do not use those digits, so the item is ignored.
    EXPECT_EQ(decode("n|*0b00ff00," + code).looks[0].b.own_rgb[3], 0u);
    // Colours are dropped unless accepted.
    EXPECT_EQ(decode("n|*0000ff00", false).looks[0].hair_rgb, 0u);
    EXPECT_EQ(decode("n|*0000ff00", true).looks[0].hair_rgb, 0x100ff00u);
    // g is 16, one past the last fighter, and must not spill into fighter 15.
    EXPECT_EQ(decode("n|*g000ff00", true).looks[15].hair_rgb, 0u);
}

TEST(IdentityText, CardTextCode) {
    // The code counts only at the start of an item after the bar. "a^3" is therefore no code, and
    // in "n|a^3,^4" the later item is found.
    struct Case {
        const char* text;
        int code;
    } cases[] = {{"n|!2,~1,^0", 0}, {"n|^5", 5}, {"n|^c", 12}, {"n|^", -1}, {"n|a^3", -1}, {"n|x,^?", -1},
                 {"^3|", -1},       {"n", -1},   {"n|a^3,^4", 4}, {"", -1}};
    for (const auto& c : cases) EXPECT_EQ(card_text_code(c.text), c.code) << c.text;
}

// Repeatable for a given seed. The low 12 bits of each step are thrown away because they vary
// least in a generator of this kind, and about a third of the fighters keep their default look.
Looks generated_looks(uint32_t seed) {
    Looks looks{};
    auto next = [&] { return seed = seed * 1664525u + 1013904223u, seed >> 12; };
    for (int f = 0; f < kFighters; ++f) {
        if (next() % 3 == 0) continue;
        auto& l = looks[f];
        for (auto& i : l.items) i = static_cast<uint8_t>(next() % 200);
        for (auto& c : l.colours) c = static_cast<uint8_t>(next() % 20);
        l.hair = static_cast<uint8_t>(next() % 3);
        l.eyes = static_cast<uint8_t>(next() % 4);
        l.vf1_model = static_cast<uint8_t>(next() % 2);
        l.moves = static_cast<uint8_t>(next() % 4);
        if (next() % 2) l.hair_rgb = naomi2::kLookColourSet | (next() & 0xFFFFFF);
        if (next() % 2) l.own_rgb[1] = naomi2::kLookColourSet | (next() & 0xFFFFFF);
        if (next() % 2) {
            // Second-costume fields are filled only along with this flag, since they are not
            // carried without it.
            l.b_own = 1;
            for (auto& i : l.b.items) i = static_cast<uint8_t>(next() % 100);
            l.b.hair = 1;
            if (next() % 2) l.b.eye_rgb = naomi2::kLookColourSet | (next() & 0xFFFFFF);
        }
    }
    return looks;
}

TEST(IdentityText, RoundTripOverGeneratedLooksAndCards) {
    for (uint32_t seed = 1; seed < 40; ++seed) {
        // Looks fill the first 255 characters, where records must fit.
        const Looks looks = seed % 2 ? generated_looks(seed) : Looks{};
        Records records{};
        // Seeds below 40 keep the rank within 0 to 30 and the wins at 273 or less, so no cap
        // alters them.
        records[seed % 16] = {static_cast<int32_t>(seed % 31), static_cast<int32_t>(seed * 7), 3, 0};
        IdentityCard card;
        card.record.in_use = 1;
        // The comma here and the bar in the team name are separators, so they survive only if
        // escaped.
        card.record.card_name = "NAME," + std::to_string(seed);
        card.record.team_name = "T|";
        card.record.emblem = static_cast<int32_t>(seed);
        // Runs from -2 to 6, and the cast comes before the subtraction so that it can go below
        // zero.
        card.titles.title = static_cast<int32_t>(seed % 9) - 2;
        card.titles.style = seed % 2;
        card.titles.levels[2].level[0] = 3;
        card.titles.levels[2].ninth = true;
        const std::string text = identity_text("me", looks, records, 1, &card, true, 2);
        ASSERT_LE(text.size(), kLongIdentity);
        const auto d = decode(text);
        EXPECT_EQ(d.name, "me");
        EXPECT_EQ(d.screen_shape, 1);
        EXPECT_TRUE(d.long_texts);
        // Language 2 is sent as code 3.
        EXPECT_EQ(card_text_code(text), 3);
        // Odd seeds may have no room left for the record, so only even ones check it.
        if (seed % 2 == 0) {
            EXPECT_EQ(d.records[seed % 16].wins, records[seed % 16].wins);
        }
        EXPECT_EQ(d.card.record.card_name, card.record.card_name);
        EXPECT_EQ(d.card.record.team_name, "T|");
        EXPECT_EQ(d.card.record.emblem, card.record.emblem);
        EXPECT_EQ(d.card.titles.title, card.titles.title);
        EXPECT_EQ(d.card.titles.style, card.titles.style);
        EXPECT_EQ(d.card.titles.levels[2].level[0], 3);
        EXPECT_TRUE(d.card.titles.levels[2].ninth);
        for (int f = 0; f < kFighters; ++f) {
            SCOPED_TRACE(f);
            const auto &a = looks[f], &b = d.looks[f];
            EXPECT_EQ(std::memcmp(a.items, b.items, 4), 0);
            EXPECT_EQ(std::memcmp(a.colours, b.colours, 4), 0);
            EXPECT_EQ(a.vf1_model, b.vf1_model);
            EXPECT_EQ(a.moves, b.moves);
            EXPECT_EQ(a.hair_rgb, b.hair_rgb);
            EXPECT_EQ(a.own_rgb[1], b.own_rgb[1]);
            EXPECT_EQ(a.b_own, b.b_own);
            EXPECT_EQ(std::memcmp(a.b.items, b.b.items, 4), 0);
            EXPECT_EQ(a.b.eye_rgb, b.b.eye_rgb);
        }
    }
}

// Enough own colours to overflow the long identity text.
Looks overflowing_looks() {
    Looks looks{};
    for (auto& l : looks) {
        l.items[0] = 1;
        l.hair_rgb = l.eye_rgb = naomi2::kLookColourSet | 0x123456;
        for (auto& c : l.own_rgb) c = naomi2::kLookColourSet | 0xabcdef;
    }
    return looks;
}

// Each of these characters takes three once escaped, so the names grow from 20 to 60 and the
// comment from 24 to 72.
IdentityCard escaped_card() {
    IdentityCard card;
    card.record.in_use = 1;
    card.record.card_name = std::string(20, '%');
    card.record.team_name = std::string(20, ',');
    card.titles.comment = std::string(24, '|');
    return card;
}

TEST(IdentityText, LongTextsKeepTheCardTextWish) {
    // The items stop short of the session's 900 characters so that the "^"
    // item always survives.
    const Looks looks = overflowing_looks();
    const IdentityCard card = escaped_card();
    const std::string text = identity_text("me", looks, Records{}, 2, &card, true, 6);
    // The lower bound proves that the looks did fill the text; a short one would say nothing about
    // the limit.
    EXPECT_GT(text.size(), 880u);
    EXPECT_LE(text.size(), kLongIdentity);
    EXPECT_EQ(card_text_code(text.substr(0, kLongIdentity)), 7);
}

// A name one character longer moves the items by one: with seven
// characters the last item ends exactly at the limit, with eight it no
// longer fits and is left out.
TEST(IdentityText, TheLastItemEndsAtTheLimitOrIsLeftOut) {
    const Looks looks = overflowing_looks();
    const IdentityCard card = escaped_card();
    const std::string seven = identity_text("abcdefg", looks, Records{}, 2, &card, true, 6);
    const std::string eight = identity_text("abcdefgh", looks, Records{}, 2, &card, true, 6);
    // Cuts off the closing "^" item, so that what is left can be measured against kItemLimit.
    auto items = [](const std::string& t) { return t.substr(0, t.rfind(",^")); };
    EXPECT_EQ(items(seven).size(), kItemLimit);
    EXPECT_EQ(seven.size(), kLongIdentity);
    const std::string last = items(seven).substr(items(seven).rfind(',') + 1);
    // The longer name adds one character, and the item left out takes its own length and its comma
    // with it.
    EXPECT_EQ(items(eight).size(), kItemLimit + 1 - (last.size() + 1));
    // Apart from the name and that last item, the two texts must agree: nothing shorter is put in
    // the freed space.
    EXPECT_EQ(items(eight), "abcdefgh" + items(seven).substr(7, items(seven).size() - 7 - last.size() - 1));
    EXPECT_EQ(card_text_code(eight), 7);
}

TEST(IdentityText, RecordItemsStopAt255) {
    Records records{};
    // 60466175 is zzzzz in base 36, the largest number of five digits, which is as many as the
    // decoder takes.
    for (auto& r : records) r = {30, 60466175, 60466175, 0};
    const std::string text = encode_identity("n", Looks{}, records, 2, nullptr);
    const size_t marker = text.find(",~1");
    ASSERT_NE(marker, std::string::npos);
    EXPECT_LE(marker, kShortIdentity);
    // A record item is shorter than 20 characters, so ending this close to the limit shows that
    // the list stopped for lack of room.
    EXPECT_GT(marker, kShortIdentity - 20);
}

}  // namespace
