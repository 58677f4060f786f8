/*
 * Starts the transfers of snapshot parts and of a watcher's download on other threads, so the
 * caller polls the slot's request or the SnapGet's done flag for the end.
 */
#include "online/watch/snap_posts.h"

#include <limits>

void post_snap_part(SnapPost& slot, const std::string& url) {
    slot.request = post_on_client(slot.client, url, std::string(slot.bytes.begin(), slot.bytes.end()), 20000);
}

void empty_snap_slot(SnapPost& slot) {
    slot.request.reset();
    if (slot.client)
        release_on_thread(std::move(slot.client));
    slot.client.reset();
    slot.index = slot.count = slot.frame = 0;
    slot.id = 0;
    // Swapping with a temporary gives up the buffer itself, not just its contents.
    vfnet::Bytes().swap(slot.bytes);
}

void start_snap_get(const std::shared_ptr<SnapGet>& get, const std::string& url, std::uint64_t min_state,
                    std::uint64_t max_state) {
    const bool started = start_counted_thread([get, url, min_state, max_state] {
        vfnet::http::Result r;
        vfnet::http::request(r, "GET", url, {}, 60000, 16781312);
        get->status = r.status;
        get->bytes = r.body.size();
        get->ok = r.status == 200 &&
                  vfnet::watch::read_snapshot(reinterpret_cast<const unsigned char*>(r.body.data()), r.body.size(),
                                              min_state, max_state, get->snapshot);
        if (!get->ok)
            get->snapshot = {};
        // Raised after the other fields are written, so a reader that sees it finds them complete.
        get->done.exchange(true);
    });
    // No thread will report, so done is raised here with ok still false.
    if (!started)
        get->done.exchange(true);
}
