#include "online/pace/field_pace.h"

#include "online/online.h"

namespace online_match {

std::uint64_t FieldPace::run(Online& online, double now_ms, unsigned short word, std::uint16_t& carried) {
    if (next_due_ < 0 || now_ms - next_due_ > 100)
        next_due_ = now_ms;
    std::uint64_t ran = 0;
    while (now_ms >= next_due_) {
        online.tick(now_ms);
        const auto w = static_cast<unsigned short>(word | carried);
        const std::uint64_t holds = online.session ? online.session->sync_waits : 0;
        if (!online.step(w)) {
            carried = w & 256;
            // A hold for time sync delays this side: its field is not due again
            // on the next pass.
            if (online.session && online.session->sync_waits != holds)
                next_due_ += field_ms;
            break;
        }
        carried = 0;
        ++ran;
        next_due_ += field_ms;
    }
    return ran;
}

}  // namespace online_match
