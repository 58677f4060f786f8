// Emptying the matching records between pictures.
#include "render/geometry/tween.h"

namespace naomi2::rend {

// The maps hold indices into the lists, so they must be emptied together. Vectors keep their
// capacity, which spares a refilled table new allocations.
void MatchTable::clear() {
    entries.clear();
    data.clear();
    by_key.clear();
    by_key.max_load_factor(1.0f);
    alike.clear();
    alike.max_load_factor(1.0f);
    volumes.clear();
    volume_data.clear();
}

void Tween::clear() {
    vertices.clear();
    volumes.clear();
    projections.clear();
    light_jobs.clear();
    colours.clear();
    light_sets.clear();
    close_matches = 0;
    far_matches = 0;
}

}  // namespace naomi2::rend
