// The Online page in this process against the lobby stand-in on 127.0.0.1:
// the listed rooms drawn with their hosts' flags in the composed picture,
// QUICK MATCH's search, a typed code's Rooms 2 room, and a match hosted by
// address from the More pages.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/json/json.h"
#include "net/clock.h"
#include "online/online_texts.h"
#include "tests/online/menus/online_fixture.h"
#include "tests/online/wait.h"
#include "tests/support/lobby_process.h"

namespace {

using namespace online_test;
using entry_test::video;

::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new video);

// The flag sheet's Japanese red: strong red, little green or blue.
int red_pixels(const ui::rgba_image& img) {
    int n = 0;
    for (std::size_t i = 0; i + 3 < img.px.size(); i += 4)
        n += img.px[i + 3] == 255 && img.px[i] > 150 && img.px[i + 1] < 60 && img.px[i + 2] < 90;
    return n;
}

// A UDP port nobody holds now.
int free_udp_port() {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    ::close(fd);
    return ntohs(sa.sin_port);
}

// The online object's quick match, which the lobby conversation brings.
template <class O>
constexpr bool has_quick_match = requires(O& o, const OnlineSettings& s, tr::line& why) { o.find_random(s, why); };

// The online object's Rooms 2 join, which the Rooms 2 client brings.
template <class O>
constexpr bool has_rooms2 = requires(O& o, const OnlineSettings& s, const std::string& code, tr::line& why) {
    o.room2_join_code(s, code, why, false);
};

struct OnlineLobby : online_pages {
    qvtest::LobbyProcess lobby;

    void SetUp() override {
        online_pages::SetUp();
        online_menu::starts() = kept;  // the online object's own starts
        ASSERT_TRUE(lobby.ok());
        // The build's assets: the flag sheet is packed beside them.
        ASSERT_TRUE(menu.init(std::string(QV_BINARY_DIR) + "/assets"));
        root();
        online.local.game = "vf4tuned";
        online.browse_state = -1;
        settings.lobby = lobby.base();
    }
    void TearDown() override {
        online.stop();
        online_pages::TearDown();
        EXPECT_TRUE(qvtest::online_threads_gone());
    }
    void list(const std::string& country) {
        std::string body = "{\"features\":{\"watch\":true},\"rooms\":[{\"game\":\"vf4tuned\",\"code\":\"ABCDEF\","
                           "\"name\":\"DOJO\",\"p1\":{\"name\":\"ann\",\"country\":\"" +
                           country + "\"}}]}";
        std::string s = "{\"method\":\"GET\",\"path\":\"/v1/online\",\"times\":1,\"body\":" + json_quote(body) + "}";
        ASSERT_EQ(lobby.call("POST", "/_test/script", s).status, 200);
    }
    // The browser over the lobby's list, kept current the way the online
    // driver keeps it, until the list has come.
    void browse() {
        open();
        auto maker = [this] { return build(); };
        ASSERT_TRUE(qvtest::wait_until([&] {
            online_menu::refresh_browser(online, settings, menu, maker);
            return online.browse_state == 1;
        }));
        online_menu::refresh_browser(online, settings, menu, maker);
    }
};

TEST_F(OnlineLobby, AListedRoomDrawsItsHostsFlag) {
    struct row {
        const char* country;
        bool red;
    } rows[] = {{"JP", true}, {"", false}};
    for (const row& r : rows) {
        root();
        online_menu::reset_browser_state();
        online.browse_rows.clear();
        online.browse_state = -1;
        online.browse_last_ms = -1e18;
        list(r.country);
        browse();
        ASSERT_EQ(online.browse_rows.size(), 1u);
        EXPECT_EQ(online.browse_rows[0].c1, r.country);
        ASSERT_TRUE(has(screen(), ">DOJO<"));
        ui::rgba_image img;
        img.resize(1280, 720);
        menu.compose(img);
        EXPECT_EQ(red_pixels(img) > 20, r.red) << r.country << ": " << red_pixels(img);
    }
}

TEST_F(OnlineLobby, QuickMatchStartsASearch) {
    browse();
    press(1);
    if constexpr (has_quick_match<Online>) {
        EXPECT_EQ(online.mode, 2);
        EXPECT_TRUE(online.quick_match);
        // The searching screen in the browser's place.
        EXPECT_EQ(menu.stack_count(), 2u);
        EXPECT_TRUE(has(screen(), ">STOP<"));
        double now = online.now_ms;
        EXPECT_TRUE(qvtest::wait_until([&] {
            online.tick(now += 16);
            return has(lobby.call("GET", "/_test/log").body, "\"/v1/random\"");
        })) << lobby.call("GET", "/_test/log").body;
        press(0);
        EXPECT_EQ(online.mode, 0);
    } else {
        // Until then the browser says so and stays.
        EXPECT_EQ(online.mode, 0);
        EXPECT_TRUE(has(screen(), tr::str(tr::text{online_text::ONLINE_NOT_READY})));
    }
    EXPECT_EQ(menu.top_title(), "Online");
}

TEST_F(OnlineLobby, ATypedCodeEntersARooms2Room) {
    std::string log;
    online.log_sink = [&log](const std::string& line) { log += line + "\n"; };
    browse();
    press(3);
    ASSERT_EQ(menu.top_title(), "Enter code");
    send(entry_test::text("kxq-4m7"));
    if constexpr (has_rooms2<Online>) {
        EXPECT_TRUE(has(log, "Rooms 2: entering room")) << log;
        EXPECT_TRUE(online.room2 != nullptr);
        // The code page gone, the Online page rebuilt over the root page.
        EXPECT_EQ(menu.stack_count(), 2u);
        EXPECT_EQ(menu.top_title(), "Online");
    } else {
        EXPECT_EQ(menu.top_title(), "Enter code");
        EXPECT_TRUE(has(screen(), tr::str(tr::text{online_text::ONLINE_NOT_READY})));
    }
}

// The watch code of a match that another program hosts and publishes,
// typed on Enter code: the public rooms answer that it is of the older kind,
// the lookup says it is a match to watch, and watching starts.
TEST_F(OnlineLobby, ATypedWatchCodeWatchesTheMatch) {
    if constexpr (has_rooms2<Online>) {
        std::string log;
        online.log_sink = [&log](const std::string& line) { log += line + "\n"; };
        json::value room;
        const qvtest::LobbyAnswer hosted =
            lobby.call("POST", "/v1/host", "{\"game\":\"vf4tuned\",\"version\":\"v\",\"content\":\"c\",\"name\":\"DAN\","
                                           "\"cands\":[],\"relay\":\"\"}");
        ASSERT_TRUE(json::parse(hosted.body, room)) << hosted.body;
        const std::string wid = room.member("wid").text();
        std::string start = "VFW1";
        start += std::string("\x01\x01\x77\0\0\0", 6) + std::string(4 + 16, '\0');  // types 1, 1; id 0x77
        ASSERT_EQ(lobby.call("POST", "/v1/watch/start?w=" + wid + "&k=" + room.member("wkey").text(), start).status,
                  200);
        browse();
        press(3);
        ASSERT_EQ(menu.top_title(), "Enter code");
        send(entry_test::text(wid));
        EXPECT_TRUE(qvtest::wait_until([&] {
            online.tick(vfnet::steady_ms());
            return online.mode == 4;
        })) << log;
        EXPECT_TRUE(has(log, "the code " + wid.substr(0, 3) + "-" + wid.substr(3) + ": asking the lobby what it is"))
            << log;
        EXPECT_TRUE(has(log, "watching " + wid.substr(0, 3) + "-" + wid.substr(3))) << log;
        // The stop logs too: before the log it writes to goes.
        online.stop();
        online.log_sink = nullptr;
    }
}

TEST_F(OnlineLobby, HostByAddressFromTheMorePages) {
    settings.udp_port = free_udp_port();
    browse();
    press(4);
    ASSERT_EQ(menu.top_title(), "More");
    press(0);
    ASSERT_EQ(menu.top_title(), "Play by address");
    press(0);
    EXPECT_EQ(online.mode, 1);
    EXPECT_EQ(online.port, settings.udp_port);
    // The Online page in the More page's place, over the page it came from.
    EXPECT_EQ(menu.stack_count(), 3u);
    EXPECT_EQ(menu.top_title(), "Online");
    EXPECT_TRUE(has(screen(), ">STOP<"));
    press(0);
    EXPECT_EQ(online.mode, 0);
    EXPECT_EQ(menu.top_title(), "Online");
}

}  // namespace
