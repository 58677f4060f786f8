// The lobby stand-in's rooms under /v2/room/, spoken to directly: the
// membership, the line and its seq, the errors the client reads, the
// listing, the controls and the blanked request log.
#include <gtest/gtest.h>

#include "app/json/json.h"
#include "net/http/http.h"
#include "online/lobby/lobby_requests.h"
#include "tests/online/wait.h"
#include "tests/support/lobby_process.h"

namespace {

// The tests speak to a lobby process of their own over HTTP, and at the end over bare sockets,
// with no game client between. parsed() reads an answer's body, and one that isn't JSON fails the
// test without stopping it. member_body() turns the answer to a create or enter into the next
// request of that member. The steps of a test build on each other: ids from early answers are used
// to its end, and the log is read after the requests whose keys it must not show.
json::value parsed(const qvtest::LobbyAnswer& a) {
    json::value v;
    EXPECT_TRUE(json::parse(a.body, v)) << a.body;
    return v;
}

// Takes the whole answer to a create or enter, since the three ids are in it. An extra part goes
// in before the closing brace and must bring its own leading comma, as in ,"winner":"a","n":1.
std::string member_body(const json::value& m, const std::string& extra = {}) {
    return "{\"code\":" + json_quote(m.member("code").text()) + ",\"mid\":" + json_quote(m.member("mid").text()) +
           ",\"mkey\":" + json_quote(m.member("mkey").text()) + extra + "}";
}

TEST(StandInRooms2, MembersLineAndSeq) {
    qvtest::LobbyProcess lobby;
    ASSERT_TRUE(lobby.ok());
    auto a = lobby.call("POST", "/v2/room/create",
                        "{\"game\":\"vf4tuned\",\"name\":\"ann\",\"listed\":true,\"room\":\"DOJO\",\"rules\":{\"max\":2}}");
    ASSERT_EQ(a.status, 200);
    json::value ann = parsed(a);
    const std::string code = ann.member("code").text();
    EXPECT_EQ(code.size(), 6u);
    EXPECT_EQ(ann.member("mid").text().size(), 16u);
    EXPECT_EQ(ann.member("mkey").text().size(), 32u);
    EXPECT_EQ(ann.member("owner_key").text().size(), 32u);
    EXPECT_EQ(ann.member("wid").text().size(), 6u);
    const double seq0 = ann.member("state").member("seq").number;

    json::value bob = parsed(lobby.call("POST", "/v2/room/enter", "{\"code\":\"" + code + "\",\"name\":\"bob\"}"));
    // Places count from 1: the creator has the first, so bob is at 2 here and at index 1 in the
    // line's items.
    EXPECT_EQ(bob.member("state").member("you").member("pos").number, 2);
    EXPECT_GT(bob.member("state").member("seq").number, seq0);
    // Full at two.
    auto full = lobby.call("POST", "/v2/room/enter", "{\"code\":\"" + code + "\"}");
    EXPECT_EQ(parsed(full).member("error").text(), "full");

    json::value st = parsed(lobby.call("POST", "/v2/room/away", member_body(bob)));
    EXPECT_FALSE(st.member("state").member("you").member("ready").boolean);
    // Asked as ann, to show that bob's change reaches the line the others see and not just his own
    // answer.
    st = parsed(lobby.call("POST", "/v2/room/poll", member_body(ann)));
    // Refers into st, so it's good only until st is assigned again at leave_line.
    const json::value& line = st.member("state").member("line");
    ASSERT_EQ(line.items.size(), 2u);
    // He entered as "bob": the lobby puts names in capitals.
    EXPECT_EQ(line.items[1].member("name").text(), "BOB");
    EXPECT_FALSE(line.items[1].member("ready").boolean);
    st = parsed(lobby.call("POST", "/v2/room/leave_line", member_body(bob)));
    // Leaving the line isn't leaving the room: bob stays a member as a watcher, and his result is
    // still accepted below.
    EXPECT_TRUE(st.member("state").member("you").member("watcher").boolean);
    EXPECT_EQ(st.member("state").member("watchers").number, 1);
    EXPECT_EQ(parsed(lobby.call("POST", "/v2/room/result", member_body(bob, ",\"winner\":\"a\",\"n\":1")))
                  .member("ok")
                  .boolean,
              true);

    // A kept place comes back with its ids; after 12 h it does not.
    json::value back = parsed(lobby.call("POST", "/v2/room/enter", member_body(bob)));
    EXPECT_TRUE(back.member("back").boolean);
    EXPECT_EQ(back.member("mid").text(), bob.member("mid").text());
    // 12 h are 43200000 ms, so this goes 100 s past them. The same request is then answered
    // "full", like the stranger's above.
    lobby.call("POST", "/_test/clock", "{\"advance_ms\":43300000}");
    EXPECT_EQ(parsed(lobby.call("POST", "/v2/room/enter", member_body(bob))).member("error").text(), "full");

    // The listing shows the room as a version 2 row.
    json::value online = parsed(lobby.call("GET", "/v1/online"));
    ASSERT_EQ(online.member("rooms").items.size(), 1u);
    EXPECT_EQ(online.member("rooms").items[0].member("v").number, 2);
    EXPECT_EQ(online.member("rooms").items[0].member("room2").member("code").text(), code);

    // Settings only with the owner key; closing ends the room.
    const std::string owner = ann.member("owner_key").text();
    EXPECT_EQ(lobby.call("POST", "/v2/room/settings", "{\"code\":\"" + code + "\",\"owner_key\":\"x\",\"listed\":false}")
                  .status,
              403);
    EXPECT_EQ(lobby.call("POST", "/v2/room/settings",
                         "{\"code\":\"" + code + "\",\"owner_key\":\"" + owner + "\",\"listed\":false}")
                  .status,
              200);
    // Unlisting only hides the room: it still exists, as the close after it is answered with 200.
    EXPECT_TRUE(parsed(lobby.call("GET", "/v1/online")).member("rooms").items.empty());
    EXPECT_EQ(lobby.call("POST", "/v2/room/close", "{\"code\":\"" + code + "\",\"owner_key\":\"" + owner + "\"}").status,
              200);
    // Ann's ids were good until now, so it's the closed room that is reported, not her membership.
    EXPECT_EQ(parsed(lobby.call("POST", "/v2/room/poll", member_body(ann))).member("error").text(), "no_room");

    // The log has no key of a member or an owner.
    const std::string log = lobby.call("GET", "/_test/log").body;
    EXPECT_EQ(log.find(ann.member("mkey").text()), std::string::npos);
    EXPECT_EQ(log.find(bob.member("mkey").text()), std::string::npos);
    EXPECT_EQ(log.find(owner), std::string::npos);
}

TEST(StandInRooms2, ErrorsAndControls) {
    qvtest::LobbyProcess lobby;
    ASSERT_TRUE(lobby.ok());
    // Must come before the v1_room control, which makes a room under this same code; from then on
    // the answer is 412 and no longer 404.
    auto none = lobby.call("POST", "/v2/room/enter", "{\"code\":\"ABCDEF\"}");
    EXPECT_EQ(none.status, 404);
    EXPECT_EQ(parsed(none).member("error").text(), "no_room");
    lobby.call("POST", "/_test/v1_room", "{\"code\":\"ABCDEF\"}");
    auto older = lobby.call("POST", "/v2/room/enter", "{\"code\":\"ABCDEF\"}");
    EXPECT_EQ(older.status, 412);
    EXPECT_EQ(parsed(older).member("error").text(), "room_version");
    json::value ann = parsed(lobby.call("POST", "/v2/room/create", "{\"name\":\"ann\"}"));
    // A real code with made-up ids: the lobby tells an unknown member from an unknown room.
    EXPECT_EQ(parsed(lobby.call("POST", "/v2/room/poll", "{\"code\":\"" + ann.member("code").text() +
                                                           "\",\"mid\":\"1\",\"mkey\":\"2\"}"))
                  .member("error")
                  .text(),
              "not_member");
    lobby.call("POST", "/_test/rooms2_off", "{\"off\":true}");
    auto off = lobby.call("POST", "/v2/room/create", "{}");
    // The same status as for a missing room, so only the error text tells the two apart.
    EXPECT_EQ(off.status, 404);
    EXPECT_EQ(parsed(off).member("error").text(), "off");
    // Switched on again for the steps below, which go on using ann's room from before the switch.
    lobby.call("POST", "/_test/rooms2_off", "{\"off\":false}");
    EXPECT_EQ(parsed(lobby.call("POST", "/_test/push", "{\"code\":\"" + ann.member("code").text() +
                                                           "\",\"mid\":\"" + ann.member("mid").text() +
                                                           "\",\"text\":\"hi\"}"))
                  .member("sent")
                  .number,
              0);  // no socket yet

    // A socket's path keeps no key in the log; a stranger's is refused.
    auto s = std::make_shared<vfnet::http::Socket>();
    s->start("ws://127.0.0.1:" + std::to_string(lobby.port()) + "/v2/room/ws?code=" + ann.member("code").text() +
             "&mid=" + ann.member("mid").text() + "&mkey=" + ann.member("mkey").text());
    vfnet::http::Message m;
    // The first message comes unasked: the lobby sends the state as soon as the socket is up.
    ASSERT_TRUE(qvtest::wait_until([&] { return s->take(m); }));
    EXPECT_NE(m.text.find("{\"state\":"), std::string::npos);
    s->send("{\"op\":\"away\"}", false);
    ASSERT_TRUE(qvtest::wait_until([&] { return s->take(m); }));
    // Matched as raw text, so it depends on the space the lobby writes after the colon.
    EXPECT_NE(m.text.find("\"ready\": false"), std::string::npos) << m.text;
    auto stranger = std::make_shared<vfnet::http::Socket>();
    stranger->start("ws://127.0.0.1:" + std::to_string(lobby.port()) + "/v2/room/ws?code=" +
                    ann.member("code").text() + "&mid=x&mkey=y");
    // The refusal comes at the upgrade, so the socket ends with an HTTP status and never carries a
    // message.
    ASSERT_TRUE(qvtest::wait_until([&] { return stranger->state() == vfnet::http::Socket::ended; }));
    EXPECT_EQ(stranger->http_status(), 403);
    const std::string log = lobby.call("GET", "/_test/log").body;
    EXPECT_EQ(log.find(ann.member("mkey").text()), std::string::npos);
    // The quote right after the equals sign means the value was blanked. It also proves that the
    // socket's path was logged at all, without which the check above would pass on an empty log.
    EXPECT_NE(log.find("&mkey=\""), std::string::npos) << log;
    release_on_thread(std::move(s));
    release_on_thread(std::move(stranger));
    // Both sockets were handed over to be released elsewhere, so the thread count is waited for
    // rather than read once.
    EXPECT_TRUE(qvtest::wait_until([] { return online_threads.load() == 0; }));
}

}  // namespace
