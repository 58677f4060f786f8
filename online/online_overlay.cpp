// What the overlay shows over the game during online play, decided each
// pass: the VS banners, the prompt, the table banner, the waiting card, the
// connection line and the statistics table. The menu host draws them.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "net/clock.h"
#include "net/room_link.h"
#include "online/online.h"
#include "online/online_frame.h"
#include "online/online_text.h"
#include "online/play_texts.h"

namespace {

using namespace play_text;

std::string str(std::uint16_t id) { return tr::str({id}); }
std::string with(std::uint16_t id, std::string_view name, std::string_view value) {
    return tr::format({id}, {{name, value}});
}

bool relayed(const Online& o) { return o.room_link && o.room_link->through_relay(); }

// Adding a half before the cast rounds to the nearest millisecond: 41.6 becomes 42. Without a
// session the result is 0, which the start banner treats as no measurement.
std::int32_t ping(const Online& o) { return o.session ? static_cast<std::int32_t>(o.session->ping_ms + 0.5) : 0; }

bool banner_up(OnlineFrameContext& c) { return c.ticks() < c.menu->vs_banner_end(); }

void end_banner(OnlineFrameContext& c) {
    // banner_up asks for a tick strictly before the end, so an end equal to the present tick takes
    // the banner down at once. Zero is left as it is.
    if (c.menu->vs_banner_end() != 0)
        c.menu->set_vs_banner_end(c.ticks());
}

bool watched_over(const Online& o) {
    // Over either when the viewer reaches state 5, or when the lobby has no more and no new frames
    // have come for the buffer's length plus a second. With a buffer of 2000 ms that is more than
    // 3000 ms of quiet.
    return o.viewer && (o.viewer->state == 5 ||
                        (o.watching.lobby_has_no_more && o.now_ms - o.watching.frames_grew_ms > o.viewer->buffer_ms + 1000));
}

struct Names {
    std::string p1, p2, f1, f2;
};

// Player 1 is the host's side, so a guest's own name goes second. A watcher takes both names and
// flags from the watch information instead. Without a session the names stay empty but the flags
// are still looked up.
Names player_names(const Online& o) {
    Names n;
    if (o.mode == online_mode::watching) {
        n.p1 = normalise_player_name(o.watch_info.p1);
        n.p2 = normalise_player_name(o.watch_info.p2);
        n.f1 = Online::country_code(o.watch_info.c1);
        n.f2 = Online::country_code(o.watch_info.c2);
        return n;
    }
    if (o.session) {
        const std::string mine = normalise_player_name(o.local.name), theirs = o.their_name();
        n.p1 = o.is_host ? mine : theirs;
        n.p2 = o.is_host ? theirs : mine;
    }
    n.f1 = Online::country_code(o.is_host ? o.own_country : o.their_country);
    n.f2 = Online::country_code(o.is_host ? o.their_country : o.own_country);
    return n;
}

// Seconds before the session gives the peer up.
std::int32_t seconds_left(const vfnet::Session& s) {
    // Rounded up, so that a part of a second still counts: a limit of 10000 ms with 3200 ms of
    // silence leaves 6.8 and gives 7. Past the limit the result can go below zero, which
    // dropped_card clamps.
    return static_cast<std::int32_t>(std::ceil((s.config.lost_ms - (s.now_ms - s.last_heard)) / 1000.0));
}

std::int32_t connection_setting(const OnlineFrameContext& c) {
    // Without settings the value is 1. In this file 0 hides the connection line and a player's
    // statistics, and 2 adds the details.
    return c.online_settings ? c.online_settings->connection : 1;
}

std::int32_t test_behind() {
    // The environment is read once per run. Unset gives -1, which leaves the computed value in
    // force; 0 or more replaces it in the statistics.
    static const char* v = std::getenv("OMBREL_TEST_BEHIND");
    static const std::int32_t n = v ? std::atoi(v) : 0;
    return v ? n : -1;
}

void hide_waiting(OnlineFrameContext& c) { c.menu->show_waiting_card({}, {}, {}); }

void dropped_card(OnlineFrameContext& c) {
    Online& o = *c.online;
    const std::int32_t n = o.session && o.session->interrupted ? std::max(0, seconds_left(*o.session)) : 0;
    c.menu->show_waiting_card(with(BANNER_WAITING_FOR, "name", o.their_name()),
                              with(NOTICE_DROPPED, "n", std::to_string(n)), str(NOTICE_CARRIES_ON));
}

std::string net_line(OnlineFrameContext& c) {
    Online& o = *c.online;
    // Only an attempt still waiting for its opponent has a line; once the session is starting, the
    // waiting card or the table banner takes over.
    if (connection_setting(c) == 0 || (o.mode != online_mode::hosting && o.mode != online_mode::joining) || (o.session && o.session->starting()))
        return {};
    if (o.mode == online_mode::joining)
        return o.status_text();
    // A quick match has no room code to show, so its status stands alone. Other lobby rooms put
    // the code in front when there is one, and a host without the lobby shows its address instead.
    if (o.lobby_matched) {
        if (o.quick_match)
            return o.status_text();
        const std::string code = o.room_code_text();
        return (code.empty() ? str(LINE_HOSTING_A_ROOM) : with(LINE_HOSTING_ROOM, "code", code)) + "   " +
               o.status_text();
    }
    return (o.host_address.empty() ? with(LINE_HOSTING_AT, "address", str(LINE_NO_NETWORK))
                                   : with(LINE_HOSTING_AT, "address", o.host_address)) +
           "   " + o.status_text();
}

void reset_catch_up(OnlineFrameContext::State& s) {
    // Zero marks that no table banner is up, and -1 that no percentage has been shown, so the next
    // catch-up starts afresh.
    s.table_banner_since = 0;
    s.catch_up_best = -1;
    s.catch_up_match = 0;
    s.catch_up_short = false;
}

}  // namespace

void show_start_banner(OnlineFrameContext& c, int kind) {
    Online& o = *c.online;
    const Names n = player_names(o);
    ui::vs_banner b;
    b.left_name = n.p1;
    b.right_name = n.p2;
    b.left_flag = n.f1;
    b.right_flag = n.f2;
    b.right_label = str(VS_PLAYER_2);
    if (kind == online_message::match_began) {
        b.left_label = str(VS_PLAYER_1_HOST);
        b.relayed = relayed(o);
        const std::int32_t ms = ping(o);
        // A ping under 1 ms, including the 0 of a missing session, leaves the number out and names
        // only the kind of route.
        b.line = ms < 1 ? str(b.relayed ? VS_RELAY : VS_DIRECT)
                        : with(b.relayed ? VS_RELAY_MS : VS_DIRECT_MS, "ms", std::to_string(ms));
        // The local network hint comes first, then a room's empty line, and only a match outside a
        // room asks both players to press Start.
        b.sub = o.local_network_hint ? str(VS_MAC_LOCAL) : o.room2 ? std::string() : str(VS_BOTH_PRESS_START);
    } else {
        b.left_label = str(VS_PLAYER_1);
        b.line = str(WATCHING_BEHIND);
        b.sub = str(WATCHING_HOW_TO_STOP);
    }
    c.menu->show_vs_banner(b, 3.5);
}

// Called on each idle pass in the room while the menu is closed, so the short duration given at
// the end is renewed until the room leaves idle or the menu opens.
void show_idle_table_banner(OnlineFrameContext& c) {
    Online& o = *c.online;
    if (!o.room2)
        return;
    const Online::Room2& r = *o.room2;
    const bool both = r.has_seat_a && r.has_seat_b;
    ui::vs_banner b;
    b.left_label = str(VS_PLAYER_1);
    b.left_name = r.has_seat_a ? r.seat_a.name : "?";
    b.right_label = str(VS_PLAYER_2);
    b.right_name = r.has_seat_b ? r.seat_b.name : "?";
    // The line stays empty when both seats are taken but this player is not the one connecting.
    if (both && r.line_pos == 0 && r.phase == "CONNECTING")
        b.line = str(ROOM2_CHIP_YOUR_TURN) + " · " + str(ST_CONNECTING_OPPONENT);
    else if (!both)
        b.line = str(ROOM2_WAITING);
    b.sub = with(ROOM2_CODE, "code", o.room_code_text()) + "  ·  " + str(ROOM2_IDLE_HINT);
    b.left_flag = r.has_seat_a ? Online::country_code(r.seat_a.country) : std::string();
    b.right_flag = r.has_seat_b ? Online::country_code(r.seat_b.country) : std::string();
    c.menu->show_vs_banner(b, 1.0);
}

// Decides from the top down: a dropped connection suppresses the Start request, the prompt takes
// the most urgent message, and the banner and card follow from both. The statistics come last
// because they can return early, and nothing after them may be needed on each pass.
void online_overlay_step(OnlineFrameContext& c) {
    Online& o = *c.online;
    ui::game_menu& menu = *c.menu;
    OnlineFrameContext::State& st = c.state;
    const std::uint64_t now = c.ticks();
    const bool playing = o.mode == online_mode::in_match || o.mode == online_mode::watching;
    const bool started = o.session && o.session->starting();

    // 4. Dropped.
    bool dropped = false;
    if (playing && o.session && o.session->interrupted) {
        // Once shown, the card stays for as long as the interruption lasts. It first appears with
        // 6 seconds or less left and no banner up, so short gaps pass without it.
        if (st.dropped_shown)
            dropped = true;
        else if (seconds_left(*o.session) > 6)
            dropped = false;
        else
            dropped = !banner_up(c);
    }
    st.dropped_shown = dropped;

    // 5. The Start press awaited.
    int press = 0;
    if (playing && !menu.is_open() && !banner_up(c) && !dropped) {
        // Asked only when neither menu, banner nor dropped card covers the game. In a room just
        // the rematch request, 3, is kept; the other values are turned to 0.
        press = o.start_pressed();
        if (o.room2 && press != 3)
            press = 0;
    }

    // 6. The room's notice and countdown.
    std::int32_t notice = 0, countdown = -1;
    std::string notice_name;
    if (o.room2) {
        const Online::Room2& r = *o.room2;
        if (r.notice_kind != 0 && o.now_ms < r.notice_until) {
            notice = r.notice_kind;
            notice_name = r.notice_name;
        }
        // Adding 0.99 before the cut rounds nearly up: 4200 ms left gives 5, and exactly 4000
        // gives 4. A passed deadline stays at 0, since -1 means that there is no call.
        if (r.has_call && r.called)
            countdown = std::max<std::int32_t>(0, static_cast<std::int32_t>((r.call_deadline - o.now_ms) / 1000 + 0.99));
    }

    // 7. The prompt.
    const std::string key = c.start_key_name ? c.start_key_name() : std::string();
    // The order of this chain is the priority: making way for the next player, then the countdown,
    // then the room's notices, and last the Start request. The first that applies hides the rest
    // for this pass.
    if (o.make_way_ms > 0 && o.session && o.mode == online_mode::in_match && !o.session->interrupted) {
        menu.show_prompt(str(BANNER_NEXT_IN_LINE), with(BANNER_MAKES_WAY, "name", o.their_name()), {});
    } else if (countdown >= 0) {
        std::string holder;
        if (o.room2) {
            const Online::Room2& r = *o.room2;
            // The seat holder is named directly when the room says a or b; otherwise the taken
            // seat is used, with seat a first.
            holder = r.holder == "a"   ? r.seat_a.name
                     : r.holder == "b" ? r.seat_b.name
                     : r.has_seat_a    ? r.seat_a.name
                                       : r.seat_b.name;
        }
        menu.show_prompt(with(ROOM2_GET_READY_N, "n", std::to_string(countdown)),
                         holder.empty() ? str(ROOM2_CHIP_YOUR_TURN) : with(ROOM2_YOU_PLAY, "name", holder), {});
    } else if (notice == 3) {
        menu.show_prompt(str(ROOM2_YOURE_NEXT), {}, {});
    } else if (notice == 1) {
        menu.show_prompt(with(ROOM2_LOST_NEXT, "name", notice_name), str(ROOM2_TO_LINE), {});
    } else if (notice == 5) {
        // A nonzero notice is set only when a room exists, so the room may be read here without
        // another check.
        menu.show_prompt(room2_streak_text(o.room2->streak), with(ROOM2_FORFEIT, "name", notice_name), {});
    } else if (*c.online_running || o.mode != online_mode::idle) {
        switch (press) {
        case 1:
            menu.show_prompt(str(BANNER_PRESS), {}, key);
            break;
        case 2:
            menu.show_prompt(with(BANNER_WAITING_FOR, "name", o.their_name()), str(BANNER_TO_PRESS_START), {});
            break;
        case 3:
            menu.show_prompt(str(BANNER_PRESS), str(BANNER_FOR_REMATCH), key);
            break;
        case 4:
            menu.show_prompt(with(BANNER_WAITING_FOR, "name", o.their_name()), str(BANNER_TO_PRESS_REMATCH), {});
            break;
        default:
            // No request pending clears the prompt, so an old one does not stay up during play.
            menu.show_prompt({}, {}, {});
        }
    }
    // Comes after the whole chain, so an open menu in a room clears whatever prompt was just
    // chosen.
    if (menu.is_open() && o.room2)
        menu.show_prompt({}, {}, {});

    // 8. The table banner and the waiting card.
    const Online::Room2* r = o.room2.get();
    const bool both = r && r->has_seat_a && r->has_seat_b;
    const bool live = r && both && !dropped && (r->phase == "CONNECTING" || r->phase == "PLAYING");
    if (r && both && r->phase == "CONNECTING" && dropped) {
        reset_catch_up(st);
        dropped_card(c);
    } else {
        // The table banner covers the waiting parts of a room match: a seat held or a session
        // starting, a watch before it has caught up, a watched match that is over, or one still
        // connecting without progress for more than 700 ms.
        bool table = false;
        if (live) {
            if (o.mode == online_mode::hosting || o.mode == online_mode::joining)
                table = started || r->has_seat;
            else if (o.mode == online_mode::watching)
                table = !o.watching.caught_up || watched_over(o) ||
                        (r->phase == "CONNECTING" && o.watching.caught_up && o.viewer && o.now_ms - o.room_watch.progress_ms > 700);
        }
        if (table) {
            // The time is stamped on the first pass only; later passes measure from it how long
            // the banner has been up.
            if (st.table_banner_since == 0)
                st.table_banner_since = now;
            if (menu.is_open()) {
                end_banner(c);
            } else {
                std::string line;
                const bool catching = o.mode == online_mode::watching && o.viewer && !o.watching.caught_up && !watched_over(o);
                if (catching && o.watch_live()) {
                    const std::uint64_t lf = o.viewer->lobby_frames;
                    // With 450 of 600 frames done this gives 75. No frames known yet gives 0,
                    // which also avoids the division, and the result is capped at 100.
                    std::int32_t pct = lf == 0 ? 0 : static_cast<std::int32_t>(std::min<std::uint64_t>(100, o.viewer->done * 100 / lf));
                    if (o.watching.watch_match != st.catch_up_match) {
                        st.catch_up_match = o.watching.watch_match;
                        st.catch_up_best = -1;
                        // Judged once at the start of each match: with fewer than 300 frames to
                        // fetch, the catch-up counts as short and no percentage is shown for it.
                        st.catch_up_short = (lf > o.viewer->done ? lf - o.viewer->done : 0) < 300;
                    }
                    // Only a higher value is taken. The total can grow while frames are being
                    // fetched, and without this the figure could step back, say from 60 to 55.
                    if (pct != 0 && pct > st.catch_up_best && !st.catch_up_short)
                        st.catch_up_best = pct;
                    line = st.catch_up_best >= 1 ? with(WATCH_CATCHING_UP, "pct", std::to_string(st.catch_up_best))
                                                 : str(WATCH_GETTING);
                } else if (catching && st.catch_up_best > 0 && o.watching.watch_match == st.catch_up_match) {
                    // While the watch is not live, the last percentage of the same match stays up
                    // instead of the line changing.
                    line = with(WATCH_CATCHING_UP, "pct", std::to_string(st.catch_up_best));
                } else if (o.mode == online_mode::watching) {
                    line = o.watch_status();
                } else if (now - st.table_banner_since > 2999) {
                    // A host or guest sees the status only after the banner has been up for 3000
                    // ms, so a quick start shows none.
                    line = o.status_text();
                }
                ui::vs_banner b;
                b.left_label = str(VS_PLAYER_1);
                b.left_name = r->seat_a.name;
                b.right_label = str(VS_PLAYER_2);
                b.right_name = r->seat_b.name;
                b.line = line;
                b.sub = o.mode == online_mode::watching ? str(WATCHING_HOW_TO_STOP) : std::string();
                b.left_flag = Online::country_code(r->seat_a.country);
                b.right_flag = Online::country_code(r->seat_b.country);
                menu.show_vs_banner(b, 1.0);
            }
            // The card is settled even while the table banner is up, so one left from an earlier
            // pass is taken down.
            if (dropped)
                dropped_card(c);
            else
                hide_waiting(c);
        } else {
            reset_catch_up(st);
            if (dropped) {
                dropped_card(c);
            } else if (r && o.mode == online_mode::watching && watched_over(o)) {
                // In a room this comes before the match-over card below, so that card appears only
                // outside rooms.
                hide_waiting(c);
            } else if (((o.mode == online_mode::hosting || o.mode == online_mode::joining) && started) || (o.mode == online_mode::watching && !o.watching.caught_up)) {
                menu.show_waiting_card(str(NOTICE_STARTING), o.status_text(), {});
            } else if (o.mode == online_mode::watching && watched_over(o)) {
                menu.show_waiting_card(str(MATCH_OVER), o.watch_status(), {});
            } else {
                hide_waiting(c);
            }
        }
    }

    // 9 to 13. The connection line and the statistics.
    const std::int32_t connection = connection_setting(c);
    // A connection setting of 0 hides the statistics from a player but not from a watcher. A
    // banner that is up suppresses them for both.
    if (playing && (o.mode == online_mode::watching || connection != 0) && !banner_up(c)) {
        const bool interrupted = o.session && o.session->interrupted;
        ui::NetStats& ns = ui::net_stats();
        // A table already up is rebuilt at most every 250 ms, except when the interruption starts
        // or ends, which shows at once.
        if (st.stats_shown && now - st.stats_time < 250 && interrupted == ns.interrupted)
            return;
        o.stats_shown_ms = o.now_ms;
        bool shown = false;
        if (o.mode == online_mode::watching && o.viewer && o.watching.caught_up) {
            ui::reset_net_stats();
            ns.watching = true;
            ns.name = tr::str({tr::TITLE_WATCHING});
            const Names n = player_names(o);
            // In a room a score of 0 to 0 is left out; outside one it is shown from the start.
            if (!o.room2 || o.viewer->score[0] != 0 || o.viewer->score[1] != 0)
                ns.score = n.p1 + "  " + std::to_string(o.viewer->score[0]) + "\xE2\x80\x93" +
                           std::to_string(o.viewer->score[1]) + "  " + n.p2;
            o.room2_next_label();
            ns.watchers = o.watching.watchers;
            ns.quality = o.viewer->state == 4 ? 1 : 0;
            shown = true;
        } else if (o.mode == online_mode::in_match && o.session) {
            const vfnet::Session& s = *o.session;
            ui::reset_net_stats();
            // -1 stands for no count to show, as when there is no watch code. The host counts from
            // its own publishing, the guest from the number it was given.
            if (o.watch_code.empty())
                ns.watchers = -1;
            else if (o.is_host)
                ns.watchers = o.watch_publish.on && !o.watch_publish.gave_up ? o.watch_publish.watchers : -1;
            else
                ns.watchers = std::max(0, o.watch_count);
            ns.name = o.their_name();
            o.room2_next_label();
            ns.relayed = relayed(o);
            ns.interrupted = s.interrupted;
            ns.ping_ms = ping(o);
            ns.delay = s.config.input_delay;
            ns.rollback = s.rerun_max_1s;
            // 11. The stall rate.
            const double t = vfnet::steady_ms();
            double total = s.stall_ms;
            // A stall still going on is not yet in the total, so its time so far is added. The
            // start is divided by a million to match the milliseconds of the clock.
            if (s.stall_frame >= 0)
                total += t - double(s.stall_start) / 1e6;
            // Sampling starts over on the first pass, when the total has gone backwards, as with a
            // new session, or after a gap of more than 3 seconds. The rate is 0 until a full
            // second has been measured.
            if (o.stall_sample_ms < 0 || total < o.stall_total_ms || t - o.stall_sample_ms > 3000) {
                o.stall_total_ms = total;
                o.stall_sample_ms = t;
                o.stall_rate = 0;
            } else if (t - o.stall_sample_ms >= 1000) {
                // Stalled time per second, counted in units of about 17.39 ms: 87 ms of stalling
                // within 1000 ms gives a rate of about 5.
                o.stall_rate = (total - o.stall_total_ms) / (t - o.stall_sample_ms) * 1000 / 17.391304347826086;
                o.stall_total_ms = total;
                o.stall_sample_ms = t;
            }
            // 12. Quality.
            const std::int32_t worst = std::max(ns.delay, ns.rollback);
            // The worse of delay and rollback decides together with the stall rate. A worst of 8
            // with no stalls gives 1; a worst of 11, a stall rate over 10 or an interruption gives
            // 2.
            ns.quality = worst > 10 || s.interrupted ? 2
                         : o.stall_rate > 10         ? 2
                         : o.stall_rate > 3 || worst > 7 ? 1
                                                         : 0;
            // 13. Behind.
            const std::int32_t raw = s.ahead_frames >= 4 && o.stall_rate > 3 ? 1 : s.ahead_frames <= -4 ? 2 : 0;
            if (raw != o.behind_raw) {
                o.behind_raw = raw;
                // Each change of the raw value restarts the clock, so a value that keeps
                // flickering does not reach the 5 seconds needed to be shown.
                o.behind_since_ms = t;
            }
            if (raw != 0 && t - o.behind_since_ms >= 5000) {
                o.behind_shown = raw;
                // -1 means that no clearing is being timed. A shown value that no longer matches
                // is removed only after a further 5 seconds, which keeps the label steady.
                o.behind_clear_ms = -1;
            } else if (o.behind_shown != 0 && o.behind_shown != raw) {
                if (o.behind_clear_ms < 0)
                    o.behind_clear_ms = t;
                else if (t - o.behind_clear_ms >= 5000)
                    o.behind_shown = 0;
            }
            const std::int32_t forced = test_behind();
            ns.behind = forced >= 0 ? forced : s.interrupted ? 0 : o.behind_shown;
            ns.details = connection == 2;
            if (ns.details) {
                ns.jitter_ms = s.jitter_ms;
                ns.ahead = s.ahead;
                // The average is guarded against a session without rollbacks: 12 frames rerun over
                // 4 rollbacks give 3, none give 0.
                ns.rollback_avg = s.rollbacks ? double(s.frames_rerun) / double(s.rollbacks) : 0;
                ns.step_ms = s.frames_stepped
                                 ? (s.save_ms + s.advance_ms + s.rerun_ms + s.check_ms) / double(s.frames_stepped)
                                 : 0;
            }
            shown = true;
        }
        // Only a table that was filled counts as shown, so the 250 ms limit does not delay the
        // first one.
        st.stats_shown = shown;
        st.stats_time = now;
        if (shown)
            menu.set_net_stats();
        else
            menu.set_net_line({});
        return;
    }
    // Cleared outside play and under a banner, so the next pass that may show statistics builds
    // them at once.
    st.stats_shown = false;
    menu.set_net_line(banner_up(c) ? std::string() : net_line(c));
}
