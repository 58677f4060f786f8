// Where the lobby is: the base address of an attempt and its checks.
#include <cstdlib>

#include "app/settings/settings.h"
#include "online/lobby/lobby_requests.h"
#include "ui/text_ids.h"

#ifndef QV_DEFAULT_LOBBY
#define QV_DEFAULT_LOBBY ""
#endif

std::string lobby_base_url() {
    const char* env = std::getenv("VF_LOBBY");
    // A VF_LOBBY that is set but empty counts as unset and falls back to the built-in default.
    std::string base = env && *env ? env : QV_DEFAULT_LOBBY;
    // Request paths such as /v1/online bring their own leading slash, so all trailing ones go:
    // "base//" becomes "base".
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

bool is_local_lobby_url(std::string_view url) {
    for (std::string_view head : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
        if (url.substr(0, head.size()) != head)
            continue;
        // The host name must end right here: after the scheme, localhost and localhost:8080 pass,
        // localhost.example does not.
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
        error_out = tr::make_line(tr::text{tr::ids::NO_LOBBY});
        return false;
    }
    // rfind at position 0 is a starts-with test. Plain http gets through only with a loopback
    // host.
    if (base.rfind("https://", 0) != 0 && !is_local_lobby_url(base)) {
        error_out = tr::make_line(tr::text{tr::ids::LOBBY_NOT_HTTPS});
        return false;
    }
    return true;
}
