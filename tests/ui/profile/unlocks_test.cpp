/*
 * Checks how points become ranks, how ranks become names and badges, what a match awards, which
 * parts of a look a fighter keeps, and how titles are stored and merged. The award tests drive a
 * Fighter through award_items, which moves its points and marks items as earned; the notice tests
 * start from a hand-filled Award instead. The current language and the seed of the award draws
 * outlive a single call, so a test that leans on one has to set it first.
 */
#include <gtest/gtest.h>

#include "game/cards.h"
#include "ui/profile/unlocks.h"
#include "ui/tr.h"

namespace {

using unlocks::Fighter;

// The pairs straddle the steps: 19 points give rank 9 and 20 give 10, 23 still give 10 and 24 give
// 11, 479 give 29 and 480 give 30. Negative points clamp to rank 0 and INT32_MAX clamps to 30.
TEST(Unlocks, RankFromPointsEdges) {
    const std::pair<int32_t, int32_t> cases[] = {{-5, 0},  {0, 0},    {1, 0},    {2, 1},   {19, 9},
                                                 {20, 10}, {23, 10},  {24, 11},  {479, 29}, {480, 30},
                                                 {100000, 30}, {INT32_MAX, 30}};
    for (auto [points, rank] : cases)
        EXPECT_EQ(unlocks::rank_from_points(points), rank) << points;
    EXPECT_EQ(unlocks::rank_points(16), 74);
    EXPECT_EQ(unlocks::rank_points(25), 290);
}

// The language is shared by the whole process, so a test that switches it must switch back even
// when it leaves early. The destructor goes to language 0, not to the one before, so an inner
// guard does not bring back an outer guard's language.
struct LanguageGuard {
    explicit LanguageGuard(int l) { tr::apply_language(l); }
    ~LanguageGuard() { tr::apply_language(0); }
};

// Kyu count down as the rank rises (10 - rank, so 7 is 3rd kyu) and dan count up (rank - 9, so 12
// is 3rd dan). From 20 on the name is a word without a number. Ranks outside 0 to 30 take the name
// of the nearest end.
TEST(Unlocks, RankNames) {
    LanguageGuard english(0);
    const std::pair<int32_t, const char*> cases[] = {
        {0, "10th kyu"}, {9, "1st kyu"},   {10, "1st dan"},   {11, "2nd dan"}, {12, "3rd dan"},
        {19, "10th dan"}, {20, "Warrior"}, {30, "Champion"}, {42, "Champion"}, {-3, "10th kyu"},
        {7, "3rd kyu"},  {8, "2nd kyu"},
    };
    for (auto [rank, name] : cases)
        EXPECT_EQ(unlocks::rank_name(rank), name) << rank;
    // 11 and 112 end in 1 and 2 but still take "th", so the last two digits have to be looked at
    // before the last one; 21 takes the plain "st".
    EXPECT_EQ(unlocks::ordinal_text(11), "11th");
    EXPECT_EQ(unlocks::ordinal_text(112), "112th");
    EXPECT_EQ(unlocks::ordinal_text(21), "21st");
}

TEST(Unlocks, RankNamesInOtherLanguages) {
    const int fr = tr::parse_language("fr"), ja = tr::parse_language("ja");
    // The marker "(fr)" proves that the French template was used. The guards below undo the choice
    // of language, not this text.
    tr::set_text(fr, tr::text{tr::UN_KYU}, "{n} kyu (fr)");
    {
        LanguageGuard g(fr);
        EXPECT_EQ(unlocks::ordinal_text(1), "1er");
        EXPECT_EQ(unlocks::ordinal_text(2), "2e");
        // Rank 9 is kyu 10 - 9 = 1, so the French special form "1er" has to reach the template
        // through {n}.
        EXPECT_EQ(unlocks::rank_name(9), "1er kyu (fr)");
    }
    {
        LanguageGuard g(ja);
        EXPECT_EQ(unlocks::ordinal_text(3), "3");
        EXPECT_EQ(unlocks::rank_name(8), "2 kyu");
    }
    // The number 4 avoids special forms such as the French "1er", so this table shows the general
    // suffix of each language. The pseudo language follows the English rule.
    const std::pair<const char*, const char*> suffixes[] = {
        {"es", "4.º"}, {"pt-BR", "4º"}, {"ru", "4-й"}, {"de", "4."}, {"pl", "4."}, {"tr", "4."},
        {"it", "4°"},  {"ko", "4"},     {"zh-Hans", "4"}, {"zh-Hant", "4"}, {"pseudo", "4th"}, {"fr", "4e"},
    };
    for (auto [code, want] : suffixes) {
        LanguageGuard g(tr::parse_language(code));
        EXPECT_EQ(unlocks::ordinal_text(4), want) << code;
    }
}

// For kyu and dan the badge splits into a bare number and a unit. From rank 20 the whole name goes
// into big, unit is empty and word is true, which tells the two forms apart.
TEST(Unlocks, RankChangeNotice) {
    LanguageGuard english(0);
    struct Case {
        int32_t rank;
        const char *big, *unit;
        bool word;
    } cases[] = {
        {-2, "10", "KYU", false}, {0, "10", "KYU", false}, {9, "1", "KYU", false}, {10, "1", "DAN", false},
        {11, "2", "DAN", false},  {19, "10", "DAN", false}, {20, "Warrior", "", true}, {31, "Champion", "", true},
    };
    for (const Case& c : cases) {
        const unlocks::Badge b = unlocks::rank_change_notice(c.rank);
        EXPECT_EQ(b.big, c.big) << c.rank;
        EXPECT_EQ(b.unit, c.unit) << c.rank;
        EXPECT_EQ(b.word, c.word) << c.rank;
    }
}

const std::vector<uint8_t> kLists[4] = {{10, 11, 12}, {20, 21}, {30, 11}, {40}};

// A counted win adds 1 point against the computer and 2 against a person. A counted loss takes 1
// (23 to 22) but not below the dan floor at 20, and at 19, still a kyu rank, it takes nothing. The
// second item appears in the one case where the rank rises, 9 to 10. At INT32_MAX the points must
// stay put instead of overflowing.
TEST(Unlocks, AwardCases) {
    unlocks::seed_awards(1234);
    struct Case {
        const char* what;
        int32_t points;
        bool won, person, counts;
        int32_t points_after, rank_before, rank_after;
        size_t items;
    } cases[] = {
        {"won vs computer at 1st kyu", 18, true, false, true, 19, 9, 9, 1},
        {"won vs person at 1st kyu", 18, true, true, true, 20, 9, 10, 2},
        {"lost at 1st dan floor", 20, false, true, true, 20, 10, 10, 0},
        {"lost above the floor", 23, false, true, true, 22, 10, 10, 0},
        {"lost at 1st kyu", 19, false, true, true, 19, 9, 9, 0},
        {"won, not counted", 5, true, true, false, 5, 2, 2, 1},
        {"lost, not counted", 30, false, true, false, 30, 12, 12, 0},
        {"won at the top", INT32_MAX, true, true, true, INT32_MAX, 30, 30, 1},
    };
    for (const Case& c : cases) {
        Fighter f;
        f.points = c.points;
        const unlocks::Award a = unlocks::award_items(f, 4, c.won, c.person, kLists, c.counts);
        EXPECT_EQ(f.points, c.points_after) << c.what;
        EXPECT_EQ(a.rank_before, c.rank_before) << c.what;
        EXPECT_EQ(a.rank_after, c.rank_after) << c.what;
        EXPECT_EQ(a.items.size(), c.items) << c.what;
        // Wins and losses go up even in the cases where counts is false; that flag holds back the
        // points, not the tally or the item.
        EXPECT_EQ(f.wins, c.won ? 1 : 0) << c.what;
        EXPECT_EQ(f.losses, c.won ? 0 : 1) << c.what;
        for (uint8_t item : a.items)
            EXPECT_TRUE(unlocks::has_item(f, item)) << c.what;
        EXPECT_EQ(a.fighter, 4);
    }
}

TEST(Unlocks, AwardsDrawEachCandidateOnceAndStopWhenAllEarned) {
    unlocks::seed_awards(99);
    Fighter f;
    f.points = 0;
    std::vector<uint8_t> drawn;
    // Item 11 is in two lists: seven distinct candidates, each drawn once.
    for (int i = 0; i < 10; ++i) {
        // With counts false the points stay at 0 and no rank-up adds an extra item. Ten wins are
        // more than the seven candidates, so the last rounds also run with nothing left to draw.
        const unlocks::Award a = unlocks::award_items(f, 0, true, false, kLists, false);
        drawn.insert(drawn.end(), a.items.begin(), a.items.end());
    }
    // The draw order depends on the seed, so sort before comparing; an item drawn twice would
    // still show up as an extra element.
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, (std::vector<uint8_t>{10, 11, 12, 20, 21, 30, 40}));
    // A counted win against a person lifts 0 points to 2, which is rank 1, so even the item for a
    // rank-up finds no candidate.
    const unlocks::Award none = unlocks::award_items(f, 0, true, true, kLists, true);
    EXPECT_TRUE(none.items.empty());
    // The same seed draws the same items.
    Fighter a, b;
    // Both fighters start fresh because earned items shrink the pool; with different histories the
    // same seed could give different draws.
    unlocks::seed_awards(7);
    const auto first = unlocks::award_items(a, 0, true, true, kLists, true).items;
    unlocks::seed_awards(7);
    EXPECT_EQ(unlocks::award_items(b, 0, true, true, kLists, true).items, first);
}

// Items that were not earned are reset to 0, in the main look and in b alike, while item 3
// survives because it was earned. The model needs rank 10 (20 points) and the moves need rank 9
// (18 points); at 16 points, rank 8, both are cleared. Colours are not tied to unlocks and pass
// through.
TEST(Unlocks, CheckLookUnlocks) {
    naomi2::Vf4Look look;
    look.items[0] = 7;
    look.items[1] = 3;
    look.b.items[2] = 9;
    look.vf1_model = 1;
    look.moves = 3;
    look.colours[0] = 5;
    look.own_rgb[0] = 0x01000000;
    look.b_own = 1;
    Fighter f;
    unlocks::earn_item(f, 3);
    struct Case {
        int32_t points;
        uint8_t vf1, moves;
    } cases[] = {{20, 1, 3}, {18, 0, 3}, {16, 0, 0}};
    for (const Case& c : cases) {
        f.points = c.points;
        const naomi2::Vf4Look out = unlocks::check_look_unlocks(look, f);
        EXPECT_EQ(out.items[0], 0);
        EXPECT_EQ(out.items[1], 3);
        EXPECT_EQ(out.b.items[2], 0);
        EXPECT_EQ(out.vf1_model, c.vf1) << c.points;
        EXPECT_EQ(out.moves, c.moves) << c.points;
        EXPECT_EQ(out.colours[0], 5);
        EXPECT_EQ(out.own_rgb[0], 0x01000000u);
        EXPECT_EQ(out.b_own, 1);
    }
}

TEST(Unlocks, TitlesThroughTheCardRecord) {
    unlocks::Titles t;
    t.versus = 200;
    t.shown = false;
    t.ninth = true;
    for (int i = 0; i < 8; ++i)
        t.levels[i] = static_cast<uint8_t>(i % 8);
    for (int i = 0; i < 24; ++i)
        t.counts[i] = static_cast<uint16_t>(1000 * i + 7);
    // The layout is versus, shown and ninth in bytes 0 to 2, eight levels from 3, a zero at 11,
    // then 24 counters of two bytes from 12, low byte first. The last counter, 23007 or 0x59DF, is
    // stored as DF 59 at 58 and 59.
    const auto bytes = unlocks::titles_bytes(t);
    EXPECT_EQ(bytes[0], 200);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 1);
    EXPECT_EQ(bytes[3 + 5], 5);
    EXPECT_EQ(bytes[11], 0);
    EXPECT_EQ(bytes[12 + 2 * 23], (23007) & 0xFF);
    EXPECT_EQ(bytes[13 + 2 * 23], 23007 >> 8);
    EXPECT_EQ(unlocks::titles_from_bytes(bytes), t);

    // The game's counting on the card record reads back as the titles.
    naomi2::Vf4CardRecord card;
    card.records[3] = bytes;
    card.block_written = 1;
    card.results_present = 1;
    // The update has to find the record through this number, so it matches the index filled above.
    // One update also raises versus by one, 200 to 201, and leaves counter 3 and the levels alone.
    card.last_block_fighter = 3;
    card.last_block[24 + 2] = 5;  // counter 2 grows by 5
    naomi2::vf4_apply_card_update(card);
    const unlocks::Titles after = unlocks::titles_from_bytes(card.records[3]);
    EXPECT_EQ(after.versus, 201);
    EXPECT_EQ(after.counts[2], t.counts[2] + 5);
    EXPECT_EQ(after.counts[3], t.counts[3]);
    EXPECT_EQ(after.levels, t.levels);
}

TEST(Unlocks, Names) {
    EXPECT_STREQ(unlocks::fighter_name(0), "Akira Yuki");
    EXPECT_STREQ(unlocks::fighter_name(13), "Dural");
    EXPECT_STREQ(unlocks::fighter_name(15), "Brad Burns");
    // Numbers outside the table give an empty string, not a null pointer, so callers can print the
    // result directly.
    EXPECT_STREQ(unlocks::fighter_name(16), "");
    EXPECT_STREQ(unlocks::fighter_name(-1), "");
    EXPECT_EQ(unlocks::item_display_name(0, 1, false), "Wild Hair");
    EXPECT_EQ(unlocks::item_display_name(0, 1, true), "Wild Hair");
    // The last argument picks between two names of the same item; for item 1 of fighter 0 both
    // settings agree. An item without a name gives nullopt, which leaves the fallback text to the
    // caller.
    EXPECT_EQ(unlocks::item_display_name(7, 6, true), "Jet Helmet");
    EXPECT_EQ(unlocks::item_display_name(7, 6, false), "Samurai Helmet");
    EXPECT_EQ(unlocks::item_display_name(7, 4, false), std::nullopt);
    EXPECT_EQ(unlocks::item_display_name(1, 1, false), std::nullopt);
}

}  // namespace

namespace {

TEST(Unlocks, AwardCardsInOrder) {
    tr::apply_language(0);
    // 18 points (1st kyu) won against a person: 1st dan, two items.
    std::vector<uint8_t> lists[4] = {{}, {}, {}, {}};
    // Items 1 to 4 go to list 0 and 5 to 10 to list 2, so item 10 is the sixth of its list and its
    // badge reads 06, not 10.
    for (uint8_t i = 1; i <= 10; ++i)
        lists[i <= 4 ? 0 : 2].push_back(static_cast<uint8_t>(i));
    unlocks::Award a;
    a.fighter = 7;
    // Going from 8 to 10 passes rank 9, which brings the moves, and rank 10, which brings the
    // model, so one award yields both cards after the rank card.
    a.rank_before = 8;
    a.rank_after = 10;
    a.items = {3, 10, 99};
    const std::vector<unlocks::Notice> cards = unlocks::award_notices(a, lists, true, true);
    ASSERT_EQ(cards.size(), 6u);
    EXPECT_EQ(cards[0].label, "Rank up");
    EXPECT_EQ(cards[0].title, "1st dan");
    EXPECT_EQ(cards[0].badge.big, "1");
    EXPECT_EQ(cards[0].badge.unit, "DAN");
    EXPECT_EQ(cards[1].badge.big, "VF1");
    EXPECT_TRUE(cards[1].badge.word);
    EXPECT_EQ(cards[1].title, "VF1 model");
    EXPECT_EQ(cards[1].label, "Unlocked");
    EXPECT_EQ(cards[2].badge.big, "2");
    EXPECT_EQ(cards[2].badge.unit, "Moves");
    EXPECT_EQ(cards[2].title, "Moves · Option 2");
    EXPECT_EQ(cards[3].badge.big, "03");
    EXPECT_EQ(cards[3].badge.unit, "Head");
    EXPECT_EQ(cards[3].title, "Ninja Circlet / Flame Crest");
    EXPECT_EQ(cards[3].label, "New item");
    EXPECT_EQ(cards[4].badge.big, "06");  // sixth of the upper body's list
    EXPECT_EQ(cards[4].badge.unit, "Upper body");
    EXPECT_EQ(cards[4].title, "Item 06");
    EXPECT_EQ(cards[5].badge.big, "");  // in no list
    EXPECT_EQ(cards[5].badge.unit, "");
    for (const auto& c : cards)
        EXPECT_EQ(c.sub, "Kage-Maru");
    // A version without the model or the moves: neither card.
    EXPECT_EQ(unlocks::award_notices(a, lists, false, false).size(), 4u);
    std::vector<uint8_t> long_list[4] = {{}, {}, {}, {}};
    for (int i = 0; i < 12; ++i)
        long_list[1].push_back(static_cast<uint8_t>(50 + i));
    unlocks::Award b;
    // Equal ranks produce no rank or unlock card, only the two items. Item 59 is at index 9 of a
    // list that starts at 50, hence badge 10.
    b.rank_before = b.rank_after = 3;
    b.items = {59, 61};
    const auto more = unlocks::award_notices(b, long_list, true, true);
    ASSERT_EQ(more.size(), 2u);
    EXPECT_EQ(more[0].badge.big, "10");
    EXPECT_EQ(more[1].badge.big, "12");
    EXPECT_EQ(more[1].badge.unit, "Face");
}

TEST(Unlocks, TitleMergesTwiceThenWholeRecord) {
    unlocks::Titles t;
    t.versus = 254;
    t.levels[2] = 5;
    t.counts[0] = 65000;
    t.counts[1] = 10;
    unlocks::Titles add;
    add.ninth = true;
    add.shown = false;
    add.levels[2] = 3;
    add.levels[4] = 6;
    add.counts[0] = 400;
    add.counts[1] = 5;
    unlocks::merge_titles(t, add);
    // The second merge shows which fields add up and which do not. Counters add and stop at 65535
    // (65000 + 2 * 400 would be 65800), levels keep the larger value, and shown stays true
    // although add has it false.
    unlocks::merge_titles(t, add);
    EXPECT_EQ(t.versus, 255);
    EXPECT_TRUE(t.shown);
    EXPECT_TRUE(t.ninth);
    EXPECT_EQ(t.levels[2], 5);
    EXPECT_EQ(t.levels[4], 6);
    EXPECT_EQ(t.counts[0], 65535);
    EXPECT_EQ(t.counts[1], 20);
    t = add;  // a whole record replaces everything
    EXPECT_FALSE(t.shown);
}

}  // namespace
