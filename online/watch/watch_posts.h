#pragma once
// The host's HTTPS push slots for watchers: each slot keeps a client of its
// own, so that its posts reuse one connection. The request thread holds its
// own references to the slot's record and client, so a slot that is let go
// (a stop, the match's end) never tears its client down under a running
// transfer: the last reference goes on a worker thread once it has ended.
#include <memory>
#include <string>

#include "net/http/http.h"
#include "net/watch/publish.h"
#include "online/lobby/lobby_requests.h"

struct WatchPost {
    std::shared_ptr<LobbyFetch> request;  // null when the slot is free
    vfnet::watch::Payload payload;
    std::shared_ptr<vfnet::http::Client> client;  // made on first use and kept
    double sent_ms = 0;
};

// Posts the slot's payload to url (3,000 ms) on a counted thread.
void post_watch_slot(WatchPost& slot, const std::string& url, double now_ms);

// Drops the slot's request and hands its client to a release thread.
void let_go_watch_slot(WatchPost& slot);
