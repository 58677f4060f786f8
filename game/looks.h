#pragma once
// Fighter looks: one player's look per fighter, written into the game's
// player records and costume colour records, and the texture recolour
// list that carries own RGB colours the game cannot show to the renderer.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "render/texture/recolour.h"

namespace naomi2 {

class Board;

// Own colours are 0x01RRGGBB: bit 24 says the colour is chosen, so black
// (0x01000000) is a colour and 0 is none. Everything that uses the
// colour masks it with 0xFFFFFF.
inline constexpr uint32_t kLookColourSet = 0x01000000;
inline constexpr bool look_colour_set(uint32_t c) { return (c & kLookColourSet) != 0; }

// Costume B's own look, used when `b_own` is 1.
struct Vf4LookCostume {
    uint8_t items[4] = {};
    uint8_t colours[4] = {};
    uint8_t hair = 0;
    uint8_t eyes = 0;
    uint8_t pad_[2] = {};
    uint32_t own_rgb[4] = {};
    uint32_t hair_rgb = 0;
    uint32_t eye_rgb = 0;
};

// One fighter's look. The layout is fixed: the looks file, the menus and
// the netplay boot block copy it as 76 bytes (16 looks = 1,216 bytes a
// player). The first ten bytes are the legacy look.
struct Vf4Look {
    uint8_t items[4] = {};
    uint8_t colours[4] = {};
    uint8_t hair = 0;
    uint8_t eyes = 0;
    uint8_t vf1_model = 0;  // 1 = on
    uint8_t moves = 0;      // bits 0-1
    uint32_t own_rgb[4] = {};
    uint32_t hair_rgb = 0;
    uint32_t eye_rgb = 0;
    uint8_t b_own = 0;  // 1 = costume B uses `b`
    uint8_t pad_[3] = {};
    Vf4LookCostume b;
};
static_assert(sizeof(Vf4LookCostume) == 36);
static_assert(sizeof(Vf4Look) == 76);
static_assert(sizeof(Vf4Look) * 32 == 2432);

// Swatch tables: the game's base colour per fighter, swatch costume and
// colour slot (-1 while unknown), and texel masks per mask slot (0 hair,
// 1 eyes, 2-5 colour slots 0-3), filled by the swatch search.
inline constexpr int kLookFighters = 16;
inline constexpr int kMaskSlots = 6;
using SwatchMasks = std::vector<std::shared_ptr<const TexMask>>;
extern std::atomic<int32_t> swatch_colours[kLookFighters][2][4];
extern SwatchMasks swatch_masks[kLookFighters][2][kMaskSlots];  // under looks_mutex
extern std::mutex looks_mutex;
extern std::atomic<uint64_t> swatch_generation;

// Back to the start: every colour -1, no masks. Runs at program start.
void init_look_tables();
// The swatch search's store of a base colour; a change bumps the generation.
void set_swatch_colour(uint32_t fighter, uint32_t costume, uint32_t slot, int32_t rgb);

// The six fighters whose swatch costumes run opposite to the game's.
inline constexpr uint32_t kInvertedCostumes = 0x8632;
inline constexpr uint32_t swatch_costume(uint32_t fighter, uint32_t game_costume) {
    return game_costume ^ ((kInvertedCostumes >> (fighter & 15)) & 1);
}

struct TexMaskRecord {
    uint64_t hash = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> mask;
};
// Replaces the masks of one slot when the new list differs.
void make_tex_masks(uint32_t fighter, uint32_t costume, uint32_t slot, std::vector<TexMaskRecord> records);

// Where a version keeps its costume colour records.
struct Vf4ColourTable {
    uint32_t base;
    uint32_t stride;
    uint32_t count;
    bool indirect;
    uint32_t record_size;  // 16 or 24
};
// Null for the first VF4 and the cartridge.
const Vf4ColourTable* vf4_colour_table(const Board& board);

// Makes game memory and the board's recolour list match the looks (arrays
// of 16, by fighter); null player 1 looks undo everything. `deterministic`
// (online) leaves out the luma, saturation and hue changes that depend on
// this machine's swatches.
void vf4_apply_look(Board& board, const Vf4Look* p1, const Vf4Look* p2, bool deterministic);

// The colour changes for one colour record (luma, saturation, hue).
struct ColourChanges {
    int32_t luma = 0, saturation = 0, hue = 0;
};
ColourChanges colour_changes(int32_t base, uint32_t old_word, bool masks_exist, uint32_t own);

}  // namespace naomi2
