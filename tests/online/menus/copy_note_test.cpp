// The "Copied" note: the clipboard, its end on the menu host's own clock,
// the attempt that ends it early and the rebuild it asks for.
#include <SDL.h>

#include "online/menus/copy_note.h"
#include "tests/online/menus/online_fixture.h"

namespace {

using namespace online_test;

::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new entry_test::video);

// Checks the copied note against a clock the test controls: menu.ticks reads now, so a test moves
// time by assigning to it. Copying stores an end time and the attempt for that menu, and the note
// shows while both still hold. The clipboard and the notes outlive a single test, so SetUp clears
// both.
struct CopyNoteTest : online_pages {
    std::uint64_t now = 100000;
    void SetUp() override {
        online_pages::SetUp();
        menu.ticks = [this] { return now; };
        online_menu::forget_copy_note(menu);
        SDL_SetClipboardText("");
    }
    void TearDown() override {
        online_menu::forget_copy_note(menu);
        online_pages::TearDown();
    }
    // SDL hands out an allocated string that must go back through SDL_free. The null check is
    // needed because a std::string can't be made from a null pointer.
    std::string clipboard() {
        char* t = SDL_GetClipboardText();
        std::string s = t ? t : "";
        SDL_free(t);
        return s;
    }
};

TEST_F(CopyNoteTest, ShowsForFourSecondsOfTheHostsClock) {
    online.room_code = "KXQ4M7";
    online.attempt = 7;
    online_menu::copy_room_code(online, menu);
    EXPECT_EQ(clipboard(), "KXQ-4M7");
    EXPECT_EQ(online_menu::copy_note(menu).copied_until, 104000u);
    EXPECT_EQ(online_menu::copy_note(menu).copied_attempt, 7);
    // The end is exclusive: copied at 100000, the note still shows at 103999 and is gone at
    // 104000.
    struct {
        std::uint64_t at;
        bool shows;
    } steps[] = {{100000, true}, {101999, true}, {103999, true}, {104000, false}, {200000, false}};
    for (const auto& s : steps) {
        now = s.at;
        EXPECT_EQ(online_menu::copy_note_showing(online, menu), s.shows) << s.at;
    }
}

TEST_F(CopyNoteTest, ANewAttemptEndsItEarly) {
    online.room_code = "KXQ4M7";
    online_menu::copy_room_code(online, menu);
    EXPECT_TRUE(online_menu::copy_note_showing(online, menu));
    // The clock stands still here, so only the changed attempt can end the note.
    ++online.attempt;
    EXPECT_FALSE(online_menu::copy_note_showing(online, menu));
}

TEST_F(CopyNoteTest, NoCodeCopiesNothing) {
    // Codes of no, five and seven characters: anything but six leaves both the clipboard and the
    // note untouched.
    for (const char* code : {"", "KXQ4M", "KXQ4M7X"}) {
        online.room_code = code;
        online_menu::copy_room_code(online, menu);
        EXPECT_EQ(clipboard(), "") << code;
        EXPECT_EQ(online_menu::copy_note(menu).copied_until, 0u) << code;
        EXPECT_FALSE(online_menu::copy_note_showing(online, menu)) << code;
    }
}

TEST_F(CopyNoteTest, EachMenuHostHasItsOwn) {
    ui::game_menu other;
    // Both menus read the same clock, so a difference between them can only come from the host.
    other.ticks = [this] { return now; };
    online.room_code = "KXQ4M7";
    online_menu::copy_room_code(online, menu);
    EXPECT_TRUE(online_menu::copy_note_showing(online, menu));
    EXPECT_FALSE(online_menu::copy_note_showing(online, other));
    // TearDown forgets only the note of menu, so the local host's is dropped here.
    online_menu::forget_copy_note(other);
}

TEST_F(CopyNoteTest, ItsEndRebuildsThePageWithoutInput) {
    online.room_code = "KXQ4M7";
    int builds = 0;
    ui::menu_page p;
    p.title = "Online";
    p.rows.resize(1);
    // Counts the builds and writes the state of the note into the page, so the test sees both when
    // it was rebuilt and with what.
    p.render = [&](int, bool) {
        ++builds;
        return std::string(online_menu::copy_note_showing(online, menu) ? "<div>on</div>" : "<div>off</div>");
    };
    menu.push(p);
    online_menu::copy_room_code(online, menu);
    menu.refresh();
    ui::rgba_image img;
    img.resize(320, 240);
    menu.set_output_size(320, 240);
    menu.compose(img);
    EXPECT_TRUE(has(screen(), "on"));
    now += 3999;
    // Taken after the screen was read, so that only the compose calls below can raise the count.
    // At 103999 nothing may be rebuilt; one millisecond later compose alone must do it, with no
    // event sent.
    int before = builds;
    menu.compose(img);
    EXPECT_EQ(builds, before);
    now += 1;
    menu.compose(img);
    EXPECT_GT(builds, before);
    EXPECT_TRUE(has(screen(), "off"));
}

}  // namespace
