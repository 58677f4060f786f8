// Hide my IP on both members: the table's match runs through the coturn
// relay on 127.0.0.1 that the lobby stand-in names.
#include <cstdlib>
#include <fstream>

#include "tests/online/rooms2/table_three.h"
#include "tests/support/lobby_process.h"

namespace {

int turn_port() {
    const char* dir = std::getenv("QV_TURN_DIR");
    if (!dir)
        return 0;
    std::ifstream in(std::string(dir) + "/port");
    int port = 0;
    in >> port;
    return port;
}

TEST(Rooms2Turn, HideMyIpOnBothRunsThroughTheRelay) {
    const int port = turn_port();
    ASSERT_GT(port, 0) << "no relay: QV_TURN_DIR";
    qvtest::LobbyProcess lobby;
    ASSERT_TRUE(lobby.ok());
    ASSERT_EQ(lobby.call("POST", "/_test/table", "{\"on\":true}").status, 200);
    const std::string servers = "{\\\"servers\\\":[{\\\"host\\\":\\\"127.0.0.1\\\",\\\"port\\\":" +
                                std::to_string(port) +
                                ",\\\"username\\\":\\\"alice\\\",\\\"credential\\\":\\\"secret1\\\"}]}";
    ASSERT_EQ(lobby.call("POST", "/_test/script", "{\"path\":\"/v1/turn\",\"body\":\"" + servers + "\"}").status,
              200);
    {
        qvtest::Three t(lobby.base());
        t.c.frozen = true;
        t.a.o.settings.hide_ip = true;
        t.b.o.settings.hide_ip = true;
        tr::line why;
        ASSERT_TRUE(t.a.o.room2_enter(t.a.o.settings, {}, true, why));
        ASSERT_TRUE(t.run_until([&] { return t.a.o.room2->enter_state == 2; })) << t.all();
        ASSERT_TRUE(t.b.o.room2_join_code(t.b.o.settings, t.a.o.room2->code, why, false));
        ASSERT_TRUE(t.run_until([&] { return t.a.logged("connected with BOB: started") &&
                                              t.b.logged("connected with ANN: started"); }, 60000))
            << t.all();
        EXPECT_TRUE(t.a.logged("relay yes")) << t.a.all();
        ASSERT_TRUE(t.a.o.room_link && t.b.o.room_link);
        EXPECT_TRUE(t.a.o.room_link->through_relay() || t.b.o.room_link->through_relay()) << t.all();
        EXPECT_FALSE(t.a.logged("connected directly")) << t.a.all();
        t.a.o.room2_leave();
        t.b.o.room2_leave();
        t.a.tick(20);
        t.b.tick(20);
    }
    EXPECT_TRUE(qvtest::online_threads_gone());
}

}  // namespace
