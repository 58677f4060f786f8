#pragma once
// The host's two snapshot-part requests, each keeping a client of its own,
// and a late watcher's snapshot download. A part's request thread holds its
// own references to the slot's record and client, so a slot emptied while
// the part is on its way (a session build, a stop) tears the client down
// only after that request.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "net/http/http.h"
#include "net/packet.h"
#include "net/watch/snapshot.h"
#include "online/lobby/lobby_requests.h"

struct SnapPost {
    std::shared_ptr<LobbyFetch> request;  // null when the slot is free
    std::shared_ptr<vfnet::http::Client> client;  // made on first use and kept
    std::uint32_t index = 0;
    std::uint32_t count = 0;
    std::uint32_t frame = 0;
    std::uint64_t id = 0;
    vfnet::Bytes bytes;
    double sent_ms = 0;
};

// Posts the slot's bytes to url (20,000 ms) on a counted thread.
void post_snap_part(SnapPost& slot, const std::string& url);

// Drops the slot's request and client, its numbers and bytes.
void empty_snap_slot(SnapPost& slot);

struct SnapGet {
    std::atomic<bool> done{false};  // raised last
    std::int32_t status = 0;
    bool ok = false;
    std::uint64_t bytes = 0;
    vfnet::watch::Snapshot snapshot;
};

// Downloads and unpacks url into get on a counted thread; the state's
// length must lie in min_state..max_state.
void start_snap_get(const std::shared_ptr<SnapGet>& get, const std::string& url, std::uint64_t min_state,
                    std::uint64_t max_state);
