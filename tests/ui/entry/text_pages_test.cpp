/*
 * Drives whole entry pages (text, comment, hex colour and emblem) through a real menu, by sending
 * it events. The fixture opens a root page, pushes the page under test over it and keeps that
 * page's render function, so a test can read the markup for the current selection. Confirmed text
 * goes to a check that logs it and accepts or refuses it as the test has set. A page that closes
 * uncovers the one below, which the tests see by its title.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/ui/entry/entry_events.h"
#include "ui/entry/text_pages.h"

namespace {

using namespace entry_test;

::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new video);

// What the filled boxes hold, in order.
std::string typed(const std::string& html) {
    // Relies on "set" being the last class of a filled box. What comes back is still escaped
    // markup, so a typed & would read as &amp;.
    const std::string mark = "set\">";
    std::string out;
    for (std::size_t at = html.find(mark); at != std::string::npos; at = html.find(mark, at + 1)) {
        std::size_t open = at + mark.size();
        out += html.substr(open, html.find("</div>", open) - open);
    }
    return out;
}

bool has(const std::string& html, const std::string& part) { return html.find(part) != std::string::npos; }

struct pages : ::testing::Test {
    ui::game_menu menu;
    std::vector<std::string> checked;
    // Read when the check runs, so a test can change it, and the refusal text, while a page is
    // open.
    bool accept = true;
    std::string refusal = "Needs more";
    // Taken from the page pushed last. It stays when that page closes, so the markup read then is
    // no longer that of the top page.
    std::function<std::string(int, bool)> render;

    void SetUp() override {
        // The assets come from the source tree, whose path the build passes in as QV_SOURCE_DIR.
        ASSERT_TRUE(menu.init(std::string(QV_SOURCE_DIR) + "/assets"));
        ui::menu_page root;
        root.title = "root";
        root.rows.resize(1);
        root.rows[0].label = "row";
        menu.open(root);
    }
    online_menu::entry_check check() {
        return [this](const std::string& t, std::string& problem) {
            // Logged before the answer is given, so refused texts are in the list too.
            checked.push_back(t);
            if (!accept)
                problem = refusal;
            return accept;
        };
    }
    void push(ui::menu_page p) {
        // Must be copied before the page is moved into the menu, since the move may leave it
        // empty.
        render = p.render;
        menu.push(std::move(p));
    }
    std::string screen(bool pad = false) { return render(menu.selection(), pad); }
    std::string shown() { return typed(screen()); }
    void send(const SDL_Event& e) { menu.handle_event(e); }
    void send_text(const std::string& t) { send(text(t)); }
    // Runs a row's action the way the menu does: select it and press Return.
    void press_row(int row) {
        menu.select(row);
        // Pad A acts on the selected row. Return would not do here: on the entry pages it confirms
        // the text whichever row is selected.
        send(button(SDL_CONTROLLER_BUTTON_A));
    }
};

// The suites are named for their pages; one fixture serves them all.
using TextPage = pages;
using CommentPage = pages;
using HexPage = pages;
using EmblemPage = pages;

TEST_F(TextPage, TypingPastingDeletingAndTheCheck) {
    push(online_menu::text_page(menu, "Name your team", "Up to 16", "Team_one", 16, check()));
    // The opening value goes through the same filter as typed text: the underscore is dropped and
    // the rest becomes upper case.
    EXPECT_EQ(shown(), "TEAMONE");
    EXPECT_EQ(menu.selection(), 0);
    send(backspace());
    send(backspace(true));  // held Backspace repeats
    EXPECT_EQ(shown(), "TEAMO");
    send(letter('k', 0, true));  // a held letter types once, through its text event
    send_text("? ");
    EXPECT_EQ(shown(), "TEAMO? ");
    SDL_SetClipboardText("a_b");
    send(paste_keys());
    send(paste_keys(KMOD_LCTRL, true));  // held Ctrl+V pastes once
    EXPECT_EQ(shown(), "TEAMO? AB");
    send_text("  ");
    accept = false;
    send(enter());
    EXPECT_EQ(checked, std::vector<std::string>{"TEAMO? AB"});  // trailing spaces go to the check trimmed
    EXPECT_EQ(shown(), "TEAMO? AB  ");  // and stay on the page
    EXPECT_TRUE(has(screen(), "<div class=\"problem\">Needs more</div>"));
    // The on-screen DELETE keeps the problem; pad X clears it.
    send(button(SDL_CONTROLLER_BUTTON_DPAD_UP));  // pad mode
    // The 39 keys of the name keyboard are rows 0 to 38, so DELETE is row 39 and OK is row 40.
    press_row(39);
    EXPECT_EQ(shown(), "TEAMO? AB ");
    EXPECT_TRUE(has(screen(true), "class=\"problem\""));
    send(button(SDL_CONTROLLER_BUTTON_X));
    EXPECT_EQ(shown(), "TEAMO? AB");
    EXPECT_FALSE(has(screen(true), "class=\"problem\""));
    press_row(0);  // A on the A key
    EXPECT_EQ(shown(), "TEAMO? ABA");
    accept = true;
    press_row(40);  // OK
    EXPECT_EQ(checked.back(), "TEAMO? ABA");
    // An accepted text closes the page, which brings the root back.
    EXPECT_EQ(menu.top_title(), "root");
}

TEST_F(TextPage, FullTextAndLimits) {
    push(online_menu::text_page(menu, "T", "H", "ab c", 2, check()));
    // The opening value is cut to the limit as well, so "ab c" keeps two letters.
    EXPECT_EQ(shown(), "AB");
    EXPECT_FALSE(has(screen(), "caret"));  // full: no caret box
    push(online_menu::text_page(menu, "T", "H", "", 6, check()));
    send_text("  ab");
    send(enter());
    EXPECT_EQ(checked.back(), "  AB");  // leading spaces stay
    push(online_menu::text_page(menu, "T", "H", "", 6, check()));
    send_text("   ");
    send(enter());
    // A text of spaces alone is trimmed to nothing and still goes to the check, which has to
    // decide about it.
    EXPECT_EQ(checked.back(), "");
    push(online_menu::text_page(menu, "T", "H", "x", 6, check()));
    send(escape());
    EXPECT_EQ(checked.size(), 2u);  // Escape never checks
    // The title is that of the first page in this test, which was never confirmed and is still
    // open under the other three. Return closed two of those and Escape the last.
    EXPECT_EQ(menu.top_title(), "T");
}

TEST_F(TextPage, Screens) {
    push(online_menu::text_page(menu, "A&B", "<sub>", "HI", 3, check()));
    // Title and hint are escaped, since they may hold markup characters. Two of the three boxes
    // are filled, so the caret is in the third.
    EXPECT_EQ(screen(false),
              "<div class=\"scr\"><div class=\"col\"><div class=\"title\">A&amp;B</div>"
              "<div class=\"sub\">&lt;sub&gt;</div><div style=\"margin-top: 64dp\"><div class=\"codes name\">"
              "<div class=\"box nm set\">H</div><div class=\"box nm set\">I</div>"
              "<div class=\"box nm on\"><div class=\"caret\"></div></div></div></div>"
              "<div class=\"typed\"><div>Just type it</div><div class=\"small\">Letters, numbers and  !  .  -</div>"
              "</div></div><div class=\"foot\"><div class=\"hint\"><div class=\"key\">Enter</div><div>save</div>"
              "</div><div class=\"hint\"><div class=\"key\">Backspace</div><div>delete</div></div>"
              "<div class=\"hint\"><div class=\"key\">Esc</div><div>cancel</div></div></div></div>");
    // The same page state gives other markup for a pad: the on-screen keyboard appears and the
    // boxes sit higher.
    std::string pad = screen(true);
    EXPECT_TRUE(has(pad, "<div style=\"margin-top: 36dp\">"));
    EXPECT_TRUE(has(pad, "<div class=\"kb name\">"));
    EXPECT_TRUE(has(pad, "class=\"row k wide\" id=\"r39\">DELETE<"));
    EXPECT_TRUE(has(pad, "class=\"row k ok\" id=\"r40\">OK<"));
}

// A page pushed in keyboard mode types from text events alone, so a key
// and its text event give one letter. Switching out of pad mode with a
// letter key types it (no text event follows); Shift+K types nothing.
TEST_F(TextPage, TheKeyThatTurnsTextInputOnTypesOnce) {
    push(online_menu::text_page(menu, "T", "H", "", 10, check()));
    send(letter('k'));
    send_text("k");
    EXPECT_EQ(shown(), "K");
    send(button(SDL_CONTROLLER_BUTTON_DPAD_UP));
    // The pad button before this put the page in pad mode, so the key press alone has to type the
    // j.
    send(letter('j'));
    EXPECT_EQ(shown(), "KJ");
    send(letter('m'));
    send_text("m");
    EXPECT_EQ(shown(), "KJM");
    send(button(SDL_CONTROLLER_BUTTON_DPAD_UP));
    send(letter('k', KMOD_LSHIFT));
    EXPECT_EQ(shown(), "KJM");
}

TEST_F(CommentPage, CaseKeptAndTheSwitchingKey) {
    push(online_menu::comment_page(menu, "Write", "Up to 24", "a\tb\xc3\xa9", 24, check()));
    // The tab and both bytes of the accented letter are dropped, while the case of the rest stays
    // as it was.
    EXPECT_EQ(shown(), "ab");
    send_text("Cd eF");
    EXPECT_EQ(shown(), "abCd eF");
    SDL_SetClipboardText("x\ny");
    send(paste_keys());
    // The line break in the clipboard is dropped and the letters around it close up.
    EXPECT_EQ(shown(), "abCd eFxy");
    EXPECT_EQ(menu.selection(), 0);
    // The switching key: lower case, upper with Shift or Caps Lock, lower with both.
    struct row {
        SDL_Event ev;
        std::string adds;
    } rows[] = {
        {letter('q'), "q"}, {letter('q', KMOD_LSHIFT), "Q"}, {letter('q', KMOD_CAPS), "Q"},
        {letter('q', KMOD_LSHIFT | KMOD_CAPS), "q"}, {letter('4', KMOD_LSHIFT), ""}, {letter('4'), "4"},
    };
    for (const row& r : rows) {
        // Each pass goes back to pad mode first, so the key sent is again the one that switches.
        // Shift+4 adds nothing, as the key alone doesn't tell which symbol the user's layout has
        // there.
        std::string before = shown();
        send(button(SDL_CONTROLLER_BUTTON_DPAD_UP));
        send(r.ev);
        EXPECT_EQ(shown(), before + r.adds);
    }
    send(backspace());
    // The rows added q, Q, Q, q and 4, and Backspace took the 4 away.
    EXPECT_EQ(shown(), "abCd eFxyqQQq");
    send(letter('z'));  // no longer the switching key: only its text event types
    EXPECT_EQ(shown(), "abCd eFxyqQQq");
    send_text("  ");
    send(enter());
    EXPECT_EQ(checked.back(), "abCd eFxyqQQq");
    EXPECT_EQ(menu.top_title(), "root");
}

TEST_F(CommentPage, CaretMovesToTheSecondLine) {
    push(online_menu::comment_page(menu, "W", "H", "abcdefghijk", 24, check()));
    auto carets = [&] {
        std::string s = screen();
        // The second line of boxes is found by its top margin. The pair tells whether a caret
        // stands before that point and whether one stands after it.
        std::size_t second = s.find("margin-top: 8dp");
        return std::make_pair(s.find("caret") < second, s.find("caret", second) != std::string::npos);
    };
    // Lines hold twelve boxes, so after eleven letters the caret is in the last box of line one.
    EXPECT_EQ(carets(), std::make_pair(true, false));
    send_text("l");  // 12: line 1 full, the caret on line 2
    EXPECT_EQ(carets(), std::make_pair(false, true));
    EXPECT_TRUE(has(screen(), "<div style=\"margin-top: 8dp\"><div class=\"codes name\"><div class=\"box nm on\">"));
    send_text("mnopqrstuvwxyz");
    // Fourteen more letters after twelve would make 26, so the last two are dropped at the limit
    // of 24.
    EXPECT_EQ(shown().size(), 24u);
    EXPECT_FALSE(has(screen(), "caret"));
    std::string pad = screen(true);
    EXPECT_TRUE(has(pad, "id=\"r62\">\u00b7<"));  // the space key
    EXPECT_TRUE(has(pad, "class=\"row k ok\" id=\"r71\">"));
    send_text("  ");
    send(enter());
    // The text was full, so the two spaces were not taken and there was nothing to trim.
    EXPECT_EQ(checked.back().size(), 24u);
}

TEST_F(HexPage, FreshValueReplacedAndEdited) {
    auto open = [&](const std::string& initial) {
        push(online_menu::hex_page(menu, "Custom color", "6 hex digits", initial, check()));
    };
    open("1A2B3C");
    EXPECT_TRUE(has(screen(), "background-color: #1A2B3C;"));
    // A real keyboard sends the key press and then its text, and the pair must give one digit.
    send(letter('f'));
    send_text("f");
    EXPECT_EQ(shown(), "F");  // the opening value is replaced
    // The colour sample needs six digits; with fewer it turns transparent instead of showing a
    // colour nobody typed.
    EXPECT_TRUE(has(screen(), "background-color: transparent;"));
    send(escape());

    open("1A2B3C");
    // Backspace ends the fresh state without emptying the value, so the next digit is added to it
    // rather than replacing it.
    send(backspace());
    EXPECT_EQ(shown(), "1A2B3");
    send(letter('4'));
    send_text("4");
    EXPECT_EQ(shown(), "1A2B34");  // Backspace edits the value
    send(escape());

    open("1a2b3c");
    // A refused character must leave the opening value in place, or a slip of the finger would
    // wipe it.
    send_text("g");  // not a digit: still fresh
    send_text("b");
    EXPECT_EQ(shown(), "B");
    send(escape());

    open("");
    SDL_SetClipboardText("0x1a2b3c");
    send(paste_keys());
    // The x is dropped but the 0 before it is a digit and stays, so the six places fill with
    // 01A2B3 and the final c has no room.
    EXPECT_EQ(shown(), "01A2B3");
    send(backspace());
    accept = false;
    refusal = "Type all 6 digits.";
    send(enter());
    // The page hands over five digits as they are; refusing a short value is up to the check.
    EXPECT_EQ(checked.back(), "01A2B");
    EXPECT_TRUE(has(screen(), "Type all 6 digits."));
    EXPECT_TRUE(has(screen(), "background-color: transparent;"));
    // The DELETE row clears the problem here.
    send(button(SDL_CONTROLLER_BUTTON_DPAD_UP));
    // The sixteen digits are rows 0 to 15, so DELETE is row 16.
    press_row(16);
    EXPECT_EQ(shown(), "01A2");
    EXPECT_FALSE(has(screen(true), "problem"));
    std::string pad = screen(true);
    // Digits stand eight to a row, so r8 starts the second row and DELETE the third, where it is
    // still selected from the press above.
    EXPECT_TRUE(has(pad, "class=\"kbrow\"><div class=\"row k\" id=\"r8\">8<"));
    EXPECT_TRUE(has(pad, "class=\"kbrow\"><div class=\"row k wide selected\" id=\"r16\">DELETE<"));
}

TEST_F(EmblemPage, GridHeadAndChoosing) {
    std::vector<int> chosen;
    // The picture callback reports failure for number 3 alone. The test reads markup and draws
    // nothing, so that cell stays as empty as its neighbours.
    auto open = [&](int current, int count) {
        push(online_menu::emblem_page(
            menu, "Emblem", current, count, [](SDL_Renderer*, int n, const SDL_FRect&) { return n != 3; },
            [&](int n) { chosen.push_back(n); }));
    };
    open(0, 175);
    EXPECT_EQ(menu.selection(), 0);
    std::string s = screen();
    EXPECT_TRUE(has(s, "<div class=\"sub\">None</div>"));
    EXPECT_TRUE(has(s, "<div class=\"row em on selected\" id=\"r0\" style=\"left: 0dp; top: 0dp\">\u2013</div>"));
    // Fifteen cells of 40dp make 600 across, and 175 cells need twelve such rows, so 480 down. The
    // last one, 174, is 11 * 15 + 9: left 9 * 40 = 360 and top 11 * 40 = 440.
    EXPECT_TRUE(has(s, "style=\"width: 600dp; height: 480dp\""));
    EXPECT_TRUE(has(s, "id=\"r14\" style=\"left: 560dp; top: 0dp\"></div>"));
    EXPECT_TRUE(has(s, "id=\"r15\" style=\"left: 0dp; top: 40dp\"></div>"));
    EXPECT_TRUE(has(s, "id=\"r174\" style=\"left: 360dp; top: 440dp\"></div>"));
    EXPECT_TRUE(has(s, "id=\"r3\" style=\"left: 120dp; top: 0dp\"></div>"));  // no numbers before a picture pass
    EXPECT_TRUE(has(s, "<div class=\"key\">Enter</div><div>select</div>"));
    menu.select(37);
    EXPECT_TRUE(has(screen(), "<div class=\"sub\">No. 37</div>"));
    send(escape());
    // Moving the selection chooses nothing by itself, and Escape leaves without a choice.
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(menu.top_title(), "root");

    open(200, 175);
    // A current number past the end selects the last cell, but no cell is marked as the current
    // one.
    EXPECT_EQ(menu.selection(), 174);
    EXPECT_FALSE(has(screen(), " on"));
    send(button(SDL_CONTROLLER_BUTTON_B));
    open(5, 175);
    menu.select(0);
    send(enter());
    // The list holds this single 0, so neither Escape nor pad B added a choice earlier, and None
    // can be chosen like any number.
    EXPECT_EQ(chosen, std::vector<int>{0});
}

}  // namespace
