#include "online/online.h"

#include <cstdio>
#include <cstdlib>

#include "net/link.h"
#include "net/room_link.h"
#include "net/session.h"
#include "online/online_text.h"

namespace {

void to_standard_error(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

}  // namespace

Online::Online(naomi2::Board* b, std::string room2_file)
    : adapter(b), board(b), room2_path(std::move(room2_file)), log_sink(to_standard_error) {
    room2_regather_ms = room2_regather_interval(std::getenv("OMBREL_ROOM2_REGATHER_S"));
}

// The session and the links go before the adapter, which the session names as its game.
Online::~Online() {
    // A room's socket may block as it closes: it goes on a thread of its own.
    if (room2 && room2->socket)
        release_on_thread(std::move(room2->socket));
    reset_room_state();
    room_socket.reset();
    drop_link.reset();
    lag_link.reset();
    room_link.reset();
    direct_link.reset();
}

void Online::take_settings(const OnlineSettings& from) { settings = from; }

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
    for (SnapPost& slot : snapshot_slots)
        empty_snap_slot(slot);
    session.reset();
}

void Online::shutdown() {
    ++attempt;
    stop();
    if (room2)
        room2_leave();
}

std::string Online::normalise_code(std::string_view text) { return ::normalise_code(text); }
std::string Online::country_code(std::string_view text) { return ::country_code(text); }
std::string Online::room_code_text() const { return code_text(room_code); }
std::string Online::watch_code_text() const { return code_text(watch_code); }

void Online::online_log(std::string_view text) const { log_direct("online: " + redact_addresses(text)); }

void Online::log_direct(std::string_view line) const {
    if (log_sink)
        log_sink(std::string(line));
}

std::string player_name_or_default(const Online& online, const std::string& typed) {
    if (!normalise_player_name(typed).empty())
        return typed;
    return normalise_player_name(online.profile_name);
}
