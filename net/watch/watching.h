#pragma once
// The watcher's side of the conversation with the lobby, as decisions on
// plain state: what the seen answer changes, when to ask again, when the
// players' next match is taken up, when a watch ends and why, the live
// feed's fallbacks and the status line. The online service holds the
// requests and sockets and acts on what these return; nothing here waits or
// talks to the network.
#include <cstdint>
#include <string>
#include <string_view>

#include "net/watch/viewer.h"

namespace vfnet::watch {

struct Watching {
    uint64_t watch_match = 0;  // the match being watched; 0 = none yet
    uint64_t lobby_match = 0;  // the players' current match as the lobby named it
    bool live = true;
    bool random_match = false;
    int32_t watchers = 0;
    int32_t out_of_step_count = 0;
    bool lobby_has_no_more = false;
    uint32_t known_frames_seen = 0;
    double frames_grew_ms = 0;
    double seen_next_ms = -1e18;
    double watch_start_ms = 0;
    double match_found_ms = 0;
    double lobby_contact_ms = 0;
    double over_since_ms = 0;
    bool caught_up = false;
    bool ws_off = false;  // the WebSocket was refused: the stream only (kept by begin)
    double stream_retry_ms = 0;
    double stats_ms = -1e18;  // the last status line
};

// A watch ends, or goes back to the start of its match.
enum class Verdict {
    none,
    lobby_gone,  // no lobby answer for more than 20 s
    off,         // watching isn't available
    full,
    busy,
    nothing,       // no such match before any was found
    none_started,  // no match, or no start, within two minutes
    restart,       // out of step the first time: the same match from its start
    out_of_step,   // the second time
    failed,        // the viewer's own reason
    match_over,    // looked over for 45 s
};

// A new watch at now (the feed's refusal is kept: only a stop clears it).
void begin(Watching& w, double now);

// The answer to /v1/watch/seen; status 0 is no answer. viewer may be null.
// release_stream is set when the lobby says the match isn't live.
Verdict take_seen_answer(Watching& w, Viewer* viewer, int status, std::string_view body, double now,
                         bool& release_stream);
// A text message on the watch WebSocket: "watchers", "random" and "match"
// as in the seen answer; true when it says watching is off.
bool take_socket_text(Watching& w, std::string_view text);
// When to send the next seen request, from now.
double next_seen_at(const Watching& w, const Viewer* viewer, double now);

// The lobby has no more frames and the last ones stopped for the delay and a second.
bool between_matches(const Watching& w, const Viewer& v, double now);
// Notes the viewer's known-frame count growing.
void note_growth(Watching& w, const Viewer* viewer, double now);
// Whether the players' next match is to be taken up now.
bool take_up_next(const Watching& w, const Viewer* viewer, double now);
// It was: the watch moves to lobby_match.
void took_up(Watching& w, double now);

// After the steps above: ends, restarts or goes on by the viewer's state.
// viewer may be null (no match found yet).
Verdict judge(Watching& w, const Viewer* viewer, double now);

// The live feed's ends. The WebSocket: refused at its upgrade (not 101),
// never tried again in this watch; open and then ended, tried again in 3 s.
// The stream: again in 60 s after a 429, else in 3 s.
void socket_ended(Watching& w, int upgrade_status, double now);
void stream_ended(Watching& w, int status, double now);
// A feed may be opened now (with neither one open).
bool may_open_feed(const Watching& w, const Viewer& v, double now);

// The periodic status line once caught up, at most every 10 s; empty when
// not due.
std::string status_line(Watching& w, const Viewer& v, double now);

// Watching a table from a Rooms 2 room's line: the frames' progress as the
// room rules judge it.
struct RoomWatch {
    uint32_t progress_frames = 0;
    double progress_ms = 0;
    uint32_t room_frames = 0;
    double room_frames_ms = 0;
};
struct RoomStep {
    bool let_go = false;   // the viewer goes: the stream released, the viewer destroyed
    bool give_up = false;  // no frame caught up in 30 s: the watch ends (ROOM2_WATCH_FAILED)
    std::string line;      // the log line of either, without "online: "
};
// One frame of the room's rules; room_state is the room's state text
// ("PLAYING", "CONNECTING", ...). After a let-go, watch_match is 0 (the
// lobby's current match from its start) when a playing match stalled, else
// the lobby's match (wait for a new one); the caller drops the viewer before
// the 30-second rule, which this runs as on no viewer.
RoomStep room_step(Watching& w, RoomWatch& r, const Viewer* viewer, const std::string& room_state, double now,
                   const std::string& code_text);

// Which status text the menus show.
enum class Status { none, looking, getting, starting, catching_up, buffering, between, on };
Status status_of(const Watching& w, const Viewer* viewer, double now, int& pct);

}  // namespace vfnet::watch
