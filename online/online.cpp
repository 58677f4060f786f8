#include "online/online.h"

#include <cstdio>
#include <cstdlib>

#include "net/link.h"
#include "net/room_link.h"
#include "net/session.h"
#include "online/online_hub.h"
#include "online/online_text.h"

namespace {

void to_standard_error(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

}  // namespace

Online::Online(naomi2::Board* b, std::string room2_file)
    : adapter(b),
      board(b),
      log_sink(to_standard_error),
      hub(std::make_unique<Hub>(*this)),
      lobby_part(*this, *hub),
      match_part(*this, *hub),
      rooms2_part(*this, *hub, std::move(room2_file)),
      watch_part(*this, *hub) {
    room2_regather_ms = room2_regather_interval(std::getenv("OMBREL_ROOM2_REGATHER_S"));
}

// The session and the links go before the adapter, which the session names as its game.
Online::~Online() {
    // A room's socket may block as it closes: it goes on a thread of its own.
    if (room2 && room2->socket)
        release_on_thread(std::move(room2->socket));
    reset_room_state();
    room_socket.reset();
    match_part.release_links();
}

void Online::start_reset(std::int32_t kind, bool host, const OnlineSettings& from, bool keep_country) {
    ++attempt;
    stop();
    if (room2)
        room2_leave();
    last_match = LastMatch{};
    error = tr::line{};
    notice = tr::line{};
    peer_name.clear();
    random_ticket.clear();
    if (!keep_country)
        own_country.clear();
    their_country.clear();
    quick_match = false;
    start_kind = kind;
    join_wait_until_ms = 0;
    take_settings(from);
    is_host = host;
    auto_delay = settings.input_delay < 0;
    auto_delay_logged = false;
}

void Online::reset_room_state() {
    // The snapshot job may be reading the session's ring: it lets go first.
    vfnet::watch::wait_done(watch_snapper);
    watch_part.empty_snapshot_slots();
    session.reset();
}

void Online::shutdown() {
    ++attempt;
    stop();
    if (room2)
        room2_leave();
}

std::string Online::their_name() const {
    if (!session)
        return {};
    std::string name = normalise_player_name(session->peer_name);
    if (name.empty())
        name = normalise_player_name(peer_name);
    if (!name.empty())
        return name;
    return is_host ? "PLAYER 2" : "PLAYER 1";
}
