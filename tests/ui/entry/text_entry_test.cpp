/*
 * Tests the parts text entry pages are built from, without a menu: the filter that adds typed
 * text, the table of what each key or pad button does, and the markup for boxes, on-screen
 * keyboard and footer. Key tests send one event to a new entry, then compare its text, its
 * problem, the return value and the callbacks run. Markup is compared whole, except for the
 * keyboard layouts, which are first boiled down to a short string.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/entry/entry_events.h"
#include "ui/entry/text_entry.h"

namespace {

using namespace entry_test;
using online_menu::Entry;

::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new video);

// Logs the name of each callback as it runs, so a test can check which ones ran, how often and in
// what order.
struct answers {
    std::vector<std::string> calls;
    bool run(bool fresh, Entry& e, const std::string& set, unsigned long limit, const SDL_Event& ev) {
        return online_menu::entry_keys(
            fresh, e, set, limit, ev, [this] { calls.push_back("ok"); }, [this] { calls.push_back("cancel"); },
            [this] { calls.push_back("added"); });
    }
};

TEST(TextEntry, KeepAlphabetUpperCasesDropsForeignBytesAndStopsAtTheLimit) {
    // Added means at least one character was taken, not that the whole input fitted. With a limit
    // of 2, "a#b#c" takes a and b, skips the # and has no room for c. The last input gives its
    // length outright, because a plain literal would end at the zero byte.
    struct row {
        std::string before, input;
        unsigned long limit;
        std::string after;
        bool added;
    } rows[] = {
        {"", "h\xc3\xa9llo!", 10, "HLLO!", true},  // the accented e's two bytes go
        {"", "ab cd??", 10, "AB CD??", true},       // space and ? are allowed though not on the keys
        {"ABCDEFGHIJ", "k", 10, "ABCDEFGHIJ", false},
        {"", "a#b#c", 2, "AB", true},  // a foreign byte never ends the loop
        {"", "", 10, "", false},
        {"", std::string("\0a", 2), 10, "A", true},
    };
    for (const row& r : rows) {
        // Starting with a problem makes its clearing visible; it goes only when something was
        // added.
        Entry e{r.before, "refused"};
        EXPECT_EQ(online_menu::keep_alphabet(e, online_menu::name_letters, r.limit, r.input), r.added) << r.input;
        EXPECT_EQ(e.text, r.after) << r.input;
        EXPECT_EQ(e.problem, r.added ? "" : "refused") << r.input;  // a full text keeps its problem
    }
}

TEST(TextEntry, EventTableAnswersAndEffects) {
    // The paste rows share this text; it arrives as XY because the name letters are upper case.
    SDL_SetClipboardText("xy");
    struct row {
        const char* what;
        // Set when this same key press turned text input on. No text event follows for it, so the
        // key itself must type its letter; otherwise the letter is left to the text event.
        bool fresh;
        SDL_Event ev;
        std::string after;  // from "AB" with a problem
        bool problem_kept;
        // What entry_keys returns. A plain letter counts as used even when it adds nothing, while
        // Ctrl+K, the arrow and pad A are handed back to the caller.
        bool used;
        std::vector<std::string> calls;
    } rows[] = {
        {"backspace", false, backspace(), "A", false, true, {}},
        {"backspace repeat", false, backspace(true), "A", false, true, {}},
        {"letter repeat", false, letter('k', 0, true), "AB", true, true, {}},
        {"ctrl+v", false, paste_keys(), "ABXY", false, true, {"added"}},
        {"cmd+v", false, paste_keys(KMOD_RGUI), "ABXY", false, true, {"added"}},
        {"v alone", false, letter('v'), "AB", true, true, {}},
        {"return", false, enter(), "AB", true, true, {"ok"}},
        {"keypad enter", false, key(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), "AB", true, true, {"ok"}},
        {"escape", false, escape(), "AB", true, true, {"cancel"}},
        {"k turning text input on", true, letter('k'), "ABK", false, true, {"added"}},
        {"shift+k turning it on", true, letter('k', KMOD_LSHIFT), "AB", true, true, {}},
        {"k later", false, letter('k'), "AB", true, true, {}},
        {"ctrl+k", false, letter('k', KMOD_LCTRL), "AB", true, false, {}},
        {"arrow", false, key(SDL_SCANCODE_UP, SDLK_UP), "AB", true, false, {}},
        {"text", false, text("c\xc3\xa9"), "ABC", false, true, {"added"}},
        {"foreign text", false, text("#"), "AB", true, true, {}},
        {"pad b", false, button(SDL_CONTROLLER_BUTTON_B), "AB", true, true, {"cancel"}},
        {"pad x", false, button(SDL_CONTROLLER_BUTTON_X), "A", false, true, {}},
        {"pad y", false, button(SDL_CONTROLLER_BUTTON_Y), "ABXY", false, true, {"added"}},
        {"pad start", false, button(SDL_CONTROLLER_BUTTON_START), "AB", true, true, {"ok"}},
        {"pad a", false, button(SDL_CONTROLLER_BUTTON_A), "AB", true, false, {}},
    };
    for (const row& r : rows) {
        // A new entry and log for each row keep one event's effect out of the next.
        Entry e{"AB", "refused"};
        answers a;
        EXPECT_EQ(a.run(r.fresh, e, online_menu::name_letters, 10, r.ev), r.used) << r.what;
        EXPECT_EQ(e.text, r.after) << r.what;
        EXPECT_EQ(e.problem.empty(), !r.problem_kept) << r.what;
        EXPECT_EQ(a.calls, r.calls) << r.what;
    }
}

TEST(TextEntry, FullTextPastesNothingAndKeepsItsProblemButAddedStillRuns) {
    SDL_SetClipboardText("more");
    Entry e{"ABCDEFGHIJ", "refused"};
    answers a;
    // In the table a text event that adds nothing runs no callback, but a paste runs added even
    // when the text was full.
    EXPECT_TRUE(a.run(false, e, online_menu::name_letters, 10, paste_keys()));
    EXPECT_EQ(e.text, "ABCDEFGHIJ");
    EXPECT_EQ(e.problem, "refused");
    EXPECT_EQ(a.calls, std::vector<std::string>{"added"});
}

TEST(TextEntry, BoxesWithDashAndCaret) {
    // The caret goes in the box after the last letter, here the third of six, and the dash follows
    // the first half of the boxes.
    EXPECT_EQ(online_menu::entry_box_html("AB", 6, "", true, true, "set"),
              "<div class=\"codes\"><div class=\"box set\">A</div><div class=\"box set\">B</div>"
              "<div class=\"box on\"><div class=\"caret\"></div></div><div class=\"dash\"></div>"
              "<div class=\"box\"></div><div class=\"box\"></div><div class=\"box\"></div></div>");
    // Each letter is escaped on its own, so < and > fill one box each. A full text has no box left
    // for the caret.
    EXPECT_EQ(online_menu::entry_box_html("<>", 2, "nm", true, false, "set"),
              "<div class=\"codes name\"><div class=\"box nm set\">&lt;</div>"
              "<div class=\"box nm set\">&gt;</div></div>");
    // With the fourth argument false there is no caret, even though the first box is free.
    EXPECT_EQ(online_menu::entry_box_html("", 4, "big", false, true, ""),
              "<div class=\"codes\"><div class=\"box big\"></div><div class=\"box big\"></div>"
              "<div class=\"box big\"></div><div class=\"dash y\"></div><div class=\"box big\"></div></div>");
}

// Each row's keys in order, DELETE as "#" and OK as "=", rows joined by "|".
std::string layout(const std::string& html) {
    const std::string row_mark = "<div class=\"kbrow\">", key_mark = " id=\"r";
    std::string out;
    for (std::size_t at = 0; at < html.size();) {
        // A mark not found gives npos, the largest value there is, so the comparison below still
        // picks the right branch when just one of the two is left.
        std::size_t r = html.find(row_mark, at), k = html.find(key_mark, at);
        if (r == std::string::npos && k == std::string::npos)
            break;
        if (r < k) {
            if (!out.empty())
                out += "|";
            at = r + row_mark.size();
            continue;
        }
        // The first "> after the id ends the opening tag, and the key's face starts two characters
        // on.
        std::size_t open = html.find("\">", k) + 2, close = html.find("</div>", open);
        std::string face = html.substr(open, close - open);
        out += face == "DELETE" ? "#" : face == "OK" ? "=" : face;
        at = close;
    }
    return out;
}

TEST(TextEntry, FourKeyboardLayouts) {
    // The rows come out as if DELETE took two columns. Eleven keys, DELETE and OK fill 14, so they
    // share a row; twelve keys would need 15, so DELETE and OK move to a row of their own. In the
    // 11-column layout nine keys and DELETE just fit, and there is no OK.
    struct row {
        const std::string& keys;
        unsigned columns;
        bool ok;
        std::string rows;
    } rows[] = {
        {online_menu::name_keys, 14, true, "ABCDEFGHIJKLMN|OPQRSTUVWXYZ!.|0123456789-#="},
        {online_menu::room_name_keys, 14, true, "ABCDEFGHIJKLMN|OPQRSTUVWXYZ!.|0123456789-'|#="},
        {online_menu::room_code_letters, 11, false, "ABCDEFGHJKM|NPQRSTUVWXY|Z23456789#"},
        {online_menu::address_keys, 14, true, "0123456789.:AB|CDEFGHIJKLMNOP|QRSTUVWXYZ-[]|#="},
    };
    for (const row& r : rows)
        EXPECT_EQ(layout(online_menu::keyboard_html(r.keys, r.columns, 0, r.ok, "name")), r.rows) << r.keys;
}

TEST(TextEntry, KeyboardMarkupIsExact) {
    // The space key shows a middle dot, since a blank face could not be seen. Ids count on past
    // the letters, so DELETE is r2 and OK is r3 here; pages find their row actions by these
    // numbers.
    EXPECT_EQ(online_menu::keyboard_html("A ", 3, 1, true, "code"),
              "<div class=\"kb code\"><div class=\"kbrow\"><div class=\"row k\" id=\"r0\">A</div>"
              "<div class=\"row k selected\" id=\"r1\">\u00b7</div></div>"
              "<div class=\"kbrow\"><div class=\"row k wide\" id=\"r2\">DELETE</div>"
              "<div class=\"row k ok\" id=\"r3\">OK</div></div></div>");
}

TEST(TextEntry, FooterFollowsTheMode) {
    EXPECT_EQ(online_menu::entry_foot_html(false),
              "<div class=\"foot\"><div class=\"hint\"><div class=\"key\">Enter</div><div>save</div></div>"
              "<div class=\"hint\"><div class=\"key\">Backspace</div><div>delete</div></div>"
              "<div class=\"hint\"><div class=\"key\">Esc</div><div>cancel</div></div></div>");
    // The pad hints name the buttons from the event table: X deletes, Start confirms and B
    // cancels. A is extra, because with a pad letters are picked from the keyboard on screen.
    EXPECT_EQ(online_menu::entry_foot_html(true),
              "<div class=\"foot\"><div class=\"hint\"><div class=\"key\">A</div><div>type</div></div>"
              "<div class=\"hint\"><div class=\"key\">X</div><div>delete</div></div>"
              "<div class=\"hint\"><div class=\"key\">Start</div><div>save</div></div>"
              "<div class=\"hint\"><div class=\"key\">B</div><div>cancel</div></div></div>");
}

}  // namespace
