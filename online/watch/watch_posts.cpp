/*
 * Posts a slot's payload and lets a slot go. Each post gets its own copy of the bytes, apart from
 * the slot's payload.
 */
#include "online/watch/watch_posts.h"

void post_watch_slot(WatchPost& slot, const std::string& url, double now_ms) {
    slot.sent_ms = now_ms;
    slot.request = post_on_client(slot.client, url,
                                  std::string(slot.payload.bytes.begin(), slot.payload.bytes.end()), 3000);
}

void let_go_watch_slot(WatchPost& slot) {
    slot.request.reset();
    if (slot.client)
        release_on_thread(std::move(slot.client));
    slot.client.reset();
}
