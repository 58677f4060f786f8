// Entering a room: the start, the gather job, the create and enter bodies
// and the lobby's answer with its fall-backs to the older room kinds.
#include <cmath>
#include <cstdio>

#include "online/online.h"
#include "online/online_text.h"
#include "online/online_texts.h"
#include "online/rooms2/room2.h"

namespace {

tr::line literal(std::string text) { return tr::make_line(std::move(text)); }
tr::line text_line(online_text::Id id) { return tr::make_line(tr::text{id}); }

// Only letters, digits and + - . _, at most 40 of them.
std::string version_text(const std::string& text) {
    // The text comes from the lobby and ends up in a line shown to the player, so other characters
    // are dropped and not replaced: "1.2 <b>" becomes "1.2b".
    std::string out;
    for (char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
                        c == '-' || c == '.' || c == '_';
        if (ok && out.size() < 40)
            out.push_back(c);
    }
    return out;
}

}  // namespace

// extra is pasted in before the closing brace, so it must be empty or start with a comma. Without
// a room the three values are empty strings.
std::string Online::room2_member_body(const std::string& extra) const {
    const Room2* r = room2.get();
    return "{\"code\":" + json_quote(r ? r->code : std::string()) + ",\"mid\":" + json_quote(r ? r->mid : std::string()) +
           ",\"mkey\":" + json_quote(r ? r->mkey : std::string()) + extra + "}";
}

// True means only that the gathering of addresses has begun; the lobby's verdict comes later, in
// room2_enter_answer. On false, error_out says why.
bool Online::room2_enter(const OnlineSettings& from, const std::string& code, bool create, tr::line& error_out) {
    if (local.game.empty()) {
        error_out = text_line(online_text::ONLINE_NOT_READY);
        return false;
    }
    start_reset(create ? 7 : 8, false, from, true);
    error_phase = 0;
    room2_retry_code = create ? std::string() : code;
    if (!take_lobby_base(error_out))
        return false;
    // Built in a local pointer and handed to room2 only once the port is open, so a failure here
    // leaves no half-made room behind.
    auto r = std::make_unique<Room2>();
    r->code = create ? std::string() : code;
    r->creating = create;
    r->link = std::make_unique<vfnet::RoomLink>();
    // Loopback addresses are allowed only when the lobby itself runs locally.
    r->link->state->allow_loopback = is_local_lobby_url(lobby_base);
    std::string port_error;
    if (!r->link->open_port(port_error)) {
        error_out = literal(port_error);
        return false;
    }
    r->link->state->relay_only = settings.hide_ip;
    local.name = clean_online_name(player_name_or_default(*this, settings.name));
    // Shows the creator's own rules until the lobby sends its copy. lobby_rules_valid isn't set
    // here, because these aren't the lobby's word yet.
    if (create) {
        r->has_rules = true;
        r->rule_side = settings.rule_side;
        r->rule_dural = settings.rule_dural;
        r->rule_stage = settings.rule_stage;
        r->rule_change = settings.rule_change;
        r->rule_max = settings.rule_max_players;
        r->rule_ranking = settings.rule_ranking;
        r->rule_custom = false;
    }
    room2 = std::move(r);
    room_code = room2->code;
    // Requests and retries of an earlier room go, so their answers can't be applied to this one.
    room2_requests.clear();
    room2_settings_retries.clear();
    room2_enter_fetch.reset();
    // This object and the worker share the job, so it lives until both have let go, even if
    // room2_gather_job is replaced meanwhile.
    auto job = std::make_shared<Job>();
    room2_gather_job = job;
    auto fn = gather(lobby_base, offer_body());
    if (!start_counted_thread([job, fn = std::move(fn)]() mutable {
            fn(*job);
            // done is set after the work, so whoever sees it set finds the results complete. The
            // worker then drops its function and its share of the job itself.
            job->done.exchange(true);
            fn = nullptr;
            job.reset();
        })) {
        // With no thread the job is finished at once with an error, so this failure takes the same
        // path as a failed gathering, and the call still returns true.
        job->error = "couldn't start a thread";
        job->done.exchange(true);
    }
    room2_log("Rooms 2: " + (create ? std::string("creating a room") : "entering room " + room_code_text()) +
              ": getting ready (" + local.version + ")");
    return true;
}

bool Online::room2_join_code(const OnlineSettings& from, const std::string& typed, tr::line& error_out,
                             bool from_watch) {
    // Checked after normalising, so what counts is the six characters left and not how the code
    // was typed.
    const std::string code = normalise_code(typed);
    if (code.size() != 6) {
        error_out = text_line(online_text::CODE_BAD);
        return false;
    }
    if (!room2_enter(from, code, false, error_out))
        return false;
    // Can be set only now, since room2_enter makes the room. It chooses the fall-back in
    // room2_enter_answer: join_code for a watcher, room2_peek otherwise.
    room2->from_watch = from_watch;
    return true;
}

std::string Online::room2_enter_body() {
    Room2& r = *room2;
    // The text starts with a comma because it is a tail for candidates_body, not a JSON object of
    // its own.
    std::string f = ",\"caps\":[],\"rb\":6";
    if (r.creating) {
        // Zero and negative values both go out as not listed.
        f += std::string(",\"listed\":") + (settings.room_listed > 0 ? "true" : "false");
        if (!settings.room_name.empty())
            f += ",\"room\":" + json_quote(settings.room_name);
        if (!build_text.empty())
            f += ",\"build\":" + json_quote(build_text);
        auto b = [](bool v) { return v ? "true" : "false"; };
        f += std::string(",\"rules\":{\"side\":") + b(settings.rule_side) + ",\"dural\":" + b(settings.rule_dural) +
             ",\"custom\":false,\"max\":" + std::to_string(settings.rule_max_players) +
             ",\"stage\":" + b(settings.rule_stage) + ",\"change\":" + b(settings.rule_change) +
             ",\"ranking\":" + std::to_string(settings.rule_ranking) + "}";
    } else {
        f += ",\"code\":" + json_quote(r.code);
        Room2Place kept;
        // The kept membership is used only for the same room, when under 12 hours old and with
        // well-formed keys. In any other case the player enters as a new member.
        if (!room2_path.empty() && room2_read_place(room2_path, kept) && kept.code == r.code) {
            const double age = room2_wall_ms() - kept.written_ms;
            if (age < 43200000.0 && room2_is_member_id(kept.mid) && is_token(kept.mkey, 32)) {
                f += ",\"mid\":" + json_quote(kept.mid) + ",\"mkey\":" + json_quote(kept.mkey);
                r.asked_back = true;
                // The dash that stands for no owner fails this test, so owner_key is left alone.
                if (is_token(kept.owner, 32))
                    r.owner_key = kept.owner;
                // A line from far ahead (a clock set wrong when it was written)
                // passes too; its minutes do not fit an integer.
                char minutes[64];
                // 150000 ms gives 2. Adding 0.0 turns the negative zero that trunc makes of a
                // small negative age into plain 0, which would otherwise print as "-0".
                std::snprintf(minutes, sizeof minutes, "%.0f", std::trunc(age / 60000.0) + 0.0);
                room2_log("Rooms 2: a membership of this room from before (made " + std::string(minutes) +
                          " min ago): asking for it back");
            }
        }
    }
    return room2_link_body(room2->link, f);
}

std::string Online::room2_link_body(std::unique_ptr<vfnet::RoomLink>& link, const std::string& tail) {
    // The room's link stands in for the online object's while the offer
    // names its addresses.
    std::swap(room_link, link);
    std::string body = candidates_body(tail);
    // Both pointers must be swapped back before returning, or the room would be left without its
    // own link.
    std::swap(room_link, link);
    return body;
}

// Three ways out: a lobby or room of the older kind goes to the older calls, a full answer makes
// this player a member, and anything else drops the room with an error line.
void Online::room2_enter_answer(const Room2Answer& a) {
    Room2& r = *room2;
    json::value v;
    const bool parsed = json::parse(a.body, v) && v.kind == json::kind_object;
    const std::string e = parsed ? room2_log_text(v.member("error").text()) : std::string();
    // A 404 whose body isn't a JSON object counts as a lobby that doesn't know this request. One
    // with another word, such as "no_room", is a real refusal and goes to the error line.
    const bool off_or_bad = a.status == 404 && (e == "off" || e == "bad" || !parsed);
    if (r.creating && (a.status == 400 || off_or_bad)) {
        room2_log("Rooms 2: not at this lobby (" + std::to_string(a.status) + (e.empty() ? "" : " " + e) +
                  "): a room as before");
        room2.reset();
        tr::line why;
        if (!host_code(settings, {}, why)) {
            error = why;
            messages.push_back({2, why});
        }
        return;
    }
    if (!r.creating && (off_or_bad || (a.status == 412 && e == "room_version"))) {
        // Copied before the reset, because r refers to the room that is about to be destroyed.
        const std::string code = r.code;
        const bool from_watch = r.from_watch;
        room2_log(a.status == 412 ? "Rooms 2: " + code_text(code) + " is a room as before: joining it that way"
                                  : "Rooms 2: " + code_text(code) + " not a Rooms 2 room here: as Enter code");
        room2.reset();
        tr::line why;
        if (!(from_watch ? join_code(settings, code, false, why) : room2_peek(code, why))) {
            error = why;
            messages.push_back({2, why});
        }
        return;
    }
    const std::string mid = v.member("mid").text();
    const std::string mkey = v.member("mkey").text();
    const std::string code = v.member("code").text();
    // Every part must be well formed; a 200 with a bad id, key or code is treated as an error
    // below.
    if (a.status == 200 && parsed && room2_is_member_id(mid) && is_token(mkey, 32) && is_room_code(code)) {
        r.code = code;
        room_code = code;
        r.mid = mid;
        r.mkey = mkey;
        const std::string owner = v.member("owner_key").text();
        // If the answer has no owner key, one read from the kept file by room2_enter_body stays.
        if (is_token(owner, 32))
            r.owner_key = owner;
        const std::string wid = v.member("wid").text();
        r.watch_code = is_room_code(wid) ? wid : std::string();
        r.back = room2_true(v.member("back"));
        r.enter_state = 2;
        r.poll_sent_at = now_ms;
        r.poll_at = now_ms + 10000;
        // Saved only after the code, ids and owner key are in place, so the file holds the new
        // membership.
        room2_save_place();
        room2_log("Rooms 2: " + std::string(r.creating ? "created room " : r.back ? "back in room " : "in room ") +
                  room_code_text() + " (member " + r.mid + ")" + (r.back ? ": its place kept from before" : "") +
                  (r.watch_code.empty() ? ", its matches not watchable" : ""));
        // The last step, because taking a state may end the room and leave r dangling. It is dated
        // by when the enter request was sent.
        room2_take_state(v.member("state"), room2_enter_sent_at);
        return;
    }
    // Later tests replace the line with a more exact one, so their order matters: the version text
    // for a returning member wins over the general and the update lines. room_code must still be
    // set here, as the line names it.
    tr::line line = lobby_error_line({a.status, a.body}, room_code_text(), local.version, local.game);
    if (r.creating)
        line = tr::make_line(tr::text{online_text::COULDNT_OPEN_ROOM_WHY}, {{"why", line}});
    if (!r.creating && e == "full")
        line = text_line(online_text::ROOM2_ROOM_FULL);
    if (a.status == 412 && e == "version" && room2_true(v.member("update")))
        line = text_line(online_text::ROOM2_NEEDS_UPDATE);
    if (r.asked_back && a.status == 412 && e == "version") {
        const std::string theirs = version_text(v.member("host_version").text());
        if (!theirs.empty())
            line = tr::make_line(tr::text{online_text::ROOM2_OPPONENT_VERSION},
                                 {{"theirs", literal(theirs)}, {"mine", literal(local.version)}});
    }
    room2_log("Rooms 2: " + tr::render(line, 0));
    room2.reset();
    room_code.clear();
    error = line;
    error_phase = 4;
    messages.push_back({2, line});
}

bool Online::room2_peek(const std::string& typed, tr::line& error_out) {
    const std::string code = normalise_code(typed);
    // Checked before stop(), so a mistyped code doesn't end what is running. Past this point a
    // failure returns with it already stopped.
    if (code.size() != 6) {
        error_out = text_line(online_text::CODE_BAD);
        return false;
    }
    ++attempt;
    stop();
    last_match = LastMatch{};
    error = tr::line{};
    error_phase = 0;
    take_settings(settings);
    if (!take_lobby_base(error_out))
        return false;
    room_code = code;
    peek_code = code;
    start_kind = 2;
    mode = 2;
    lobby_phase = 4;
    lobby_matched = true;
    peek_fetch = fetch("POST", lobby_url("/v1/peek"), "{\"code\":" + json_quote(code) + "}", 8000, 4096);
    online_log("the code " + room_code_text() + ": asking the lobby what it is");
    return true;
}
