/*
 * Checks how make_online_identity fills an Online object from the settings, the looks store and
 * the unlocks store, and how their_name picks the name to show for the other player. A test builds
 * its sources with sources(), adds the stores if it needs them, calls make_online_identity and
 * reads the result from the adapter, the local identity and Made. The sources refer to the test's
 * own objects, so these must outlive them. A caller-held done flag makes one part run only once,
 * while the rest is refreshed on each call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "online/online.h"
#include "online/identity/online_identity.h"
#include "ui/profile/looks_store.h"
#include "ui/profile/unlocks.h"
#include "ui/menus/card_panels.h"

namespace {

struct Made {
    // No case expects -9, so a profile that was never written shows up as a failure.
    std::atomic<std::int32_t> profile{-9};
    bool done = false;
};

// The stores and the two callbacks are left unset here; a test that uses the result as it is gets
// plain looks and no card.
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

// The stores with the card panels and the look check the front end hands in.
OnlineIdentitySources with_profiles(OnlineIdentitySources src, const looks::Store& store,
                                    const unlocks::Store& earned, const Settings& s) {
    src.looks = &store;
    src.unlocks = &earned;
    // Captures by reference, but what it captures are references to the caller's objects, so the
    // callback stays valid after this function returns as long as the stores and settings live.
    src.card_panel = [&](std::int32_t profile, bool no_card) {
        return ui::make_card_panel(store, earned, s, profile, no_card);
    };
    // Looks up what this profile has earned with this fighter, so an item earned with another
    // fighter or profile doesn't count.
    src.earned_only = [&](const naomi2::Vf4Look& look, std::int32_t profile, std::int32_t fighter) {
        return unlocks::check_look_unlocks(look, earned.fighters[std::size_t(profile)][std::size_t(fighter)]);
    };
    return src;
}

TEST(OnlineIdentity, BootSettingsFromTheSettings) {
    struct Case {
        std::int32_t shape;
        std::int32_t want;
    };
    // Setting 0 takes fit_shape, which is 1 here, and a negative setting acts the same. Others are
    // one less than the setting, held to 3: 1 gives 0, 4 gives 3, and 5 gives 3 too.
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
    // An online profile of 0 or more wins over player 1's choice; -1 falls back to that choice.
    // Either is held to 0..3, so 7 and 9 give 3 and -4 gives 0.
    for (const Case& c : std::vector<Case>{{7, 0, 3}, {-1, 2, 2}, {1, 3, 1}, {-1, -4, 0}, {-1, 9, 3}}) {
        Online o;
        Settings s;
        s.online_profile = c.setting;
        Made m;
        looks::Store store;
        store.player1 = c.choice;
        // Names the profiles A to D, so the name alone tells which one was taken.
        for (int p = 0; p < 4; ++p)
            store.profiles[std::size_t(p)].name = std::string(1, char('A' + p));
        auto src = sources(o, s, m);
        src.looks = &store;
        make_online_identity(src);
        EXPECT_EQ(m.profile, c.want) << c.setting << " " << c.choice;
        EXPECT_EQ(o.profile_name, std::string(1, char('A' + c.want)));
        EXPECT_EQ(o.adapter.own_name, o.profile_name);
    }
}

TEST(OnlineIdentity, LevelsFromRankPoints) {
    struct Case {
        std::uint32_t points;
        std::int32_t level;
    };
    // The pairs sit on both sides of a step. Up to level 10 a level costs 2 points (19 gives 9, 20
    // gives 10), the next costs 4 (24 gives 11), and 30 is the top however many points there are.
    for (const Case& c : std::vector<Case>{{0, 0}, {1, 0}, {2, 1}, {19, 9}, {20, 10}, {23, 10}, {24, 11},
                                           {479, 29}, {480, 30}, {4000000000u, 30}})
        EXPECT_EQ(rank_level(c.points), c.level) << c.points;

    Online o;
    Settings s;
    s.online_profile = 1;
    unlocks::Store rows;
    rows.fighters[1][0].points = 24;
    rows.fighters[1][0].wins = 5;
    rows.fighters[1][0].losses = 6;
    rows.fighters[1][13].points = 480;
    // The same fighter in another profile has enough points for level 30, so reading the wrong row
    // can't give the expected 11.
    rows.fighters[0][0].points = 480;
    Made m;
    auto src = sources(o, s, m);
    src.unlocks = &rows;
    make_online_identity(src);
    EXPECT_EQ(o.adapter.own_stats[0].rank, 11);
    EXPECT_EQ(o.adapter.own_stats[0].wins, 5);
    EXPECT_EQ(o.adapter.own_stats[0].losses, 6);
    // Fighter 13 gets no level, although its row holds 480 points.
    EXPECT_EQ(o.adapter.own_stats[13].rank, -1);  // Dural
    EXPECT_EQ(o.adapter.own_stats[13].wins, 0);
}

// The peer sees the profile's looks (what it hasn't earned taken out, unless
// every item is open), its name and its card.
TEST(OnlineIdentity, TheProfilesLooksAndCard) {
    looks::Store store;
    store.player1 = 2;
    looks::Profile& p = store.profiles[2];
    p.name = "KAGE FAN";
    p.team = "TEAM";
    // Slot 3 is the one in use for fighter 4, so its look must be sent; item 5 in slot 0 would
    // show that the wrong slot was read.
    p.active[4] = 3;
    p.slots[4][3].look.items[0] = 7;    // earned
    p.slots[4][3].look.items[1] = 9;    // not earned
    p.slots[4][3].look.hair_rgb = 0x123456;
    p.slots[4][0].look.items[0] = 5;   // a slot not in use
    unlocks::Store earned;
    // Only item 7 is earned. Item 9 therefore becomes 0 unless all_items is set, while the hair
    // colour passes through in both cases.
    unlocks::earn_item(earned.fighters[2][4], 7);
    earned.fighters[2][4].wins = 3;
    for (const bool all_items : {false, true}) {
        SCOPED_TRACE(all_items);
        Online o;
        Settings s;
        s.all_items = all_items;
        s.card_panels = true;
        s.card_style = 0;
        Made m;
        auto src = with_profiles(sources(o, s, m), store, earned, s);
        make_online_identity(src);
        EXPECT_EQ(m.profile, 2);
        const naomi2::Vf4Look& look = o.adapter.own_looks[4];
        EXPECT_EQ(look.items[0], 7);
        EXPECT_EQ(look.items[1], all_items ? 9 : 0);
        EXPECT_EQ(look.hair_rgb, 0x123456u);
        EXPECT_EQ(o.adapter.own_name, "KAGE FAN");
        EXPECT_EQ(o.adapter.own_card.record.in_use, 1);
        EXPECT_EQ(o.adapter.own_card.record.card_name, "KAGE FAN");
        EXPECT_EQ(o.adapter.own_card.record.team_name, "TEAM");
        EXPECT_EQ(o.adapter.own_card.record.fighters[4].wins, 3);
    }
    // Player 1 without a card: no card online either, unless the online
    // profile is set apart.
    for (const int online_profile : {-1, 2}) {
        Online o;
        Settings s;
        s.card_panels = true;
        s.card_style = 0;
        s.no_card_p1 = true;
        s.online_profile = online_profile;
        Made m;
        auto src = with_profiles(sources(o, s, m), store, earned, s);
        make_online_identity(src);
        EXPECT_EQ(o.adapter.own_card.record.in_use, online_profile < 0 ? 0 : 1) << online_profile;
    }
}

TEST(OnlineIdentity, WithoutTheStoresPlainLooksAndNoCard) {
    Online o;
    // Old values are put in first, to show that the call clears them and doesn't just leave the
    // defaults.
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
    // The first call has set the done flag, so the second must keep this name, the game and the
    // content number, although the sources have changed.
    o.local.name = "ANN";
    src.game_set = "vf4";
    src.content = 9;
    // src refers to s, so the second call sees this change without new sources.
    s.shape = 1;
    make_online_identity(src);
    EXPECT_EQ(o.local.game, "vf4tuned");
    EXPECT_EQ(o.local.rom, 0x1234u);
    EXPECT_EQ(o.local.name, "ANN");
    EXPECT_EQ(o.adapter.screen_shape, 0);  // the rest is refreshed every call
}

TEST(OnlineIdentity, TheirName) {
    Online o;
    EXPECT_EQ(o.their_name(), "");
    o.session = std::make_unique<vfnet::Session>(nullptr, &o.adapter, vfnet::PeerIdentity{}, vfnet::Session::Config{},
                                                 true, std::vector<uint8_t>{});
    struct Case {
        std::string heard;
        std::string lobby;
        bool host;
        std::string want;
    };
    // The name heard from the peer comes first, then the lobby's, then a player number. Names are
    // cleaned before they are judged: spaces in front go, letters become capitals and 8 characters
    // are kept, while "***" and "%%" leave nothing. For the host the other side is PLAYER 2, for
    // the guest PLAYER 1.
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
