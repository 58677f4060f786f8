// Match results: a match start arms the detector, the first field of the
// match-end scene gives one result per human player with a real fighter.
#include "game/offline_hook.h"

namespace naomi2 {

bool vf4_detect_results(Vf4ResultDetector& d, const Vf4MatchState& m, std::vector<Vf4MatchResult>& results) {
    results.clear();
    if (m.scene == kSceneFight && m.p1_rounds == 0 && m.p2_rounds == 0) {
        d.armed = m.p1_present ? 1 : m.p2_present;
        d.p1_in = m.p1_present;
        d.p2_in = m.p2_present;
        d.p1_fighter = int32_t(m.p1_fighter);
        d.p2_fighter = int32_t(m.p2_fighter);
    }
    if (m.scene != kSceneMatchEnd || d.last_scene == int32_t(kSceneMatchEnd)) {
        d.last_scene = int32_t(m.scene);
        return false;
    }
    d.last_scene = int32_t(kSceneMatchEnd);
    if (!d.armed) return false;
    d.armed = 0;
    if (m.p1_rounds == m.p2_rounds) return false;
    auto counts = [](int32_t f) { return f >= 0 && f < 16 && f != int32_t(kFighterDural); };
    if (d.p1_in == 1 && counts(d.p1_fighter))
        results.push_back({.side = 0, .fighter = uint32_t(d.p1_fighter), .won = m.p2_rounds < m.p1_rounds,
                           .opponent_present = d.p2_in});
    if (d.p2_in == 1 && counts(d.p2_fighter))
        results.push_back({.side = 1, .fighter = uint32_t(d.p2_fighter), .won = m.p2_rounds >= m.p1_rounds,
                           .opponent_present = d.p1_in});
    return !results.empty();
}

}  // namespace naomi2
