// The end of a seat's match session: what the room is told, which line
// records the match, and the seat given back when the session never ran.
#include <algorithm>

#include "online/online.h"
#include "online/online_text.h"
#include "online/online_texts.h"
#include "online/rooms2/room2.h"

void online_rooms2::Client::room2_session_ended(const vfnet::Session::Event& event) {
    if (!o.room2)
        return;
    Room2& r = *o.room2;
    Room2Table& t = r.table;
    // Both reasons are read at the start, since calls.stop ends the session further down.
    const int kind = o.session ? o.session->end_reason : 0;
    const int reason = o.session ? o.session->peer_bye_reason : 0;
    // 1. The room's line moved on: nothing to tell.
    bool moved_on = false;
    if (kind == vfnet::Session::peer_left && reason == 2)
        moved_on = true;
    else if (kind == vfnet::Session::peer_left || kind == vfnet::Session::lost)
        moved_on = t.result_sent_n >= 0 && t.result_sent_n == r.match_n && t.decided_seen &&
                   (room2_at_table() || r.phase == "READY");
    const std::string name = calls.their_name();
    if (o.mode != online_mode::in_match) {
        // 3. Never ran: the seat back, and the link's addresses may be stale.
        r.ended_token = r.session_token;
        // Makes the gathered addresses at least room2_regather_ms old; the min never makes them
        // look newer.
        r.link_gathered_at = std::min(r.link_gathered_at, o.now_ms - o.room2_regather_ms);
        r.session_ended = true;
        const std::string path =
            o.room_link ? o.room_link->path_text([](const std::string& a) { return join_comma({a}); }) : std::string();
        room2_log("Rooms 2: the session with " + normalise_player_name(o.peer_name) + " didn't get going (" +
                  event.text + "): " + path + "; the lobby moves on");
    } else {
        // 4. A match ran.
        std::string why;
        // An empty reason means no report: this player left, or the room had moved on. moved_on is
        // set only for peer_left and lost, so it can't hide a desync.
        if (kind == vfnet::Session::desync)
            why = "desync";
        else if (kind != vfnet::Session::you_left && !moved_on)
            why = "disconnect";
        const std::int32_t n = r.confirmed_n >= 0 ? r.confirmed_n : t.seat_match_n;
        // Each match is reported once, and never one beyond the lobby's number. With 6 last sent
        // and the lobby at 7, match 7 goes out; a second call finds 7 < 7 false.
        if (!why.empty() && n >= 0 && n <= r.match_n && t.result_sent_n < n) {
            t.result_sent_n = n;
            room2_send_op("result", ",\"winner\":\"" + why + "\",\"n\":" + std::to_string(n), true, n);
        }
        room2_log("Rooms 2: the session with " + name + " ended: " + event.text +
                  (!why.empty() ? ": result " + why : moved_on ? std::string(": the room's line moved on") : ""));
        if (!why.empty())
            t.replay_token = r.session_token;
        const std::uint8_t bit = o.is_host ? 1 : 2;
        // A decision recorded for this match counts; otherwise the game view's bit for this side
        // does, 1 for the host and 2 for the guest.
        const bool won = t.decided_n == n && n >= 0 ? t.decided_won : (room2_game_view().next_game & bit) != 0;
        tr::line line;
        auto with_name = [](std::uint16_t id, const std::string& v) {
            return tr::make_line(tr::text{id}, {{"name", tr::make_line(v)}});
        };
        // Tested first, because such an end also has the kind peer_left or lost and would get the
        // wrong line.
        if (moved_on)
            line = won ? tr::make_line(tr::text{online_text::ROOM2_WON_STAYS})
                       : with_name(online_text::ROOM2_LOST_NEXT, room2_next_name());
        else if (kind == vfnet::Session::peer_left)
            line = with_name(online_text::OPPONENT_LEFT, name);
        else if (kind == vfnet::Session::lost)
            line = with_name(online_text::OPPONENT_STOPPED, name);
        else if (kind == vfnet::Session::desync)
            line = tr::make_line(tr::text{online_text::MATCH_OUT_OF_STEP});
        else
            line = tr::make_line(event.text);
        calls.match_ended(line, kind == vfnet::Session::lost);
    }
    // 5.
    calls.stop(true, 0);
    // Runs after the stop, so the next seat is looked at with the old session out of the way.
    room2_seat_step();
}
