// Leaving a room, by the player's choice or because the lobby already put
// the player out, and the leave that waits for the answer to entering.
#include <chrono>
#include <thread>

#include "net/http/http.h"
#include "online/online.h"
#include "online/online_text.h"
#include "online/online_texts.h"
#include "online/rooms2/room2.h"

namespace {

// Waits up to about 12 s for the answer to entering, then names the
// membership it gave in the leave. Touches only what it was handed.
void deferred_leave(std::shared_ptr<LobbyFetch> request, std::string leave_url) {
    // 1200 turns of 10 ms make the 12 s. Both flags are read again below, since the loop also ends
    // when the time runs out or the program quits.
    for (int i = 0; i < 1200 && !request->done.load() && !online_quitting.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    json::value v;
    // Only a 200 whose body parses can name a membership. The three fields are checked before they
    // go into the leave, and an answer that fails a check sends none.
    if (request->done.load() && !online_quitting.load() && request->status == 200 && json::parse(request->body, v)) {
        const std::string code = v.member("code").text();
        const std::string mid = v.member("mid").text();
        const std::string mkey = v.member("mkey").text();
        if (is_room_code(code) && room2_is_member_id(mid) && is_token(mkey, 32))
            start_detached_thread(leave_url, "{\"code\":" + json_quote(code) + ",\"mid\":" + json_quote(mid) +
                                                 ",\"mkey\":" + json_quote(mkey) + "}");
    }
    // Pairs with the count raised in room2_leave. The function has no early return, so this is
    // reached however the wait ended.
    requests_in_flight.fetch_sub(1);
}

}  // namespace

// Clears the record together with the requests, retries and jobs that belong to it. The socket is
// moved out first, so that resetting the record doesn't let go of it on this thread. A reference
// to the record is dead after this call.
void online_rooms2::Client::room2_drop_record() {
    if (o.room2 && o.room2->socket)
        release_on_thread(std::move(o.room2->socket));
    o.room2.reset();
    room2_requests.clear();
    room2_settings_retries.clear();
    // Gives up only this client's share of the request: a deferred leave holds its own pointer and
    // can still read the answer.
    room2_enter_fetch.reset();
    room2_gather_job.reset();
    regather_link.reset();
    regather_fetch.reset();
    regather_told = false;
}

// With a member id the leave goes out at once. Without one, but with the enter request still out,
// a thread waits for the id. Before that there is nothing to tell the lobby.
void online_rooms2::Client::room2_leave() {
    if (!o.room2)
        return;
    Room2& r = *o.room2;
    ++o.attempt;
    if (!r.mid.empty()) {
        start_detached_thread(calls.lobby_url("/v2/room/leave"), room2_member_body({}));
        room2_log("Rooms 2: left room " + o.room_code_text());
    } else if (room2_enter_fetch && r.enter_state == 1) {
        // Raised before the thread exists, so the thread's own decrement can't come first. If the
        // thread doesn't start, the branch below takes it back.
        requests_in_flight.fetch_add(1);
        if (start_counted_thread([request = room2_enter_fetch, url = calls.lobby_url("/v2/room/leave")] {
                deferred_leave(request, url);
            }))
            room2_log("Rooms 2: left before the lobby's answer to entering: the leave sent once it comes");
        else
            requests_in_flight.fetch_sub(1);
    }
    // Kept from before the stop and the drop, for the test that follows them.
    const std::int32_t old_mode = o.mode;
    if (r.seated)
        calls.stop();
    room2_drop_record();
    if (!room2_path.empty())
        std::remove(room2_path.c_str());
    if (old_mode == 4)
        calls.stop();
    o.last_match = Online::LastMatch{};
}

// Sends no leave, as the lobby has already ended the membership. A reason not listed here shows
// the general text for having left.
void online_rooms2::Client::room2_out_of_room(const std::string& why) {
    if (!o.room2)
        return;
    ++o.attempt;
    online_text::Id id = online_text::ROOM2_LEFT;
    if (why == "version")
        id = online_text::ROOM2_NEEDS_NEWER;
    else if (why == "ready")
        id = online_text::ROOM2_REMOVED_READY;
    else if (why == "gone")
        id = online_text::ROOM2_REMOVED_GONE;
    else if (why == "closed")
        id = online_text::ROOM2_CLOSED;
    const tr::line reason = tr::make_line(tr::text{id});
    // Logged before the drop, while the record is still there.
    room2_log("Rooms 2: out of room " + o.room_code_text() + ": " + room2_log_text(why) + " (" + tr::render(reason, 0) +
              ")");
    if (o.session && o.mode == online_mode::in_match)
        calls.match_ended(reason, false);
    calls.stop(true, 0);
    room2_drop_record();
    o.last_match = Online::LastMatch{};
    if (!room2_path.empty())
        std::remove(room2_path.c_str());
    o.error = tr::line{};
    o.error_phase = lobby_phases::none;
    o.messages.push_back({online_message::toast, reason});
}
