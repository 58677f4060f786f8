#pragma once
// Spectating: publishing the running match for watchers (the feed, the
// push slots, the snapshot parts for late watchers) and watching one by
// its code (the live stream, the frames, the snapshot download, the pace).
// It owns the feed's and the slots' bookkeeping, the watcher's requests and
// the snapshot shortcut's state; what the overlay and the menus read (the
// publication, the viewer, the watch record, the room rules' progress)
// stays on the online object. The pure decisions are net/watch/'s. It may
// call the coordinator's operations in Calls (the stop, the lobby's
// requests and room socket, the session's protocol check), nothing else.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings/settings.h"
#include "net/http/http.h"
#include "net/link.h"
#include "net/room_link.h"
#include "net/session.h"
#include "net/vf4/probes.h"
#include "net/watch/live_stream.h"
#include "net/watch/pace.h"
#include "net/watch/publish.h"
#include "net/watch/watching.h"
#include "online/lobby/lobby_requests.h"
#include "online/lobby/room_row.h"
#include "online/rooms2/room2_record.h"
#include "online/rooms2/room2_table.h"
#include "ui/tr.h"
#include "online/watch/snap_posts.h"
#include "online/watch/watch_posts.h"

class Online;
struct OnlineParts;
namespace json {
struct value;
}

namespace online_watch {

using Fetch = LobbyFetch;
using Job = LobbyJob;
using Room2 = Room2Record;
using PeerIdentity = vfnet::PeerIdentity;

// What Spectating calls outside itself; the online object answers, reaching
// the other parts for it.
class Calls {
public:
    virtual bool accept_protocol(const std::string& text) = 0;
    virtual std::shared_ptr<Fetch> fetch(const std::string& method, const std::string& url, std::string body,
                                         int timeout_ms, std::size_t cap) = 0;
    virtual std::string lobby_url(std::string_view path) const = 0;
    virtual bool room_socket_poll(HttpAnswerOut& answer) = 0;
    virtual void stop(bool keep_record = false, int farewell = 0) = 0;
    virtual std::string their_name() const = 0;

protected:
    ~Calls() = default;
};

// The values of snap_state: the snapshot shortcut of a late watcher.
namespace snap_states {
enum : std::int32_t { not_asked = 0, asked = 1, downloading = 2, settled = 3, pending = 4 };
}

// Spectating's own state: private to it (tests reach it through OnlineParts).
struct State {
    WatchPost watch_posts[2];
    std::shared_ptr<vfnet::http::Socket> watch_feed;
    bool watch_feed_off = false;
    bool watch_feed_waiting = false;
    double watch_feed_sent_ms = 0;
    vfnet::watch::Payload watch_feed_payload;
    std::shared_ptr<Fetch> watch_count_fetch;
    SnapPost snapshot_slots[2];
    std::int32_t logged_sent = 0, logged_let_go = 0, logged_let_go_pace = 0;
    vfnet::watch::Pace watch_pace{[] { return vfnet::steady_ms(); }};
    std::string watcher_id;
    std::shared_ptr<Fetch> seen_fetch;
    std::shared_ptr<Fetch> frames_fetch;
    std::string frames_kind;
    std::shared_ptr<vfnet::http::Socket> watch_socket;
    double watch_ws_data_ms = 0;
    std::shared_ptr<vfnet::watch::LiveStream> stream;
    std::shared_ptr<Fetch> snap_fetch;
    std::shared_ptr<SnapGet> snap_get;
    std::int32_t snap_state = snap_states::not_asked;
    double snap_asked_ms = 0;
    double snap_next_ms = 0;
    std::int32_t snap_frame = -1;
    bool snap_off = false;
};

class Spectating : private State {
public:
    Spectating(Online& online, Calls& coordinator) : o(online), calls(coordinator) {}
    Spectating(const Spectating&) = delete;
    Spectating& operator=(const Spectating&) = delete;

    void watch(const std::string& code);
    void release_stream_on_thread();
    // Online::stop's part.
    void stop_watching();
    void watch_failed(const tr::line& line);
    bool load_watch_start(const vfnet::watch::StartInfo& record, tr::line& error_out);
    // The pace in the per-field step while watching: true when it ran a frame.
    bool watch_step();
    void watch_poll();
    tr::line watch_status_line() const;  // empty unless watching
    // In the current language.
    std::string watch_status() const;
    bool watch_live() const;
    // push_poll's part answers, parts out, let-go and sent lines.
    void snapshot_parts_poll();
    void get_snapshot(const std::string& path, std::int64_t frame);
    // watch_poll's asking steps; false when the watch went on without them.
    void snapshot_poll();
    void publish_watch();
    // After each field of a published match: the inputs, hashes and score.
    void publish_step();
    bool take_quota_answer(const vfnet::watch::PushAnswer& answer);
    // Reads one push answer; true after a quota answer (push_poll returns).
    bool take_watch_answer(const vfnet::watch::Payload& sent, double sent_ms, const std::string& text, bool round_trip,
                           bool& accepted);
    // The match's end: the pushes in flight given up, then the final push.
    void end_publishing();
    // Online::stop's part: defaults, slots and feed let go.
    void stop_publishing();
    void push_poll();

    // Online::reset_room_state's part: both snapshot slots emptied.
    void empty_snapshot_slots();

private:
    friend struct ::OnlineParts;
    Online& o;
    Calls& calls;
};

}  // namespace online_watch
