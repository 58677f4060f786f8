// Unlock cards on the menu host's overlay, on injected ticks: the markup,
// the queue's bound, the starts 500 ms apart, the slide and the open menu.
#include "ui/overlay/unlock_card.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/menu.h"
#include "ui/tr.h"

namespace {

using ui::UnlockCard;

// The second argument becomes the number in the element's id, here uc3. The title is given raw and
// comes out escaped, so A & <B> can't open a tag.
TEST(UnlockCard, Markup) {
    EXPECT_EQ(ui::unlock_card_markup({"01", "Upper body", "New item", "A & <B>", "Akira", false}, 3),
              "<div class=\"ucard\" id=\"uc3\"><div class=\"badge\"><div class=\"big\">01</div><div class=\"small "
              "long\">Upper body</div></div><div class=\"text\"><div class=\"label\">New item</div><div "
              "class=\"title\">A &amp; &lt;B&gt;</div><div class=\"sub\">Akira</div></div><div "
              "class=\"shine\"></div></div>");
    // An empty part leaves its element out. The long class goes by characters, not bytes: six code
    // points stay without it, the seven of Moves.. get it. The last row's lacks has no closing
    // quote, so it rules out small and small long alike.
    struct Case {
        UnlockCard card;
        std::string has, lacks;
    } cases[] = {
        {{"VF1", "", "Unlocked", "VF1 model", "", true}, "<div class=\"badge word\">", "class=\"sub\""},
        {{"1", "DAN", "Rank up", "1st dan", "", false}, "<div class=\"small\">DAN</div>", "long"},
        {{"2", "\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82", "x", "y", "z", false},
         "<div class=\"small\">", "long"},  // six code points, eighteen bytes
        {{"2", "Moves..", "x", "y", "", false}, "<div class=\"small long\">", "class=\"sub\""},
        {{"", "", "x", "y", "", false}, "<div class=\"title\">y</div></div><div class=\"shine\">", "class=\"small"},
    };
    for (const Case& c : cases) {
        const std::string m = ui::unlock_card_markup(c.card, 1);
        EXPECT_NE(m.find(c.has), std::string::npos) << m;
        EXPECT_EQ(m.find(c.lacks), std::string::npos) << m;
    }
}

struct Cards : ::testing::Test {
    ui::game_menu menu;
    std::uint64_t now = 1000;
    ui::rgba_image out;
    void SetUp() override {
        tr::apply_language(0);
        ASSERT_TRUE(menu.init(std::string(QV_SOURCE_DIR) + "/assets"));
        // Both hooks read now, one in milliseconds and one in seconds, so a single assignment
        // moves them together.
        menu.ticks = [this] { return now; };
        menu.clock = [this] { return double(now) / 1000.0; };
        out.resize(640, 360);
    }
    void frame(std::uint64_t at) {
        // Set before compose, which reads it to start, move and drop cards.
        now = at;
        menu.compose(out);
    }
    const ui::UnlockCards::Entry* entry(int id) const {
        for (const auto& e : menu.unlock_cards().entries())
            if (e.id == id)
                return &e;
        return nullptr;
    }
    std::string left_of(int id) {
        const std::string& m = menu.overlay_doc()->markup();
        // The closing quote keeps card 1 from matching uc10.
        const size_t at = m.find("id=\"uc" + std::to_string(id) + "\"");
        if (at == std::string::npos)
            return "gone";
        // Going back to the tag's start finds a left written before the id; end keeps a later
        // element's left from being taken.
        const size_t begin = m.rfind('<', at), end = m.find('>', at);
        const size_t l = m.find("left:", begin);
        if (l == std::string::npos || l > end)
            return "";
        return m.substr(l + 5, m.find(';', l) - l - 5);
    }
};

TEST_F(Cards, TwentyKeepTheLastSixteen) {
    for (int i = 0; i < 20; ++i)
        menu.show_unlock_card({"1", "", "x", "y", "", false});
    // Ids count from 1, so twenty cards drop 1 to 4 from the front.
    const auto& q = menu.unlock_cards().entries();
    ASSERT_EQ(q.size(), 16u);
    EXPECT_EQ(q.front().id, 5);
    EXPECT_EQ(q.back().id, 20);
}

TEST_F(Cards, SixStartHalfASecondApartAndTheSixthWhenTheFirstEnds) {
    for (int i = 0; i < 6; ++i)
        menu.show_unlock_card({"1", "", "x", "y", "", false});
    // Steps of 50 ms land exactly on the starts and on the end 5000 ms later. By spacing alone
    // card 6 could start at 3500, but five are showing until 6000. Stopping at 7000 keeps card 5,
    // due to end at 8000, in the queue.
    for (std::uint64_t t = 1000; t <= 7000; t += 50)
        frame(t);
    // The first five started at 1000, 1500 ... 3000; the first ended at 6000.
    EXPECT_EQ(entry(1), nullptr);
    ASSERT_NE(entry(6), nullptr);
    EXPECT_EQ(entry(6)->start, 6000u);
    ASSERT_NE(entry(5), nullptr);
    EXPECT_EQ(entry(5)->start, 3000u);
}

TEST_F(Cards, SlideInStayAndOut) {
    menu.show_unlock_card({"1", "", "x", "y", "", false});
    frame(1000);
    EXPECT_EQ(left_of(1), "520dp");
    frame(1350);
    EXPECT_EQ(left_of(1), "0dp");
    frame(3000);
    EXPECT_EQ(left_of(1), "0dp");
    frame(5999);
    // Fits a 350 ms slide that begins at 5650: (349 / 350) cubed is 0.9915, times 520 is 515.6,
    // and the fraction is dropped.
    EXPECT_EQ(left_of(1), "515dp");  // 0.997 of the way out, cubed
    frame(6000);
    EXPECT_EQ(left_of(1), "gone");
    EXPECT_TRUE(menu.unlock_cards().empty());
}

TEST_F(Cards, AnOpenMenuPushesThemOutAndStartsNone) {
    menu.show_unlock_card({"1", "", "x", "y", "", false});
    menu.show_unlock_card({"2", "", "x", "y", "", false});
    frame(1000);
    // Card 1 is at rest and card 2 isn't due until 1500, so the menu opens before its turn.
    frame(1400);
    EXPECT_EQ(left_of(1), "0dp");
    ui::menu_page p;
    p.title = "T";
    menu.open(p);
    frame(1600);
    EXPECT_EQ(left_of(1), "520dp");
    EXPECT_EQ(entry(2)->start, 0u);  // none starts while it is open
    menu.close();
    frame(1700);
    EXPECT_EQ(left_of(1), "0dp");
    EXPECT_EQ(entry(2)->start, 1700u);
}

// The overlay is drawn while a card shows even with no page or toast.
TEST_F(Cards, ShowingCardsAreDrawn) {
    menu.show_unlock_card({"1", "KYU", "Rank up", "9th kyu", "Akira Yuki", false});
    frame(1000);
    // The first frame starts the card at 520dp; by 1400 it has slid in and its pixels count.
    frame(1400);
    int opaque = 0;
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x)
            opaque += out.alpha(x, y) != 0;
    EXPECT_GT(opaque, 1000);
}

}  // namespace
