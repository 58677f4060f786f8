// The seat step: a seat the room offers becomes a match session on the
// room's link; the seat's end, the "disconnect" rules, the table notices and
// the questions the step and the cards ask about the seat.
#include <algorithm>
#include <cstdio>

#include "online/online.h"
#include "online/online_text.h"
#include "online/online_texts.h"
#include "online/rooms2/room2.h"

namespace {

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string num(std::int32_t n) { return std::to_string(n); }

// Builds a text with at most one named value; without a key the value is ignored.
tr::line named_line(std::uint16_t id, const char* key = nullptr, const std::string& value = {}) {
    tr::line l = tr::make_line(tr::text{id});
    if (key)
        l = tr::make_line(tr::text{id}, {{key, tr::make_line(value)}});
    return l;
}

// The first ready member in line order, or an empty name when nobody is ready.
std::string first_ready(const Room2Record& r) {
    for (const Room2Record::Member& m : r.line)
        if (m.ready)
            return m.name;
    return {};
}

}  // namespace

// Turns a seat token into the 64-bit session id. Zero means unusable: an empty token, more than 64
// characters, or a character that isn't hex. Sixteen leading zeros give 0 as well.
std::uint64_t room2_seat_session_id(const std::string& token) {
    if (token.empty() || token.size() > 64)
        return 0;
    std::uint64_t id = 0;
    for (std::size_t i = 0; i < token.size(); ++i) {
        const char c = token[i];
        if (!is_hex(c))
            return 0;
        // Sixteen hex digits fill the 64 bits; later ones are checked but don't count. Setting bit
        // 0x20 lowercases a letter, so "1F" and "1f" both give 31.
        if (i < 16)
            id = id << 4 | static_cast<std::uint64_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return id;
}

// Compares the lobby's latest state with the local session and acts on the difference. It runs
// repeatedly and relies on its order: new seats first, then stalled or missing sessions, then the
// seat's end, and notices last.
void Online::room2_seat_step() {
    if (!room2 || room2->enter_state != 2 || !room2->has_state)
        return;
    Room2& r = *room2;
    Room2Table& t = r.table;
    // 1. A new seat.
    if (r.line_pos == 0 && r.has_seat) {
        // session_token marks the seat already taken and ended_token the seat given up, so one
        // token doesn't start a session on every pass.
        if (r.seat_token != r.session_token && r.seat_token != r.ended_token) {
            // Both waits leave the tokens as they are, so the same seat is found new again on the
            // next pass.
            if (room2_board_finishing() || room2_wait_holder())
                return;
            room2_take_seat();
            return;
        }
        if (!r.seated && !t.replay_token.empty() && t.replay_token == r.seat_token && r.phase == "PLAYING" &&
            r.match_n != t.result_sent_n) {
            // replay_token was left by part 3, when a disconnect was told for a seat that hadn't
            // ended. The same token playing an unreported match means the pair goes on. With
            // session_token cleared, a start that has to wait is retried through the new-seat test
            // above.
            room2_log("Rooms 2: the same two play on (match " + num(r.match_n) + "): their session started again");
            t.replay_token.clear();
            r.session_token.clear();
            if (!room2_board_finishing())
                room2_take_seat();
            return;
        }
    }
    // 2. A seated match session that does not run while the table plays.
    if (r.seated && session && session->state != 1 && (r.phase == "PLAYING" || r.phase == "DECIDED") &&
        t.result_sent_n != r.match_n) {
        // Zero means the clock isn't running. Any pass on which the condition fails resets it, so
        // the 30 seconds have to be unbroken.
        if (t.stalled_since <= 0) {
            t.stalled_since = now_ms;
        } else if (now_ms - t.stalled_since >= 30000) {
            room2_log("Rooms 2: the session not going for 30 s, the table " + r.phase + ": disconnect told");
            // Recorded before sending, so the parts that compare result_sent_n with match_n treat
            // this match as reported. Ending the token then keeps the dead seat from being taken
            // again.
            t.result_sent_n = r.match_n;
            t.stalled_since = 0;
            room2_send_op("result", ",\"winner\":\"disconnect\",\"n\":" + num(r.match_n), true, r.match_n);
            r.ended_token = r.seat_token;
            stop(true, 0);
            return;
        }
    } else {
        t.stalled_since = 0;
    }
    // 3. At the table with nothing running.
    if (r.line_pos == 0 && r.has_seat && !r.seated && mode == 0 && r.phase == "PLAYING" &&
        (r.seat_token == r.ended_token || r.seat_token == r.session_token) && t.replay_token != r.seat_token) {
        if (t.no_session_since <= 0)
            t.no_session_since = now_ms;
        const double since = t.no_session_since;
        const bool again = t.no_session_token == r.seat_token;
        // An ended seat is reported at once, while a seat whose session merely vanished gets 5
        // seconds. Once a disconnect was told under this token, the next one needs 30 seconds.
        const double wait = again ? 30000 : r.seat_token == r.ended_token ? 0 : 5000;
        // The 30 seconds count from the later of the last report and the start of this gap.
        const double from = again ? std::max(t.no_session_told_at, since) : since;
        // Both numbers are compared so that one match gets one disconnect from here, whichever
        // path reported it.
        if (r.match_n != t.no_session_n && r.match_n != t.result_sent_n && now_ms - from >= wait) {
            room2_log("Rooms 2: seated with no session, the table playing match " + num(r.match_n) +
                      ": disconnect told");
            t.result_sent_n = t.no_session_n = r.match_n;
            t.no_session_token = r.seat_token;
            t.no_session_told_at = now_ms;
            // Lets part 1 start the session again if the table plays on with this token. A seat
            // ended on purpose isn't offered that way back.
            if (r.seat_token != r.ended_token)
                t.replay_token = r.seat_token;
            room2_send_op("result", ",\"winner\":\"disconnect\",\"n\":" + num(r.match_n), true, r.match_n);
        }
    } else {
        t.no_session_since = 0;
    }
    // 4. The seat's end.
    if (r.seated && r.match_n < t.seat_match_n) {
        // A late state can describe the table before this seat existed: seated for match 7, a
        // state about match 6 says nothing of this seat's end. The branch also keeps the two
        // endings below from running, and logs each number once in a row.
        if (room2_older_logged_n != r.match_n) {
            room2_older_logged_n = r.match_n;
            room2_log("Rooms 2: a state from before this seat (match " + num(r.match_n) + " < " +
                      num(t.seat_match_n) + "): the seat kept");
        }
    } else if (r.line_pos == 0 && r.seated && !r.has_seat && !room2_board_finishing()) {
        room2_log("Rooms 2: the other player's no longer at the table: the session ended");
        const Room2GameView g = room2_game_view();
        // next_game holds one bit per player, 1 for the host and 2 for the guest. This player
        // alone stays when exactly their bit is set; 3 is both.
        const std::uint8_t bit = is_host ? 1 : 2;
        const bool stayed = g.began && g.next_game != 3 && (g.next_game & bit);
        if (mode == 3)
            match_ended(stayed ? named_line(online_text::ROOM2_WON_STAYS)
                               : named_line(online_text::ROOM2_FORFEIT, "name", their_name()),
                        false);
        stop(true, 2);
    } else if ((r.line_pos > 0 || r.watcher) && r.seated && !room2_board_finishing()) {
        // Lost means that the other side's letter is the result, or a forfeit names another
        // winner. Seated at "a", a result of "b" is a loss and "void" isn't. A watcher is not
        // counted as a loser.
        bool lost = false;
        if (!r.watcher)
            lost = ((r.last_result == "a" || r.last_result == "b") && r.last_result != r.seat_side) ||
                   (r.last_result == "forfeit" && r.last_winner != r.seat_side);
        room2_back_in_line(lost);
    }
    // The calls above can end the room, and r would then refer to a record that is gone.
    if (!room2)
        return;
    // 5. Notices, and watching the table from the line.
    if (r.line_pos != 0 && !r.seated) {
        // Away from the table these are forgotten, so the next seat counts as a fresh arrival and
        // not as staying on.
        r.opponent_name.clear();
        t.last_seat_token.clear();
    }
    if (r.seated && (r.notice_kind == 4 || r.notice_kind == 1) && !room2_at_table())
        r.notice_kind = 0;
    // The table's match, once the player asked to watch it (or only watches).
    if ((r.line_pos > 0 || r.watcher) && r.line_moved && !r.watch_code.empty() && r.has_seat_a && r.has_seat_b &&
        mode == 0 && now_ms >= r.watch_not_before) {
        r.watch_at = now_ms;
        watch(r.watch_code);
        if (!room2)
            return;
    }
    // 6. Getting ready.
    if (r.called && !t.called_logged) {
        // A latch: the lines below run once per call, and it is released when the call is over. A
        // START pressed before the call is cleared so that it doesn't count for it.
        t.called_logged = true;
        r.start_pressed = false;
        // Adding a half before the cast rounds to the nearest second: 7600 ms left logs 8 and 7400
        // logs 7.
        const int s = static_cast<int>((r.call_deadline - now_ms) / 1000 + 0.5);
        room2_log("Rooms 2: getting ready: seated in " + std::to_string(s) + " s (AWAY: the menu's SKIP THIS TURN)");
        messages.push_back({5, named_line(online_text::ROOM2_CHIP_YOUR_TURN)});
        t.test_press_at = room2_test_key == "now" || room2_test_key == "esc" ? now_ms + 1000 : 0;
    } else if (!r.called) {
        t.called_logged = false;
    }
    // 7. Next to play.
    if (!r.seated) {
        // This player's place among the ready ones: third in line with one ready member ahead
        // gives 2. Zero means away or not in line.
        std::int32_t n = 0;
        if (r.line_pos > 0 && r.ready && r.line.size() >= static_cast<std::size_t>(r.line_pos)) {
            n = 1;
            for (std::int32_t i = 0; i + 1 < r.line_pos; ++i)
                n += r.line[static_cast<std::size_t>(i)].ready ? 1 : 0;
        }
        // Fires on the change to first place, since ahead_ready still holds the previous pass's
        // value; a full table is needed for there to be a match to wait for.
        if (n == 1 && !r.called && t.ahead_ready != 1 && r.has_seat_a && r.has_seat_b) {
            r.notice_kind = 3;
            r.notice_until = now_ms + 4000;
        }
        t.ahead_ready = n;
    }
}

// Turns the offered seat into a running session. An exit either changes nothing and is tried
// again, or marks the token ended, or leaves the room. The order matters: what was is read first,
// the old session stopped next, and the link handed over after that.
void Online::room2_take_seat() {
    Room2& r = *room2;
    Room2Table& t = r.table;
    // 1. The lobby's answer to new addresses first.
    if (regather_fetch) {
        // The wait repeats on each pass, so the token is remembered to log it once.
        if (room2_seat_wait_logged != r.seat_token) {
            room2_seat_wait_logged = r.seat_token;
            room2_log("Rooms 2: seated while the lobby's being told the room's link's new addresses: its answer first");
        }
        return;
    }
    // A token that cannot name a session is given back: id 0 would let a
    // host take anyone's hello.
    const std::uint64_t id = room2_seat_session_id(r.seat_token);
    if (id == 0) {
        if (room2_bad_token_logged != r.seat_token) {
            room2_bad_token_logged = r.seat_token;
            room2_log("Rooms 2: a seat token that names no session (" + room2_log_text(r.seat_token) +
                      "): the seat given back");
        }
        // Without this the seat step would take the same unusable seat on every pass.
        r.ended_token = r.seat_token;
        return;
    }
    // 2-3. Who stays.
    const std::string prev_opponent = r.opponent_name;
    // Copied before the stop and the assignments below replace them; they tell a new opponent from
    // the same one.
    const std::string prev_token = t.last_seat_token;
    const bool was_seated = r.seated;
    const bool staying = was_seated || !prev_opponent.empty();
    // A voided match played again may come with a new token. It is recognised by the reason, the
    // same opponent's name and the very next number: match 4 logged, this seat for match 5.
    const bool replaying = r.last_result == "void" &&
                           (r.last_why == "desync" || r.last_why == "rejoin" || r.last_why == "disconnect") &&
                           r.last_logged_n + 1 == r.seat_n && prev_opponent == r.peer.name;
    // Staying on with a changed token means a new opponent, unless it is that replay.
    const bool new_challenger = staying && !prev_token.empty() && prev_token != r.seat_token && !replaying;
    // 4. End what runs.
    if (was_seated) {
        if (mode == 3)
            match_ended(named_line(online_text::ROOM2_WON_STAYS), false);
        // The old seat's link is in room_link, so it has to be back in r.link, or replaced by a
        // told one, before step 6 looks.
        stop(true, 2);
    } else if (mode != 0 || session) {
        stop(false, 0);
    }
    // 5. A fresh link from the re-gathering.
    if (regather_link && !room2_gather_job && !regather_fetch && regather_told) {
        // A link the lobby hasn't been told about isn't used here, because the opponent would be
        // trying the old addresses.
        r.link = std::move(regather_link);
        regather_told = false;
        r.link_gathered_at = now_ms;
        room2_log("Rooms 2: the room's link gathered again: in use from this seat");
        // A relay at last: the next relay-less series starts from the first wait.
        if (!r.link->relay_text().empty())
            r.table.regather_tries = 0;
    }
    // 6.
    if (!r.link) {
        room2_log("Rooms 2: the room's link is gone: leaving the room");
        room2_leave();
        return;
    }
    // 7. The hand-over: the link has one owner at a time.
    room_link = std::move(r.link);
    // The link served earlier traffic, so it is cleared before the new opponent's addresses are
    // given to it in step 11.
    room_link->clear();
    lobby_matched = true;
    quick_match = false;
    key_code.clear();
    want_key.clear();
    room_code = r.code;
    is_host = r.seat_role == "host";
    peer_name = r.peer.name;
    their_country = country_code(r.peer.country);
    lobby_session_id = id;
    watch_code = r.watch_code;
    // The guest's key is emptied, so one from an earlier seat as host isn't carried along.
    watch_key = is_host ? r.seat_wkey : std::string();
    // 8. The seat's fields; no pick crosses to a new pair.
    r.session_token = r.seat_token;
    // The lowest match number that counts for this seat; the seat step ignores older states when
    // deciding that it has ended.
    t.seat_match_n = r.confirmed_n = r.seat_n;
    t.started_sent = t.result_armed = t.decided_seen = false;
    r.input_seen = r.start_seen = false;
    t.started_n = -1;
    won_last = false;
    keep_pick = Pick{};
    select_phase = 0;
    select_start = 0;
    r.seated = true;
    r.opponent_name = r.peer.name;
    t.last_seat_token = r.seat_token;
    // 9. The side that stays.
    const std::string h = r.holder == "a" || r.holder == "b" ? r.holder : std::string();
    // Stays empty when the seat's side is neither "a" nor "b", and the correction below is then
    // skipped.
    const std::string other = r.seat_side == "a" ? "b" : r.seat_side == "b" ? "a" : "";
    // The holder last heard can lag behind the seat, so what this player knows overrides it.
    // Staying on against a new challenger means their own side stays; coming from the line into
    // "b" means "a" does.
    r.staying_side = h;
    if (new_challenger && !r.seat_side.empty())
        r.staying_side = r.seat_side;
    else if (!staying && r.was_in_line && !r.staying_side.empty() && !other.empty())
        r.staying_side = other;
    if (r.staying_side != h)
        room2_log("Rooms 2: the one who stays is side " + r.staying_side + " (the holder as last heard: " +
                  room2_log_text(r.holder) + ")");
    // 10. Terms.
    if (!accept_protocol(r.seat_as)) {
        room2_log("Rooms 2: the opponent's terms can't be played (" + r.seat_as + ")");
        // Ended before stopping, so the next pass doesn't take up the same terms again.
        r.ended_token = r.seat_token;
        stop(true, 0);
        return;
    }
    // 11. Rules and the session.
    adapter.stage_rule = r.has_rules ? (r.rule_stage ? 1 : 0) : -1;
    // Without room rules nothing is forced: the stage rule is -1, Dural isn't switched off and the
    // ranking rule is 2, the record's own default.
    adapter.dural_off = r.has_rules ? !r.rule_dural : false;
    adapter.ranking_rule = r.has_rules ? r.rule_ranking : 2;
    // Has to follow the clear() in step 7, and comes before the session that will use these
    // addresses starts.
    room_link->take_candidates(r.peer_cands, r.peer_relay, is_host);
    local.name = player_name_or_default(*this, settings.name);
    start_session(is_host);
    mode = is_host ? 1 : 2;
    lobby_phase = 6;
    // 12. Notices.
    if (r.notice_kind == 4)
        r.notice_kind = 0;
    if (new_challenger) {
        r.notice_kind = 2;
        r.notice_name = r.peer.name;
        r.notice_until = now_ms + 4000;
    }
    // 13.
    room2_log("Rooms 2: at the table with " + normalise_player_name(peer_name) + " (match " + num(r.seat_n) + ", side " +
              r.seat_side + ", " + (is_host ? "the session's host" : "its guest") +
              (new_challenger ? ", staying on: a new challenger" : staying ? ", staying on: the same two again" : "") +
              "): their addresses " + join_comma(r.peer_cands) + "; connecting");
}

// Holds the challenger back while the lobby says that the holder isn't connecting yet. The holder
// itself, a lobby that doesn't send the flag, and any phase but CONNECTING don't wait.
bool Online::room2_wait_holder() {
    Room2& r = *room2;
    Room2Table& t = r.table;
    if (r.seated || !r.has_hc || r.hc || r.phase != "CONNECTING" || r.seat_side.empty() || r.holder.empty() ||
        r.seat_side == r.holder)
        return false;
    if (t.wait_token != r.seat_token) {
        // The clock belongs to the token, so a different seat gets its own 8 seconds.
        t.wait_token = r.seat_token;
        t.wait_since = now_ms;
        room2_log("Rooms 2: seated; the holder's game not connecting yet (its ending): this one waits for it, 8 s at "
                  "most");
    }
    return now_ms - t.wait_since < 8000;
}

// True while the decided match's ending still runs. The seat step and new seats wait on it, so
// that the ending isn't cut off by a quick change at the table.
bool Online::room2_board_finishing() {
    if (!room2 || !room2->seated || !room2->table.decided_seen || mode != 3 || !session ||
        room2->table.decided_seen_at <= 0)
        return false;
    const Room2Table& t = room2->table;
    const Room2GameView g = room2_game_view();
    if (g.in_game == 3) {
        room2_apart_since = 0;
    } else {
        // Outside in_game 3 the ending is kept for under 2 seconds, and just while decision is 3;
        // returning to 3 resets this clock.
        if (room2_apart_since <= 0)
            room2_apart_since = now_ms;
        if (!(g.decision == 3 && now_ms - room2_apart_since < 2000))
            return false;
    }
    const double e = now_ms - t.decided_seen_at;
    const double frames = static_cast<double>(session->frame) - t.decided_seen_frame;
    // Time alone keeps it for 25 seconds. A slow session goes on by its frame count: at 30 seconds
    // with 1200 frames it is still finishing, at 1438 it isn't. 55 seconds ends it regardless.
    return (e < 25000 || frames <= 1437) && e < 55000;
}

// Ends the seat for a player whom the lobby now shows in line or watching. The name announced is
// whoever now has their old side, else the called member, else the first ready one.
void Online::room2_back_in_line(bool lost) {
    Room2& r = *room2;
    std::string next;
    if (r.seat_side == "a" && r.has_seat_a)
        next = r.seat_a.name;
    else if (r.seat_side == "b" && r.has_seat_b)
        next = r.seat_b.name;
    else if (r.has_call && r.call_pos >= 1 && static_cast<std::size_t>(r.call_pos) <= r.line.size())
        next = r.line[static_cast<std::size_t>(r.call_pos - 1)].name;
    else
        next = first_ready(r);
    // An earlier notice of this kind is refreshed with the current name, or dropped when there is
    // none. A loss with no name to show raises no notice.
    if (lost || r.notice_kind == 1) {
        if (!next.empty()) {
            r.notice_kind = 1;
            r.notice_name = next;
            r.notice_until = now_ms + 4000;
        } else if (r.notice_kind == 1) {
            r.notice_kind = 0;
        }
    }
    // The closing text has to be given before stop() below ends the match that it belongs to.
    if (mode == 3)
        match_ended(!next.empty() ? named_line(online_text::ROOM2_LOST_NEXT, "name", next)
                    : r.ready     ? named_line(online_text::ROOM2_TO_LINE)
                                  : named_line(online_text::ROOM2_AWAY_SAID),
                    false);
    room2_log("Rooms 2: back in the line (" + num(r.line_pos) + " of " + std::to_string(r.line.size()) + ")" +
              (next.empty() ? std::string() : ": next is " + next) + "; watching the room");
    stop(true, 2);
    // Cleared here as well, so that a seat offered before the next pass reaches its notices isn't
    // mistaken for staying on.
    r.opponent_name.clear();
    r.table.last_seat_token.clear();
}

// Whether a seated player still has someone waiting to play: a call out to another member, or a
// ready member in line while the table is at the match just reported or the one after.
bool Online::room2_at_table() const {
    const Room2* p = room2.get();
    if (!p || !p->seated)
        return false;
    if (p->has_call && !p->called)
        return true;
    bool any_ready = false;
    for (const Room2::Member& m : p->line)
        any_ready = any_ready || m.ready;
    if (!any_ready)
        return false;
    const std::int32_t sent = p->table.result_sent_n;
    if (sent == p->match_n)
        return p->phase == "READY" || p->phase == "PLAYING" || p->phase == "DECIDED";
    // The lobby may already be one match ahead: reported 6, now playing 7. The check for sent >= 0
    // keeps the initial -1 from pairing with match 0.
    return p->phase == "PLAYING" && sent >= 0 && p->match_n == sent + 1;
}

// Asks for a poll when no socket is open and the last state is over 2 seconds old. It has a side
// effect: poll_at is brought forward to now, and an earlier time is left alone.
bool Online::room2_poll_due() {
    if (!room2)
        return false;
    Room2& r = *room2;
    if (r.socket && r.socket->state() == vfnet::http::Socket::open)
        return false;
    if (now_ms - r.last_state_at <= 2000)
        return false;
    r.poll_at = std::min(r.poll_at, now_ms);
    return true;
}

// Freezes the streak and its side for the cards, so a newer state about another pair doesn't
// change what is shown.
void Online::room2_card_snapshot() {
    Room2& r = *room2;
    Room2Table& t = r.table;
    if ((mode != 3 && mode != 4) || r.match_no < 0)
        return;
    // While watching (mode 4) the pair seen must be the current one; while playing (mode 3) the
    // match must not predate the seat. Otherwise the earlier snapshot stays.
    if ((mode == 4 && r.pair_changes_seen == r.pair_changes) || (mode == 3 && r.seated && r.match_no >= t.seat_match_n)) {
        t.card_match_n = r.match_no;
        t.card_streak = r.match_streak;
        t.card_holder_side = r.holder_side;
        t.card_pair = r.pair_changes;
    }
}

// The streak to show on one side's card, read from the snapshot. Zero means show none, which is
// also the answer for the side that doesn't hold the table.
std::int32_t Online::room2_card_streak(int mode, const Room2* p, bool side_b) {
    if (!p || !p->has_state)
        return 0;
    const Room2Table& t = p->table;
    if (t.card_streak <= 0 || t.card_holder_side.size() != 1)
        return 0;
    if (mode == 4) {
        // The snapshot is of another pair than the one on screen.
        if (t.card_pair != p->pair_changes_seen)
            return 0;
    } else if (!p->seated || t.card_match_n < t.seat_match_n) {
        // Not seated, or the snapshot dates from before this seat, so its streak may be another
        // pair's.
        return 0;
    }
    if ((t.card_holder_side == "b" && side_b) || (t.card_holder_side == "a" && !side_b))
        return t.card_streak;
    return 0;
}
