// The customise page's markup as golden strings from a fake host.
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/customise/page_fake.h"
#include "ui/tr.h"

namespace {

using cu_test::Fake;
namespace cu = customise;

// Language 0 is applied before each test because the golden strings are English text. The tests
// choose the page state by writing to f and to the variables in cu, then compare the markup that
// page_html returns.
struct CustomiseView : ::testing::Test {
    Fake f;
    void SetUp() override { tr::apply_language(0); }
    // The default cursor, 2, is the row id of the first category tab. A row whose id equals the
    // cursor gains the class "selected", so tests that match the classes of another row can leave
    // the default alone.
    std::string html(int selected = 2, bool pad = false) { return cu::page_html(f.host, selected, pad); }
};

bool has(const std::string& html, const std::string& part) { return html.find(part) != std::string::npos; }

// The arguments are used twice. When a check fails, the message evaluates them again, so an html()
// call passed here renders the page a second time, and an argument must not have effects that
// matter.
#define EXPECT_HAS(html, part) EXPECT_TRUE(has(html, part)) << "missing: " << (part) << "\nin: " << (html)
#define EXPECT_LACKS(html, part) EXPECT_FALSE(has(html, part)) << "present: " << (part) << "\nin: " << (html)

// Row ids start at r19 for None, so item n is row 19 + n. Choices run down each column before the
// next begins. With 27 items there are 28 choices in two columns of 14, which puts item 14 at the
// top of the second. With 28 items there are 29 choices in three columns of 10 rows, so item 10
// starts the second.
TEST_F(CustomiseView, ItemListsTakeTwoOrThreeColumnsAndAtMost83Items) {
    struct Case {
        int items;
        const char* list;  // the list's opening
        const char* cell;  // one item, whole
        const char* head;
        int last_row;
    };
    // The case of 90 items shows the limit: 83 items and None make 84 choices, three columns of
    // 28. Item 83 is in the third column at row 27, hence left 2 * 124 = 248 and top 27 * 10 =
    // 270. The heading still counts all 90. The last id is 19 + 83 = 102, just below r103 and
    // r104, which the VF1 and stage tabs use.
    const Case cases[] = {
        {27, "<div class=\"cu-list tight\">",
         "<div class=\"row cu-item\" id=\"r33\" style=\"left: 188dp; top: 0dp; height: 18dp; line-height: 18dp;\">"
         "<div class=\"cu-inum\">14</div><div class=\"cu-iname\">Item 14</div></div>",
         "27 items", 46},
        {28, "<div class=\"cu-list three\">",
         "<div class=\"row cu-item\" id=\"r29\" style=\"left: 124dp; top: 0dp; height: 27dp; line-height: 27dp;\">"
         "<div class=\"cu-inum\">10</div><div class=\"cu-iname\">Item 10</div></div>",
         "28 items", 47},
        {90, "<div class=\"cu-list tight three\">",
         "<div class=\"row cu-item\" id=\"r102\" style=\"left: 248dp; top: 270dp; height: 7dp; line-height: 7dp;\">"
         "<div class=\"cu-inum\">83</div><div class=\"cu-iname\">Item 83</div></div>",
         "90 items", 102},
        {1, "<div class=\"cu-list\">",
         "<div class=\"row cu-item\" id=\"r20\" style=\"left: 188dp; top: 0dp; height: 33dp; line-height: 33dp;\">"
         "<div class=\"cu-inum\">01</div><div class=\"cu-iname\">Item 01</div></div>",
         "1 items", 20},
    };
    // The same fake is refilled for each case, and the one-item case comes last because the None
    // check after the loop relies on its 33dp rows.
    for (const Case& c : cases) {
        f.items(0, c.items, 100);
        const std::string h = html();
        EXPECT_HAS(h, c.list);
        EXPECT_HAS(h, c.cell);
        EXPECT_HAS(h, std::string("<div class=\"cu-headcount\">") + c.head + "</div>");
        // The closing quote after the number keeps r10 from matching r102, and "style=" limits the
        // match to placed item rows. Finding the last row but not the one after it pins the length
        // of the list.
        EXPECT_HAS(h, "id=\"r" + std::to_string(c.last_row) + "\" style=");
        EXPECT_LACKS(h, "id=\"r" + std::to_string(c.last_row + 1) + "\" style=");
    }
    // Choice 0 is None, worn when the place has no item.
    EXPECT_HAS(html(), "<div class=\"row cu-item on\" id=\"r19\" style=\"left: 0dp; top: 0dp; height: 33dp; "
                       "line-height: 33dp;\"><div class=\"cu-inum\">\u2013</div><div class=\"cu-iname\">None</div>"
                       "<div class=\"cu-ion\">On</div></div>");
}

TEST_F(CustomiseView, LockedItemsShowQuestionMarksUnlessAllItemsAreOpen) {
    f.items(0, 3, 100);
    f.rank(4);
    // The three items are numbered from 100, so 101 is the second one, row r21. Row r20 stays
    // locked and is the one under the cursor in the next render.
    unlocks::earn_item(f.record, 101);
    std::string h = html(20);
    EXPECT_HAS(h, "<div class=\"row cu-item locked selected\" id=\"r20\"");
    EXPECT_HAS(h, "<div class=\"cu-iname\">?\?\?</div></div>");
    EXPECT_HAS(h, "<div class=\"cu-headcount\">1 of 3 earned</div>");
    EXPECT_HAS(h, "<div class=\"cu-count\">1/3</div>");
    // The position counts items without None, so row 20 is 1 of 3. A locked item shows its number
    // but not its name.
    EXPECT_HAS(h, "<div class=\"cu-info\"><div class=\"cu-what\">Head \u00B7 01  Not earned yet</div>"
                  "<div class=\"cu-where\">1 / 3</div></div>");
    EXPECT_HAS(h, "<div class=\"cu-help\">Not earned yet. Win matches as this fighter to earn it, or turn on "
                  "Cheats &gt; All items open.</div>");
    // An earned one under the cursor is tried on.
    EXPECT_HAS(html(21), "<div class=\"cu-what\">Head \u00B7 Item 02 <span class=\"cu-trying\">Trying on</span></div>");
    // The open flag overrides the record, which still holds only one earned item. The count then
    // changes from earned items to a plain total, and no element on the page may keep the class
    // "locked".
    f.all_open = true;
    h = html(20);
    EXPECT_HAS(h, "<div class=\"cu-iname\">Item 01</div>");
    EXPECT_HAS(h, "<div class=\"cu-headcount\">3 items</div>");
    EXPECT_LACKS(h, "locked");
}

TEST_F(CustomiseView, TypeBShowsAlternateNames) {
    cu::fighter_pos = 5;  // Kage-Maru
    // Items numbered from 1 have names for this fighter, unlike those numbered from 100 in the
    // tests above. The fourth has none here and falls back to its place in the list, "Item 04".
    f.items(0, 4, 1);
    cu::costume = 1;
    // Row 19 is None, so 19 + 1 puts the cursor on the first item. A named item shows its number
    // before the name in the info line, while an unnamed one shows just "Item 02".
    std::string h = html(19 + 1);
    EXPECT_HAS(h, "<div class=\"cu-iname\">Giant Flame Crest</div>");
    EXPECT_HAS(h, "<div class=\"cu-iname\">Item 04</div>");
    EXPECT_HAS(h, "<div class=\"cu-what\">Head \u00B7 01  Giant Flame Crest <span");
    // The same item has another name under costume 0, so the name depends on both the item and the
    // costume.
    cu::costume = 0;
    EXPECT_HAS(html(), "<div class=\"cu-iname\">Ninja Headband</div>");
}

TEST_F(CustomiseView, ColourChipsFollowTheSwatchesAndOwnColours) {
    cu::category = 4;
    // Only the low 24 bits are the colour drawn: 0x11A2B3C comes out as #1A2B3C, and the bit above
    // them stays out of the style.
    f.look().own_rgb[0] = 0x11A2B3C;
    f.look().colours[0] = 3;
    // Not ready: nothing unused, no fixed swatches, the own colour shows.
    std::string h = html();
    EXPECT_LACKS(h, "unused");
    EXPECT_LACKS(h, "cu-chip sw");
    EXPECT_LACKS(h, "cu-chip on sw");
    // The look also has colour 3, row 19 + 3 = 22, but the own colour takes precedence. Chip r22
    // is therefore written without "on", and the "#" chip r35 has it.
    EXPECT_HAS(h, "<div class=\"row cu-chip\" id=\"r22\"><div class=\"cu-chipnum\">3</div></div>");
    EXPECT_HAS(h, "<div class=\"row cu-chip cu-custom on sw\" id=\"r35\"><div class=\"cu-swatch\" "
                  "style=\"background-color: #1A2B3C;\"></div><div class=\"cu-chipnum\">#</div></div>");
    EXPECT_HAS(h, "<div class=\"cu-matching\">Matching the colors to this fighter\u2026</div>");
    EXPECT_LACKS(h, " many");
    // Ready and all -1: no effect, every chip still written.
    f.swatches_ready = true;
    h = html();
    // Each part takes 21 row ids, so the second part starts at 19 + 21 = 40. Its chips are written
    // even when the row has no effect, which keeps the ids in place.
    EXPECT_HAS(h, "<div class=\"cu-chiprow unused\"><div class=\"cu-chiplabel\"><div class=\"cu-chipname\">Color 2"
                  "</div><div class=\"cu-unused\">No effect here</div></div><div class=\"cu-chips\">"
                  "<div class=\"row cu-chip on\" id=\"r40\"><div class=\"cu-chipnum cu-asmade\">\u2013</div></div>");
    EXPECT_LACKS(h, "cu-matching");
    // Ready swatches.
    f.swatch_value = 0x102030;
    h = html();
    // With a swatch value for every choice, even the "as made" chip r40 gets a colour of its own
    // beside its dash.
    EXPECT_HAS(h, "<div class=\"row cu-chip on sw\" id=\"r40\"><div class=\"cu-swatch\" "
                  "style=\"background-color: #102030;\"></div><div class=\"cu-chipnum cu-asmade\">\u2013</div></div>");
    // Twenty colours: every colour row is many; no own colours: no "#".
    f.host.colour_count = 20;
    // The look still holds an own colour at this point, so the missing "#" chips come from the
    // host's flag alone.
    f.host.has_rgb = false;
    h = html();
    EXPECT_HAS(h, "<div class=\"cu-chiprow many\">");
    // The quote right after "cu-chiprow" makes this match only a row without further classes, so
    // its absence shows that no colour row was left plain.
    EXPECT_LACKS(h, "<div class=\"cu-chiprow\">");
    EXPECT_LACKS(h, ">#<");
    // The id is 19 + 3 * 21 + 19 = 101, so twenty colours still fit in the 21 ids of a part.
    EXPECT_HAS(h, "id=\"r101\"><div class=\"cu-swatch\"");  // part 3, choice 19
    // Hair and eyes: wide rows, never many; provisional sets are not ready.
    cu::category = 5;
    // The swatches are still marked ready from above, so this shows that a provisional set alone
    // is enough to hold them back.
    f.provisional = true;
    f.host.has_hair_eye_rgb = true;
    h = html();
    EXPECT_HAS(h, "<div class=\"cu-chiprow wide\"><div class=\"cu-chiplabel\"><div class=\"cu-chipname\">Hair color");
    EXPECT_LACKS(h, "cu-chip sw");
    EXPECT_HAS(h, "<div class=\"row cu-chip cu-custom\" id=\"r22\"><div class=\"cu-chipnum\">#</div></div>");
    EXPECT_HAS(h, "<div class=\"row cu-chip cu-custom\" id=\"r39\"><div class=\"cu-chipnum\">#</div></div>");
}

TEST_F(CustomiseView, CategoryTabsFollowTheVersionAndTheVf1Model) {
    struct Case {
        bool moves, hair_eyes;
        int tabs;
    };
    // Moves is the last tab and hair and eyes the one before it, so dropping them in that order
    // shortens the row from 7 to 6 to 5 without renumbering the others.
    for (Case c : {Case{true, true, 7}, Case{false, true, 6}, Case{false, false, 5}}) {
        f.host.has_moves = c.moves;
        f.host.has_hair_eyes = c.hair_eyes;
        const std::string h = html();
        // All seven ids are tried in each case, so a tab that should be gone is checked as well as
        // one that should be there. The row's classes are left out of the match, as the cursor and
        // the category change them.
        for (int t = 0; t < 7; ++t)
            EXPECT_EQ(has(h, "id=\"r" + std::to_string(2 + t) + "\"><div class=\"cu-catname\">"), t < c.tabs)
                << c.tabs << " " << t;
    }
    f.host.has_moves = true;
    f.host.has_vf1 = true;
    f.look().vf1_model = 1;
    // Rank 9 is one short of what the VF1 model needs. The look already asks for it, yet the tab
    // is drawn locked and the category stays where it was.
    f.rank(9);
    cu::category = 1;
    std::string h = html();
    EXPECT_HAS(h, "<div class=\"row cu-tab vf1 locked\" id=\"r103\">VF1 model</div>");
    EXPECT_HAS(h, "<div class=\"row cu-cat on\" id=\"r3\">");
    EXPECT_EQ(cu::category, 1);
    f.rank(10);
    h = html();
    EXPECT_HAS(h, "<div class=\"row cu-tab vf1 on\" id=\"r103\">VF1 model</div>");
    // The closing tag of the list is part of the match, so Moves is the only tab left. It keeps
    // its id, 2 + 6 = 8, although it stands first.
    EXPECT_HAS(h, "<div class=\"cu-cats\"><div class=\"row cu-cat on\" id=\"r8\"><div class=\"cu-catname\">Moves</div>"
                  "<div class=\"cu-count\">2</div></div></div>");
    // Rendering itself moved cu::category from 1 to 6: page_html writes to the variable when the
    // current category is not offered.
    EXPECT_EQ(cu::category, 6);
    // Out of range from another version.
    f.look().vf1_model = 0;
    for (int bad : {7, -1}) {
        for (bool moves : {true, false}) {
            f.host.has_moves = moves;
            cu::category = bad;
            // The markup is dropped, since the render is run for its correction of cu::category. A
            // bad value is not clamped to the nearest end: both 7 and -1 become 6 with moves and 0
            // without.
            html();
            EXPECT_EQ(cu::category, moves ? 6 : 0) << bad;
        }
    }
    // No item models: the place tabs say so.
    f.host.has_items = false;
    cu::category = 0;
    // The cursor is on row 9 so that tab r2 does not also carry "selected".
    h = html(9);
    EXPECT_HAS(h, "<div class=\"row cu-cat on none\" id=\"r2\"><div class=\"cu-catname\">Head</div>"
                  "<div class=\"cu-count\">-</div></div>");
    EXPECT_HAS(h, "<div class=\"cu-headcount\">Disc only</div>");
}

TEST_F(CustomiseView, HintsFollowThePadFlag) {
    EXPECT_HAS(html(2, false),
               "<div class=\"cu-hints\"><div class=\"hint\"><div class=\"key\">R</div><div>random</div></div>"
               "<div class=\"hint\"><div class=\"key\">Del</div><div>remove</div></div>"
               "<div class=\"hint\"><div class=\"key\">Esc</div><div>back</div></div>"
               "<div class=\"hint\"><div class=\"key\">Enter</div><div>put on</div></div></div></div></div>");
    // Only the key names change with the pad flag. The closing tags at the end of the match also
    // pin the hints as the last thing on the page.
    EXPECT_HAS(html(2, true),
               "<div class=\"cu-hints\"><div class=\"hint\"><div class=\"key\">Y</div><div>random</div></div>"
               "<div class=\"hint\"><div class=\"key\">X</div><div>remove</div></div>"
               "<div class=\"hint\"><div class=\"key\">B</div><div>back</div></div>"
               "<div class=\"hint\"><div class=\"key\">A</div><div>put on</div></div></div></div></div>");
    f.host.stages = {0, 16};
    f.host.stage = 16;
    EXPECT_HAS(html(2, true), "<div class=\"cu-stage\"><div class=\"key\">View</div><div class=\"cu-label\">Stage"
                              "</div><div class=\"row cu-tab stage\" id=\"r104\"><span class=\"tri back\"></span>Dojo"
                              "<span class=\"tri\"></span></div></div>");
    EXPECT_HAS(html(2, false), "<div class=\"cu-fighter\"><div class=\"key\">Q</div><div class=\"row cu-arrow back\" "
                               "id=\"r9\"></div><div class=\"cu-name\">Akira Yuki</div>"
                               "<div class=\"row cu-arrow\" id=\"r10\"></div><div class=\"key\">E</div></div>");
    // Row 104 is the stage tab, and stage 16 is second in the list of two, hence 2 / 2.
    EXPECT_HAS(html(104), "<div class=\"cu-what\">Stage \u00B7 Dojo</div><div class=\"cu-where\">2 / 2</div>");
    // Stage 7 is not in the list, and the position then falls back to the first.
    f.host.stage = 7;
    EXPECT_HAS(html(104), "<div class=\"cu-where\">1 / 2</div>");
}

TEST_F(CustomiseView, FighterSummariesWithAndWithoutARecord) {
    f.look().items[2] = 5;
    EXPECT_HAS(html(9), "<div class=\"cu-info\"><div class=\"cu-what\">Akira Yuki</div>"
                        "<div class=\"cu-where\">1 / 4</div></div>");
    EXPECT_LACKS(html(9), "cu-rank");
    // Rank 0 is a real rank with a name, not the lack of one, so calling this at all is what
    // brings in the rank and the wins and losses.
    f.rank(0);
    f.record.wins = 3;
    f.record.losses = 2;
    const std::string rank = unlocks::rank_name(0);
    EXPECT_HAS(html(9), "<div class=\"cu-info\"><div class=\"cu-what\">Akira Yuki \u00B7 " + rank +
                            "</div><div class=\"cu-where\">3 won, 2 lost</div></div>");
    EXPECT_HAS(html(9), "<div class=\"cu-rank\">" + rank + "</div>");
}

TEST_F(CustomiseView, PictureAreaAndSlots) {
    struct Case {
        int state;
        const char* inside;
    };
    // States 0 and 3 put a message in the picture element and states 4 and 1 leave it empty. The
    // element and the fade after it are written in each case.
    for (Case c : {Case{0, "<div class=\"cu-wait\">Getting the fighter ready\u2026</div>"},
                   Case{3, "<div class=\"cu-wait\">No preview</div>"}, Case{4, ""}, Case{1, ""}})
    {
        f.state = c.state;
        EXPECT_HAS(html(), std::string("<div class=\"cu\"><div class=\"cu-pic\" id=\"picture\">") + c.inside +
                               "</div><div class=\"cu-fade\"></div>");
    }
    // Slot 3 counts as used through its name and slot 4 through a changed look. Slot i is row 12 +
    // i with the label i + 1, so these are r15 and r16.
    f.store.profiles[0].slots[0][3].name = "RED";
    f.store.profiles[0].slots[0][4].look.moves = 1;
    f.store.profiles[0].active[0] = 3;
    const std::string h = html(12);
    EXPECT_HAS(h, "<div class=\"row cu-slot selected\" id=\"r12\">1</div>");
    EXPECT_HAS(h, "<div class=\"row cu-slot on used\" id=\"r15\">4</div>");
    EXPECT_HAS(h, "<div class=\"row cu-slot used\" id=\"r16\">5</div>");
    // The name shown is that of the active slot, although the cursor is on the first one.
    EXPECT_HAS(h, "<div class=\"cu-slotname\">RED</div></div>");
    EXPECT_HAS(h, "<div class=\"cu-what\">Akira Yuki \u00B7 Look 1</div><div class=\"cu-where\">1 / 6</div>");
}

TEST_F(CustomiseView, MovesNameMissingOptionsAndLockTheSecond) {
    f.host.has_moves = true;
    cu::category = 6;
    cu::fighter_pos = 8;  // Sarah
    f.rank(8);
    std::string h = html(22);
    // The second option opens at rank 9, so rank 8 shows it locked with the rank it needs. It has
    // no name for this fighter, so its number stands in.
    EXPECT_HAS(h, "<div class=\"row cu-mvopt locked selected\" id=\"r22\"><div class=\"cu-mvnum\">2</div>"
                  "<div class=\"cu-mvname\">Option 2</div><div class=\"cu-ilock\">From " +
                      unlocks::rank_name(9) + "</div></div>");
    EXPECT_HAS(h, "<div class=\"row cu-mvopt on\" id=\"r19\"><div class=\"cu-mvnum\">1</div>"
                  "<div class=\"cu-mvname\">Crescent Heel (4K+G)</div><div class=\"cu-ion\">On</div></div>");
    EXPECT_HAS(h, "<div class=\"cu-what\">Change move B \u00B7 2</div>");
}

}  // namespace
