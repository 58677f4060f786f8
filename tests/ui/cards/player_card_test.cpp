// The player card panel's markup, byte for byte, and its publishing into
// the overlay's "panels" only when the markup changes.
#include <gtest/gtest.h>

#include <string>

#include "ui/menu.h"
#include "ui/overlay/player_card.h"

namespace {

using ui::PlayerCardPanel;

const float k640[4] = {0, 0, 640, 480};
const float k1280[4] = {0, 0, 1280, 720};
const float kZero[4] = {0, 0, 0, 0};

// Sets the first member to true, which marks the player as shown; a value-initialised {} leaves
// that side out of the markup.
PlayerCardPanel card(const char* name, const char* badge, const char* unit, const char* rank, const char* record,
                     bool word = false) {
    return {true, name, badge, unit, rank, record, word};
}

// Expected markup for player 1 at scale 1, shared by the tests of the forms and of the publishing.
// It is matched byte for byte, so a change of attribute order or whitespace breaks both. The
// ampersand in the name P&1 must come out escaped.
const std::string kP1Plate =
    "<div class=\"cpanel plate\" style=\"left:6px;top:26px;width:241px;height:62px;\">"
    "<div class=\"cbadge\" style=\"left:10px;top:3px;width:26px;height:26px;\">"
    "<div class=\"big\" style=\"font-size:15px;line-height:17px;\">3</div>"
    "<div class=\"small\" style=\"font-size:6px;line-height:7px;\">DAN</div></div>"
    "<div class=\"cname\" style=\"left:42px;top:6px;width:178px;height:24px;font-size:19px;line-height:21px;\">P&amp;1</div>"
    "<div class=\"crank\" style=\"left:12px;top:41px;width:110px;height:20px;font-size:13px;line-height:14px;\">3rd dan</div>"
    "<div class=\"crec\" style=\"left:100px;top:42px;width:136px;height:20px;font-size:12px;line-height:13px;\">"
    "2W 1L \xC2\xB7 67%</div></div>";

TEST(PlayerCard, StyleRounding) {
    // 1280 x 720 scales by 720 / 480 = 1.5; the space is then 960 wide and starts (1280 - 960) / 2
    // = 160 in.
    const ui::CardSpace s = ui::card_space(k1280);
    EXPECT_FLOAT_EQ(s.s, 1.5f);
    EXPECT_FLOAT_EQ(s.ox, 160.0f);
    // 9.5 * 1.5 = 14.25 gives 14. The line height fits 1.1 times the unrounded size, 15.675, so
    // 16; taken from the rounded 14 it would be 15.4 and come out as 15.
    EXPECT_EQ(ui::font_style(s, 9.5f), "font-size:14px;line-height:16px;");
    // A panel is placed on the screen, so its left edge includes the origin: 160 + 8 * 1.5 = 172.
    // An inner rectangle is relative to its panel and leaves the origin out: 8 * 1.5 = 12.
    EXPECT_EQ(ui::panel_rect_style(s, 8, 80, 250, 18), "left:172px;top:120px;width:375px;height:27px;");
    EXPECT_EQ(ui::inner_rect_style(s, 8, 80, 250, 18), "left:12px;top:120px;width:375px;height:27px;");
    // Narrower than 4:3: the origin lies left of the picture.
    const float narrow[4] = {10, 0, 600, 480};
    // The height sets the scale, here 1, and the space stays 640 wide: 10 + (600 - 640) / 2 = -10.
    // The origin is not clamped to the picture.
    EXPECT_FLOAT_EQ(ui::card_space(narrow).ox, -10.0f);
}

TEST(PlayerCard, WorkedExamples) {
    PlayerCardPanel two[2] = {card("Profile 1", "3", "DAN", "3rd dan", "2W 1L"), {}};
    // Without the panel flag a match gets one line, name and rank; the badge and record are left
    // out, as is the second player, who isn't shown.
    EXPECT_EQ(ui::player_card_markup(2, 0, two, k640, 0),
              "<div class=\"cfight\" style=\"left:8px;top:80px;width:250px;height:18px;\"><div class=\"cline\" "
              "style=\"font-size:11px;line-height:12px;\">Profile 1  \xC2\xB7  3rd dan</div></div>");
    // rfind with position 0 can match at the very start only, so this checks the opening tag and
    // ignores the rest.
    EXPECT_EQ(ui::player_card_markup(2, 0, two, k1280, 0).rfind(
                  "<div class=\"cfight\" style=\"left:172px;top:120px;width:375px;height:27px;\">", 0),
              0u);
}

TEST(PlayerCard, Forms) {
    struct Case {
        const char* what;
        std::uint32_t kind;
        // Kept as full integers so a case can pass 0x100, whose low byte is 0 and which must act
        // as a panel flag that is off.
        std::int32_t panel_flag, compact;
        PlayerCardPanel p1, p2;
        const float* rect;
        std::string want;
    } cases[] = {
        {"plate, player 1, not compact", 1, 1, 0, card("P&1", "3", "DAN", "3rd dan", "2W 1L \xC2\xB7 67%"), {}, k640,
         kP1Plate},
        {"only player 2, compact, no badge, escaped", 1, 0, 1, {}, card("B \"q\"", "", "", "", "x<y>"), k640,
         "<div class=\"cpanel right\" style=\"left:386px;top:5px;width:241px;height:62px;\">"
         "<div class=\"cname\" style=\"left:36px;top:6px;width:184px;height:24px;font-size:19px;line-height:21px;\">"
         "B \"q\"</div>"
         "<div class=\"crank\" style=\"left:6px;top:41px;width:110px;height:20px;font-size:13px;line-height:14px;\">"
         "</div>"
         "<div class=\"crec\" style=\"left:100px;top:42px;width:122px;height:20px;font-size:12px;line-height:13px;\">"
         "x&lt;y&gt;</div></div>"},
        {"player 2 not compact", 1, 0, 0, {}, card("B", "", "", "", ""), k640,
         "<div class=\"cpanel right plate\" style=\"left:392px;top:26px;width:241px;height:62px;\">"
         "<div class=\"cname\" style=\"left:36px;top:6px;width:184px;height:24px;font-size:19px;line-height:21px;\">"
         "B</div>"
         "<div class=\"crank\" style=\"left:6px;top:41px;width:110px;height:20px;font-size:13px;line-height:14px;\">"
         "</div>"
         "<div class=\"crec\" style=\"left:100px;top:42px;width:122px;height:20px;font-size:12px;line-height:13px;\">"
         "</div></div>"},
        {"a word badge at 1.5", 1, 0, 1, card("A", "CHAMP", "", "Champion", "1W", true), {}, k1280,
         "<div class=\"cpanel\" style=\"left:178px;top:8px;width:362px;height:93px;\">"
         "<div class=\"cbadge word\" style=\"left:27px;top:5px;width:69px;height:39px;\">"
         "<div class=\"big\" style=\"font-size:14px;line-height:16px;\">CHAMP</div></div>"
         "<div class=\"cname\" style=\"left:105px;top:9px;width:225px;height:36px;font-size:29px;line-height:31px;\">"
         "A</div>"
         "<div class=\"crank\" style=\"left:30px;top:62px;width:165px;height:30px;font-size:20px;line-height:21px;\">"
         "Champion</div>"
         "<div class=\"crec\" style=\"left:150px;top:63px;width:204px;height:30px;font-size:18px;line-height:20px;\">"
         "1W</div></div>"},
        {"match with the panel flag, empty rank still there", 2, 1, 1, {}, card("Bob", "", "", "", "2W"), k640,
         "<div class=\"cfight right\" style=\"left:382px;top:80px;width:250px;height:54px;\">"
         "<div class=\"cline\" style=\"font-size:11px;line-height:12px;\">Bob</div>"
         "<div class=\"ctitle\" style=\"font-size:22px;line-height:24px;\"></div>"
         "<div class=\"cline rec\" style=\"font-size:11px;line-height:12px;\">2W</div></div>"},
        {"match without a rank: no separator", 2, 0, 0, card("Al", "", "", "", "2W"), {}, k640,
         "<div class=\"cfight\" style=\"left:8px;top:80px;width:250px;height:18px;\">"
         "<div class=\"cline\" style=\"font-size:11px;line-height:12px;\">Al</div></div>"},
        {"only the panel flag's low byte counts", 2, 0x100, 0, card("Al", "", "", "1st", "2W"), {}, k640,
         "<div class=\"cfight\" style=\"left:8px;top:80px;width:250px;height:18px;\">"
         "<div class=\"cline\" style=\"font-size:11px;line-height:12px;\">Al  \xC2\xB7  1st</div></div>"},
        {"zero picture", 1, 0, 0, card("A", "", "", "", ""), card("B", "", "", "", ""), kZero, ""},
        {"kind 0", 0, 0, 0, card("A", "", "", "", ""), {}, k640, ""},
        {"kind 3", 3, 0, 0, card("A", "", "", "", ""), {}, k640, ""},
        {"nobody shown", 1, 0, 0, {}, {}, k640, ""},
    };
    // Compact drops the plate class, lifts the top from 26 to 5 and moves each side 6 units
    // inwards: player 2 goes from 392 to 386, player 1 from 6 to 12. At 1.5 that 12 becomes 160 +
    // 18 = 178, and the top of 7.5 rounds up to 8. In text, the ampersand and angle brackets are
    // escaped while double quotes stay as they are.
    for (const Case& c : cases) {
        const PlayerCardPanel two[2] = {c.p1, c.p2};
        EXPECT_EQ(ui::player_card_markup(c.kind, c.panel_flag, two, c.rect, c.compact), c.want) << c.what;
    }
    // The panel flag means nothing to plates, nor the compact flag to matches.
    const PlayerCardPanel both[2] = {card("P&1", "3", "DAN", "3rd dan", "2W 1L \xC2\xB7 67%"), card("B", "", "", "r", "")};
    EXPECT_EQ(ui::player_card_markup(1, 1, both, k640, 0), ui::player_card_markup(1, 0, both, k640, 0));
    EXPECT_EQ(ui::player_card_markup(2, 0, both, k640, 1), ui::player_card_markup(2, 0, both, k640, 0));
    // With both players shown, player 1's plate has to come first.
    EXPECT_EQ(ui::player_card_markup(1, 0, both, k640, 0).rfind(kP1Plate, 0), 0u);
}

TEST(PlayerCard, PublishedOnlyWhenChanged) {
    ui::game_menu menu;
    const PlayerCardPanel two[2] = {card("P&1", "3", "DAN", "3rd dan", "2W 1L \xC2\xB7 67%"), {}};
    // Without documents nothing is built or kept.
    menu.show_player_card(1, 0, two, k640, 0);
    // An early call must not count as published, or the same call after init would find nothing
    // changed and leave the overlay empty.
    EXPECT_TRUE(menu.panels_markup().empty());
    // overlay_doc() is dereferenced next, so a failed init has to end the test here.
    ASSERT_TRUE(menu.init(std::string(QV_SOURCE_DIR) + "/assets"));
    ui::document& overlay = *menu.overlay_doc();
    menu.show_player_card(1, 0, two, k640, 0);
    EXPECT_EQ(menu.panels_markup(), kP1Plate);
    EXPECT_NE(overlay.markup().find(kP1Plate), std::string::npos);
    ASSERT_TRUE(overlay.element_box("panels").has_value());
    // The revision counts every layout a change brings.
    const std::uint64_t rev = overlay.revision();
    menu.show_player_card(1, 0, two, k640, 0);
    // Runs any pending layout, so a needless change would show in the revision instead of waiting
    // unseen.
    overlay.layout();
    EXPECT_EQ(overlay.revision(), rev);
    // The menu opens: the panels go, once.
    ui::menu_page page;
    page.title = "T";
    page.rows.push_back({});
    page.rows[0].label = "row";
    menu.open(page);
    // The arguments are the same as before; the open menu alone makes the panels go.
    menu.show_player_card(1, 0, two, k640, 0);
    overlay.layout();
    EXPECT_EQ(overlay.markup().find("cpanel"), std::string::npos);
    const std::uint64_t gone = overlay.revision();
    EXPECT_NE(gone, rev);
    menu.close();
    // With the menu closed again, a zero picture gives empty markup, which equals what is already
    // published. The resulting markup decides, not the menu's state or the arguments, so the
    // revision stays.
    menu.show_player_card(1, 0, two, kZero, 0);
    overlay.layout();
    EXPECT_EQ(overlay.revision(), gone);
    menu.show_player_card(2, 0, two, k640, 0);
    EXPECT_NE(overlay.markup().find("cfight"), std::string::npos);
}

}  // namespace
