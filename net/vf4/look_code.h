#pragma once
// Look share codes: one fighter's look as a short text players can copy and
// type, e.g. "AK-8000-0000-00CV". Crockford base-32 in groups of four,
// a two-letter fighter prefix and a 10-bit check that depends on the
// fighter. Own colours and costume B are not carried.
#include <string>
#include <string_view>

#include "game/looks.h"

namespace vf4net {

// The empty string when `fighter` is not 0..15.
std::string look_code_encode(int fighter, const naomi2::Vf4Look& look);
// True with `fighter` and `look` filled; false leaves both unchanged.
bool look_code_decode(std::string_view text, int& fighter, naomi2::Vf4Look& look);

}  // namespace vf4net
