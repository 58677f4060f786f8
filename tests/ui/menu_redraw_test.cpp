// A frame drawn again only where it changed holds the same pixels as the
// same frame drawn whole: one menu composes every step into the image it
// drew before, a twin given the same steps draws each into a new image.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ui/menu.h"

namespace {

struct twins {
    ui::game_menu kept, whole;
    ui::rgba_image kept_img;
    double now = 0;
    std::uint64_t ms = 0;
    bool init() {
        for (ui::game_menu* m : {&kept, &whole}) {
            if (!m->init(std::string(QV_SOURCE_DIR) + "/assets"))
                return false;
            m->clock = [this] { return now; };
            m->ticks = [this] { return ms; };
        }
        kept_img.resize(1280, 720);
        return true;
    }
    void both(const std::function<void(ui::game_menu&)>& f) {
        f(kept);
        f(whole);
    }
    // Composes both; the pixels must agree. Returns the area drawn again.
    long long step(const char* what) {
        kept.compose(kept_img);
        ui::rgba_image fresh;
        fresh.resize(kept_img.w, kept_img.h);
        whole.compose(fresh);
        long long area = 0;
        for (const ui::box& b : kept.drawn_areas())
            area += static_cast<long long>(b.w) * b.h;
        size_t differ = 0;
        for (size_t i = 0; i < fresh.px.size(); ++i)
            differ += fresh.px[i] != kept_img.px[i];
        EXPECT_EQ(differ, 0u) << what;
        return area;
    }
};

SDL_Event key(SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    return e;
}

// Rows of values and helps of different lengths: the words drawn change
// in number.
ui::menu_page rows_page(int rows) {
    ui::menu_page p;
    p.title = "Rows";
    for (int i = 0; i < rows; ++i) {
        ui::menu_item it;
        it.label = "Row " + std::to_string(i);
        it.key = it.label;
        it.value = [i] { return std::to_string(i * 3); };
        // Helps of different lengths: the words drawn change in number.
        it.help = std::string(i % 3 == 0 ? "A longer help line for this row, " : "Short ") + std::to_string(i);
        p.rows.push_back(it);
    }
    return p;
}

// As many rows as a 1280 x 720 window shows whole.
ui::menu_page long_page() { return rows_page(14); }

TEST(MenuRedraw, EveryChangeDrawnWhereItChangedEqualsTheWholeFrame) {
    twins t;
    ASSERT_TRUE(t.init());
    int value = 1;
    struct Case {
        const char* what;
        std::function<void(ui::game_menu&)> change;
        bool small;  // drawn again in a small part of the image
    };
    const Case cases[] = {
        {"open", [](ui::game_menu& m) { m.open(long_page()); }, false},
        {"nothing changed", [](ui::game_menu&) {}, true},
        {"one row down", [](ui::game_menu& m) { m.handle_event(key(SDLK_DOWN)); }, true},
        {"two rows down", [](ui::game_menu& m) { m.handle_event(key(SDLK_DOWN)); m.handle_event(key(SDLK_DOWN)); },
         true},
        {"a row far off", [](ui::game_menu& m) { m.select(12); }, true},
        {"back up", [](ui::game_menu& m) { m.handle_event(key(SDLK_UP)); }, true},
        {"a value changed",
         [&value](ui::game_menu& m) {
             ui::menu_page p = long_page();
             p.rows[5].value = [&value] { return "v" + std::to_string(value); };
             m.replace(p);
         },
         true},
        {"a toast over it", [](ui::game_menu& m) { m.toast("Saved.", 2); }, true},
        {"the toast gone", [&t](ui::game_menu&) { t.now = 5; }, true},
        {"another page", [](ui::game_menu& m) {
             ui::menu_page p;
             p.title = "Other";
             for (const char* l : {"One", "Two", "Three"}) {
                 ui::menu_item it;
                 it.label = l;
                 p.rows.push_back(it);
             }
             m.push(p);
         },
         false},
        {"back to the rows", [](ui::game_menu& m) { m.back(); }, false},
        {"closed", [](ui::game_menu& m) { m.close(); }, false},
    };
    const long long image = 1280LL * 720;
    for (const Case& c : cases) {
        t.both(c.change);
        const long long area = t.step(c.what);
        if (c.small) {
            EXPECT_LT(area * 4, image) << c.what << ": " << area << " pixels drawn again";
        }
    }
}

// A screen a page builds itself: the selection's class moves on it.
TEST(MenuRedraw, ABuiltScreensSelectionMoveEqualsTheWholeFrame) {
    twins t;
    ASSERT_TRUE(t.init());
    ui::menu_page p;
    for (int i = 0; i < 6; ++i) {
        ui::menu_item it;
        it.label = "g" + std::to_string(i);
        p.rows.push_back(it);
    }
    p.render = [](int sel, bool) {
        std::string s;
        for (int i = 0; i < 6; ++i)
            s += "<div " + ui::menu_row_html(i, sel, "") +
                 " style=\"position:absolute;width:100dp;height:50dp;left:" + std::to_string(i * 120) +
                 "dp;top:40dp\">g" + std::to_string(i) + "</div>";
        return s;
    };
    t.both([&p](ui::game_menu& m) { m.open(p); });
    t.step("open");
    for (int i = 0; i < 5; ++i) {
        t.both([](ui::game_menu& m) { m.handle_event(key(SDLK_RIGHT)); });
        t.step("right");
    }
}

// A selection move is made on the laid-out page: the picture is what a page
// built again from its markup draws, and between rows of the same help
// nothing is laid out again.
TEST(MenuRedraw, ASelectionMoveDrawsWhatTheBuiltPageDraws) {
    ui::game_menu menu;
    ASSERT_TRUE(menu.init(std::string(QV_SOURCE_DIR) + "/assets"));
    std::ifstream f(std::string(QV_SOURCE_DIR) + "/assets/ui/menu.rcss");
    std::stringstream sheet;
    sheet << f.rdbuf();
    ui::menu_page p = long_page();
    for (int i = 8; i < 14; ++i)
        p.rows[static_cast<size_t>(i)].help.clear();  // the page's help
    p.help = "The page's help";
    p.rows[4].status = [] { return std::string("Not found"); };
    menu.open(p);
    ui::rgba_image img;
    img.resize(1280, 720);
    menu.compose(img);
    struct Case {
        int row;
        bool laid_out;
    };
    const Case cases[] = {{1, true}, {4, true}, {5, true}, {7, true}, {8, true}, {9, false}, {11, false},
                          {13, false}, {0, true}, {12, true}};
    for (const Case& c : cases) {
        const std::uint64_t layouts = menu.menu_doc()->layouts();
        menu.select(c.row);
        menu.compose(img);
        EXPECT_EQ(menu.menu_doc()->layouts() != layouts, c.laid_out) << c.row;
        ui::document built(ui::load_fonts(std::string(QV_SOURCE_DIR) + "/assets"));
        built.set_size(img.w, img.h, menu.layout_scale());
        ASSERT_TRUE(built.load(menu.menu_doc()->markup(), sheet.str()));
        ui::rgba_image whole;
        whole.resize(img.w, img.h);
        built.draw(whole);
        size_t differ = 0;
        for (size_t i = 0; i < whole.px.size(); ++i)
            differ += whole.px[i] != img.px[i];
        EXPECT_EQ(differ, 0u) << c.row;
    }
}

// A page taller than the window shows a window of its rows: moving among
// them draws little and lays nothing out again; moving past them slides the
// rows; every frame is the frame drawn whole.
TEST(MenuRedraw, AScrolledPageEqualsTheWholeFrame) {
    twins t;
    ASSERT_TRUE(t.init());
    t.both([](ui::game_menu& m) { m.open(rows_page(30)); });
    t.step("open");
    const std::uint64_t before = t.kept.menu_doc()->layouts();
    t.both([](ui::game_menu& m) { m.select(1); });
    EXPECT_LT(t.step("a row down") * 4, 1280LL * 720);
    t.both([](ui::game_menu& m) { m.select(2); });
    t.step("another row down");
    // One layout for each new help line; a slide would take one more.
    EXPECT_EQ(t.kept.menu_doc()->layouts(), before + 2);
    for (int row : {29, 15, 0, 20})
        t.both([row](ui::game_menu& m) { m.select(row); }), t.step("slid");
    t.both([](ui::game_menu& m) { m.handle_event(key(SDLK_DOWN)); });
    t.step("down");
}

}  // namespace
