/*
 * Checks make_online_identity with sources that carry the profile names and player 1's choice
 * directly and point to a plain table of points, wins and losses. A test sets up Online, Settings
 * and Made, ties them together with sources(), makes the call and reads what was written. Since
 * the sources refer to those three objects, a later change to the settings reaches the next call.
 * The last test covers their_name, which depends on the session and the lobby name instead.
 */
#include <gtest/gtest.h>

#include <vector>

#include "online/online.h"
#include "online/online_identity.h"

namespace {

struct Made {
    // Outside the range of profiles, so a test can tell a written profile from an untouched one.
    std::int32_t profile = -9;
    bool done = false;
};

// Profile names, player 1's choice and the table of rows are not set here; tests that need them
// add them before the call.
OnlineIdentitySources sources(Online& o, const Settings& s, Made& m) {
    return OnlineIdentitySources{.online = o,
                                 .settings = s,
                                 .fit_shape = 1,
                                 .card_language = 2,
                                 .profile_out = m.profile,
                                 .identity_done = m.done,
                                 .game_set = "vf4tuned",
                                 .game_title = "Virtua Fighter 4 Final Tuned",
                                 .content = 0x1234};
}

TEST(OnlineIdentity, BootSettingsFromTheSettings) {
    struct Case {
        std::int32_t shape;
        std::int32_t want;
    };
    // fit_shape is 1, so settings 0 and -1 both give 1. From 1 up the result is the setting minus
    // one, at most 3, which is why 4 and 5 agree.
    for (const Case& c : std::vector<Case>{{0, 1}, {1, 0}, {2, 1}, {4, 3}, {5, 3}, {-1, 1}}) {
        Online o;
        Settings s;
        s.shape = c.shape;
        s.cheat_dural = 2;
        s.red_face = false;
        s.card_text = 1;
        Made m;
        auto src = sources(o, s, m);
        make_online_identity(src);
        EXPECT_EQ(o.adapter.screen_shape, c.want) << c.shape;
        EXPECT_EQ(o.adapter.dural_sides, 2);
        EXPECT_FALSE(o.adapter.red_face);
        EXPECT_TRUE(o.adapter.card_texts);
        EXPECT_EQ(o.adapter.card_text_language, 2);
    }
}

TEST(OnlineIdentity, ProfileChoice) {
    struct Case {
        std::int32_t setting;
        std::int32_t choice;
        std::int32_t want;
    };
    // The row {1, 3, 1} has two valid values and shows that the setting beats the choice. In {-1,
    // 2, 2} the setting is negative and the choice decides. Values out of range go to the nearest
    // end of 0..3.
    for (const Case& c : std::vector<Case>{{7, 0, 3}, {-1, 2, 2}, {1, 3, 1}, {-1, -4, 0}, {-1, 9, 3}}) {
        Online o;
        Settings s;
        s.online_profile = c.setting;
        Made m;
        auto src = sources(o, s, m);
        src.player1_choice = c.choice;
        src.profile_names = {"A", "B", "C", "D"};
        make_online_identity(src);
        EXPECT_EQ(m.profile, c.want) << c.setting << " " << c.choice;
        EXPECT_EQ(o.profile_name, src.profile_names[std::size_t(c.want)]);
        EXPECT_EQ(o.adapter.own_name, o.profile_name);
    }
}

TEST(OnlineIdentity, LevelsFromRankPoints) {
    struct Case {
        std::uint32_t points;
        std::int32_t level;
    };
    // 23 and 24 mark the change from level 10 to 11, 479 and 480 the one from 29 to 30. The huge
    // last value must stay at 30 and not wrap to a negative number on the way.
    for (const Case& c : std::vector<Case>{{0, 0}, {1, 0}, {2, 1}, {19, 9}, {20, 10}, {23, 10}, {24, 11},
                                           {479, 29}, {480, 30}, {4000000000u, 30}})
        EXPECT_EQ(rank_level(c.points), c.level) << c.points;

    Online o;
    Settings s;
    s.online_profile = 1;
    OnlineProfileRows rows{};
    // The rows go by profile, then fighter, and hold points, wins and losses. With profile 1
    // chosen, 24 points give level 11; the 480 points of profile 0 must not be seen.
    rows[1][0] = {24, 5, 6};
    rows[1][13] = {480, 9, 9};
    rows[0][0] = {480, 1, 1};
    Made m;
    auto src = sources(o, s, m);
    src.unlocks = &rows;
    make_online_identity(src);
    EXPECT_EQ(o.adapter.own_stats[0].rank, 11);
    EXPECT_EQ(o.adapter.own_stats[0].wins, 5);
    EXPECT_EQ(o.adapter.own_stats[0].losses, 6);
    EXPECT_EQ(o.adapter.own_stats[13].rank, -1);  // Dural
    // The row for fighter 13 has 9 wins, yet 0 is sent: its record is held back as well as its
    // level.
    EXPECT_EQ(o.adapter.own_stats[13].wins, 0);
}

TEST(OnlineIdentity, WithoutTheStoresPlainLooksAndNoCard) {
    Online o;
    // Leftovers from an earlier call, as it were: without a table of rows the call must still
    // reset the rank to 0 and mark the card as not in use.
    o.adapter.own_stats[3].rank = 9;
    o.adapter.own_card.record.in_use = 1;
    Settings s;
    Made m;
    auto src = sources(o, s, m);
    make_online_identity(src);
    for (int f = 0; f < 16; ++f) {
        EXPECT_EQ(o.adapter.own_stats[std::size_t(f)].rank, f == 13 ? -1 : 0) << f;
        EXPECT_EQ(o.adapter.own_stats[std::size_t(f)].wins, 0);
    }
    EXPECT_EQ(o.adapter.own_card.record.in_use, 0);
    EXPECT_EQ(o.adapter.own_name, "");
}

TEST(OnlineIdentity, TheIdentityPartOnce) {
    Online o;
    Settings s;
    Made m;
    auto src = sources(o, s, m);
    make_online_identity(src);
    EXPECT_TRUE(m.done);
    EXPECT_EQ(o.local.game, "vf4tuned");
    EXPECT_EQ(o.local.version, "vf4-online-27");
    EXPECT_EQ(o.local.rom, 0x1234u);
    EXPECT_EQ(o.game_title, "Virtua Fighter 4 Final Tuned");
    o.local.name = "ANN";
    // New values that the second call must ignore, because identity_done is already true. The
    // changed shape below is taken up all the same.
    src.game_set = "vf4";
    src.content = 9;
    s.shape = 1;
    make_online_identity(src);
    EXPECT_EQ(o.local.game, "vf4tuned");
    EXPECT_EQ(o.local.rom, 0x1234u);
    EXPECT_EQ(o.local.name, "ANN");
    EXPECT_EQ(o.adapter.screen_shape, 0);  // the rest is refreshed every call
}

TEST(OnlineIdentity, TheirName) {
    Online o;
    // Without a session there is no other player, so the result is empty and not a player number.
    EXPECT_EQ(o.their_name(), "");
    o.session = std::make_unique<vfnet::Session>(nullptr, &o.adapter, vfnet::PeerIdentity{}, vfnet::Session::Config{},
                                                 true, std::vector<uint8_t>{});
    struct Case {
        std::string heard;
        std::string lobby;
        bool host;
        std::string want;
    };
    // "  bob smith jr!" loses its leading spaces, is put in capitals and cut to 8 characters: "BOB
    // SMIT". "***" has nothing usable, so the lobby's "ann" is taken and cleaned the same way.
    // With neither name left, the number is that of the other side, 2 when this one is the host.
    for (const Case& c : std::vector<Case>{{"  bob smith jr!", "ann", true, "BOB SMIT"},
                                           {"***", "ann", true, "ANN"},
                                           {"***", "", true, "PLAYER 2"},
                                           {"", "%%", false, "PLAYER 1"}}) {
        o.session->peer_name = c.heard;
        o.peer_name = c.lobby;
        o.is_host = c.host;
        EXPECT_EQ(o.their_name(), c.want) << c.heard;
    }
}

}  // namespace
