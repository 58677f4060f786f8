// The match session's three builds: hosting by address, joining by address
// and a peer the lobby found.
#include <algorithm>
#include <cstdlib>

#include "net/vf4/boot_block.h"
#include "online/online.h"

namespace {

enum Path { host_by_address = 0, join_by_address = 1, lobby_peer = 2 };

vfnet::Session::Config session_config(const OnlineSettings& s) {
    vfnet::Session::Config c;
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

Online::PeerIdentity Online::make_peer_identity() {
    adapter.sent_identity = adapter.own_identity();
    adapter.sent_screen_shape = adapter.screen_shape;
    PeerIdentity id = local;
    id.version = session_protocol;
    id.identity = adapter.sent_identity;
    return id;
}

void Online::start_session(bool host_side) {
    is_host = host_side;
    build_session(lobby_peer);
}

void Online::build_session(int path) {
    if (path != join_by_address && adapter.pause_front_end)
        adapter.pause_front_end();
    if (path == lobby_peer) {
        const char* at = std::getenv("VF4_TEST_DESYNC_AT");
        if (at && *at && ++desync_sessions == 1) {
            adapter.desync_test_frame = std::max(std::atoi(at), 1);
            online_log("(test) this session's desync check out of step from frame " +
                       std::to_string(adapter.desync_test_frame));
        } else {
            adapter.desync_test_frame = 0;
        }
    }
    vfnet::Session::Config config = session_config(settings);
    if (path == lobby_peer) {
        config.session_id = lobby_session_id;
        if (room2) {
            // The side that holds the table waits less for its challenger.
            const bool holds = room2->holder == (is_host ? "a" : "b");
            config.handshake_ms = holds ? 25000 : 50000;
            room2_send_op("connecting", ",\"n\":" + std::to_string(room2->match_n), false, room2->match_n);
        }
    } else {
        local.name = player_name_or_default(*this, settings.name);
        accept_protocol({});
    }
    vfnet::watch::wait_done(watch_snapper);
    adapter.is_player_one = is_host;
    vfnet::Link* base = path == lobby_peer ? static_cast<vfnet::Link*>(room_link.get()) : direct_link.get();
    vfnet::Link* link = wrap_test_links(base);
    const PeerIdentity identity = make_peer_identity();
    std::vector<std::uint8_t> block;
    if (is_host) {
        if (boot_block_source)
            block = boot_block_source();
        else if (board)
            vf4net::host_boot_block(block, *board, adapter.screen_shape, adapter.dural_off ? 0 : adapter.dural_sides,
                                    adapter.red_face, adapter.stage_rule, adapter.card_texts,
                                    adapter.card_text_language, adapter.ranking_rule);
    }
    session.reset();
    session = std::make_unique<vfnet::Session>(link, game, identity, config, is_host, std::move(block));
    session->log = [this](const std::string& line) { online_log(line); };
}
