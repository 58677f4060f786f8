/*
 * Derives a version's look features from its offsets: a zero offset means the feature is absent,
 * no table means none.
 */
#include "game/vf4.h"

namespace naomi2 {

Vf4LookFacts vf4_look_facts(Vf4Version v) {
    const Vf4Offsets* o = vf4_offsets_of(v);
    if (!o)
        return {};
    return {.twenty_colours = o->colour_bits == 5,
            .hair_and_eyes = o->hair_eyes_byte != 0,
            .vf1_model = o->fighter_words != 0,
            .change_moves = o->look_choice_word != 0};
}

}  // namespace naomi2
