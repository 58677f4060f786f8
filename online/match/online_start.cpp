// Start presses in both players' input histories: which press the overlay
// asks for, and whether the player who dropped out of the game has pressed
// Start again. These lines go straight to standard error.
#include <algorithm>
#include <cstdio>

#include "board/board.h"
#include "online/online.h"

namespace {

// This is the same bit that step() tests as 256 when it works out start_edge, so the two must
// change together.
constexpr std::uint16_t start_bit = 256;

// A press is the frame where the bit goes from clear to set, so Start held over frames 10 to 14 is
// one press, at 10. Frame 0 has nothing before it and counts if the bit is set.
bool press_at(const std::vector<std::uint16_t>& h, std::size_t i) {
    return (h[i] & start_bit) && (i == 0 || !(h[i - 1] & start_bit));
}

}  // namespace

// Returns 1 or 2 while this player's or the other's first Start is missing, 3 or 4 when one must
// press again to rejoin, and 0 to ask for nothing. The scan positions persist between calls, so a
// call reads only new words.
int online_match::Runner::start_pressed() {
    if (!o.session || o.mode != online_mode::in_match)
        return 0;
    // Index 0 is the host's history on both machines, which keeps p in line with player 1 and side
    // bit 0.
    const std::vector<std::uint16_t>* hist[2] = {o.session->host ? &o.session->local_inputs : &o.session->peer_inputs,
                                                  o.session->host ? &o.session->peer_inputs : &o.session->local_inputs};
    for (int p = 0; p < 2; ++p) {
        const auto& h = *hist[p];
        while (!start_seen[p] && start_scan[p] < h.size()) {
            const std::size_t i = start_scan[p];
            if (h[i] & start_bit)
                start_seen[p] = 1;
            start_scan[p] = i + 1;
        }
    }
    if (o.room2 && o.room2->seated && !o.both_joined)
        return 0;
    const int me = o.is_host ? 0 : 1, other = 1 - me;
    if (!start_seen[me])
        return 1;
    if (!start_seen[other])
        return 2;
    if (!o.both_joined)
        return 0;
    bool waiting[2] = {false, false};
    const std::uint8_t j = o.live_rounds.last_sides;
    for (int p = 0; p < 2; ++p) {
        const auto& h = *hist[p];
        const std::uint8_t bit = static_cast<std::uint8_t>(1 << p);
        // A player in the game has nothing to rejoin. The ~0 marks that no departure is being
        // followed, so the next one sets up its scan afresh.
        if (j & bit) {
            rejoin_scan[p] = ~0ull;
            rejoin_taken[p] = 0;
            rejoin_pressed[p] = 0;
            continue;
        }
        if (o.live_rounds.candidate_sides & bit)
            continue;
        if (rejoin_scan[p] == ~0ull) {
            // left_at may still be ~0 or lie past this history's end, so it is cut to the words
            // held.
            const std::uint64_t s = std::min<std::uint64_t>(left_at[p], h.size());
            rejoin_scan[p] = s;
            if (s > 0) {
                // A press shortly before the departure counts too: with s = 500 the search runs
                // from 499 down to 328. The loop ends by comparing at the bottom because k is
                // unsigned and could never fall below a lowest of 0.
                const std::uint64_t lowest = s >= 172 ? s - 172 : 0;
                for (std::uint64_t k = s - 1;; --k) {
                    if (press_at(h, k)) {
                        rejoin_pressed[p] = 1;
                        rejoin_frame[p] = s;
                        std::fprintf(stderr, "online: player %d pressed Start at frame %zu, %zu frames before they went out at %zu\n",
                                     p + 1, std::size_t(k), std::size_t(s - k), std::size_t(s));
                        break;
                    }
                    if (k == lowest)
                        break;
                }
            }
            seen_at[p] = h.size();
            std::fprintf(stderr, "online: player %d out of the game at frame %zu (seen at %zu)\n", p + 1,
                         std::size_t(rejoin_scan[p]), h.size());
        }
        while (!rejoin_pressed[p] && rejoin_scan[p] < h.size()) {
            const std::size_t i = rejoin_scan[p];
            if (press_at(h, i)) {
                rejoin_pressed[p] = 1;
                rejoin_frame[p] = i;
                std::fprintf(stderr, "online: player %d pressed Start at frame %zu%s\n", p + 1, i,
                             i < seen_at[p] ? " (before the reading caught up: missed before)" : "");
            }
            rejoin_scan[p] = i + 1;
        }
        // A press must be followed by the player showing as present. For a press at frame 1000, a
        // history of 1301 words without that drops it, and scanning resumes at the end so old
        // presses aren't used again.
        if (rejoin_pressed[p] && !rejoin_taken[p]) {
            naomi2::Vf4MatchState m;
            const bool read = o.probes.match_state ? o.probes.match_state(m)
                              : o.board            ? naomi2::vf4_read_match_state(*o.board, m)
                                                 : false;
            if (read && (p == 0 ? m.p1_present : m.p2_present)) {
                rejoin_taken[p] = 1;
            } else if (h.size() > rejoin_frame[p] + 300) {
                std::fprintf(stderr, "online: player %d's Start at frame %zu didn't take (not joined by %zu): asked for again\n",
                             p + 1, std::size_t(rejoin_frame[p]), h.size());
                rejoin_pressed[p] = 0;
                rejoin_scan[p] = h.size();
            }
        }
        waiting[p] = !rejoin_pressed[p];
    }
    return waiting[me] ? 3 : waiting[other] ? 4 : 0;
}

// start_pressed() is called here for its effect on rejoin_pressed; its answer is ignored. A
// remaining of 3 means nobody has left since the match began.
bool online_match::Runner::rematch_ready() {
    if (!o.session || o.mode != online_mode::in_match || !o.both_joined || o.remaining == 3)
        return false;
    start_pressed();
    const std::uint8_t j = o.live_rounds.last_sides, r = o.remaining;
    // Whoever stayed must still be in the game: remaining 1 with last_sides 0 gives no rematch.
    if (r & ~j & 3)
        return false;
    // With remaining 1 and last_sides 1 only bit 1 is missing, so player 2's new press decides.
    // With both sides in, c is 3 and the answer is false.
    const std::uint8_t c = r | j;
    return (!(c & 1) && rejoin_pressed[0]) || (!(c & 2) && rejoin_pressed[1]);
}
