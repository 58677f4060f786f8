// The match session's three builds: hosting by address, joining by address
// and a peer the lobby found.
#include <algorithm>
#include <cstdlib>

#include "net/vf4/boot_block.h"
#include "online/online.h"

namespace {

// build_session takes these as a plain int. Only lobby_peer uses the room link and the lobby's
// session id; the other two use the direct link.
enum Path { host_by_address = 0, join_by_address = 1, lobby_peer = 2 };

vfnet::Session::Config session_config(const OnlineSettings& s) {
    vfnet::Session::Config c;
    // A negative setting means the default of 2. 0 is kept as no delay, and anything above 10
    // becomes 10.
    c.input_delay = s.input_delay < 0 ? 2 : std::min(s.input_delay, 10);
    c.max_rollback = 7;
    c.hash_interval = 120;
    c.frame_ms = 17.38400004450304;
    c.interrupted_ms = 1000;
    c.lost_ms = 8000;
    c.handshake_ms = 15000;
    c.max_settings_bytes = 4194304;
    c.use_sync_threshold = true;
    c.session_id = 0;
    c.sync_threshold = 2.5;
    return c;
}

}  // namespace

Online::PeerIdentity online_match::Runner::make_peer_identity() {
    // The identity and screen shape are stored as they are sent, and the returned copy is filled
    // from the stored identity, so a later change to the adapter's own values doesn't alter the
    // record of what the peer was told.
    o.adapter.sent_identity = o.adapter.own_identity();
    o.adapter.sent_screen_shape = o.adapter.screen_shape;
    PeerIdentity id = o.local;
    id.version = o.session_protocol;
    id.identity = o.adapter.sent_identity;
    return id;
}

void online_match::Runner::start_session(bool host_side) {
    // The side must be set first: build_session reads it for the handshake time, the player number
    // and the boot block.
    o.is_host = host_side;
    build_session(lobby_peer);
}

void online_match::Runner::build_session(int path) {
    if (path != join_by_address && o.adapter.pause_front_end)
        o.adapter.pause_front_end();
    if (path == lobby_peer) {
        const char* at = std::getenv("VF4_TEST_DESYNC_AT");
        // The counter moves only when the variable is set, so just the first lobby session of the
        // run is put out of step. Text that isn't a number becomes frame 1.
        if (at && *at && ++desync_sessions == 1) {
            o.adapter.desync_test_frame = std::max(std::atoi(at), 1);
            o.online_log("(test) this session's desync check out of step from frame " +
                       std::to_string(o.adapter.desync_test_frame));
        } else {
            o.adapter.desync_test_frame = 0;
        }
    }
    vfnet::Session::Config config = session_config(o.settings);
    if (path == lobby_peer) {
        config.session_id = o.lobby_session_id;
        if (o.room2) {
            // The side that holds the table waits less for its challenger.
            const bool holds = o.room2->holder == (o.is_host ? "a" : "b");
            config.handshake_ms = holds ? 25000 : 50000;
            calls.room2_send_op("connecting", ",\"n\":" + std::to_string(o.room2->match_n), false, o.room2->match_n);
        }
    } else {
        // The name has to be in o.local before make_peer_identity copies it.
        o.local.name = player_name_or_default(o, o.settings.name);
        accept_protocol({});
    }
    vfnet::watch::wait_done(o.watch_snapper);
    o.adapter.is_player_one = o.is_host;
    vfnet::Link* base = path == lobby_peer ? static_cast<vfnet::Link*>(o.room_link.get()) : direct_link.get();
    vfnet::Link* link = wrap_test_links(base);
    const PeerIdentity identity = make_peer_identity();
    std::vector<std::uint8_t> block;
    // Only the host fills the block, from the source function if there is one and otherwise from
    // the board. The guest passes it empty.
    if (o.is_host) {
        if (o.boot_block_source)
            block = o.boot_block_source();
        else if (o.board)
            vf4net::host_boot_block(block, *o.board, o.adapter.screen_shape, o.adapter.dural_off ? 0 : o.adapter.dural_sides,
                                    o.adapter.red_face, o.adapter.stage_rule, o.adapter.card_texts,
                                    o.adapter.card_text_language, o.adapter.ranking_rule);
    }
    // The old session is destroyed before the new one is built; assignment alone would have both
    // alive at once.
    o.session.reset();
    o.session = std::make_unique<vfnet::Session>(link, o.game, identity, config, o.is_host, std::move(block));
    o.session->log = [this](const std::string& line) { o.online_log(line); };
}
