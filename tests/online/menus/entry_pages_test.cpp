// The name, room-name, code and address pages, the settings rows and the
// action on a listed room.
#include <SDL.h>

#include "net/session.h"
#include "tests/support/net_memory_link.h"
#include "tests/online/menus/online_fixture.h"
#include "tests/support/menu_rows.h"

namespace {

using namespace online_test;
using namespace entry_test;

::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new video);

// Events go to the menu while draw() renders shown, a separate copy of the page. What is typed
// must therefore live in state that both copies share; a page that kept its text by value would
// look unchanged here.
struct Pages : online_pages {
    ui::menu_page shown;
    // The copy into shown has to come before the move, which may leave p empty.
    void push(ui::menu_page p) {
        shown = p;
        menu.push(std::move(p));
    }
    std::string draw(bool pad = false) { return shown.render(menu.selection(), pad); }
    void type(const std::string& t) { send(text(t)); }
    void clip(const std::string& t) { SDL_SetClipboardText(t.c_str()); }
    // What the typed boxes hold.
    std::string boxes() {
        // Each hit on the mark is the end of a class attribute, and the text from there to the
        // next closing div is appended. Boxes holding K and X give KX.
        std::string html = draw(), out;
        const std::string mark = "set\">";
        for (std::size_t at = html.find(mark); at != std::string::npos; at = html.find(mark, at + 1))
            out += html.substr(at + mark.size(), html.find("</div>", at) - at - mark.size());
        return out;
    }
};

TEST_F(Pages, NamePageStoresACleanNameAndRefusesMarks) {
    settings.name.clear();
    push(online_menu::pages::name_page(settings, menu, changed, {}));
    EXPECT_EQ(shown.title, "Your name");
    EXPECT_TRUE(has(draw(), "<div class=\"title\">YOUR NAME</div>"));
    send(enter());
    EXPECT_TRUE(has(draw(), "<div class=\"problem\">Your name needs a letter or a number.</div>"));
    type("!-");
    send(enter());
    EXPECT_TRUE(has(draw(), "needs a letter"));
    // The refusals left both marks in place, so the entry is now nine characters: two marks, two
    // spaces, JOE and two more spaces. The backspaces drop the trailing pair, and the inner spaces
    // survive the save.
    type("  joe  ");
    EXPECT_FALSE(has(draw(), "needs a letter"));
    EXPECT_EQ(boxes(), "!-  JOE  ");
    send(backspace());
    send(backspace());
    send(enter());
    EXPECT_EQ(settings.name, "!-  JOE");
    // One call for three Enters: a refused name is not reported as a change.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(menu.top_title(), "root");
}

TEST_F(Pages, RoomNamePageStartsFromTheDefaultAndStoresUpperCase) {
    // A stored room name wins over the default. Otherwise the name gets 'S ROOM added and the
    // result is cut at 16 characters: ten letters plus seven make 17, so the last M goes.
    struct row {
        std::string name, room, start;
    } rows[] = {
        {"JOE", "", "JOE'S ROOM"},
        {"ABCDEFGHIJ", "", "ABCDEFGHIJ'S ROO"},
        {"JOE", "DOJO", "DOJO"},
    };
    for (const row& r : rows) {
        settings.name = r.name;
        settings.room_name = r.room;
        EXPECT_EQ(online_menu::default_room_name(settings), r.start);
        ui::menu_page p = online_menu::pages::room_name_page(settings, menu, changed);
        EXPECT_TRUE(has(p.render(0, false), "<div class=\"roomname\">" + ui::html_escape(r.start) +
                                                "<span class=\"caret\"></span></div>"));
    }
    settings.room_name.clear();
    push(online_menu::pages::room_name_page(settings, menu, changed));
    // The loop leaves the name as JOE, so the page opens with JOE'S ROOM and ten backspaces empty
    // it exactly.
    for (int i = 0; i < 10; ++i)
        send(backspace());
    type("my room?");
    send(enter());
    EXPECT_EQ(settings.room_name, "MY ROOM?");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(menu.top_title(), "root");
    // The pad's keyboard: four rows, no space and no question mark.
    ui::menu_page p = online_menu::pages::room_name_page(settings, menu, changed);
    std::string pad = p.render(0, true);
    std::size_t rows_drawn = 0;
    for (std::size_t at = pad.find("kbrow"); at != std::string::npos; at = pad.find("kbrow", at + 1))
        ++rows_drawn;
    EXPECT_EQ(rows_drawn, 4u);
    EXPECT_EQ(qv::labels(p).size(), 42u);
}

TEST_F(Pages, CodePageJoinsAtTheSixthLetter) {
    push(online_menu::pages::code_page(online, settings, menu, changed));
    EXPECT_EQ(qv::labels(shown).size(), 32u);
    EXPECT_TRUE(has(draw(), "<div class=\"line\"><div>Type it, or paste with</div><div class=\"key\">Ctrl</div>"
                            "<div>+</div><div class=\"key\">V</div></div>"));
    // K, X, Q, 4 and M are taken in and the five between them dropped, so the code is still one
    // short.
    type("kx");
    type("i0l1o");  // the easily confused letters add nothing
    type("q4m");
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(boxes(), "KXQ4M");
    send(enter());
    EXPECT_TRUE(has(draw(), "A code has 6 letters and numbers."));
    // The recorded start now refuses, which keeps the page open so the reason can be read. The 7
    // is the sixth character and sends the join without Enter.
    answer = false;
    type("7");
    EXPECT_EQ(asked, std::vector<std::string>{"room2 KXQ4M7"});
    EXPECT_TRUE(has(draw(), "<div class=\"problem\">no room KXQ4M7</div>"));
    press(0);  // a key row on a full code neither retries nor clears
    type("a");
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(has(draw(), "no room"));
    send(enter());
    EXPECT_EQ(asked.size(), 2u);
    // Taking a character off makes it a different code, so the old refusal is cleared.
    send(backspace());
    EXPECT_FALSE(has(draw(), "problem"));
    // A pasted code with its dash joins at once, from a page over the Online page.
    answer = true;
    while (menu.stack_count() > 1)
        menu.back();
    open();
    press(3);
    EXPECT_EQ(menu.top_title(), "Enter code");
    clip("abc-def");
    send(paste_keys());
    EXPECT_EQ(asked.back(), "room2 ABCDEF");
    EXPECT_EQ(menu.stack_count(), 2u);
    EXPECT_EQ(menu.top_title(), "Online");
}

TEST_F(Pages, PastesAreFilteredAndBounded) {
    // A megabyte of q with six bytes of control characters and one two-byte UTF-8 letter put in at
    // offset 10. They lie past the six characters of a code but inside the 64 of an address, so
    // the address has to skip them and still fill up.
    std::string big(1 << 20, 'q');
    big.replace(10, 6, "\x01\x7f\xc3\xa9\n\t");
    struct row {
        std::function<ui::menu_page()> make;
        // Dropped characters leave no gap: z, an ellipsis, 2, a carriage return and 3 become Z23.
        std::string clip, shown;
    } rows[] = {
        {[&] { return online_menu::pages::code_page(online, settings, menu, changed); }, big, "QQQQQQ"},
        {[&] { return online_menu::pages::code_page(online, settings, menu, changed); }, "\x01z\xe2\x80\xa6" "2\r3", "Z23"},
        {[&] { return online_menu::pages::join_address_page(online, settings, menu, changed); }, big,
         std::string(64, 'Q')},
        {[&] { return online_menu::pages::join_address_page(online, settings, menu, changed); },
         "[fe80::1]:77\x01\xc3\xa9 00", "[FE80::1]:7700"},
    };
    for (const row& r : rows) {
        // A full code joins by itself, and a successful join would pop the page. Refusing keeps it
        // up for draw() and leaves back() just this page to remove.
        answer = false;
        push(r.make());
        clip(r.clip);
        send(paste_keys());
        std::string html = draw();
        bool code = shown.title == "Enter code";
        EXPECT_EQ(code ? boxes() : html.substr(html.find("address\">") + 9, r.shown.size()), r.shown);
        menu.back();
    }
}

TEST_F(Pages, MoreAndPlayByAddress) {
    push(online_menu::pages::more_page(online, settings, menu, changed));
    EXPECT_EQ(qv::labels(shown), (std::vector<std::string>{"Play by address", "Settings", "Back"}));
    ui::menu_page a = online_menu::pages::address_page(online, settings, menu, changed);
    EXPECT_EQ(qv::labels(a), (std::vector<std::string>{"Host by address", "Join by address", "Port", "Back"}));
    ui::menu_item& port = qv::row(a, "Port");
    struct step {
        // The result of a step is held to 1024 to 65535: 80 plus 1 is 81, which becomes 1024.
        int from, by, to;
    } steps[] = {{1024, -1, 1024}, {65535, 1, 65535}, {7700, 1, 7701}, {80, 1, 1024}};
    for (const step& s : steps) {
        settings.udp_port = s.from;
        port.change(s.by);
        EXPECT_EQ(settings.udp_port, s.to);
    }
    settings.udp_port = 80;  // read from settings.ini out of range: shown as read
    EXPECT_EQ(port.value(), "80");
}

TEST_F(Pages, JoinByAddressStoresLowerCaseAndShowsTheRefusal) {
    settings.address = "host-1.lan";
    push(online_menu::pages::join_address_page(online, settings, menu, changed));
    EXPECT_TRUE(has(draw(), "<div class=\"address\">HOST-1.LAN</div>"));
    for (int i = 0; i < 10; ++i)
        send(backspace());
    EXPECT_TRUE(has(draw(), "<div class=\"address\">&nbsp;</div>"));
    send(enter());
    EXPECT_TRUE(has(draw(), "Type the host's address."));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(settings.address, "host-1.lan");
    type("192.168.1.20:99999");
    send(enter());
    // The address is stored and reported even though its port is then refused: 99999 is out of
    // range, yet the text is kept. No start follows, so mode stays 0.
    EXPECT_EQ(settings.address, "192.168.1.20:99999");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(has(draw(), "The port after the : is a number from 1 to 65535."));
    EXPECT_EQ(online.mode, 0);
}

TEST_F(Pages, SettingsRowsStepAsTheyShould) {
    ui::menu_page p = online_menu::pages::settings_page(online, settings, menu, changed);
    EXPECT_EQ(qv::labels(p), (std::vector<std::string>{"Input delay", "Connection display", "Hide my IP address",
                                                       "Random: max ping", "Show my Quick Match games in Rooms",
                                                       "Back"}));
    ui::menu_item &delay = p.rows[0], &conn = p.rows[1], &hide = p.rows[2], &ping = p.rows[3], &listed = p.rows[4];
    // The delay stops at Auto (-1) and at 10, while the connection display goes round 0, 1, 2. A
    // ping that is none of the steps acts like Any: from 120, up gives 80 and down gives 250.
    struct step {
        ui::menu_item* row;
        std::int32_t* field;
        std::int32_t from;
        int by;
        std::int32_t to;
        const char* shown;
    } steps[] = {
        {&delay, &settings.input_delay, -1, 1, 0, "0 frames"},
        {&delay, &settings.input_delay, -1, -1, -1, "Auto"},
        {&delay, &settings.input_delay, 10, 1, 10, "10 frames"},
        {&delay, &settings.input_delay, 0, -1, -1, "Auto"},
        {&delay, &settings.input_delay, 0, 1, 1, "1 frame"},
        {&conn, &settings.connection, 1, 1, 2, "Detailed"},
        {&conn, &settings.connection, 2, 1, 0, "Off"},
        {&conn, &settings.connection, 0, -1, 2, "Detailed"},
        {&conn, &settings.connection, 0, 1, 1, "On"},
        {&ping, &settings.max_ping, 0, 1, 80, "80 ms"},
        {&ping, &settings.max_ping, 250, 1, 0, "Any"},
        {&ping, &settings.max_ping, 0, -1, 250, "250 ms"},
        {&ping, &settings.max_ping, 120, 1, 80, "80 ms"},
        {&ping, &settings.max_ping, 120, -1, 250, "250 ms"},
    };
    for (const step& s : steps) {
        *s.field = s.from;
        // changed is called for each of these steps, even one that leaves the value alone, such as
        // 10 frames plus one.
        int before = changes;
        s.row->change(s.by);
        EXPECT_EQ(*s.field, s.to) << s.row->label << " " << s.from << " " << s.by;
        EXPECT_EQ(s.row->value(), s.shown);
        EXPECT_EQ(changes, before + 1);
    }
    settings.max_ping = 120;  // between the steps: shown as read
    EXPECT_EQ(ping.value(), "120 ms");
    for (ui::menu_item* t : {&hide, &listed}) {
        std::string first = t->value();
        t->change(-1);
        EXPECT_NE(t->value(), first);
        t->change(1);
        EXPECT_EQ(t->value(), first);
    }
}

TEST_F(Pages, TheDelayRowActsOnARunningMatch) {
    ui::menu_item delay = online_menu::pages::delay_row(online, settings, changed);
    settings.input_delay = -1;
    // Mode 4 is watching and mode 3 playing. With no session there is no delay to read, so Auto
    // shows 0; later it shows the session's own 3.
    online.mode = 4;
    EXPECT_EQ(delay.value(), "Auto (0)");  // watching, no session
    vfnet::Session::Config config;
    config.input_delay = 3;
    // The session keeps a pointer to this local, while online belongs to the fixture and outlives
    // it.
    qv::net::MemoryLink link;
    online.session = std::make_unique<vfnet::Session>(&link, online.game, vfnet::PeerIdentity{"vf4 test", "t1", 1, "P", ""},
                                                      config, true, std::vector<std::uint8_t>{});
    online.mode = 3;
    EXPECT_EQ(delay.value(), "Auto (3)");
    // Set as if a delay had been measured, so that the return to Auto can be seen to clear both.
    online.auto_delay_state.reason = "measured";
    online.auto_delay_logged = true;
    settings.input_delay = 1;
    delay.change(1);
    EXPECT_EQ(online.session->config.input_delay, 2);
    EXPECT_FALSE(online.auto_delay);
    // 2 minus 5 is held at -1, which is Auto.
    delay.change(-5);
    EXPECT_EQ(settings.input_delay, -1);
    EXPECT_EQ(online.session->config.input_delay, 2);  // Auto keeps the delay until it chooses
    EXPECT_TRUE(online.auto_delay);
    EXPECT_FALSE(online.auto_delay_logged);
    EXPECT_TRUE(online.auto_delay_state.reason.empty());
    // Outside a match only the setting changes.
    online.mode = 0;
    online.auto_delay = false;
    // The session is still there, but mode 0 decides: -1 plus 3 makes the setting 2 and auto_delay
    // is left alone.
    delay.change(3);
    EXPECT_EQ(delay.value(), "2 frames");
    EXPECT_FALSE(online.auto_delay);
    EXPECT_EQ(online.session->config.input_delay, 2);
    online.session.reset();  // before its link goes
}

TEST_F(Pages, RoomActJoinsWatchesOrAsksForTheCode) {
    auto r = [](bool playing, bool random, bool room2, std::string code, std::string watch) {
        Online::RoomRow x;
        x.playing = playing;
        x.random = random;
        x.room2 = room2;
        x.code = std::move(code);
        x.watch = std::move(watch);
        x.p1 = "ANN";
        return x;
    };
    // A Rooms 2 room with a code is joined through room2, even while running. Another running room
    // is watched by its watch code, or by its room code if that is empty; with watching off it is
    // joined instead, except a quick match, which gets a status line. An open room is joined by
    // its code, or by its watch code for want of one. With neither, the code page opens.
    struct row {
        const char* what;
        Online::RoomRow room;
        bool join, watch_offered;
        std::string asked, status, top;
    } rows[] = {
        {"a Rooms 2 room", r(true, false, true, "ABCDEF", ""), true, true, "room2 ABCDEF", "", "Online"},
        {"an open hosted room", r(false, false, false, "ABCDEF", "QQQQQQ"), false, true, "join ABCDEF", "", "Online"},
        {"a running room", r(true, false, false, "ABCDEF", "QQQQQQ"), false, true, "watch QQQQQQ", "", "Online"},
        {"no watch code", r(true, false, false, "ABCDEF", ""), false, true, "watch ABCDEF", "", "Online"},
        {"watching off", r(true, false, false, "ABCDEF", "QQQQQQ"), false, false, "join ABCDEF", "", "Online"},
        {"a quick match, watching off", r(true, true, false, "", "QQQQQQ"), false, false, "",
         "Watching isn't available right now.", "root"},
        {"a quick match", r(true, true, false, "", "QQQQQQ"), false, true, "watch QQQQQQ", "", "Online"},
        {"a running Rooms 2 room, no watch code", r(true, false, true, "ABCDEF", ""), false, true, "room2 ABCDEF", "",
         "Online"},
        {"open, only a watch code", r(false, false, false, "", "QQQQQQ"), false, true, "join QQQQQQ", "", "Online"},
        {"no codes at all", r(false, false, false, "", ""), true, true, "", "", "Enter code"},
    };
    for (const row& x : rows) {
        // A start that succeeds leaves the Online page up and may leave mode at 2 or 4, so each
        // row begins from a bare root and mode 0.
        root();
        asked.clear();
        online.browse_watch = x.watch_offered;
        online.mode = 0;
        auto status = std::make_shared<std::string>();
        online_menu::pages::room_act(online, settings, menu, changed, x.room, status, x.join);
        EXPECT_EQ(asked.empty() ? "" : asked[0], x.asked) << x.what;
        EXPECT_EQ(*status, x.status) << x.what;
        EXPECT_EQ(menu.top_title(), x.top) << x.what;
    }
    // A failing start leaves its reason; joining without a name asks first.
    root();
    answer = false;
    auto status = std::make_shared<std::string>();
    online_menu::pages::room_act(online, settings, menu, changed, r(false, false, false, "ABCDEF", ""), status, false);
    EXPECT_EQ(*status, "no host ABCDEF");
    EXPECT_EQ(menu.top_title(), "root");
    settings.name.clear();
    asked.clear();
    answer = true;
    online.browse_watch = true;
    online_menu::pages::room_act(online, settings, menu, changed, r(true, false, false, "ABCDEF", "QQQQQQ"), status,
                                 false);
    EXPECT_EQ(asked, std::vector<std::string>{"watch QQQQQQ"});  // watching needs no name
    asked.clear();
    online.mode = 0;
    // With no name the join waits: the name page comes up, no start is asked, and saving the name
    // carries on with the room chosen.
    online_menu::pages::room_act(online, settings, menu, changed, r(false, false, false, "ABCDEF", ""), status, true);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(menu.top_title(), "Your name");
    type("ann");
    send(enter());
    EXPECT_EQ(asked, std::vector<std::string>{"join ABCDEF"});
}

}  // namespace
