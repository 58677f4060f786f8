// What this side tells the lobby about itself: the short and the full
// offer, the gather job that finds the STUN server and asks for relays, and
// the random pool's count.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "app/json/json.h"
#include "online/online.h"

#ifndef QV_DEFAULT_STUN
#define QV_DEFAULT_STUN ""
#endif

namespace {

// Each unresolvable name costs a lookup on the job's thread, and the
// attempt waits for the job: a long list is cut here.
constexpr std::size_t most_relays = 8;

// Sixteen hex digits with leading zeros, so 255 becomes "00000000000000ff". JSON numbers are often
// read as doubles, which can't hold every 64-bit value, and a string avoids that.
std::string content_text(std::uint64_t rom) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(rom));
    return buf;
}

// Up to four dotted numbers at the start of the text.
int leading_dotted(std::string_view t, unsigned long v[4]) {
    std::size_t i = 0;
    int n = 0;
    while (n < 4) {
        const std::size_t start = i;
        unsigned long x = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9' && i - start < 10)
            x = x * 10 + unsigned(t[i++] - '0');
        if (i == start)
            return n;
        v[n++] = x;
        if (n < 4) {
            if (i >= t.size() || t[i] != '.')
                return n;
            ++i;
        }
    }
    return n;
}

// host and port as an address text through the resolver seam when set,
// else the system's; empty when the name does not resolve.
std::string look_up(const Online::Resolver& resolver, const std::string& host, int port) {
    if (host.empty())
        return {};
    if (!resolver)
        return vfnet::RoomLink::resolve(host, port);
    std::string numeric;
    std::uint16_t numeric_port = 0;
    // The port in the result is the one the resolver hands back, which may differ from the one
    // asked for.
    if (!resolver(host, static_cast<std::uint16_t>(port), true, numeric, numeric_port) || numeric.empty())
        return {};
    const std::string p = std::to_string(numeric_port);
    // A colon in the address means IPv6, which is put in brackets to keep the port apart: "::1"
    // with 3478 becomes "[::1]:3478".
    return numeric.find(':') != std::string::npos ? "[" + numeric + "]:" + p : numeric + ":" + p;
}

double steady_now_ms() {
    // Nanoseconds divided by 1e6 give milliseconds and keep the fraction.
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count()) /
           1e6;
}

}  // namespace

std::string default_stun_name() { return QV_DEFAULT_STUN; }

bool is_private_candidate(std::string_view text) {
    unsigned long v[4];
    if (leading_dotted(text, v) == 4)
        return v[0] == 10 || (v[0] == 172 && v[1] >= 16 && v[1] <= 31) || (v[0] == 192 && v[1] == 168) ||
               (v[0] == 169 && v[1] == 254);
    return text.size() >= 4 && text[0] == '[' && (text[1] == 'f' || text[1] == 'F') &&
           std::string_view("cdeCDE").find(text[2]) != std::string_view::npos;
}

bool is_watch_key(std::string_view text) {
    return text.size() == 32 &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// A value that isn't an array gives an empty list, and elements that aren't strings are left out,
// so positions may shift.
std::vector<std::string> json_strings(const json::value& v) {
    std::vector<std::string> out;
    if (v.kind == json::kind_array)
        for (const auto& e : v.items)
            if (e.kind == json::kind_string)
                out.push_back(e.str);
    return out;
}

// Sixteen hex digits fill the 64 bits, so later ones are ignored. Reading stops at the first other
// character: "1fz" gives 31. Empty text gives 0, the same as a token of zeros.
std::uint64_t token_value(std::string_view text) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < text.size() && i < 16; ++i) {
        const char c = text[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            break;
        v = v << 4 | std::uint64_t(d);
    }
    return v;
}

std::string Online::offer_body() const {
    return "{\"game\":" + json_quote(local.game) + ",\"version\":" + json_quote(local.version) +
           ",\"content\":" + json_quote(content_text(local.rom)) + "}";
}

// tail is put in just before the closing brace, so it must be empty or start with a comma. The
// brace has to stay the last character, because after_job cuts it off to add a ticket. Without a
// room_link the offer still goes out, with no addresses and an empty relay.
std::string Online::candidates_body(const std::string& tail) const {
    std::vector<std::string> cands;
    std::string relay;
    if (room_link) {
        cands = room_link->local_candidates();
        // For a quick match the private addresses are taken out of the offer, and the link's
        // masked LAN candidate, when it has one, is sent in their place.
        if (quick_match) {
            cands.erase(std::remove_if(cands.begin(), cands.end(),
                                       [](const std::string& c) { return is_private_candidate(c); }),
                        cands.end());
            const std::string masked = room_link->masked_lan_candidate();
            if (!masked.empty())
                cands.push_back(masked);
        }
        relay = room_link->relay_text();
    }
    std::string body = "{\"game\":" + json_quote(local.game) + ",\"version\":" + json_quote(local.version) +
                       ",\"content\":" + json_quote(content_text(local.rom)) + ",\"name\":" + json_quote(local.name) +
                       ",\"cands\":" + json_list(cands) + ",\"relay\":" + json_quote(relay) + ",\"watchable\":true";
    if (quick_match)
        body += std::string(",\"qm_listed\":") + (settings.quick_listed ? "true" : "false");
    return body + tail + "}";
}

// Returns the work for start_job to run. Everything it needs is captured by value, because it runs
// on another thread while this object goes on changing.
std::function<void(Online::Job&)> Online::gather(const std::string& base, const std::string& offer) const {
    return [base, offer, stun = stun_name, resolve = resolver](Job& j) {
        // Looked up before the request, so a STUN server can be known even when the lobby gives no
        // relay.
        j.stun_server = look_up(resolve, stun, 3478);
        vfnet::http::Result r;
        vfnet::http::request(r, "POST", base + "/v1/turn", offer, 8000, 65536);
        j.status = r.status;
        j.body = std::move(r.body);
        j.error = std::move(r.error);
        json::value v;
        if (j.status != 200 || !json::parse(j.body, v))
            return;
        j.country = v.member("country").text();
        const json::value& servers = v.member("servers");
        if (servers.kind != json::kind_array)
            return;
        // The first server whose name resolves is taken and the rest aren't looked up. If none
        // resolves, the job ends without a relay address.
        for (std::size_t i = 0; i < servers.items.size() && i < most_relays; ++i) {
            const json::value& s = servers.items[i];
            const json::value& p = s.member("port");
            // The clamp comes before the cast, since casting a double that doesn't fit an int is
            // undefined. 70000 becomes 65535, and a port that is missing or not a number becomes
            // 0.
            const int port = p.kind == json::kind_number && std::isfinite(p.number)
                                 ? static_cast<int>(std::clamp(p.number, 0.0, 65535.0))
                                 : 0;
            const std::string address = look_up(resolve, s.member("host").text(), port);
            if (address.empty())
                continue;
            j.relay_address = address;
            j.relay_user = s.member("username").text();
            j.relay_credential = s.member("credential").text();
            return;
        }
    };
}

// Returns the last known count at once. A refresh runs on its own thread, so its figure shows up
// in a later call. None starts while a room or search is on, while one is still out, or within 30
// seconds of the last.
std::int32_t Online::random_count(const OnlineSettings& from) {
    const double now = count_clock ? count_clock() : steady_now_ms();
    const std::string base = lobby_base_for(from);
    if (mode == 0 && !random_count_busy->load() && now - random_count_at_ms > 30000 && !local.game.empty() &&
        !base.empty() && base != "none") {
        // Noted at the start, so a request that fails also waits out the 30 seconds.
        random_count_at_ms = now;
        random_count_busy->exchange(true);
        // The thread gets references to the two shared values and not to this object, so it can
        // finish after the object is gone.
        auto state = random_count_state;
        auto busy = random_count_busy;
        const bool started = start_counted_thread([url = base + "/v1/random/count", body = offer_body(), state, busy] {
            vfnet::http::Result r;
            vfnet::http::request(r, "POST", url, body, 5000, 65536);
            json::value v;
            // NaN has to be refused here, because clamp would let it through to the integer cast.
            // A bad answer leaves the old count in place.
            if (r.status == 200 && json::parse(r.body, v) && v.member("players").kind == json::kind_number &&
                !std::isnan(v.member("players").number))
                state->exchange(static_cast<std::int32_t>(std::clamp(v.member("players").number, 0.0, 1000000.0)));
            busy->exchange(false);
        });
        // With no thread to clear it, the flag would block every later refresh.
        if (!started)
            random_count_busy->exchange(false);
    }
    return random_count_state->load();
}
