// Publishing the running match for watchers: the start, the kept inputs and
// hashes each field, and the pushes each frame over the feed WebSocket or
// two HTTPS slots; the guest's watcher count; a lasting room's keep-alive.
// Nothing here waits on the network, and no failure disturbs the match.
#include <algorithm>
#include <cstdio>

#include "app/json/json.h"
#include "net/vf4/boot_block.h"
#include "online/online.h"
#include "online/online_text.h"

namespace {

std::string hex16(std::uint64_t v) {
    char b[17];
    std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(v));
    return b;
}

}  // namespace

void Online::publish_watch() {
    if (!session)
        return;
    vfnet::watch::StartInfo start;
    start.id = vfnet::watch::new_id();
    start.info.game = local.game;
    start.info.terms = session_protocol;
    start.info.content = hex16(local.rom);
    start.info.build = local.version;
    start.info.p1 = normalise_player_name(local.name);
    start.info.c1 = own_country;
    start.info.p2 = their_name();
    start.info.c2 = their_country;
    start.boot = session->settings;
    // Only a boot block of the expected size and magic is prepared for watchers.
    vf4net::append_watch_tail(start.boot, adapter.match_screen_shape, adapter.card_state_in_trailer != 0,
                              adapter.colour_items, adapter.side_texts[0], adapter.side_texts[1]);
    vfnet::watch::wait_done(watch_snapper);
    logged_sent = 0;
    const double every = watch_publish.every_ms, give_up = watch_publish.give_up_ms;
    watch_publish = {};
    watch_publish.every_ms = every;
    watch_publish.give_up_ms = give_up;
    watch_publish.start = std::move(start);
    watch_publish.on = true;
    watch_publish.last_ok_ms = now_ms;
    online_log("this match may be watched: watch code " + watch_code_text());
}

void Online::publish_step() {
    vfnet::watch::Publication& p = watch_publish;
    if (!p.on || p.gave_up || !session)
        return;
    vfnet::watch::keep_input(p, *session);
    if (game)
        vfnet::watch::Snapper::start(watch_snapper, *session, *game, p.start.id, now_ms);
    auto byte = [](std::uint32_t v) { return static_cast<std::uint8_t>(std::min<std::uint32_t>(v, 255)); };
    p.score = {byte(live_rounds.match_wins[0]), byte(live_rounds.match_wins[1]), byte(live_rounds.rounds_counted_1),
               byte(live_rounds.rounds_counted_2)};
    p.flags = 0;
}

bool Online::take_quota_answer(const vfnet::watch::PushAnswer& answer) {
    if (!answer.off)
        return false;
    online_log("watching: the lobby takes no more matches this month: this one isn't sent (it goes on)");
    watch_publish = {};
    if (watch_feed)
        release_on_thread(std::move(watch_feed));
    watch_feed.reset();
    watch_feed_off = true;
    watch_feed_waiting = false;
    return true;
}

bool Online::take_watch_answer(const vfnet::watch::Payload& sent, double sent_ms, const std::string& text,
                               bool round_trip, bool& accepted) {
    const vfnet::watch::PushAnswer a = vfnet::watch::read_push_answer(text);
    accepted = vfnet::watch::apply_push_answer(watch_publish, watch_snapper, sent, sent_ms, a, now_ms, round_trip);
    return take_quota_answer(a);
}

void Online::end_publishing() {
    vfnet::watch::Publication& p = watch_publish;
    if (!p.on)
        return;
    for (WatchPost& slot : watch_posts) {
        if (!slot.request)
            continue;
        vfnet::watch::drop_push(p, now_ms);
        let_go_watch_slot(slot);
    }
    // A record waiting on the feed is given up too: the feed goes with the
    // match, and the final push must not wait behind it.
    if (watch_feed_waiting)
        vfnet::watch::drop_push(p, now_ms);
    watch_feed_waiting = false;
    p.flags |= 1;
    p.every_ms = 0;
    // A fire-and-forget request, counted like every farewell: the quit gives
    // it its time, so the watchers of a host who quits hear "match over".
    vfnet::watch::Payload last;
    if (vfnet::watch::push_payload(p, last, now_ms))
        start_detached_thread(lobby_url(std::string(last.kind == 1 ? "/v1/watch/start" : "/v1/watch/push") +
                                        "?w=" + watch_code + "&k=" + watch_key),
                              std::string(last.bytes.begin(), last.bytes.end()));
}

void Online::stop_publishing() {
    watch_publish = {};
    for (WatchPost& slot : watch_posts) {
        let_go_watch_slot(slot);
        slot = {};
    }
    if (watch_feed)
        release_on_thread(std::move(watch_feed));
    watch_feed.reset();
    watch_feed_off = watch_feed_waiting = false;
    watch_count_fetch.reset();
    watch_count = -1;
}

void Online::push_poll() {
    const double now = now_ms;
    vfnet::watch::Publication& p = watch_publish;
    // 1. The HTTPS push answers.
    for (WatchPost& slot : watch_posts) {
        if (!slot.request || !slot.request->done.load())
            continue;
        const bool answered = slot.request->status == 200;
        bool accepted = false;
        const bool quota =
            take_watch_answer(slot.payload, slot.sent_ms, answered ? slot.request->body : std::string(), answered, accepted);
        if (!quota && !accepted && p.gave_up)
            online_log("watching: the lobby wasn't reached for a minute: this match can't be watched any more (it goes on)");
        slot.request.reset();
        if (quota)
            return;
    }
    // 2. A lasting room during its match: the room socket kept open (drained,
    // its events dropped, opened again when it closes), and the keep-alive
    // while it is not connected.
    if (room_persists && is_host && mode == 3 && !room_key.empty()) {
        if (!quick_match && !room_socket_off) {
            HttpAnswerOut dropped;
            while (room_socket_poll(dropped)) {
            }
        }
        if ((!room_socket || room_socket->state() != vfnet::http::Socket::open) && now >= room_alive_ms) {
            room_alive_ms = now + 15000;
            start_detached_thread(lobby_url("/v1/hold"),
                                  "{\"code\":" + json_quote(room_code) + ",\"key\":" + json_quote(room_key) + "}");
        }
    }
    // 3-6. Snapshot parts for late watchers.
    snapshot_parts_poll();
    // 7. The feed, opened once per publication.
    if (p.on && !p.gave_up && !watch_code.empty() && !watch_feed && !watch_feed_off) {
        watch_feed = std::make_shared<vfnet::http::Socket>();
        watch_feed->start(lobby_url("/v1/watch/feed?w=" + watch_code + "&k=" + watch_key));
    }
    // 8. Over the feed, one record at a time.
    if (watch_feed) {
        const int st = watch_feed->state();
        vfnet::http::Message m;
        while (watch_feed && watch_feed->take(m)) {
            if (m.binary)
                continue;
            const vfnet::watch::PushAnswer a = vfnet::watch::read_push_answer(m.text);
            if (!a.parsed) {
                if (watch_feed_waiting) {
                    vfnet::watch::take_push_answer(p, watch_feed_payload.kind, watch_feed_payload.last_hash_frame,
                                                   false, 0, 0, now);
                    watch_feed_waiting = false;
                }
                continue;
            }
            if (a.snap)
                watch_snapper.wanted = true;
            if (a.wake) {
                p.every_ms = vfnet::watch::every_from(a);
                continue;
            }
            if (!watch_feed_waiting)
                continue;
            watch_feed_waiting = false;
            bool accepted = false;
            if (take_watch_answer(watch_feed_payload, watch_feed_sent_ms, m.text, true, accepted))
                return;
        }
        std::string reason;
        if (st == vfnet::http::Socket::ended)
            reason = "closed (" + watch_feed->end_text() + ")";
        else if (watch_feed_waiting && now - watch_feed_sent_ms > 3000)
            reason = "too slow";
        if (reason.empty()) {
            if (st == vfnet::http::Socket::open && !watch_feed_waiting &&
                vfnet::watch::push_payload(p, watch_feed_payload, now)) {
                watch_feed->send(std::string(watch_feed_payload.bytes.begin(), watch_feed_payload.bytes.end()), true);
                watch_feed_waiting = true;
                watch_feed_sent_ms = now;
            }
            return;
        }
        online_log("watching: the host's WebSocket " + reason + ": sending over HTTPS");
        if (watch_feed_waiting)
            vfnet::watch::drop_push(p, now);
        watch_feed_waiting = false;
        release_on_thread(std::move(watch_feed));
        watch_feed.reset();
        watch_feed_off = true;
    }
    // 9. The HTTPS pushes, in the first free slot that gets a record.
    for (WatchPost& slot : watch_posts) {
        if (slot.request)
            continue;
        if (!vfnet::watch::push_payload(p, slot.payload, now))
            continue;
        const char* path = slot.payload.kind == 1 ? "/v1/watch/start" : "/v1/watch/push";
        post_watch_slot(slot, lobby_url(std::string(path) + "?w=" + watch_code + "&k=" + watch_key), now);
        break;
    }
    // 10. The guest's watcher count, while the overlay shows the figures.
    if (!is_host && !watch_code.empty() && mode == 3) {
        if (watch_count_fetch && watch_count_fetch->done.load()) {
            json::value v;
            if (watch_count_fetch->status == 200 && json::parse(watch_count_fetch->body, v) &&
                v.member("watchers").kind == json::kind_number)
                watch_count = static_cast<std::int32_t>(std::clamp(v.member("watchers").number, 0.0, 1e7));
            watch_count_fetch.reset();
        }
        if (!watch_count_fetch && now >= watch_count_next_ms && now - stats_shown_ms < 2000) {
            watch_count_next_ms = now + 60000;
            watch_count_fetch = fetch("GET", lobby_url("/v1/watch/count?w=" + watch_code), "", 5000, 4096);
        }
    }
}
