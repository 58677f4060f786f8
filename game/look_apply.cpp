// vf4_apply_look: the look's code patches, the costume colour records, the
// recolour list and the player records, in that order.
#include <map>

#include "board/board.h"
#include "game/looks.h"
#include "game/ram.h"

namespace naomi2 {

namespace {
// Carries the chosen looks into game RAM on each call, provided the version and its patch sites
// are recognised. Colour changes are first collected as masked words in a map, then written in one
// pass that remembers the game's own word in the board's patch_record, so that dropping a colour
// or the whole look puts it back. Swatch masks go to the board as a recolour list, guarded by
// looks_mutex. Player records are written last and directly, with no earlier value kept.
constexpr Vf4ColourTable kTunedColours{0x1DF904, 12, 5, false, 16};
constexpr Vf4ColourTable kEvoColours{0x1C3564, 8, 2, true, 24};
constexpr Vf4ColourTable kEvoctColours{0x1B86C8, 8, 2, true, 24};
constexpr uint32_t kRamBase = 0x0C000000;
constexpr uint32_t kTunedVf1Byte = 0x293D8C;
constexpr uint32_t kTunedVf1Kept = 0x299258;

// Only the bits in `mask` are replaced; the others come from the game's own word, so neighbouring
// fields in the same word survive.
struct Pending {
    uint32_t value, mask;
};

// A game pointer as a RAM offset with 64 bytes after it; 0 when unusable.
uint32_t pointer_offset(uint32_t p) {
    // Dropping the top three address bits makes the mirrors of one address equal: 0x8C010000 and
    // 0x0C010000 both give 0x10000. The very first byte of RAM also yields 0 and so counts as
    // unusable.
    p &= 0x1FFFFFFF;
    if (p < kRamBase) return 0;
    const uint32_t o = p - kRamBase;
    return uint64_t(o) + 64 < ram::kBytes ? o : 0;
}

// Gives costume B's own settings only when b_own is 1, otherwise the look's shared ones copied
// into `scratch`. The result may refer to `scratch`, so it must outlive the use, and another call
// with the same one overwrites it.
const Vf4LookCostume& variant(const Vf4Look& l, bool b, Vf4LookCostume& scratch) {
    if (b && l.b_own == 1) return l.b;
    std::copy(l.items, l.items + 4, scratch.items);
    std::copy(l.colours, l.colours + 4, scratch.colours);
    scratch.hair = l.hair;
    scratch.eyes = l.eyes;
    std::copy(l.own_rgb, l.own_rgb + 4, scratch.own_rgb);
    scratch.hair_rgb = l.hair_rgb;
    scratch.eye_rgb = l.eye_rgb;
    return scratch;
}

uint32_t bswap(uint32_t v) { return __builtin_bswap32(v); }

// Each site must hold either the game's value or the patched one. The caller checks this before
// its first write, so a program with different code at any site is left wholly untouched.
bool patches_known(const Board& b, const Vf4Offsets& o) {
    for (const Vf4CodePatch& p : o.look_code_patches) {
        const uint16_t v = ram::u16(b, p.offset);
        if (v != p.game && v != p.patched) return false;
    }
    for (const Vf4PointerPatch& p : o.look_pointer_patches) {
        const uint32_t v = ram::u32(b, p.offset);
        if (v != p.game && v != p.patched) return false;
    }
    return true;
}

// The offsets of the first colour words of up to 16 records for one
// fighter, costume and colour slot.
void colour_records(const Board& b, const Vf4ColourTable& t, uint32_t f, uint32_t c, uint32_t slot,
                    std::vector<uint32_t>& out) {
    out.clear();
    // Two entries per fighter, one per costume: on Final Tuned, fighter 3 with costume 1 is entry
    // 7, at 0x1DF904 + 12 * 7 = 0x1DF958.
    const uint32_t entry = t.base + t.stride * (2 * f + c);
    for (uint32_t k = 0; k < t.count; ++k) {
        uint32_t object = 0;
        if (t.indirect) {
            // The entry points at the fighter's objects, 16 bytes each.
            const uint32_t objects = pointer_offset(ram::u32(b, entry + 4));
            if (objects != 0) object = objects + 16 * k;
        } else {
            const uint32_t array = pointer_offset(ram::u32(b, entry + 8));
            if (array != 0) object = pointer_offset(ram::u32(b, array + 4 * k));
        }
        if (object == 0) continue;
        const uint32_t first = pointer_offset(ram::u32(b, object + 4 * slot));
        if (first == 0) continue;
        // No record count is read here, so the walk ends at 16 records, at the end of RAM, or at
        // the first record whose leading count exceeds 1024, which is taken as not being a record.
        for (uint32_t r = 0; r < 16; ++r) {
            const uint32_t rec = first + r * t.record_size;
            if (!ram::inside(rec, t.record_size)) break;
            const uint32_t count = t.record_size == 16 ? ram::u16(b, rec) : ram::u32(b, rec);
            if (count > 1024) break;
            // The first colour word lies 8 bytes into a 16-byte record and 16 bytes into a 24-byte
            // one; colour_writes reaches the other fields by offsets from it.
            out.push_back(rec + (t.record_size == 16 ? 8 : 16));
        }
    }
}

void colour_writes(Board& b, const Vf4ColourTable& t, const Vf4Look* p1, const Vf4Look* p2,
                   bool deterministic, std::map<uint32_t, Pending>& pending) {
    std::vector<uint32_t> words;
    Vf4LookCostume s1, s2;
    for (uint32_t f = 0; f < 16; ++f)
        for (uint32_t i = 0; i < 4; ++i)
            for (uint32_t c = 0; c < 2; ++c) {
                // Player 1's colour wins and player 2's only fills slots player 1 left unset,
                // because both players share these records.
                uint32_t own = variant(p1[f], c == 1, s1).own_rgb[i];
                if (!look_colour_set(own) && p2) own = variant(p2[f], c == 1, s2).own_rgb[i];
                if (!look_colour_set(own)) continue;
                colour_records(b, t, f, c, i, words);
                int32_t base = -1;
                bool masks = true;
                // In deterministic mode the swatch state, which is shared and locked, is not
                // consulted: base stays -1 and masks stays true, so it cannot influence what is
                // written to RAM.
                if (!deterministic) {
                    const uint32_t sc = swatch_costume(f, c);
                    base = swatch_colours[f][sc][i].load();
                    std::lock_guard<std::mutex> lock(looks_mutex);
                    // Mask slots 0 and 1 are hair and eyes, so costume colour i is slot i + 2.
                    masks = !swatch_masks[f][sc][i + 2].empty();
                }
                const uint32_t rgb = own & 0xFFFFFF;
                const uint32_t r = rgb >> 16, g = (rgb >> 8) & 0xFF, bl = rgb & 0xFF;
                for (uint32_t a : words) {
                    // Work from the game's recorded word where there is one. Reading RAM would
                    // return the colour written on an earlier call, and the changes would be
                    // computed from that instead.
                    const auto prior = b.patch_record.find(a);
                    const uint32_t old = prior != b.patch_record.end() ? prior->second : ram::u32(b, a);
                    // A word whose upper three bytes are all 0xFF is pure white and gets no write
                    // of its own; the second colour and the changes still do. Otherwise 0x804020
                    // becomes 0x20408000, with the low byte kept by the mask.
                    if (old <= 0xFFFFFEFFu) pending[a] = {bswap(rgb), 0xFFFFFF00u};
                    // The second colour word takes half of each channel in the same byte order:
                    // 0x804020 gives 0x10204000.
                    pending[a + 4] = {(r >> 1) << 8 | (g >> 1) << 16 | (bl >> 1) << 24, 0xFFFFFF00u};
                    const ColourChanges ch = colour_changes(base, old, masks, own);
                    if (t.record_size == 16) {
                        // In the 16-byte record the low half of this word is the count that
                        // colour_records reads, so the mask must leave it alone. The 24-byte
                        // record has full words for luma and saturation.
                        pending[a - 8] = {uint32_t(ch.saturation & 0xFF) << 24 | uint32_t(ch.luma & 0xFF) << 16,
                                          0xFFFF0000u};
                    } else {
                        pending[a - 12] = {uint32_t(ch.luma), 0xFFFFFFFFu};
                        pending[a - 8] = {uint32_t(ch.saturation), 0xFFFFFFFFu};
                    }
                    pending[a - 4] = {uint32_t(ch.hue) & 0xFFFF, 0x0000FFFFu};
                }
            }
}

void write_word(Board& b, uint32_t o, uint32_t v) {
    // Skipping equal words avoids a notice for memory that did not change.
    if (!ram::inside(o, 4) || ram::u32(b, o) == v) return;
    for (int i = 0; i < 4; ++i) b.system_ram[o + i] = uint8_t(v >> (8 * i));
    // An unaligned word straddles two aligned ones: offset 0x1002 is reported as 8 bytes from
    // 0x1000.
    ram::notice(b, o & ~3u, (o & 3) ? 8 : 4);
}

void write_pending(Board& b, const std::map<uint32_t, Pending>& pending) {
    // Recorded words that are no longer wanted go back to the game's value and leave the record.
    // With an empty map this undoes every recorded write.
    for (auto it = b.patch_record.begin(); it != b.patch_record.end();) {
        if (pending.count(it->first)) {
            ++it;
            continue;
        }
        write_word(b, it->first, it->second);
        it = b.patch_record.erase(it);
    }
    for (const auto& [o, p] : pending) {
        if (!ram::inside(o, 4)) continue;
        // try_emplace keeps an existing entry, so the record holds the word as first seen, before
        // any write here. It must run ahead of write_word, or the changed value would be saved as
        // the game's.
        const auto found = b.patch_record.try_emplace(o, ram::u32(b, o)).first;
        write_word(b, o, (found->second & ~p.mask) | (p.value & p.mask));
    }
}

void recolour_list(Board& b, const Vf4Look* p1, const Vf4Look* p2) {
    auto list = std::make_shared<std::vector<TexRecolour>>();
    // Held until return because swatch_masks is read throughout. The mutex is not recursive, so
    // this must not be called with it already locked; colour_writes has released it by then.
    std::lock_guard<std::mutex> lock(looks_mutex);
    if (p1) {
        Vf4LookCostume s1, s2;
        for (uint32_t f = 0; f < 16; ++f)
            for (uint32_t s = 0; s < kMaskSlots; ++s)
                for (uint32_t c = 0; c < 2; ++c) {
                    // For fighters whose bit is set in kInvertedCostumes the two costumes change
                    // places, so mask costume 0 takes its colours from set B.
                    const bool bset = (c ^ ((kInvertedCostumes >> f) & 1)) == 1;
                    auto pick = [&](const Vf4LookCostume& v) {
                        return s == 0 ? v.hair_rgb : s == 1 ? v.eye_rgb : v.own_rgb[s - 2];
                    };
                    uint32_t colour = pick(variant(p1[f], bset, s1));
                    if (!look_colour_set(colour) && p2) colour = pick(variant(p2[f], bset, s2));
                    if (!look_colour_set(colour)) continue;
                    for (const auto& m : swatch_masks[f][c][s]) list->push_back({m, colour & 0xFFFFFF});
                }
    }
    if (list->empty()) {
        b.recolour.reset();
        return;
    }
    // An equal list keeps the present object, so the pointer held by the board changes only when
    // the contents do.
    const auto& have = b.recolour;
    const bool same = have && std::equal(have->begin(), have->end(), list->begin(), list->end(),
                                         [](const TexRecolour& x, const TexRecolour& y) {
                                             return x.mask == y.mask && x.colour == y.colour;
                                         });
    if (!same) b.recolour = std::move(list);
}

// Besides answering, this may write the player's VF1 byte from the look. A version without fighter
// words answers false and touches nothing.
bool vf1_in_use(Board& b, const Vf4Offsets& o, uint32_t p, const Vf4Look* looks) {
    if (o.fighter_words == 0) return false;
    const uint32_t w = ram::u32(b, o.fighter_words + 4 * p), n = ram::u32(b, o.fighter_words + 4 * p + 8);
    const uint32_t state = vf4_state_word_offset(Vf4Version::vf4tuned);
    // The byte is set only in state 2; w <= 15 also keeps the index into `looks` in range. Without
    // vf1_model the byte is cleared, unless the kept byte is set, in which case it stays as it is.
    if (ram::u32(b, state) == 2 && w <= 15 && n < 2) {
        const uint8_t keep = ram::u8(b, kTunedVf1Kept + p) != 0 ? ram::u8(b, kTunedVf1Byte + p) : 0;
        ram::put8(b, kTunedVf1Byte + p, looks[w].vf1_model ? 1 : keep);
    }
    return ram::u8(b, kTunedVf1Byte + p) != 0 || ram::u8(b, kTunedVf1Kept + p) != 0 || n == 2 || n == 3;
}

void player_records(Board& b, const Vf4Offsets& o, const Vf4Look* p1, const Vf4Look* p2) {
    std::vector<uint8_t> list;
    Vf4MatchState m;
    if (!vf4_read_match_state(b, m)) return;
    for (uint32_t p = 0; p < 2; ++p) {
        if (!(p == 0 ? m.p1_present : m.p2_present)) continue;
        // Player 2 falls back to player 1's looks when none are given for player 2.
        const Vf4Look* looks = p == 1 && p2 ? p2 : p1;
        const uint32_t rec = o.player_record + p * o.player_stride;
        const uint32_t fighter = p == 0 ? m.p1_fighter : m.p2_fighter;
        const Vf4Look& look = looks[fighter];
        const bool vf1 = vf1_in_use(b, o, p, looks);
        uint32_t nibble[2] = {};
        for (uint32_t s = 0; s < 2; ++s) {
            Vf4LookCostume scratch;
            const Vf4LookCostume& v = variant(look, s == 1, scratch);
            // Starting from 0 and writing regardless means that a VF1 model, or a board without a
            // GD-ROM, clears the items in the record.
            uint32_t items = 0;
            if (b.media.gdrom && !vf1)
                for (uint32_t j = 0; j < 4; ++j) {
                    const uint32_t n = v.items[j];
                    // Numbers up to the bias mean no item for this version, leaving that byte 0.
                    // An empty item list below sets no limit; a filled one must contain the
                    // number.
                    if (n <= o.item_bias || (o.item_bias == 0 && n >= 193)) continue;
                    vf4_item_list(list, b, fighter, j);
                    if (!list.empty() && std::find(list.begin(), list.end(), uint8_t(n)) == list.end()) continue;
                    // One byte per item place: with bias 0 and base 1, item 5 in place 2 adds 5 <<
                    // 16 = 0x50000.
                    items |= ((n - o.item_bias - 1 + o.item_base) & 0xFF) << (8 * j);
                }
            ram::put32(b, rec + o.item_word[s], items);
            uint32_t colours = 0;
            if (!vf1)
                for (uint32_t k = 0; k < 4; ++k) {
                    // A colour of the player's own selects index 1, whatever the stored choice.
                    // With 4 bits each, indexes 1, 2, 0, 3 pack to 0x3021.
                    const uint32_t index = look_colour_set(v.own_rgb[k]) ? 1 : v.colours[k];
                    colours |= (index & ((1u << o.colour_bits) - 1)) << (k * o.colour_bits);
                }
            if (o.colour_bits == 4)
                ram::put16(b, rec + o.colour_word[s], uint16_t(colours));
            else
                ram::put32(b, rec + o.colour_word[s], colours);
            // Eyes fill bits 0-1 and hair bits 2-3, with an own colour counting as choice 1: hair
            // 2 and eyes 1 give 9. Costume B ends up in the upper half of the byte.
            nibble[s] = (look_colour_set(v.eye_rgb) ? 1u : v.eyes & 3u) |
                        (look_colour_set(v.hair_rgb) ? 4u : (uint32_t(v.hair) << 2) & 0xCu);
        }
        if (o.hair_eyes_byte != 0) ram::put8(b, rec + o.hair_eyes_byte, uint8_t(nibble[1] << 4 | nibble[0]));
        if (o.look_choice_word != 0) {
            const uint16_t w = ram::u16(b, rec + o.look_choice_word);
            // The two bits of `moves` go to bits 5-6 and the rest of the game's word is kept: 2
            // sets 0x40.
            ram::put16(b, rec + o.look_choice_word, uint16_t((w & ~0x60u) | ((look.moves << 5) & 0x60u)));
        }
    }
}
}  // namespace

const Vf4ColourTable* vf4_colour_table(const Board& board) {
    switch (vf4_version(board)) {
    case Vf4Version::vf4tuned: return &kTunedColours;
    case Vf4Version::vf4evo: return &kEvoColours;
    case Vf4Version::vf4evoct: return &kEvoctColours;
    default: return nullptr;
    }
}

// A null `p1` turns the look off even if `p2` is given: code sites return to the game's values,
// the recolour list is dropped and recorded words are put back, while player records stay as they
// are.
void vf4_apply_look(Board& b, const Vf4Look* p1, const Vf4Look* p2, bool deterministic) {
    // 1, 2. The version, its stub and its patch sites.
    const Vf4Offsets* o = vf4_version_table(b);
    if (!o) return;
    // Versions with a stub offset must show this word there before anything is written; an offset
    // of 0 skips the test.
    if (o->stub_offset != 0 && ram::u32(b, o->stub_offset) != 0xE000000Bu) return;
    if (!patches_known(b, *o)) return;
    // 3. The code that lets the game take a look.
    for (const Vf4CodePatch& p : o->look_code_patches) ram::put16(b, p.offset, p1 ? p.patched : p.game);
    for (const Vf4PointerPatch& p : o->look_pointer_patches) ram::put32(b, p.offset, p1 ? p.patched : p.game);
    // 4-6. Colour records and the recolour list.
    if (const Vf4ColourTable* t = vf4_colour_table(b)) {
        // The order matters: colour_writes looks up the game's words in patch_record, and
        // write_pending then removes the entries this call no longer needs.
        std::map<uint32_t, Pending> pending;
        if (p1) colour_writes(b, *t, p1, p2, deterministic, pending);
        recolour_list(b, p1, p2);
        write_pending(b, pending);
    }
    // 7. Player records.
    if (p1) player_records(b, *o, p1, p2);
}

}  // namespace naomi2
