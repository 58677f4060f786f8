// The customise page's actions against the looks store.
#include <gtest/gtest.h>

#include <cstdlib>

#include "net/vf4/look_code.h"
#include "tests/ui/customise/page_fake.h"
#include "ui/tr.h"

namespace {

using cu_test::Fake;
namespace cu = customise;

// gtest builds a new fixture for each test, and with it a new Fake, so the store is empty and the
// page's globals are reset before the body runs.
struct CustomisePage : ::testing::Test {
    Fake f;
    void SetUp() override {
        tr::apply_language(0);
        setenv("OMBREL_HIDDEN", "1", 1);
    }
};

TEST_F(CustomisePage, TypeBStartsAsACopyOfTypeAOnItsFirstEdit) {
    f.look().colours[0] = 7;
    f.look().colours[1] = 2;
    f.look().items[0] = 4;
    cu::costume = 1;
    // Choices in the colour category are numbered 21 to a part: 24 = 1 * 21 + 3.
    cu::apply_choice(f.host, 4, 24);  // colour part 1, palette 3
    EXPECT_EQ(f.look().b_own, 1);
    EXPECT_EQ(f.look().b.colours[1], 3);
    // Part 0 and the item were not touched by the edit, so their values can only come from the
    // copy of Type A.
    EXPECT_EQ(f.look().b.colours[0], 7);
    EXPECT_EQ(f.look().b.items[0], 4);
    EXPECT_EQ(f.look().colours[1], 2);  // Type A as it was
    EXPECT_EQ(f.changes, 1);
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0].costume, 1);
    // The preview gets Type B's values in the look's main fields, with b_own at 0 and the costume
    // passed beside it.
    EXPECT_EQ(f.shown[0].look.colours[1], 3);
    EXPECT_EQ(f.shown[0].look.b_own, 0);
}

TEST_F(CustomisePage, PaletteAndOwnColoursReplaceEachOther) {
    struct Case {
        int part;
        const char* typed;
        bool ok;
        uint32_t own;
    };
    // An own colour is the typed RGB with bit 24 set: 1a2b3c becomes 0x11A2B3C. The bit tells
    // black, 0x1000000, from 0, which means no own colour. Both five and seven digits are refused.
    for (Case c : {Case{2, "1a2b3c", true, 0x11A2B3C}, Case{4, "000000", true, 0x1000000},
                   Case{5, "FFFFFF", true, 0x1FFFFFF}, Case{0, "12345", false, 0}, Case{0, "1234567", false, 0}}) {
        f.look() = {};
        std::string problem;
        EXPECT_EQ(cu::own_colour_check(f.host, c.part, c.typed, problem), c.ok) << c.typed;
        const naomi2::Vf4Look& l = f.look();
        if (!c.ok) {
            EXPECT_EQ(problem, "Type all 6 digits.");
            // A refused text leaves the look as it was, besides giving the message.
            EXPECT_TRUE(looks::look_equal(l, naomi2::Vf4Look{}));
            continue;
        }
        // Parts 0 to 3 are the clothes' colours, 4 the eyes and 5 the hair. Setting an own colour
        // also sets the palette choice of that part to 1.
        const uint32_t got = c.part <= 3 ? l.own_rgb[c.part] : c.part == 4 ? l.eye_rgb : l.hair_rgb;
        const int choice = c.part <= 3 ? l.colours[c.part] : c.part == 4 ? l.eyes : l.hair;
        EXPECT_EQ(got, c.own) << c.typed;
        EXPECT_EQ(choice, 1) << c.typed;
    }
    f.look() = {};
    std::string problem;
    ASSERT_TRUE(cu::own_colour_check(f.host, 2, "1A2B3C", problem));
    // 42 + 5 is part 2, palette 5. Choosing from the palette drops the part's own colour.
    cu::apply_choice(f.host, 4, 42 + 5);
    EXPECT_EQ(f.look().own_rgb[2], 0u);
    EXPECT_EQ(f.look().colours[2], 5);
    // The marker bit is left out and the digits come back in capitals.
    EXPECT_EQ(cu::colour_hex(0x11A2B3C), "1A2B3C");
}

TEST_F(CustomisePage, CopyToNextTakesTheFirstEmptySlotAfterTheActiveOne) {
    auto& p = f.store.profiles[0];
    auto& slots = p.slots[0];
    p.active[0] = 4;
    slots[4].look.colours[0] = 9;
    slots[4].name = "RED";
    slots[5].look.items[1] = 3;
    slots[0].name = "KEPT";  // named, all-zero: not empty
    // The search starts after slot 4 and wraps: slot 5 holds an item, slot 0 has a name, so slot 1
    // is the first empty one. It gets the name and the look, and becomes the active slot.
    cu::copy_to_next(f.host);
    EXPECT_EQ(p.active[0], 1);
    EXPECT_EQ(slots[1].name, "RED");
    EXPECT_EQ(slots[1].look.colours[0], 9);
    EXPECT_EQ(slots[0].name, "KEPT");
    EXPECT_EQ(f.changes, 1);
    // All six in use: nothing changes.
    for (auto& s : slots)
        s.name = "X";
    cu::copy_to_next(f.host);
    EXPECT_EQ(p.active[0], 1);
    EXPECT_EQ(f.changes, 1);
}

TEST_F(CustomisePage, StageStepsThroughTheHostsList) {
    struct Case {
        std::vector<int32_t> stages;
        int32_t stage, delta, want;
    };
    // A stage missing from the list counts as its first entry: from 9, one step on in 3, 5, 7
    // gives 5. With a single stage the step wraps onto that same stage, and it is still handed to
    // the host.
    for (const Case& c : {Case{{3, 5, 7}, 9, 1, 5}, Case{{3, 5, 7}, 3, -1, 7}, Case{{3, 5, 7}, 7, 1, 3},
                          Case{{4}, 9, 1, 4}}) {
        f.host.stages = c.stages;
        f.host.stage = c.stage;
        f.set_stages.clear();
        cu::step_stage(f.host, c.delta);
        EXPECT_EQ(f.host.stage, c.want);
        EXPECT_EQ(f.set_stages, std::vector<int>{c.want});
    }
    f.host.stages.clear();
    f.set_stages.clear();
    cu::step_stage(f.host, 1);
    // With no stages there is nothing to step through, and the host isn't called.
    EXPECT_TRUE(f.set_stages.empty());
}

TEST_F(CustomisePage, PastingTakesOnlyValidCodesOfOfferedFighters) {
    naomi2::Vf4Look code_look;
    code_look.items[0] = 5;
    code_look.colours[2] = 3;
    code_look.moves = 2;
    // Dural, rubbish and an empty clipboard are refused.
    for (std::string clip : {vf4net::look_code_encode(13, code_look), std::string("\xff\x01 AK-????"),
                             std::string(), std::string(5000, 'A')}) {
        // None of these may switch the fighter or change a look. The bad bytes and the 5000
        // letters stand for whatever else may be on a clipboard.
        cu::pasteboard = clip;
        cu::paste_code(f.host);
        EXPECT_EQ(f.changes, 0);
        EXPECT_EQ(cu::fighter_pos, 0);
    }
    // Pai's code onto Type B: the B part is written, Type A stays.
    f.store.profiles[0].slots[5][0].look.colours[2] = 8;
    // Slots are indexed by fighter number, not by position on the page: fighter 5 is at position
    // 1.
    f.store.profiles[0].slots[5][0].look.own_rgb[0] = 0x1123456;
    cu::costume = 1;
    cu::pasteboard = vf4net::look_code_encode(5, code_look);
    cu::paste_code(f.host);
    EXPECT_EQ(cu::fighter_pos, 1);
    const naomi2::Vf4Look& l = f.look();
    EXPECT_EQ(l.b_own, 1);
    EXPECT_EQ(l.b.items[0], 5);
    EXPECT_EQ(l.b.colours[2], 3);
    // The code's look replaces the whole B part. If B had been copied from Type A as on a first
    // edit, A's own colour would show up here.
    EXPECT_EQ(l.b.own_rgb[0], 0u);
    EXPECT_EQ(l.colours[2], 8);
    EXPECT_EQ(l.own_rgb[0], 0x1123456u);
    // The moves are written to the look itself, outside the B part.
    EXPECT_EQ(l.moves, 2);
    EXPECT_EQ(f.changes, 1);
    // Sharing what is shown gives the same code back.
    cu::pasteboard.clear();
    cu::share_code(f.host);
    // Type B is still chosen, so its values are encoded as a plain look, with no trace of Type A.
    EXPECT_EQ(cu::pasteboard, vf4net::look_code_encode(5, code_look));
}

TEST_F(CustomisePage, TheVf1ModelNeedsFirstDan) {
    f.host.has_vf1 = true;
    f.host.has_moves = true;
    f.rank(9);
    // Rank 9 is one short. The switch is refused in both directions, so a look that already has
    // the model keeps it.
    for (uint8_t start : {0, 1}) {
        f.look().vf1_model = start;
        cu::toggle_vf1(f.host);
        EXPECT_EQ(f.look().vf1_model, start);
    }
    EXPECT_EQ(f.changes, 0);
    f.look().vf1_model = 0;
    f.rank(10);
    cu::category = 2;
    cu::toggle_vf1(f.host);
    EXPECT_EQ(f.look().vf1_model, 1);
    EXPECT_EQ(cu::category, 6);  // items don't go on the VF1 model
    // The cheat opens it at any rank.
    f.rank(0);
    f.all_open = true;
    cu::toggle_vf1(f.host);
    EXPECT_EQ(f.look().vf1_model, 0);
}

TEST_F(CustomisePage, LockedChoicesChangeNothing) {
    f.items(0, 3, 10);
    f.rank(3);
    unlocks::earn_item(f.record, 11);
    // Cell 0 stands for no item and cell n for the nth of the list, so cells 1 and 2 are items 10
    // and 11.
    cu::put_on_cell(f.host, 1);  // item 10, not earned
    EXPECT_EQ(f.look().items[0], 0);
    cu::put_on_cell(f.host, 2);
    EXPECT_EQ(f.look().items[0], 11);
    f.host.has_moves = true;
    cu::category = 6;
    cu::put_on_cell(f.host, 1);  // option 2 below rank 9
    EXPECT_EQ(f.look().moves, 0);
    // Of the three tries only the earned item counts as a change.
    EXPECT_EQ(f.changes, 1);
}

TEST_F(CustomisePage, RandomLooksDrawOnlyEarnedThingsAndRepeatWithTheSeed) {
    f.host.has_moves = true;
    f.host.colour_count = 20;
    for (int p = 0; p < 4; ++p)
        f.items(p, 10, 1 + 10 * p);
    f.rank(5);
    // The four places offer 1 to 10, 11 to 20, 21 to 30 and 31 to 40. That leaves one earned item
    // for each of the first three places and none for the last, which has to stay bare.
    for (int item : {2, 13, 27})
        unlocks::earn_item(f.record, item);
    cu::seed_rng(7);
    std::vector<naomi2::Vf4Look> first;
    for (int i = 0; i < 60; ++i) {
        // Set anew before each draw, so the check below shows that every random look clears it.
        f.look().own_rgb[1] = 0x1000001;
        cu::random_look(f.host);
        const naomi2::Vf4Look& l = f.look();
        for (int p = 0; p < 4; ++p)
            EXPECT_TRUE(l.items[p] == 0 || unlocks::has_item(f.record, l.items[p])) << int(l.items[p]);
        EXPECT_EQ(l.moves, 0);
        EXPECT_EQ(l.own_rgb[1], 0u);
        for (uint8_t c : l.colours)
            EXPECT_LT(c, 20);
        first.push_back(l);
    }
    // The second round starts from a different look and sets no own colour first, yet it gives the
    // same sixty looks: a draw depends on the seed, not on the look it replaces.
    cu::seed_rng(7);
    for (int i = 0; i < 60; ++i) {
        cu::random_look(f.host);
        EXPECT_TRUE(looks::look_equal(f.look(), first[static_cast<size_t>(i)])) << i;
    }
    // Some draws put items on, some leave them off.
    int worn = 0;
    for (const auto& l : first)
        worn += l.items[0] != 0;
    EXPECT_GT(worn, 0);
    EXPECT_LT(worn, 60);
}

TEST_F(CustomisePage, ApplyLookHandsOnOnlyChangesAndNewSwatchGenerations) {
    naomi2::Vf4Look l;
    l.colours[0] = 2;
    cu::apply_look(f.host, l);
    cu::apply_look(f.host, l);
    EXPECT_EQ(f.shown.size(), 1u);
    // A global counter. A raised generation makes a look with own colours go to the host again
    // although the look itself is equal.
    naomi2::swatch_generation.fetch_add(1);
    cu::apply_look(f.host, l);  // no own colours: the generation doesn't matter
    EXPECT_EQ(f.shown.size(), 1u);
    l.own_rgb[0] = 0x1102030;
    cu::apply_look(f.host, l);
    cu::apply_look(f.host, l);
    EXPECT_EQ(f.shown.size(), 2u);
    naomi2::swatch_generation.fetch_add(1);
    cu::apply_look(f.host, l);
    EXPECT_EQ(f.shown.size(), 3u);
    // The costume is part of the comparison: the same look on the other type is handed over again.
    cu::costume = 1;
    cu::apply_look(f.host, l);
    EXPECT_EQ(f.shown.size(), 4u);
    // Unearned items are held back from the preview.
    f.rank(2);
    l.items[0] = 40;
    l.colours[1] = 5;
    // The host gets the new colour but a 0 in place of item 40, which this record hasn't earned.
    cu::apply_look(f.host, l);
    ASSERT_EQ(f.shown.size(), 5u);
    EXPECT_EQ(f.shown.back().look.items[0], 0);
    EXPECT_EQ(f.shown.back().look.colours[1], 5);
}

TEST_F(CustomisePage, RowsStepFightersAndProfilesWithWrapping) {
    f.store.player1 = 7;
    ui::menu_page p = cu::make_page(f.host);
    // There are four profiles, 0 to 3, and a stored player1 of 7 still gives a valid one.
    EXPECT_EQ(cu::profile, 3);
    ASSERT_EQ(p.rows.size(), 105u);
    EXPECT_EQ(p.selection, 2);
    // Row 9 steps one fighter back, from 0 round to 14, and row 10 one forward, round to 0 again.
    p.rows[9].action();
    EXPECT_EQ(cu::fighter_pos, 14);  // Brad
    p.rows[10].action();
    EXPECT_EQ(cu::fighter_pos, 0);  // Akira
    cu::profile = 0;
    p.rows[11].change(-1);
    EXPECT_EQ(cu::profile, 3);
    // A slot row chooses the slot.
    p.rows[14].action();
    EXPECT_EQ(f.store.profiles[3].active[0], 2);
    // Delete on a colour cell goes back to as made.
    cu::category = 4;
    f.look().colours[1] = 6;
    // Part 1, palette 6. The page was built before the category changed, so the row looks at the
    // current category when it is called.
    p.rows[19 + 21 + 6].clear();
    EXPECT_EQ(f.look().colours[1], 0);
}

}  // namespace
