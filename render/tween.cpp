// Emptying the matching records between pictures.
#include "render/tween.h"

namespace naomi2::rend {

void MatchTable::clear() {
    models.clear();
    places.clear();
    by_key.clear();
    // Emptying a map leaves its load factor alone, so it is set to 1.0 here, whatever it was
    // before the clear.
    by_key.max_load_factor(1.0f);
    by_geometry.clear();
    by_geometry.max_load_factor(1.0f);
}

void Tween::clear() {
    close_matches = 0;
    far_matches = 0;
    vertices.clear();
    light_set_records.clear();
    light_jobs.clear();
    colours.clear();
}

}  // namespace naomi2::rend
