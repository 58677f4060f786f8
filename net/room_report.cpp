// The lobby-matched link's path report for the log.
#include "net/room_link.h"

#include <cstdio>

namespace vfnet {

namespace {

// Turns the link's state and counters into one line of text for the log, with each address passed
// through a display function that hides it unless the caller gives another.
std::string seconds(double ms) {
    char buf[48];
    std::snprintf(buf, sizeof buf, " after %.1f s", ms / 1000);
    return buf;
}

}  // namespace

std::string RoomLink::hide_address(const std::string&) { return "(hidden)"; }

std::string RoomLink::path_text(const Display& given) const {
    // The conditional yields a temporary Display, which this reference keeps alive until the
    // function returns.
    const Display& display = given ? given : Display(hide_address);
    const State& s = *state;
    static const char* const kRelayWords[] = {"none", "still asking", "ready", "failed"};
    std::string out = "relay ";
    out += s.relay_state >= 0 && s.relay_state <= 3 ? kRelayWords[s.relay_state] : "none";
    if (s.upgraded_after_ms >= 0) {
        // After a return to the relay, target is the relayed way again and the direct address is
        // found in fallback.
        const Target& direct = s.reverted_after_ms >= 0 ? s.fallback : s.target;
        out += "; moved from the relay to " + display(direct.address) + seconds(s.upgraded_after_ms);
    }
    if (s.reverted_after_ms >= 0)
        out += "; the direct way went quiet: back on the relay" + seconds(s.reverted_after_ms);
    for (auto& e : s.relay_events)
        out += "; " + e.text + (e.address.empty() ? std::string() : display(e.address)) + e.detail;
    for (auto& [key, c] : s.counters) {
        // A key is one letter for the way, one separator and then the address: 'd' means direct,
        // anything else relayed. The two leading characters are cut before display.
        std::string address = key.substr(2);
        out += key[0] == 'd' ? "; to " : "; through this side's relay to ";
        // Addresses past the cap share one entry that names no address.
        out += address == "others" ? std::string("other addresses") : display(address);
        out += ": sent " + std::to_string(c.sent);
        if (c.send_failed != 0)
            out += " (" + std::to_string(c.send_failed) + " failed, error " + std::to_string(c.last_error) + ")";
        out += ", got " + std::to_string(c.got) + " and " + std::to_string(c.got_knocks) + " knocks";
    }
    // Shows the total count, while the list names just the senders that were kept.
    if (s.unexpected_count != 0) {
        out += "; " + std::to_string(s.unexpected_count) + " from no one expected (";
        for (size_t i = 0; i < s.unexpected_senders.size(); ++i)
            out += (i ? ", " : "") + display(s.unexpected_senders[i]);
        out += ")";
    }
    return out;
}

}  // namespace vfnet
