#pragma once
// Two online objects on FakeGames and the virtual clock, each run by the
// front end's field schedule (online_match::FieldPace) with changing
// words; one side's fields begin a second after the other's, as after a
// slow start. Shared by the time-sync test and bench/online_lead.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "online/pace/field_pace.h"
#include "tests/online/match_pair.h"

namespace qv::online_test {

struct LatePair {
    Pair pair;
    online_match::FieldPace host_pace, guest_pace;
    std::uint16_t host_carried = 0, guest_carried = 0;
    double both_playing_ms = -1;

    // Every 10 s of the match: the host's frame minus the guest's, and each
    // side's rollbacks so far.
    std::vector<std::int64_t> leads;
    std::vector<std::uint64_t> host_rollbacks, guest_rollbacks;

    // A link of 45-55 ms each way, so that both sides predict their peer's words.
    bool start() {
        net::RelayParams link;
        link.delay_ms = 45;
        link.jitter_ms = 10;
        return pair.start(&link);
    }

    void side(Player& p, online_match::FieldPace& pace, std::uint16_t& carried, bool late) {
        if (p.online.mode != 3 || late) {
            p.online.tick(net::virtual_now_ms);
            pace.reset();
            return;
        }
        pace.run(p.online, net::virtual_now_ms, p.next_word(), carried);
    }

    // Runs until the match has run match_ms since both sides were in it
    // (the guest's fields held for late_ms of it); false when it ended.
    bool run(double match_ms, double late_ms) {
        const double limit = net::virtual_now_ms + match_ms + 30000;
        while (net::virtual_now_ms < limit) {
            net::virtual_now_ms += 1;
            pair.relay->pump(net::virtual_now_ms);
            const bool in = pair.host.online.mode == 3 && pair.guest.online.mode == 3;
            if (in && both_playing_ms < 0)
                both_playing_ms = net::virtual_now_ms;
            const double t = both_playing_ms < 0 ? -1 : net::virtual_now_ms - both_playing_ms;
            side(pair.host, host_pace, host_carried, false);
            side(pair.guest, guest_pace, guest_carried, t >= 0 && t < late_ms);
            auto* h = pair.host.online.session.get();
            auto* g = pair.guest.online.session.get();
            if (!h || !g || h->state == 2 || g->state == 2)
                return false;
            if (t > 0 && static_cast<std::int64_t>(t) % 10000 == 0) {
                leads.push_back(std::int64_t(h->frame) - std::int64_t(g->frame));
                host_rollbacks.push_back(h->rollbacks);
                guest_rollbacks.push_back(g->rollbacks);
            }
            if (t >= match_ms)
                return true;
        }
        return false;
    }

    std::int64_t lead() const {
        return std::int64_t(pair.host.online.session->frame) - std::int64_t(pair.guest.online.session->frame);
    }
};

}  // namespace qv::online_test
