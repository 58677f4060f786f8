/*
 * Supplies a working render scale when none is chosen, and detects legacy looks; a look of ten
 * zeros counts as none.
 */
#include <cstdio>

#include "app/settings/settings.h"

void apply_unchosen_scale(Settings& s) {
    if (s.scale != 0)
        return;
    s.scale = 2;
    s.scale_unchosen = true;
    std::fprintf(stderr, "render scale: 2x (none chosen yet)\n");
}

bool has_legacy_looks(const Settings& s) {
    for (const LegacyLook& look : s.looks)
        if (!(look == LegacyLook{}))
            return true;
    return false;
}
