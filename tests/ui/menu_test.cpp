/*
 * Feeds hand-built SDL events to a ui::game_menu and reads back its selection, page stack, markup,
 * box positions and composed pixels. The host fixture owns the menu and replaces its two time
 * sources with plain fields, so a test moves time by assignment and does not wait. Row actions and
 * the close callback write to one shared log, which shows what ran and in which order. The pause
 * fixture builds on host and adds the state that the pause menu's root page reads and writes
 * through pointers. Tests that depend on box positions first compose into an image or set an
 * output size.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/menu.h"

namespace {

// The two times differ in unit and use: now is in seconds and ends toasts, ms is the tick count
// that refresh_at is measured against.
struct host : ::testing::Test {
    ui::game_menu menu;
    double now = 0;
    std::uint64_t ms = 0;
    std::vector<std::string> log;
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a menu that
        // did not load its assets.
        ASSERT_TRUE(menu.init(std::string(QV_SOURCE_DIR) + "/assets"));
        menu.clock = [this] { return now; };
        menu.ticks = [this] { return ms; };
        menu.on_close = [this] { log.push_back("closed"); };
    }
    // The key equals the label, so a row can be told apart from its position after rows are moved.
    // The action copies the name, because the parameter is gone by the time the row is activated.
    ui::menu_item row(std::string name, bool info = false) {
        ui::menu_item it;
        it.label = name;
        it.key = name;
        it.info = info;
        it.action = [this, name] { log.push_back(name); };
        return it;
    }
    // Rows a (info), b, c, d (info), e.
    ui::menu_page page(std::string title) {
        ui::menu_page p;
        p.title = title;
        // The selectable rows are 1, 2 and 4. With info rows at the front and in the middle, the
        // first choice, a single step and a wrap round the end each have one to pass over.
        p.rows = {row("a", true), row("b"), row("c"), row("d", true), row("e")};
        return p;
    }
};

SDL_Event key(SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    return e;
}

SDL_Event button(SDL_GameControllerButton b) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = static_cast<Uint8>(b);
    return e;
}

// The value must fit SDL's signed 16-bit axis range, -32768 to 32767, since the cast below does
// not clamp it.
SDL_Event axis(SDL_GameControllerAxis a, int v) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(a);
    e.caxis.value = static_cast<Sint16>(v);
    return e;
}

TEST_F(host, StackPushBackReplaceAndClose) {
    menu.open(page("root"));
    EXPECT_TRUE(menu.is_open());
    EXPECT_EQ(menu.selection(), 1);  // first selectable
    // Row 4 is not where a fresh page starts, so finding it again after back() shows that the
    // stack kept it.
    menu.select(4);
    ui::menu_page second = page("second");
    second.selection = 2;
    menu.push(second);
    EXPECT_EQ(menu.stack_count(), 2u);
    EXPECT_EQ(menu.top_title(), "second");
    EXPECT_EQ(menu.selection(), 2);
    menu.back();
    EXPECT_EQ(menu.top_title(), "root");
    EXPECT_EQ(menu.selection(), 4);  // restored

    // replace: a row number wins when selectable, else the key, else the first.
    ui::menu_page moved = page("moved");
    std::swap(moved.rows[1], moved.rows[4]);  // "e" is now row 1
    menu.replace(moved, -1);
    EXPECT_EQ(menu.selection(), 1);
    // The selected row is "e", which stands at row 4 of the new page. Landing on 2 shows that a
    // usable row number outranks the key.
    menu.replace(page("n"), 2);
    EXPECT_EQ(menu.selection(), 2);
    // The selected row is now "c", still present at row 2, yet the result is 1: a number that
    // names an info row falls to the first selectable row, not to the key.
    menu.replace(page("n"), 3);  // info row
    EXPECT_EQ(menu.selection(), 1);

    // Going back from the last page closes the menu. The log holds that one entry because opening,
    // pushing and replacing pages ran no row's action.
    menu.back();
    EXPECT_FALSE(menu.is_open());
    EXPECT_EQ(log, std::vector<std::string>{"closed"});
}

TEST_F(host, SelectGuardsAndTheSelectedClass) {
    ui::menu_page p = page("root");
    std::vector<int> picked;
    p.on_select = [&](int r) { picked.push_back(r); };
    menu.open(p);
    // These are below the range, the two info rows, one past the end, far past the end, and the
    // row already selected. The last one matters for on_select: choosing the current row again
    // must not report a change.
    for (int bad : {-1, 0, 3, 5, 99, 1})
        menu.select(bad);
    EXPECT_EQ(menu.selection(), 1);
    EXPECT_TRUE(picked.empty());
    menu.select(2);
    EXPECT_EQ(picked, std::vector<int>{2});
    // Row n has the element id "r" followed by n. Both rows are checked because the class has to
    // leave the old row as well as reach the new one.
    EXPECT_TRUE(menu.menu_doc()->has_class("r2", "selected"));
    EXPECT_FALSE(menu.menu_doc()->has_class("r1", "selected"));
}

TEST_F(host, EventsInOrder) {
    struct Case {
        std::vector<SDL_Event> events;
        // A closed menu reports -1.
        int selection;
        std::vector<std::string> log;
    };
    // The stick cases place the threshold above 15000 and no higher than 20000. A stick held past
    // it moves once, so 20000 then 30000 gives one step to row 2; a return to 0 arms it again, so
    // the next case goes 1, 2, 4.
    const Case cases[] = {
        {{key(SDLK_DOWN)}, 2, {}},
        {{key(SDLK_DOWN), key(SDLK_DOWN)}, 4, {}},            // skips the info row
        {{key(SDLK_UP)}, 4, {}},                              // wraps past the info row
        {{key(SDLK_DOWN), key(SDLK_RETURN)}, 2, {"c"}},
        {{key(SDLK_KP_ENTER), key(SDLK_SPACE)}, 1, {"b", "b"}},
        {{button(SDL_CONTROLLER_BUTTON_DPAD_DOWN), button(SDL_CONTROLLER_BUTTON_A)}, 2, {"c"}},
        {{axis(SDL_CONTROLLER_AXIS_LEFTY, 20000), axis(SDL_CONTROLLER_AXIS_LEFTY, 30000)}, 2, {}},  // one move
        {{axis(SDL_CONTROLLER_AXIS_LEFTY, 20000), axis(SDL_CONTROLLER_AXIS_LEFTY, 0),
          axis(SDL_CONTROLLER_AXIS_LEFTY, 20000)}, 4, {}},
        {{axis(SDL_CONTROLLER_AXIS_LEFTY, 15000)}, 1, {}},  // under the threshold
        {{key(SDLK_ESCAPE)}, -1, {"closed"}},
        {{key(SDLK_BACKSPACE)}, -1, {"closed"}},
        {{button(SDL_CONTROLLER_BUTTON_B)}, -1, {"closed"}},
        {{button(SDL_CONTROLLER_BUTTON_START)}, -1, {"closed"}},
    };
    for (const Case& c : cases) {
        // The close at the end of the previous round logs "closed" after that round's checks, and
        // would otherwise show up in this one.
        log.clear();
        menu.open(page("root"));
        for (const SDL_Event& e : c.events)
            menu.handle_event(e);
        EXPECT_EQ(menu.selection(), c.selection) << c.events.size() << " " << c.events[0].type;
        EXPECT_EQ(log, c.log) << c.events[0].type;
        // One stick case ends with the axis at 30000, and the next needs its first 20000 to count
        // in order to reach row 4. Closing and opening again therefore has to forget a held stick.
        menu.close();
    }
}

TEST_F(host, PadModeChangeClearAndTheHookComeInOrder) {
    ui::menu_page p = page("root");
    int value = 0, cleared = 0, hooked = 0;
    // With no action, Enter on this row falls through to its change function.
    p.rows[1].action = nullptr;
    p.rows[1].change = [&](int d) { value += d; };
    p.rows[1].clear = [&] { ++cleared; };
    // Returning true consumes the event; false hands it on to the menu's own handling, which is
    // how the arrows and Delete still work here.
    p.on_event = [&](const SDL_Event& e) {
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F1) {
            ++hooked;
            return true;
        }
        return false;
    };
    menu.open(p);
    // The value goes +1, +1, -1 for the arrows and +1 for Enter, which makes 2. Delete runs clear,
    // and F1 is taken by the hook.
    for (SDL_Keycode k : {SDLK_RIGHT, SDLK_RIGHT, SDLK_LEFT, SDLK_RETURN, SDLK_DELETE, SDLK_F1})
        menu.handle_event(key(k));
    EXPECT_EQ(value, 2);  // Enter without an action changes by +1
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(hooked, 1);
    EXPECT_FALSE(menu.pad_mode());
    // One press does two things: it switches to pad mode and clears the selected row, taking the
    // count from 1 to 2.
    menu.handle_event(button(SDL_CONTROLLER_BUTTON_Y));
    EXPECT_TRUE(menu.pad_mode());
    EXPECT_EQ(cleared, 2);
    menu.handle_event(key(SDLK_x));
    EXPECT_FALSE(menu.pad_mode());
}

TEST_F(host, CapturesTakeKeysAndEndOnceEachWay) {
    menu.open(page("root"));
    int handled = 0, cancelled = 0;
    // True ends the capture, false keeps it waiting for another key.
    auto handler = [&](const SDL_Event& e) {
        ++handled;
        return e.key.keysym.sym == SDLK_q;
    };
    menu.begin_capture("press", handler, [&] { ++cancelled; });
    SDL_Event repeat = key(SDLK_a);
    repeat.key.repeat = 1;
    menu.handle_event(repeat);
    menu.handle_event(key(SDLK_DOWN));  // to the handler, not a move
    EXPECT_EQ(menu.selection(), 1);
    menu.handle_event(key(SDLK_q));
    EXPECT_FALSE(menu.capture_active());
    // Three events were sent but two are counted, Down and q: the key repeat never reached the
    // handler. Finishing through the handler does not run the cancel callback.
    EXPECT_EQ(handled, 2);
    EXPECT_EQ(cancelled, 0);

    menu.begin_capture("press", handler, [&] { ++cancelled; });
    menu.handle_event(key(SDLK_ESCAPE));
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(menu.is_open());  // Esc ended only the capture

    menu.begin_capture("press", handler, [&] { ++cancelled; });
    // While a capture runs, back() cancels it and leaves the page alone, although this is the last
    // page and back() would otherwise close the menu.
    menu.back();
    EXPECT_EQ(cancelled, 2);
    EXPECT_TRUE(menu.is_open());
    menu.begin_capture("press", handler, [&] { ++cancelled; });
    // Ending a capture on purpose is not a cancel, so the count stays at 2; closing the menu under
    // a capture is one, which makes 3.
    menu.end_capture();
    EXPECT_EQ(cancelled, 2);
    menu.begin_capture("press", handler, [&] { ++cancelled; });
    menu.close();
    EXPECT_EQ(cancelled, 3);
}

TEST_F(host, MouseClicksPickRowsAndRefreshAtRebuilds) {
    int builds = 0;
    ui::menu_page p = page("root");
    // The value function runs when the page is built, so its count stands for the number of
    // rebuilds.
    p.rows[2].value = [&] { return std::to_string(++builds); };
    menu.open(p);
    ui::rgba_image img;
    img.resize(1280, 720);
    menu.compose(img);
    int before = builds;
    auto c = menu.menu_doc()->element_box("r2");
    ASSERT_TRUE(c);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    // Mouse positions are in the pixels of the composed image; four in from the left edge and
    // halfway down is inside the row.
    click.button.x = c->x + 4;
    click.button.y = c->y + c->h / 2;
    menu.handle_event(click);
    EXPECT_EQ(log, std::vector<std::string>{"c"});
    EXPECT_EQ(menu.selection(), 2);
    // Only growth is checked, as a click may rebuild the page more than once.
    EXPECT_GT(builds, before);

    before = builds;
    // The rebuild is due once the tick count reaches 500: not at 499, once at 500, and not again
    // when the same tick is composed a second time.
    menu.refresh_at(500);
    ms = 499;
    menu.compose(img);
    EXPECT_EQ(builds, before);
    ms = 500;
    menu.compose(img);
    EXPECT_EQ(builds, before + 1);
    menu.compose(img);
    EXPECT_EQ(builds, before + 1);

    // A rebuild for input before the asked tick leaves the asked one standing.
    menu.refresh_at(900);
    ms = 600;
    menu.refresh();
    before = builds;
    ms = 900;
    menu.compose(img);
    EXPECT_EQ(builds, before + 1);
}

TEST_F(host, BuilderPagesMoveSpatiallyAndRedrawOnResize) {
    // A 3 x 2 grid of boxes; row 4 sits a little lower than row 3.
    ui::menu_page p;
    for (int i = 0; i < 6; ++i)
        p.rows.push_back(row("g" + std::to_string(i)));
    int renders = 0;
    p.render = [&](int sel, bool) {
        ++renders;
        std::string s;
        const int xy[6][2] = {{0, 0}, {200, 0}, {400, 0}, {0, 200}, {200, 210}, {400, 200}};
        // menu_row_html yields attributes, not an element, so it goes inside the opening tag. It
        // ties a box the page draws itself to row i and marks the selected one.
        for (int i = 0; i < 6; ++i)
            s += "<div " + ui::menu_row_html(i, sel, "") + " style=\"position:absolute;width:100dp;height:50dp;left:" +
                 std::to_string(xy[i][0]) + "dp;top:" + std::to_string(xy[i][1]) + "dp\"></div>";
        return s;
    };
    p.redraw_on_resize = true;
    menu.open(p);
    ui::rgba_image img;
    img.resize(1280, 720);
    // Places the boxes at a known size before the arrows move between them.
    menu.compose(img);
    struct Case {
        SDL_Keycode k;
        int want;
    };
    // From row 0 the path is 1, 4, 3, 4, 1, 2, 2, 5. Left from row 4 finds row 3 despite the 10dp
    // difference in height, and the second Right at the grid's edge stays on 2, so spatial moves
    // do not wrap.
    for (Case c : {Case{SDLK_RIGHT, 1}, Case{SDLK_DOWN, 4}, Case{SDLK_LEFT, 3}, Case{SDLK_RIGHT, 4},
                   Case{SDLK_UP, 1}, Case{SDLK_RIGHT, 2}, Case{SDLK_RIGHT, 2}, Case{SDLK_DOWN, 5}})
    {
        menu.handle_event(key(c.k));
        EXPECT_EQ(menu.selection(), c.want) << c.k;
    }

    // Read after the moves, since those may have run the builder too.
    int before = renders;
    img.resize(1280, 720);
    menu.compose(img);
    EXPECT_EQ(renders, before);
    img.resize(1920, 1080);  // the same layout size: no rebuild
    menu.compose(img);
    EXPECT_EQ(renders, before);
    EXPECT_EQ(menu.context_size(), std::make_pair(1280, 720));
    // 1920 x 1080 is 1.5 times 1280 x 720 both ways, so only the scale changed. Here the width
    // alone grows, the layout becomes 1920 x 720, and the builder has to run again.
    img.resize(1920, 720);
    menu.compose(img);
    EXPECT_EQ(renders, before + 1);
    EXPECT_EQ(menu.context_size(), std::make_pair(1920, 720));
}

TEST_F(host, BuilderPagesRunARowsChangeOnLeftAndRight) {
    // Row 1 has a change: Left and Right run it; rows 0 and 2 move.
    ui::menu_page p;
    for (int i = 0; i < 3; ++i)
        p.rows.push_back(row("c" + std::to_string(i)));
    std::vector<int> changes;
    p.rows[1].change = [&](int d) { changes.push_back(d); };
    p.render = [](int sel, bool) {
        std::string s;
        for (int i = 0; i < 3; ++i)
            s += "<div " + ui::menu_row_html(i, sel, "") + " style=\"position:absolute;width:50dp;height:50dp;left:" +
                 std::to_string(i * 100) + "dp;top:0dp\"></div>";
        return s;
    };
    menu.open(p);
    ui::rgba_image img;
    img.resize(1280, 720);
    menu.compose(img);
    // Row 0 has no change function, so Right moves to row 1. From there the arrows are spent on
    // the change and no longer move.
    menu.handle_event(key(SDLK_RIGHT));
    EXPECT_EQ(menu.selection(), 1);
    menu.handle_event(key(SDLK_RIGHT));
    menu.handle_event(key(SDLK_LEFT));
    EXPECT_EQ(menu.selection(), 1);
    EXPECT_EQ(changes, (std::vector<int>{1, -1}));
    // Selects directly, because Right cannot leave row 1. Left from row 2 then moves onto row 1
    // without running its change, so two calls remain recorded.
    menu.select(2);
    menu.handle_event(key(SDLK_LEFT));
    EXPECT_EQ(menu.selection(), 1);
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(host, SpatialTiesGoToTheLowerRow) {
    ui::menu_page p;
    for (int i = 0; i < 3; ++i)
        p.rows.push_back(row("t" + std::to_string(i)));
    p.selection = 1;
    p.render = [](int sel, bool) {
        // Seen from row 1, the others lie 100 up and 100 to either side. Row 0 is the one on the
        // right, so its win comes from its number and not from its place on screen.
        const int xy[3][2] = {{300, 0}, {200, 100}, {100, 0}};  // 0 and 2 equally far
        std::string s;
        for (int i = 0; i < 3; ++i)
            s += "<div " + ui::menu_row_html(i, sel, "") + " style=\"position:absolute;width:50dp;height:50dp;left:" +
                 std::to_string(xy[i][0]) + "dp;top:" + std::to_string(xy[i][1]) + "dp\"></div>";
        return s;
    };
    menu.open(p);
    ui::rgba_image img;
    img.resize(1280, 720);
    menu.compose(img);
    menu.handle_event(key(SDLK_UP));
    EXPECT_EQ(menu.selection(), 0);
}

TEST_F(host, ToastsShowForTheirTimeAndReplaceEachOther) {
    ui::rgba_image img;
    img.resize(640, 360);
    // Counts painted pixels over the whole image, not just in the toast's box. That works because
    // no page is open, which leaves the toast as the one thing that can be drawn.
    auto box_lit = [&] {
        auto b = menu.overlay_doc()->element_box("toast");
        int n = 0;
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x)
                n += img.alpha(x, y) != 0;
        return b && n > 0 ? n : 0;
    };
    menu.compose(img);
    EXPECT_EQ(box_lit(), 0);
    menu.toast("first", 6);
    now = 1;
    // The second toast ends at 1 + 2 = 3, though the first would have lasted until 6. At exactly 3
    // it already counts as gone, and composing into the same image must also wipe its pixels.
    menu.toast("second", 2);
    EXPECT_NEAR(menu.toast_seconds_left(), 2.0, 1e-9);
    menu.compose(img);
    EXPECT_GT(box_lit(), 100);
    now = 3;
    menu.compose(img);
    EXPECT_FALSE(menu.toast_showing());
    EXPECT_EQ(box_lit(), 0);

    setenv("OMBREL_NO_TOASTS", "1", 1);
    menu.toast("quiet", 5);
    // The variable is unset before the check, so the toast call itself has to honour it. Leaving
    // it set would silence toasts in later tests of this process.
    unsetenv("OMBREL_NO_TOASTS");
    EXPECT_FALSE(menu.toast_showing());
}

TEST_F(host, RowsShowLabelsValuesHelpAndTheHeading) {
    ui::menu_page p = page("");
    // These characters would be read as markup if they were put in unescaped.
    p.rows[1].value = [] { return std::string("On & <off>"); };
    // Row b is the first selectable row, so its help is the one shown on opening.
    p.rows[1].help = "help of b";
    p.wide = true;
    menu.set_heading("PAUSED");
    menu.open(p);
    const std::string& m = menu.menu_doc()->markup();
    EXPECT_NE(m.find("On &amp; &lt;off&gt;"), std::string::npos);
    EXPECT_NE(m.find(">help of b<"), std::string::npos);
    EXPECT_NE(m.find(">PAUSED<"), std::string::npos);
    EXPECT_TRUE(menu.menu_doc()->has_class("panel", "wide"));
    EXPECT_TRUE(menu.menu_doc()->has_class("r3", "info"));
}

// A page taller than the window keeps its panel in the window: it shows
// whole rows around the selected one, marks the edges where rows are out
// of sight, and shows every row again once the window is tall enough.
TEST_F(host, ATallPageShowsTheRowsAroundTheSelection) {
    ui::menu_page p;
    p.title = "Tall";
    for (int i = 0; i < 30; ++i)
        p.rows.push_back(row("row " + std::to_string(i), i % 7 == 3));
    menu.open(p);
    // Held through all the size and selection changes below, so the menu must go on using the same
    // document object.
    ui::document& d = *menu.menu_doc();
    for (const auto& [w, h] : {std::pair{1280, 720}, {640, 480}, {1920, 1080}}) {
        menu.set_output_size(w, h);
        // The edge mark is 2dp thick, turned into whole pixels: 2 at scale 1, 3 at scale 1.5.
        const int mark = static_cast<int>(std::lround(2 * menu.layout_scale()));
        // The order jumps between the ends and the middle, so the shown rows have to slide both
        // ways.
        for (int sel : {0, 29, 14, 1, 28}) {
            menu.select(sel);
            const auto panel = d.element_box("panel"), shown = d.element_box("rowsbox");
            ASSERT_TRUE(panel && shown);
            EXPECT_LE(panel->y + panel->h, h) << w << "x" << h << " row " << sel;
            const auto r = d.element_box("r" + std::to_string(menu.selection()));
            ASSERT_TRUE(r);
            EXPECT_TRUE(r->y >= shown->y && r->y + r->h <= shown->y + shown->h) << w << "x" << h << " row " << sel;
            // Every row lies wholly in or wholly out of the box shown (inside
            // the marks on its edges).
            const int top = shown->y + (d.has_class("rowsbox", "above") ? mark : 0);
            const int end = shown->y + shown->h - (d.has_class("rowsbox", "below") ? mark : 0);
            for (int i = 0; i < 30; ++i) {
                const auto b = d.element_box("r" + std::to_string(i));
                ASSERT_TRUE(b);
                // A row that starts exactly at the top edge is in, and one that ends exactly there
                // is out. A row for which neither holds is cut by an edge.
                const bool in = b->y >= top && b->y + b->h <= end;
                const bool out = b->y + b->h <= top || b->y >= end;
                EXPECT_TRUE(in || out) << w << "x" << h << " row " << i << " cut";
            }
            EXPECT_EQ(d.has_class("rowsbox", "above"), d.element_box("r0")->y < top);
            // Testing where the last row starts is enough, because the loop above has shown that
            // no row is cut.
            EXPECT_EQ(d.has_class("rowsbox", "below"), d.element_box("r29")->y >= end);
        }
    }
    // Tall enough for all (a window twice as tall keeps the same scale).
    menu.set_output_size(640, 2400);
    // The selection is still near the end of the list here, yet the rows must slide back until row
    // 0 is in sight.
    EXPECT_FALSE(d.has_class("rowsbox", "above"));
    EXPECT_FALSE(d.has_class("rowsbox", "below"));
    EXPECT_GE(d.element_box("r0")->y, d.element_box("rowsbox")->y);
}

}  // namespace

#include "ui/menus/pause_menu.h"
#include "ui/tr.h"

namespace {

// The fresh-text-input flag holds for the one event that switched the menu
// out of pad mode and text input on, and for no other: a page pushed in
// keyboard mode gets its letters from text events alone.
TEST_F(host, FreshTextInputFlagHoldsForTheSwitchingEventOnly) {
    std::vector<bool> seen;
    ui::menu_page entry;
    entry.title = "entry";
    entry.rows = {row("a")};
    entry.text_entry = true;
    entry.render = [](int, bool pad) { return std::string(pad ? "<div>pad</div>" : "<div>keys</div>"); };
    // Records the flag as the page's hook sees it, then lets the menu handle the event as usual.
    entry.on_event = [&](const SDL_Event&) {
        seen.push_back(menu.text_input_just_on());
        return false;
    };
    menu.open(page("root"));
    menu.push(entry);  // keyboard mode: text input goes on without an event
    menu.handle_event(key(SDLK_k));
    menu.handle_event(button(SDL_CONTROLLER_BUTTON_DPAD_UP));  // to pad mode: text input off
    menu.handle_event(key(SDLK_k));                             // back to keys: on, fresh
    menu.handle_event(key(SDLK_j));
    // The third entry is true inside the very event that left pad mode, so the menu has to switch
    // modes before it calls the page's hook.
    EXPECT_EQ(seen, (std::vector<bool>{false, false, true, false}));
    EXPECT_FALSE(menu.text_input_just_on());
    // Closes the page while the local its hook refers to is still alive.
    menu.close();
}

struct pause : host {
    bool running = true, changed = false;
    std::string seen;
    int syncs = 0;
    // The result points into the fixture, so what the menu writes shows up in running, changed and
    // seen. With nothing more filled in, the root page has two rows, Resume and Quit.
    ui::pause_inputs in() {
        ui::pause_inputs p;
        p.menu = &menu;
        p.running = &running;
        p.settings_changed = &changed;
        p.update_seen = &seen;
        p.sync_pause_audio = [this] { ++syncs; };
        return p;
    }
};

TEST_F(pause, TheCustomizeRowFollowsGameAndOpensItsPage) {
    ui::pause_inputs p = in();
    p.game_page = [] { return ui::menu_page{}; };
    int opened = 0;
    std::string value = "Evolution only";
    p.customise_value = [&value] { return value; };
    p.customise_page = [&opened] { ++opened; };
    ui::menu_page root = ui::root_page(p);
    // Fatal, because the rows are indexed next.
    ASSERT_GE(root.rows.size(), 3u);
    EXPECT_EQ(root.rows[1].label, "Game");
    EXPECT_EQ(root.rows[2].label, "Customize");
    EXPECT_EQ(root.rows[2].value(), "Evolution only");
    root.rows[2].action();
    EXPECT_EQ(opened, 1);
    // The page and value callbacks are still set, so it is the online match alone that removes the
    // row.
    p.online_match = true;
    for (const ui::menu_item& row : ui::root_page(p).rows)
        EXPECT_NE(row.label, "Customize");
}

TEST_F(pause, ResumeClosesAndQuitAsksFirst) {
    ui::open_pause_menu(in());
    ASSERT_TRUE(menu.is_open());
    EXPECT_EQ(syncs, 1);
    EXPECT_NE(menu.menu_doc()->markup().find(">PAUSED<"), std::string::npos);
    menu.handle_event(key(SDLK_RETURN));  // Resume
    EXPECT_FALSE(menu.is_open());
    // Opening synced the audio once and closing did so again.
    EXPECT_EQ(syncs, 2);

    ui::open_pause_menu(in());
    menu.handle_event(key(SDLK_DOWN));
    menu.handle_event(key(SDLK_RETURN));
    EXPECT_EQ(menu.top_title(), "Quit");
    // With Back selected first, pressing Enter twice on Quit returns to the root page and does not
    // quit.
    EXPECT_EQ(menu.selection(), 0);  // Back first
    menu.handle_event(key(SDLK_RETURN));
    EXPECT_EQ(menu.stack_count(), 1u);
    // Works without another Down because going back restored the selection on the Quit row.
    menu.handle_event(key(SDLK_RETURN));
    menu.handle_event(key(SDLK_DOWN));
    menu.handle_event(key(SDLK_RETURN));
    EXPECT_FALSE(running);
}

TEST_F(pause, TheUpdateRowIsSelectedOnceForANewTag) {
    ui::pause_inputs p = in();
    p.update_due = true;
    p.update_tag = "v2.5";
    p.update_url = "https://example.invalid/r";
    ui::menu_page root = ui::root_page(p);
    ASSERT_EQ(root.rows.size(), 3u);
    // The tag's leading "v" is dropped for the label.
    EXPECT_EQ(root.rows[1].label, "Version 2.5 is out");
    EXPECT_EQ(root.rows[1].value(), "Get it");
    EXPECT_EQ(root.selection, 1);
    // Building the root page has side effects: it stores the tag as seen and raises the changed
    // flag. The second build below finds the same tag and leaves the selection at -1, which names
    // no row.
    EXPECT_EQ(seen, "v2.5");
    EXPECT_TRUE(changed);
    EXPECT_EQ(ui::root_page(p).selection, -1);
    p.update_due = false;
    EXPECT_EQ(ui::root_page(p).rows.size(), 2u);
}

TEST_F(pause, HeadingFollowsTheOnlineState) {
    ui::pause_inputs p = in();
    p.online_match = true;
    ui::open_pause_menu(p);
    // The same menu opened from the plain inputs is headed PAUSED.
    EXPECT_NE(menu.menu_doc()->markup().find(">ONLINE MATCH<"), std::string::npos);
}

}  // namespace
