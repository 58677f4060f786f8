/*
 * Posts a slot's payload on a counted thread through a client the slot keeps between posts, and
 * lets go of both client and request without blocking on the client's tear-down.
 */
#include "online/lobby/watch_posts.h"

void post_watch_slot(WatchPost& slot, const std::string& url, double now_ms) {
    if (!slot.client)
        slot.client = std::make_shared<vfnet::http::Client>();
    auto f = std::make_shared<LobbyFetch>();
    slot.request = f;
    slot.sent_ms = now_ms;
    // Copied, so the slot's payload may change while the request runs.
    std::string body(slot.payload.bytes.begin(), slot.payload.bytes.end());
    const bool started = start_counted_thread([f, client = slot.client, url, body = std::move(body)] {
        vfnet::http::Result r;
        client->request(r, "POST", url, body, 3000);
        f->status = r.status;
        f->body = std::move(r.body);
        f->error = std::move(r.error);
        f->done.exchange(true);
    });
    if (!started) {
        f->error = "couldn't start a thread";
        f->done.exchange(true);
    }
}

void let_go_watch_slot(WatchPost& slot) {
    // A worker still running keeps its own references to the record and the client, so it can
    // finish after the slot is emptied.
    slot.request.reset();
    if (slot.client)
        release_on_thread(std::move(slot.client));
    slot.client.reset();
}
