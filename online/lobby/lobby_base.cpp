// Where the lobby is, its checks, and the members that start lobby work.
#include <cstdlib>

#include "net/http/http.h"
#include "online/online.h"
#include "online/online_texts.h"

#ifndef QV_DEFAULT_LOBBY
#define QV_DEFAULT_LOBBY ""
#endif

std::string lobby_base_url() {
    const char* env = std::getenv("VF_LOBBY");
    std::string base = env && *env ? env : QV_DEFAULT_LOBBY;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

bool is_local_lobby_url(std::string_view url) {
    for (std::string_view head : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
        if (url.substr(0, head.size()) != head)
            continue;
        if (url.size() == head.size() || url[head.size()] == '/' || url[head.size()] == ':')
            return true;
    }
    return false;
}

std::string lobby_base_for(const OnlineSettings& settings) {
    return settings.lobby.empty() ? lobby_base_url() : settings.lobby;
}

bool check_lobby_base(const std::string& base, tr::line& error_out) {
    if (base.empty()) {
        error_out = tr::make_line(tr::text{online_text::NO_LOBBY});
        return false;
    }
    if (base.rfind("https://", 0) != 0 && !is_local_lobby_url(base)) {
        error_out = tr::make_line(tr::text{online_text::LOBBY_NOT_HTTPS});
        return false;
    }
    return true;
}

bool Online::take_lobby_base(tr::line& error_out) {
    lobby_base = lobby_base_for(settings);
    return check_lobby_base(lobby_base, error_out);
}

std::string Online::lobby_url(std::string_view path) const { return lobby_base + std::string(path); }

void Online::start_job(std::function<void(Job&)> fn) {
    auto j = std::make_shared<Job>();
    job = j;
    bool started = start_counted_thread([j, fn = std::move(fn)]() mutable {
        fn(*j);
        j->done.exchange(true);
        fn = nullptr;
        j.reset();
    });
    if (!started) {
        j->error = "couldn't start a thread";
        j->done.exchange(true);
    }
}

std::shared_ptr<Online::Fetch> Online::fetch(const std::string& method, const std::string& url, std::string body,
                                             int timeout_ms, std::size_t cap) {
    return start_fetch(method, url, std::move(body), timeout_ms, cap);
}

void Online::release_room_socket() {
    if (room_socket)
        release_on_thread(std::move(room_socket));
    room_socket.reset();
    room_socket_room.clear();
}
