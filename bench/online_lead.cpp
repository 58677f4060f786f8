// Time sync under the front end's field schedule (online_match::FieldPace):
// two online objects over a loopback link of 30 ms each way on the virtual
// clock with changing words, the guest's fields begun a second after the
// host's. Prints every 10 s of a 60 s match
//   lead_at_Ns        the host's frame minus the guest's
//   rollbacks_host_Ns, rollbacks_guest_Ns   each side's rollbacks so far
// then holds_host and holds_guest, the fields held for time sync.
#include <cstdio>

#include "tests/online/pace/late_pair.h"

int main() {
    qv::online_test::LatePair p;
    if (!p.start() || !p.run(60000, 1000)) {
        std::fprintf(stderr, "the match did not run its 60 s\n");
        return 1;
    }
    for (std::size_t i = 0; i < p.leads.size(); ++i) {
        const std::size_t s = (i + 1) * 10;
        std::printf("lead_at_%zus %lld\nrollbacks_host_%zus %llu\nrollbacks_guest_%zus %llu\n", s,
                    static_cast<long long>(p.leads[i]), s, static_cast<unsigned long long>(p.host_rollbacks[i]), s,
                    static_cast<unsigned long long>(p.guest_rollbacks[i]));
    }
    const auto& h = *p.pair.host.online.session;
    const auto& g = *p.pair.guest.online.session;
    std::printf("holds_host %llu\nholds_guest %llu\n", static_cast<unsigned long long>(h.sync_waits),
                static_cast<unsigned long long>(g.sync_waits));
    return 0;
}
