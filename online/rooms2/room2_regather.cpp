// Re-gathering the room's link: a fresh link gathered in the background
// while the player is idle in the room, its addresses told to the lobby by a
// second enter, and the swap at a moment when no seat uses the old one.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "online/online.h"
#include "online/online_text.h"
#include "online/rooms2/room2.h"

namespace {

// Truncates toward zero, so the log shows completed minutes: 2.9 gives "2".
std::string whole(double v) { return std::to_string(static_cast<long long>(std::trunc(v))); }

// What moment() works out from the room's record. It is worked out anew on each room2_regather()
// call, so no flag outlives the state it came from.
struct Moment {
    bool first_ready = false;
    bool idle = false;
    bool no_relay = false;
    bool go = false;
};

// Decides whether a link may be replaced now. "go" holds when the player is idle, or when the link
// lacks a relay the lobby offered and the table is between matches for this player.
Moment moment(const Online& o) {
    const Room2Record& r = *o.room2;
    Moment m;
    // READY as set here and as the lobby last gave it may differ while a change is under way; a
    // queued ready or away operation counts too. Until that settles, the player's place in line
    // can't be relied on.
    bool change_pending = r.ready != r.lobby_ready;
    for (const Room2Record::PendingOp& p : r.pending)
        change_pending = change_pending || p.op == "ready" || p.op == "away";
    const bool both = r.has_seat_a && r.has_seat_b;
    // With a seat free, a player whom either side still holds as ready can be called at any
    // moment, which rules out idle.
    const bool may_be_called = !r.watcher && (r.ready || r.lobby_ready) && !both;
    // line_pos counts from 1, so the entries ahead are indexes 0 to line_pos - 2. At position 3,
    // entries 0 and 1 must both be not ready. The size check guards against a position beyond the
    // list received.
    if (r.line_pos > 0 && r.ready && r.line.size() >= static_cast<std::size_t>(r.line_pos)) {
        m.first_ready = true;
        for (std::int32_t i = 0; i + 1 < r.line_pos; ++i)
            m.first_ready = m.first_ready && !r.line[static_cast<std::size_t>(i)].ready;
    }
    m.idle = !r.seated && r.line_pos != 0 && (r.line_pos > 0 || r.watcher) && !r.called && !change_pending &&
             !m.first_ready && !may_be_called && !r.session_ended && r.has_state;
    // A seat moves the link from the record into Online::room_link, so while seated it has to be
    // looked up there.
    const vfnet::RoomLink* link = r.link ? r.link.get() : r.seated ? o.room_link.get() : nullptr;
    // Needs both halves: a relay was offered, yet the link has no relay text. A lobby that offers
    // none doesn't trigger the shorter retries.
    m.no_relay = link && link->relay_text().empty() && r.link_has_relay;
    const bool free = !change_pending && !r.called && r.has_state;
    bool between = false;
    if (r.seated)
        between = r.line_pos == 0 && r.table.result_sent_n == r.match_n && (r.phase == "READY" || r.phase == "DECIDED");
    else if (r.line_pos == 0)
        between = !(both && r.seat_token != r.ended_token);
    else if (r.line_pos > 0)
        between = m.first_ready && !r.watcher && !r.session_ended;
    // Idle is enough for the ordinary interval. The second way lets a player who keeps playing,
    // and so is hardly ever idle, still get a relay between matches.
    m.go = m.idle || (m.no_relay && free && between);
    return m;
}

}  // namespace

// Returns milliseconds, while the setting is in seconds. Unset or empty gives 18000000, five
// hours; "60" gives 60000; "2", or text that isn't a number, is raised to the 5 second floor.
double room2_regather_interval(const char* env) {
    if (!env || !*env)
        return 18000000;
    return std::max(5.0, std::atof(env)) * 1000;
}

// Drops just the new link. The link in use isn't touched, so the player stays reachable at the
// addresses the lobby already has.
void Online::room2_regather_failed(const std::string& reason) {
    room2_log("Rooms 2: the room's link not gathered again (" + reason + "): the one before kept, tried again in 10 min");
    regather_link.reset();
    regather_told = false;
    if (room2)
        room2->table.regather_not_before = now_ms + 600000;
}

// One pass of a state machine meant to be called repeatedly: the presence of regather_link, the
// job, the fetch and regather_told say which stage it is in. A stage that isn't finished returns
// at once, so nothing here blocks.
void Online::room2_regather() {
    if (!room2 || room2->enter_state != 2)
        return;
    Room2& r = *room2;
    Room2Table& t = r.table;
    const Moment m = moment(*this);
    const double interval = room2_regather_ms;
    if (!regather_link) {
        double wait = interval;
        // Without a relay the wait doubles from at most 3 minutes: 3, 6, 12, then 24 for each
        // later try. A shorter configured interval replaces the 3 minutes as the base.
        if (m.no_relay)
            wait = std::pow(2.0, std::min(t.regather_tries, 3)) * std::min(wait, 180000.0);
        if (!m.go || now_ms - r.link_gathered_at < wait || now_ms < t.regather_not_before || room2_gather_job)
            return;
        // Set before the port is opened, so a port that fails to open is tried again after a
        // minute and not on every pass.
        t.regather_not_before = now_ms + 60000;
        auto link = std::make_unique<vfnet::RoomLink>();
        link->state->allow_loopback = is_local_lobby_url(lobby_base);
        std::string port_error;
        if (!link->open_port(port_error)) {
            room2_log("Rooms 2: the room's link not gathered again (" + port_error + ")");
            return;
        }
        link->state->relay_only = settings.hide_ip;
        regather_link = std::move(link);
        regather_told = false;
        auto job = std::make_shared<Job>();
        // Shared by this object and the worker, so the job outlives whichever lets go first.
        room2_gather_job = job;
        auto fn = gather(lobby_base, offer_body());
        // done is set after fn has written its results, and the main side reads them after seeing
        // done. The worker then drops fn and its share of the job itself.
        if (!start_counted_thread([job, fn = std::move(fn)]() mutable {
                fn(*job);
                job->done.exchange(true);
                fn = nullptr;
                job.reset();
            })) {
            // With no worker to finish it, the job is marked done here; otherwise later passes
            // would wait for it without end.
            job->error = "couldn't start a thread";
            job->done.exchange(true);
        }
        const std::string since = whole((now_ms - r.link_gathered_at) / 60000);
        if (m.no_relay) {
            // Counted before the next wait is worked out, so the log names the coming one: the
            // first try sets the count to 1 and announces 6 minutes at the default interval.
            ++t.regather_tries;
            const double next = std::pow(2.0, std::min(t.regather_tries, 3)) * std::min(interval, 180000.0) / 60000;
            room2_log("Rooms 2: the room's link has no relay: gathered again for one (try " +
                      std::to_string(t.regather_tries) + ", " + since + " min since the last" +
                      (r.seated                                            ? ", at the table between matches"
                       : m.first_ready && !r.watcher && !r.session_ended ? ", next in line"
                                                                           : "") +
                      "; if it has none, the next in " + whole(next) + " min)");
        } else {
            room2_log("Rooms 2: the room's link gathered again (" + since + " min since the last)");
        }
        return;
    }
    // Running. 1. Drain.
    while (regather_link->receive(room2_datagram)) {
    }
    // 2. The gather job.
    if (room2_gather_job) {
        if (!room2_gather_job->done.load())
            return;
        std::shared_ptr<Job> j = std::move(room2_gather_job);
        room2_gather_job.reset();
        if (j->status == 0) {
            room2_regather_failed("the lobby wasn't reached");
            return;
        }
        if (!j->stun_server.empty())
            regather_link->set_stun_server(j->stun_server);
        if (!j->relay_address.empty())
            regather_link->set_relay(j->relay_address, j->relay_user, j->relay_credential);
        r.link_has_relay = !j->relay_address.empty();
    }
    // 3. Told: swap when no seat uses the old link.
    if (regather_told) {
        // While seated, r.link is empty because the match owns the link, so the new one waits here
        // or is picked up by room2_take_seat().
        if (!r.seated && r.link) {
            // Read before the move, which leaves regather_link empty.
            const bool relayed = !regather_link->relay_text().empty();
            r.link = std::move(regather_link);
            regather_told = false;
            r.link_gathered_at = now_ms;
            room2_log("Rooms 2: the room's link gathered again: in use");
            if (relayed)
                t.regather_tries = 0;
        }
        return;
    }
    // 4. The re-enter answer.
    if (regather_fetch) {
        if (!regather_fetch->done.load())
            return;
        // Copied first, because the fetch is released on the next line. Clearing it also unblocks
        // room2_take_seat(), which waits while a fetch is out.
        const Room2Answer a{regather_fetch->status, regather_fetch->body, regather_fetch->error};
        regather_fetch.reset();
        json::value v;
        const bool parsed = json::parse(a.body, v);
        if (parsed && a.status == 410) {
            room2_out_of_room(v.member("why").text());
            return;
        }
        const std::string error_text = v.member("error").text();
        // Other 404 answers don't prove that the room is closed; they fall through to the ordinary
        // failure and the 10 minute wait.
        if (parsed && a.status == 404 && (error_text == "no_room" || error_text == "off")) {
            room2_out_of_room("closed");
            return;
        }
        const std::string mid = v.member("mid").text();
        const std::string mkey = v.member("mkey").text();
        if (parsed && a.status == 200 && is_token(mid, 0) && is_token(mkey, 32)) {
            // A different mid means the lobby made a new member. Queued operations, the sequence
            // number and the socket belong to the old one, so they are dropped, and the socket may
            // be opened again at once.
            if (mid != r.mid) {
                room2_log("Rooms 2: this membership was gone at the lobby: the new one (member " + mid +
                          ", at the line's back) taken");
                r.mid = mid;
                r.mkey = mkey;
                r.pending.clear();
                r.last_seq = -1;
                r.last_state_at = -1e18;
                if (r.socket)
                    release_on_thread(std::move(r.socket));
                r.socket.reset();
                r.socket_open_at = 0;
                r.socket_retry_at = now_ms;
                room2_save_place();
            }
            // Set before the state is taken, since that state may offer a seat and
            // room2_take_seat() accepts a told link alone.
            regather_told = true;
            room2_log("Rooms 2: the room's link gathered again: " + join_comma(regather_link->local_candidates()) +
                      ", relay " + (regather_link->relay_text().empty() ? "none" : "yes") + "; the lobby told");
            room2_take_state(v.member("state"), regather_sent_at);
            // Taking the state can end the room, so it is checked again. The nested call goes
            // straight to the swap stage and returns there, so it doesn't recurse further.
            if (room2)
                room2_regather();
            return;
        }
        room2_regather_failed(a.status != 0 ? "the lobby said " + std::to_string(a.status) : a.error);
        return;
    }
    // 5. Ready: tell the lobby at a good moment.
    if (!regather_link->state->binding_done || regather_link->state->relay_state == 1)
        return;
    // The link was made relay-only, so without a relay it has no address that could be told under
    // this setting.
    if (settings.hide_ip && regather_link->relay_text().empty()) {
        room2_regather_failed("Hide my IP: the relay didn't answer");
        return;
    }
    // Gathering took time and the player may have been called or seated since, so the moment is
    // judged again before the addresses change.
    if (!m.go)
        return;
    // The body names the new link's addresses.
    const std::string body = room2_link_body(regather_link, ",\"caps\":[],\"rb\":6,\"code\":" + json_quote(r.code) +
                                                                ",\"mid\":" + json_quote(r.mid) +
                                                                ",\"mkey\":" + json_quote(r.mkey));
    regather_fetch = fetch("POST", lobby_url("/v2/room/enter"), body, 10000, room2_answer_cap);
    // Handed to room2_take_state() with the answer, so the state is dated by when it was asked for
    // and not by when it arrived.
    regather_sent_at = now_ms;
}
