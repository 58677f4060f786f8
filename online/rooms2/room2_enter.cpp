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

std::string online_rooms2::Client::room2_member_body(const std::string& extra) const {
    const Room2* r = o.room2.get();
    return "{\"code\":" + json_quote(r ? r->code : std::string()) + ",\"mid\":" + json_quote(r ? r->mid : std::string()) +
           ",\"mkey\":" + json_quote(r ? r->mkey : std::string()) + extra + "}";
}

bool online_rooms2::Client::room2_enter(const OnlineSettings& from, const std::string& code, bool create, tr::line& error_out) {
    if (o.local.game.empty()) {
        error_out = text_line(online_text::ONLINE_NOT_READY);
        return false;
    }
    calls.start_reset(create ? 7 : 8, false, from, true);
    o.error_phase = lobby_phases::none;
    o.room2_retry_code = create ? std::string() : code;
    if (!calls.take_lobby_base(error_out))
        return false;
    auto r = std::make_unique<Room2>();
    r->code = create ? std::string() : code;
    r->creating = create;
    r->link = std::make_unique<vfnet::RoomLink>();
    r->link->state->allow_loopback = is_local_lobby_url(o.lobby_base);
    std::string port_error;
    if (!r->link->open_port(port_error)) {
        error_out = literal(port_error);
        return false;
    }
    r->link->state->relay_only = o.settings.hide_ip;
    o.local.name = clean_online_name(player_name_or_default(o, o.settings.name));
    if (create) {
        r->has_rules = true;
        r->rule_side = o.settings.rule_side;
        r->rule_dural = o.settings.rule_dural;
        r->rule_stage = o.settings.rule_stage;
        r->rule_change = o.settings.rule_change;
        r->rule_max = o.settings.rule_max_players;
        r->rule_ranking = o.settings.rule_ranking;
        r->rule_custom = false;
    }
    o.room2 = std::move(r);
    o.room_code = o.room2->code;
    room2_requests.clear();
    room2_settings_retries.clear();
    room2_enter_fetch.reset();
    auto job = std::make_shared<Job>();
    room2_gather_job = job;
    auto fn = calls.gather(o.lobby_base, calls.offer_body());
    if (!start_counted_thread([job, fn = std::move(fn)]() mutable {
            fn(*job);
            job->done.exchange(true);
            fn = nullptr;
            job.reset();
        })) {
        job->error = "couldn't start a thread";
        job->done.exchange(true);
    }
    room2_log("Rooms 2: " + (create ? std::string("creating a room") : "entering room " + o.room_code_text()) +
              ": getting ready (" + o.local.version + ")");
    return true;
}

bool online_rooms2::Client::room2_join_code(const OnlineSettings& from, const std::string& typed, tr::line& error_out,
                             bool from_watch) {
    const std::string code = normalise_code(typed);
    if (code.size() != 6) {
        error_out = text_line(online_text::CODE_BAD);
        return false;
    }
    if (!room2_enter(from, code, false, error_out))
        return false;
    o.room2->from_watch = from_watch;
    return true;
}

std::string online_rooms2::Client::room2_enter_body() {
    Room2& r = *o.room2;
    std::string f = ",\"caps\":[],\"rb\":6";
    if (r.creating) {
        f += std::string(",\"listed\":") + (o.settings.room_listed > 0 ? "true" : "false");
        if (!o.settings.room_name.empty())
            f += ",\"room\":" + json_quote(o.settings.room_name);
        if (!build_text.empty())
            f += ",\"build\":" + json_quote(build_text);
        auto b = [](bool v) { return v ? "true" : "false"; };
        f += std::string(",\"rules\":{\"side\":") + b(o.settings.rule_side) + ",\"dural\":" + b(o.settings.rule_dural) +
             ",\"custom\":false,\"max\":" + std::to_string(o.settings.rule_max_players) +
             ",\"stage\":" + b(o.settings.rule_stage) + ",\"change\":" + b(o.settings.rule_change) +
             ",\"ranking\":" + std::to_string(o.settings.rule_ranking) + "}";
    } else {
        f += ",\"code\":" + json_quote(r.code);
        Room2Place kept;
        if (!room2_path.empty() && room2_read_place(room2_path, kept) && kept.code == r.code) {
            const double age = room2_wall_ms() - kept.written_ms;
            if (age < 43200000.0 && room2_is_member_id(kept.mid) && is_token(kept.mkey, 32)) {
                f += ",\"mid\":" + json_quote(kept.mid) + ",\"mkey\":" + json_quote(kept.mkey);
                r.asked_back = true;
                if (is_token(kept.owner, 32))
                    r.owner_key = kept.owner;
                // A line from far ahead (a clock set wrong when it was written)
                // passes too; its minutes do not fit an integer.
                char minutes[64];
                std::snprintf(minutes, sizeof minutes, "%.0f", std::trunc(age / 60000.0) + 0.0);
                room2_log("Rooms 2: a membership of this room from before (made " + std::string(minutes) +
                          " min ago): asking for it back");
            }
        }
    }
    return room2_link_body(o.room2->link, f);
}

std::string online_rooms2::Client::room2_link_body(std::unique_ptr<vfnet::RoomLink>& link, const std::string& tail) {
    // The room's link stands in for the online object's while the offer
    // names its addresses.
    std::swap(o.room_link, link);
    std::string body = calls.candidates_body(tail);
    std::swap(o.room_link, link);
    return body;
}

void online_rooms2::Client::room2_enter_answer(const Room2Answer& a) {
    Room2& r = *o.room2;
    json::value v;
    const bool parsed = json::parse(a.body, v) && v.kind == json::kind_object;
    const std::string e = parsed ? room2_log_text(v.member("error").text()) : std::string();
    const bool off_or_bad = a.status == 404 && (e == "off" || e == "bad" || !parsed);
    if (r.creating && (a.status == 400 || off_or_bad)) {
        room2_log("Rooms 2: not at this lobby (" + std::to_string(a.status) + (e.empty() ? "" : " " + e) +
                  "): a room as before");
        o.room2.reset();
        tr::line why;
        if (!calls.host_code(o.settings, {}, why)) {
            o.error = why;
            o.messages.push_back({online_message::failure, why});
        }
        return;
    }
    if (!r.creating && (off_or_bad || (a.status == 412 && e == "room_version"))) {
        const std::string code = r.code;
        const bool from_watch = r.from_watch;
        room2_log(a.status == 412 ? "Rooms 2: " + code_text(code) + " is a room as before: joining it that way"
                                  : "Rooms 2: " + code_text(code) + " not a Rooms 2 room here: as Enter code");
        o.room2.reset();
        tr::line why;
        if (!(from_watch ? calls.join_code(o.settings, code, false, why) : room2_peek(code, why))) {
            o.error = why;
            o.messages.push_back({online_message::failure, why});
        }
        return;
    }
    const std::string mid = v.member("mid").text();
    const std::string mkey = v.member("mkey").text();
    const std::string code = v.member("code").text();
    if (a.status == 200 && parsed && room2_is_member_id(mid) && is_token(mkey, 32) && is_room_code(code)) {
        r.code = code;
        o.room_code = code;
        r.mid = mid;
        r.mkey = mkey;
        const std::string owner = v.member("owner_key").text();
        if (is_token(owner, 32))
            r.owner_key = owner;
        const std::string wid = v.member("wid").text();
        r.watch_code = is_room_code(wid) ? wid : std::string();
        r.back = room2_true(v.member("back"));
        r.enter_state = 2;
        r.poll_sent_at = o.now_ms;
        r.poll_at = o.now_ms + 10000;
        room2_save_place();
        room2_log("Rooms 2: " + std::string(r.creating ? "created room " : r.back ? "back in room " : "in room ") +
                  o.room_code_text() + " (member " + r.mid + ")" + (r.back ? ": its place kept from before" : "") +
                  (r.watch_code.empty() ? ", its matches not watchable" : ""));
        room2_take_state(v.member("state"), room2_enter_sent_at);
        return;
    }
    tr::line line = lobby_error_line({a.status, a.body}, o.room_code_text(), o.local.version, o.local.game);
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
                                 {{"theirs", literal(theirs)}, {"mine", literal(o.local.version)}});
    }
    room2_log("Rooms 2: " + tr::render(line, 0));
    o.room2.reset();
    o.room_code.clear();
    o.error = line;
    o.error_phase = lobby_phases::joining;
    o.messages.push_back({online_message::failure, line});
}

bool online_rooms2::Client::room2_peek(const std::string& typed, tr::line& error_out) {
    const std::string code = normalise_code(typed);
    if (code.size() != 6) {
        error_out = text_line(online_text::CODE_BAD);
        return false;
    }
    ++o.attempt;
    calls.stop();
    o.last_match = Online::LastMatch{};
    o.error = tr::line{};
    o.error_phase = lobby_phases::none;
    o.take_settings(o.settings);
    if (!calls.take_lobby_base(error_out))
        return false;
    o.room_code = code;
    o.peek_code = code;
    o.start_kind = 2;
    o.mode = online_mode::joining;
    o.lobby_phase = lobby_phases::joining;
    o.lobby_matched = true;
    o.peek_fetch = calls.fetch("POST", calls.lobby_url("/v1/peek"), "{\"code\":" + json_quote(code) + "}", 8000, 4096);
    o.online_log("the code " + o.room_code_text() + ": asking the lobby what it is");
    return true;
}
