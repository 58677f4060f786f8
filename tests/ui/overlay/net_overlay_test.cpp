// The statistics table's markup: a watcher's row says WATCHING once (its
// name is that word), the score and the watchers after it. The pieces under
// an open menu: the banner, the waiting card and the prompt wait, drawing
// nothing, and show again when it closes; the connection line moves up.
#include <gtest/gtest.h>

#include <string>

#include "ui/doc/doc_ops.h"
#include "ui/menu.h"
#include "ui/overlay/net_overlay.h"
#include "ui/tr.h"

namespace {

int count(const std::string& s, const std::string& part) {
    int n = 0;
    for (std::size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + part.size()))
        ++n;
    return n;
}

TEST(NetOverlay, AWatchersRowSaysWatchingOnce) {
    tr::apply_language(0);
    ui::NetStats s;
    s.name = tr::str({tr::TITLE_WATCHING});
    s.watching = true;
    s.score = "ANN  2\xE2\x80\x93" "1  BOB";
    s.watchers = 3;
    const std::string m = ui::net_stats_markup(s);
    EXPECT_EQ(count(m, "WATCHING"), 1) << m;
    EXPECT_NE(m.find("<span class=\"cell name\">WATCHING</span><span class=\"cell score\">ANN  2"), std::string::npos)
        << m;
    // A row named otherwise keeps the word.
    s.name = "ANN";
    EXPECT_EQ(count(ui::net_stats_markup(s), "WATCHING"), 1);
}

// The texts the overlay draws now.
std::string overlay_words(ui::game_menu& menu) {
    ui::paint_list ops;
    menu.overlay_doc()->record(ops, 1280, 720);
    std::string words;
    for (const ui::paint_op& op : ops)
        if (op.kind == ui::paint_op::text)
            words += op.utf8 + " ";
    return words;
}

TEST(NetOverlay, PiecesWaitUnderAnOpenMenu) {
    tr::apply_language(0);
    ui::game_menu menu;
    ASSERT_TRUE(menu.init(std::string(QV_SOURCE_DIR) + "/assets"));
    ui::rgba_image img;
    img.resize(1280, 720);
    ui::vs_banner b;
    b.left_name = "ANN";
    b.right_name = "BOB";
    menu.show_vs_banner(b, 3600);
    menu.show_waiting_card("STARTING", "Connecting", "");
    menu.show_prompt("PRESS", "", "ENTER");
    menu.set_net_line("Hosting");
    menu.compose(img);
    const std::string alone = overlay_words(menu);
    for (const char* w : {"ANN", "STARTING", "PRESS", "Hosting"})
        EXPECT_NE(alone.find(w), std::string::npos) << w << " in " << alone;
    const int line_y = menu.overlay_doc()->element_box("netline")->y;
    ui::menu_page p;
    p.title = "Menu";
    p.rows.resize(1);
    p.rows[0].label = "Row";
    menu.open(p);
    menu.compose(img);
    const std::string under = overlay_words(menu);
    for (const char* w : {"ANN", "STARTING", "PRESS"})
        EXPECT_EQ(under.find(w), std::string::npos) << w << " in " << under;
    EXPECT_NE(under.find("Hosting"), std::string::npos);
    EXPECT_LT(menu.overlay_doc()->element_box("netline")->y, line_y);
    menu.close();
    menu.compose(img);
    EXPECT_EQ(overlay_words(menu), alone);
}

}  // namespace
