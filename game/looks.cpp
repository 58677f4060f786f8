// The swatch tables and the colour arithmetic of the looks.
#include "game/looks.h"

#include <algorithm>
#include <cmath>

namespace naomi2 {

std::atomic<int32_t> swatch_colours[kLookFighters][2][4];
SwatchMasks swatch_masks[kLookFighters][2][kMaskSlots];
std::mutex looks_mutex;
std::atomic<uint64_t> swatch_generation{0};

void init_look_tables() {
    std::lock_guard<std::mutex> lock(looks_mutex);
    // Static storage starts at zero, and 0 would read as a known black, so each slot needs an
    // explicit -1.
    for (auto& f : swatch_colours)
        for (auto& c : f)
            for (auto& s : c) s.store(-1);
    for (auto& f : swatch_masks)
        for (auto& c : f)
            for (auto& s : c) s.clear();
    swatch_generation.fetch_add(1);
}

namespace {
// Must stay below the tables: globals in one file are built in order, so this constructor finds
// the mask vectors and the mutex ready.
struct LookTablesInit {
    LookTablesInit() { init_look_tables(); }
} look_tables_init;

int32_t clamp_byte(long v) { return int32_t(std::clamp<long>(v, -128, 127)); }
}  // namespace

void set_swatch_colour(uint32_t fighter, uint32_t costume, uint32_t slot, int32_t rgb) {
    if (fighter >= kLookFighters || costume > 1 || slot > 3) return;
    // exchange hands back the old value in one step, so storing the same colour twice leaves the
    // generation alone.
    if (swatch_colours[fighter][costume][slot].exchange(rgb) != rgb) swatch_generation.fetch_add(1);
}

void make_tex_masks(uint32_t fighter, uint32_t costume, uint32_t slot, std::vector<TexMaskRecord> records) {
    if (fighter >= kLookFighters || costume > 1 || slot >= kMaskSlots) return;
    SwatchMasks made;
    made.reserve(records.size());
    for (TexMaskRecord& r : records)
        made.push_back(std::make_shared<const TexMask>(TexMask{r.hash, r.width, r.height, std::move(r.mask)}));
    std::lock_guard<std::mutex> lock(looks_mutex);
    SwatchMasks& have = swatch_masks[fighter][costume][slot];
    // Contents are compared, because the entries in `made` are fresh pointers that would not equal
    // the stored ones.
    const bool same = std::equal(have.begin(), have.end(), made.begin(), made.end(),
                                 [](const auto& a, const auto& b) {
                                     return a->hash == b->hash && a->width == b->width &&
                                            a->height == b->height && a->mask == b->mask;
                                 });
    if (same) return;
    have = std::move(made);
    swatch_generation.fetch_add(1);
}

ColourChanges colour_changes(int32_t base, uint32_t old_word, bool masks_exist, uint32_t own) {
    const bool texture_slot = old_word >= 0xFFFFFF00u;
    if (base == -1 || (texture_slot && masks_exist)) return {};
    // A texture slot aims at the own colour, other slots at the grey 0xCCCCCC.
    const Chroma t = chroma_rgb(texture_slot ? own & 0xFFFFFF : 0xCCCCCC);
    const Chroma s = chroma_rgb(uint32_t(base) & 0xFFFFFF);
    ColourChanges out;
    out.luma = clamp_byte(std::lroundf((t.y - s.y) * 100.0f));
    const float sb = std::hypot(s.r, s.b);
    // A nearly grey base has no usable hue and would blow up the ratio below, so only luma is set.
    if (sb < 0.02f) return out;
    const float st = std::hypot(t.r, t.b);
    out.saturation = clamp_byte(std::lroundf((st / sb - 1.0f) * 100.0f));
    if (st < 0.01f) return out;
    const long h = std::lroundf((std::atan2(t.r, t.b) - std::atan2(s.r, s.b)) * 180.0f / 3.1415927f);
    // Wraps the angle into -180 to 179: 200 gives 740 % 360 - 180 = -160, and -200 gives 340 - 180
    // = 160.
    out.hue = int32_t(((h % 360) + 540) % 360 - 180);
    return out;
}

}  // namespace naomi2
