// The status line that the menus and the overlay show while online play is
// set up, and the overlay's "next" cell in a Rooms 2 room. Readers only.
#include <cstdlib>

#include "net/room_link.h"
#include "online/online.h"
#include "online/online_text.h"
#include "online/play_texts.h"
#include "ui/overlay/net_overlay.h"

namespace {

using namespace play_text;

std::string text_with(tr::text t, std::string_view name, std::string_view value) {
    return tr::format(t, {{name, value}});
}

}  // namespace

// The order of the tests is the order of precedence: watching, then the ping check, then the lobby
// phase, then the mode of a session without a lobby match. An empty string means there is nothing
// to show.
std::string online_match::Runner::status_text() const {
    if (o.mode == online_mode::watching)
        return calls.watch_status();
    const bool relay = o.room_link && o.room_link->through_relay();
    // The name can come out empty before the other side is known, which is why the branches below
    // have a wording without one.
    const std::string name = o.session && !o.session->peer_identity.empty() ? calls.their_name()
                                                                         : normalise_player_name(o.peer_name);
    const bool started = o.session && o.session->starting();
    if (o.lobby_matched) {
        // tick() puts off begin_match() while the ping is measured, so the lobby phase is still
        // set at that point. Testing this first keeps the phase's line from covering it.
        if (o.ping_check) {
            if (name.empty())
                return tr::str({relay ? ST_CHECKING_PING_ANON_RELAY : ST_CHECKING_PING_ANON});
            return text_with({relay ? ST_CHECKING_PING_RELAY : ST_CHECKING_PING}, "name", name);
        }
        switch (o.lobby_phase) {
        case lobby_phases::gathering:
            return tr::str({ST_GETTING_READY});
        case lobby_phases::opening:
            return tr::str({ST_OPENING_ROOM});
        case lobby_phases::room_open:
            if (o.quick_match)
                return name.empty() ? tr::str({ST_CONNECTING_OPPONENT}) : text_with({ST_CONNECTING_TO}, "name", name);
            return tr::str({SEND_THE_CODE});
        case lobby_phases::joining: {
            const std::string code = o.room_code_text();
            // A place in the queue wins over the wait for a room to reopen, and that wait wins
            // over the plain search line.
            if (o.queue_position > 0)
                return tr::format({IN_LINE}, {{"code", code},
                                              {"n", std::to_string(o.queue_position)},
                                              {"of", std::to_string(o.queue_size)}});
            // The wait is a deadline on the clock tick() sets; once now_ms reaches it, the line
            // falls back to finding the room.
            if (o.join_wait_until_ms > o.now_ms) {
                const std::string who = normalise_player_name(o.rematch_peer_name);
                if (!who.empty())
                    return tr::format({ST_WAITING_REOPEN}, {{"name", who}, {"code", code}});
                return text_with({ST_WAITING_HOST_REOPEN}, "code", code);
            }
            return text_with({ST_FINDING_ROOM}, "code", code);
        }
        case lobby_phases::searching: {
            // A pending notice takes the place of the search line. begin_match() clears it, so it
            // doesn't outlast the search.
            if (o.notice.id >= 0 || !o.notice.literal.empty())
                return tr::render(o.notice, tr::current_language());
            // One is taken off the count shown: a pool of 5 reads as 4. Below 2 the number would
            // be 0 or less, so the line without a number is used.
            const int pool = o.pool_players;
            if (pool < 2)
                return tr::str({ST_LOOKING});
            return text_with({ST_LOOKING_N}, "n", std::to_string(pool - 1));
        }
        case lobby_phases::peer_given:
            // The furthest stage is tested first: starting, then connected, then still connecting.
            if (o.session && started)
                return tr::str({relay ? ST_STARTING_RELAY : ST_STARTING});
            if (o.session && o.room_link && o.room_link->state && o.room_link->state->relay_state == 2) {
                if (name.empty())
                    return tr::str({relay ? ST_CONNECTED_READY_ANON_RELAY : ST_CONNECTED_READY_ANON});
                return text_with({relay ? ST_CONNECTED_READY_RELAY : ST_CONNECTED_READY}, "name", name);
            }
            return name.empty() ? tr::str({ST_CONNECTING_OTHER}) : text_with({ST_CONNECTING_TO}, "name", name);
        // Other phases fall through to the lines chosen by mode.
        default:
            break;
        }
    }
    if (!o.session)
        return {};
    switch (o.mode) {
    case 3:
        return text_with({ST_PLAYING}, "name", name);
    case 2:
        if (started)
            return tr::str({ST_STARTING});
        if (!name.empty())
            return text_with({ST_GETTING_SETTINGS}, "name", name);
        // With no name yet, the address fills the name's place in the text.
        return text_with({ST_CONNECTING_TO}, "name", peer_address);
    case 1:
        if (!name.empty())
            return text_with({ST_JOINING_YOU}, "name", name);
        return tr::str({ST_WAITING_PLAYER});
    default:
        return {};
    }
}

// The room's line stands for its member list: the called place when the
// lobby names one, else the first READY member; this player is next when
// called, or when READY in the line with no READY member ahead.
void online_match::Runner::room2_next_label() {
    // Without a room state the overlay keeps whatever it was last given.
    if (!o.room2 || !o.room2->has_state)
        return;
    const Room2& r = *o.room2;
    const auto size = static_cast<std::int32_t>(r.line.size());
    std::string name;
    // Positions in the line count from 1, so call_pos 3 reads entry 2. A position of 0 or past the
    // end falls back to the first ready member.
    if (r.has_call && r.call_pos >= 1 && r.call_pos <= size) {
        name = r.line[static_cast<std::size_t>(r.call_pos - 1)].name;
    } else {
        for (const auto& m : r.line)
            if (m.ready) {
                name = m.name;
                break;
            }
    }
    ui::NetStats& stats = ui::net_stats();
    // This is written even when no name was found, which clears the one from an earlier call.
    stats.next_name = name;
    bool me = false;
    // The range test on line_pos also guards the indexing below.
    if (!name.empty() && r.line_pos >= 1 && r.line_pos <= size) {
        if (r.called) {
            me = true;
        } else if (r.line[static_cast<std::size_t>(r.line_pos - 1)].ready) {
            me = true;
            // Only the entries ahead are checked: at line_pos 3 those are 0 and 1, and at line_pos
            // 1 there are none, so a ready player stays next.
            for (std::int32_t i = 0; i + 1 < r.line_pos; ++i)
                if (r.line[static_cast<std::size_t>(i)].ready)
                    me = false;
        }
    }
    stats.next_is_me = me;
}
