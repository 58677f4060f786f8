/*
 * Checks the state an online object keeps between attempts, without a peer or a lobby. The tests
 * set or read its public fields directly and call the few methods that reset them: start_reset
 * before an attempt, take_settings for a new copy of the settings, and shutdown at the end. The
 * attempt counter ties them together, since both a reset and leaving a room move it on. One test
 * also starts a job, to see that shutdown leaves no thread behind.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "online/online.h"
#include "tests/online/wait.h"
#include "tests/support/online_parts.h"

namespace {

static_assert(std::is_same_v<Online::PeerIdentity, vfnet::PeerIdentity>);

TEST(OnlineObject, BuiltIdle) {
    Online o(nullptr, "/data/room2.txt");
    EXPECT_EQ(static_cast<void*>(&o), static_cast<void*>(&o.adapter));  // the adapter comes first
    EXPECT_EQ(rooms2_of(o).room2_path, "/data/room2.txt");
    EXPECT_EQ(o.mode, 0);
    EXPECT_EQ(o.attempt, 0);
    EXPECT_TRUE(o.auto_delay);
    EXPECT_EQ(o.error.id, -1);
    EXPECT_EQ(o.browse_state, -1);
    EXPECT_EQ(lobby_of(o).browse_last_ms, -1e18);
    EXPECT_EQ(o.room2_regather_ms, 18000000);
    EXPECT_EQ(o.settings, OnlineSettings{});
    EXPECT_FALSE(o.room2);
    EXPECT_FALSE(o.job);
    // The counter is not a member of the object, so a thread still running from elsewhere in the
    // process would fail this too.
    EXPECT_EQ(online_threads.load(), 0);  // nothing started
}

TEST(OnlineObject, StartResetClearsTheLastAttempt) {
    Online o;
    // Each field gets a value unlike its cleared one, so a field the reset forgot would show.
    o.mode = 3;
    o.lobby_phase = 5;
    o.attempt = 7;
    o.last_match.valid = true;
    o.error = tr::make_line("old");
    o.notice = tr::make_line("older");
    o.peer_name = "BOB";
    o.random_ticket = "t";
    o.own_country = "FR";
    o.their_country = "DE";
    o.quick_match = true;
    o.join_wait_until_ms = 5;
    o.auto_delay_logged = true;
    o.room2 = std::make_unique<Online::Room2>();
    OnlineSettings s;
    s.input_delay = 3;
    s.name = "ANN";

    o.start_reset(3, true, s);
    EXPECT_EQ(o.attempt, 9);  // the start and the room's leave
    EXPECT_EQ(o.mode, 0);
    EXPECT_EQ(o.lobby_phase, 0);
    EXPECT_FALSE(o.room2);
    EXPECT_FALSE(o.last_match.valid);
    EXPECT_EQ(o.error.id, -1);
    EXPECT_TRUE(o.error.literal.empty());
    EXPECT_TRUE(o.notice.literal.empty());
    EXPECT_TRUE(o.peer_name.empty());
    EXPECT_TRUE(o.random_ticket.empty());
    EXPECT_TRUE(o.own_country.empty());
    EXPECT_TRUE(o.their_country.empty());
    EXPECT_FALSE(o.quick_match);
    EXPECT_EQ(o.start_kind, 3);
    EXPECT_EQ(o.join_wait_until_ms, 0);
    EXPECT_TRUE(o.is_host);
    EXPECT_FALSE(o.auto_delay);
    EXPECT_FALSE(o.auto_delay_logged);
    EXPECT_EQ(o.settings.name, "ANN");

    o.own_country = "FR";
    // A delay of -1 selects the automatic delay, where the 3 above switched it off.
    s.input_delay = -1;
    o.start_reset(5, false, s, true);  // a lobby start keeps the country
    EXPECT_EQ(o.own_country, "FR");
    EXPECT_TRUE(o.auto_delay);
    EXPECT_FALSE(o.is_host);
}

TEST(OnlineObject, SettingsStayAsTheAttemptStarted) {
    Online o;
    OnlineSettings menu;
    menu.udp_port = 7800;
    menu.rule_max_players = 4;
    o.start_reset(3, true, menu);
    // Changing the caller's settings after the start must not reach the running attempt, which
    // works on its own copy until take_settings is called.
    menu.udp_port = 9000;
    menu.rule_max_players = 8;
    EXPECT_EQ(o.settings.udp_port, 7800);
    EXPECT_EQ(o.settings.rule_max_players, 4);
    o.take_settings(menu);
    EXPECT_EQ(o.settings, menu);
}

TEST(OnlineObject, ShutdownStopsAndLeavesTheRoom) {
    Online o;
    o.mode = 1;
    o.lobby_phase = 2;
    o.room2 = std::make_unique<Online::Room2>();
    o.start_job([](Online::Job& j) { j.status = 1; });
    o.shutdown();
    // Counts from 0: one for the stop and one for leaving the room. The second room2_leave below
    // finds no room and adds nothing.
    EXPECT_EQ(o.attempt, 2);
    EXPECT_EQ(o.mode, 0);
    EXPECT_EQ(o.lobby_phase, 0);
    EXPECT_FALSE(o.room2);
    EXPECT_FALSE(o.job);
    EXPECT_FALSE(o.session);
    // The Rooms 2 seams do nothing without a room.
    EXPECT_FALSE(o.room2_at_table());
    EXPECT_FALSE(o.room2_poll_due());
    o.room2_poll();
    o.room2_start_pressed();
    o.room2_leave();
    EXPECT_EQ(o.attempt, 2);
    EXPECT_EQ(room2_streak_text(3), "3 WINS IN A ROW");
    EXPECT_TRUE(qvtest::online_threads_gone());
}

}  // namespace
