// The match step of the poll: "started" once the seat's session runs, the
// result once the game decided, "out" for a loser the lobby still shows
// playing, the winner's board kept still, then the cards and test hooks.
#include "online/online.h"
#include "online/online_texts.h"
#include "online/rooms2/room2.h"

namespace {

std::string num(std::int32_t n) { return std::to_string(n); }

// An empty line gives false.
bool any_ready(const Room2Record& r) {
    for (const Room2Record::Member& m : r.line)
        if (m.ready)
            return true;
    return false;
}

}  // namespace

// One frame's reading of the game, in side bits: 1 is the host and 2 the guest, so 3 means both.
// The decision is -1 before the match is armed, 3 while armed and undecided, and 0, 1 or 2 once
// decided.
Room2GameView online_rooms2::Client::room2_game_view() const {
    Room2GameView g;
    const std::uint8_t j = o.live_rounds.last_sides & 3;
    g.in_game = j;
    // The players still in once a game with both ended: the step's own record.
    g.next_game = j == 3 || !o.both_joined ? j : o.remaining & 3;
    g.began = o.both_joined;
    g.both_in = o.both_joined;
    if (o.match_winner >= 0)
        g.decision = o.match_winner;  // 1 the host, 2 its guest, 0 a draw
    else
        g.decision = o.match_armed ? 3 : -1;
    return g;
}

// The called member comes first, at a position counted from 1 and checked against the line's
// length. Otherwise it is the first READY member, and an empty name when there is none.
std::string online_rooms2::Client::room2_next_name() const {
    if (!o.room2)
        return {};
    const Room2& r = *o.room2;
    if (r.has_call && r.call_pos >= 1 && static_cast<std::size_t>(r.call_pos) <= r.line.size())
        return r.line[static_cast<std::size_t>(r.call_pos - 1)].name;
    for (const Room2::Member& m : r.line)
        if (m.ready)
            return m.name;
    return {};
}

// The caller must have checked that the record exists. The order matters: "started" goes out
// before a result for the same match, and the still board comes last because it ends the session.
void online_rooms2::Client::room2_match_step() {
    Room2& r = *o.room2;
    Room2Table& t = r.table;
    const Room2GameView g = room2_game_view();
    const std::uint8_t bit = o.is_host ? 1 : 2;
    const std::string letter = o.is_host ? "a" : "b";
    bool to_c = false;
    if (r.seated && o.mode == online_mode::in_match) {
        // A. Started.
        bool rematch = true;
        // Asked only after an earlier "started", when both have joined but one is out of the game.
        // The first match, or a game with both in, is announced without it.
        if (t.started_sent && g.both_in && g.in_game != 3)
            rematch = calls.rematch_ready();
        bool go_on = true;
        // Only for a seat the state still shows: a stale token would tell
        // "started" of the next pair's match while this board finishes.
        if (o.session && rematch && t.started_n != r.match_n && r.line_pos == 0 && r.has_seat &&
            r.seat_token == r.session_token) {
            if (!t.started_sent)
                room2_log("Rooms 2: connected with " + calls.their_name() + ": started");
            else
                room2_log("Rooms 2: match " + num(r.match_n) + " begun (" +
                          (g.in_game == 3 ? "both in" : "the out player's Start") + ", in " + num(g.in_game) +
                          "): started");
            t.started_sent = true;
            // Holds "started" to one send for each match number. Repeats are left to the pending
            // list, as the op is sent with keep set.
            t.started_n = r.match_n;
            room2_send_op("started", ",\"n\":" + num(r.match_n), true, r.match_n);
            // Read again after the send, so the result part is skipped if the seat has gone.
            go_on = r.seated;
        }
        if (go_on && o.session && o.session->state == 1) {
            bool undecided = true;
            // B. The result.
            if (g.decision == 3) {
                // A decision counts only after the game was seen armed and undecided. A winner
                // left over from the game before therefore isn't sent as the result of the new
                // match number.
                t.result_armed = true;
            } else if (g.decision >= 0) {
                undecided = false;
                const std::int32_t mask = g.decision;
                if (t.result_armed && t.result_sent_n != r.match_n && (r.phase == "PLAYING" || r.phase == "DECIDED")) {
                    const std::string winner = mask == 1 ? "a" : mask == 2 ? "b" : "draw";
                    // The number stops a second send for this match, and clearing the armed flag
                    // opens the part below, which runs on each frame while the decision stands.
                    t.result_sent_n = r.match_n;
                    t.result_armed = false;
                    room2_send_op("result", ",\"winner\":\"" + winner + "\",\"n\":" + num(r.match_n), true, r.match_n);
                    t.decided_n = r.match_n;
                    // For the guest the bit is 2: a decision of 2 gives a win, 1 gives a loss, and
                    // a draw's 0 gives no win to either side.
                    const bool won = (mask & bit) != 0;
                    t.decided_won = won;
                    o.won_last = won;
                    // The pick is kept only after a win and only if one was made; a loss or a draw
                    // clears it.
                    if (won && o.last_pick.column >= 0)
                        o.keep_pick = o.last_pick;
                    else
                        o.keep_pick = Online::Pick{};
                    std::string next;
                    for (const Room2::Member& m : r.line)
                        if (m.ready) {
                            next = m.name;
                            break;
                        }
                    room2_log("Rooms 2: match " + num(r.match_n) + " decided: " +
                              (mask == 0 ? std::string("a draw") : (won ? "this player" : calls.their_name()) + " won") +
                              " (side " + winner + "); " +
                              (next.empty() ? "nobody READY in the line: the two play on" : next + " is next"));
                }
                // Still armed means the result above wasn't sent, for instance because the phase
                // didn't fit. The match is then handled as undecided.
                if (!t.result_armed && t.result_sent_n >= 0) {
                    const bool at = room2_at_table();
                    if (mask != 0) {
                        const bool won = (mask & bit) != 0;
                        if (at && !won) {
                            // This branch runs on each frame, and the kind already set keeps the
                            // log to one line.
                            if (r.notice_kind != 1)
                                room2_log("Rooms 2: the line moves on: " + room2_next_name() +
                                          " next (this player's Start for a rematch held)");
                            r.notice_kind = 1;
                            // The name and the ten minutes are renewed on each frame, so the
                            // loser's notice follows changes in the line. The winner's notice is
                            // set once.
                            r.notice_name = room2_next_name();
                            r.notice_until = o.now_ms + 600000;
                        } else if (at && won && r.notice_kind != 4) {
                            r.notice_kind = 4;
                            r.notice_until = o.now_ms + 600000;
                        }
                        if (!won && at && !(g.in_game & bit) && r.phase == "PLAYING" &&
                            !(t.out_n == t.result_sent_n && (t.out_count > 2 || o.now_ms < t.out_at))) {
                            // A new match number restarts the count. "out" then goes at most three
                            // times for it, at least 5 s apart: with sends at 0, 5 and 10 s the
                            // count reaches 3 and the test above stops a fourth.
                            if (t.out_n != t.result_sent_n) {
                                t.out_n = t.result_sent_n;
                                t.out_count = 0;
                                room2_log("Rooms 2: out of match " + num(t.result_sent_n) + ", " + room2_next_name() +
                                          " READY: the lobby told to move on");
                            }
                            // Sent without keep, because the count and time here do the repeating.
                            room2_send_op("out", ",\"out\":" + num(t.result_sent_n), false, t.result_sent_n);
                            ++t.out_count;
                            t.out_at = o.now_ms + 5000;
                        }
                    }
                    if (!t.decided_seen) {
                        // Taken on the first decided frame only, so it marks when the decision was
                        // first seen, not the latest frame.
                        t.decided_seen_at = o.now_ms;
                        t.decided_seen_frame = o.session ? static_cast<std::int32_t>(o.session->frame) : 0;
                    }
                    t.decided_seen = true;
                    // The winner's board is stopped only once the room's phase is READY; a draw
                    // doesn't lead there.
                    to_c = mask != 0 && (mask & bit) && r.phase == "READY";
                } else {
                    undecided = true;
                }
            }
            // D. Undecided.
            if (undecided && !to_c) {
                if (t.decided_seen) {
                    // The next game is running, so the marks of the last decision are cleared and
                    // its time will be taken afresh.
                    t.decided_seen = false;
                    r.start_seen = r.input_seen = false;
                }
                // The room can be ahead of this game. If it has moved on, somebody in the line is
                // READY and only this player's bit is left, the win is taken as given.
                if (g.both_in && g.in_game == bit && (r.phase == "DECIDED" || r.phase == "READY") && any_ready(r)) {
                    room2_log("Rooms 2: the room decided, this game's own decision not come, this player alone in "
                              "the game: its win told, the board still");
                    if (t.result_sent_n != r.match_n) {
                        // Marking the number as sent also keeps the normal path from sending a
                        // second result, should the game's own decision still come.
                        t.result_sent_n = r.match_n;
                        room2_send_op("result", ",\"winner\":\"" + letter + "\",\"n\":" + num(r.match_n), true,
                                      r.match_n);
                    }
                    to_c = true;
                }
            }
            // C. Won and called: the board stays still till the next pair.
            if (to_c && !room2_board_finishing()) {
                // Reached only when the board is no longer finishing; until then the test is made
                // again on later frames.
                room2_log("Rooms 2: won, " + room2_next_name() + " called: the board still till the next pair's seated");
                // The reason is given before the session is stopped.
                calls.match_ended(tr::make_line(tr::text{online_text::ROOM2_WON_STAYS}), false);
                calls.stop(true, 2);
            }
        }
    }
    // The steps above can end the room, and r refers into the record, so nothing below may use it
    // once that is gone.
    if (!o.room2)
        return;
    // E. The cards' snapshot, then the test hooks.
    room2_card_snapshot();
    if (r.called && !r.start_pressed && t.test_press_at > 0 && t.test_press_at <= o.now_ms) {
        // Zeroed before the press, so one set time gives one press.
        t.test_press_at = 0;
        const bool esc = o.room2_test_key == "esc";
        room2_log(std::string("Rooms 2: (test) ") + (esc ? "Esc" : "Start") + " pressed while getting ready");
        if (esc) {
            room2_set_ready(false, {});
            o.room2_test_key.clear();
        } else {
            room2_start_pressed();
        }
    }
    // The record is checked again because the press above may have dropped it. The done flag makes
    // this happen once for the table.
    if (o.room2 && o.room2_test_key == "away" && !t.test_away_done && r.has_state) {
        t.test_away_done = true;
        room2_log("Rooms 2: (test) READY: off");
        room2_set_ready(false, {});
    }
}
