#pragma once
// vf4evo's select table on a rig: row 0 hidden with "DURAL", rows 1-17
// offered with fighters 0-16.
#include <cstdint>

#include "tests/game/game_rig.h"

namespace game_test {

struct EvoSelect {
    static constexpr uint32_t table = 0x252AC4, cursor = 0x314794;
    Rig rig{Vf4Version::vf4evo};
    EvoSelect() {
        rig.puts(0x600000, "DURAL");
        rig.put32(table + 4, 0x8C600000);
        rig.put8(table + 1, 13);
        for (uint32_t r = 1; r < 18; ++r) {
            rig.put8(table + r * 12, 1);
            rig.put8(table + r * 12 + 1, uint8_t(r - 1));
        }
    }
    uint8_t fighter(uint32_t row) { return rig.get8(table + row * 12 + 1); }
};

}  // namespace game_test
