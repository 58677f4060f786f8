// Read-only queries of the running game's state: items, scene, players,
// rounds, the select table and the fighters' positions.
#include <cmath>

#include "game/ram.h"
#include "game/vf4.h"

namespace naomi2 {
namespace {

// The fixed addresses of the state readers, one row per version.
struct StateRow {
    Vf4Version version;
    uint32_t scene;         // a byte pair for the first VF4, else a 32-bit word
    uint32_t state_word;    // 0: none
    uint32_t rounds;        // player 1's byte, then player 2's
    uint32_t select_table;  // 18 rows of 12 bytes
    uint32_t select_cursor; // player 1's byte, then player 2's
    uint32_t fighters;      // fixed object base (first VF4) or pointer table
    uint32_t position;      // offset of the position inside a fighter object
};

// The fighters column holds two kinds of value: full addresses from 0x0C000000 up for vf4cart and
// vf4, plain RAM offsets for the other three. A new row must agree with first_vf4, which decides
// how the column is read.
constexpr StateRow kStateRows[] = {
    {Vf4Version::vf4cart, 0x16365E, 0, 0x1636F8, 0x170FD8, 0x33FCB0, 0x0C4537C4, 120},
    {Vf4Version::vf4, 0x168246, 0, 0x1682E0, 0x175BD8, 0x33FCB8, 0x0C442CFC, 120},
    {Vf4Version::vf4evoct, 0x1F3184, 0x1F3178, 0x241BFC, 0x247B84, 0x31475C, 0x25CE18, 164},
    {Vf4Version::vf4evo, 0x1FE184, 0x1FE178, 0x24CB50, 0x252AC4, 0x314794, 0x267AB4, 164},
    {Vf4Version::vf4tuned, 0x243148, 0x24313C, 0x2925D0, 0x2997C0, 0x3778DC, 0x29F9F0, 168},
};

// Distance in bytes between the two fighter objects: for vf4, player 2 is at 0x0C442CFC + 0x7A8 =
// 0x0C4434A4.
constexpr uint32_t kFirstVf4ObjectStride = 1960;

// The pointer leads into the constant table and stays valid. Null means a version without a row,
// such as none.
const StateRow* state_row(Vf4Version v) {
    for (const StateRow& r : kStateRows)
        if (r.version == v) return &r;
    return nullptr;
}

bool first_vf4(Vf4Version v) { return v == Vf4Version::vf4cart || v == Vf4Version::vf4; }

}  // namespace

// 0 covers both an unknown version and a known one that has no state word, so a caller must test
// for it before reading.
uint32_t vf4_state_word_offset(Vf4Version v) {
    const StateRow* r = state_row(v);
    return r ? r->state_word : 0;
}

uint32_t vf4_scene_word_offset(Vf4Version v) {
    const StateRow* r = state_row(v);
    return r ? r->scene : 0;
}

// The list is cleared first, so every early return leaves it empty. A header holds a count word
// and then a pointer to the entries.
void vf4_item_list(std::vector<uint8_t>& out, const Board& board, uint32_t fighter, uint32_t slot) {
    out.clear();
    const Vf4Offsets* o = vf4_version_table(board);
    if (!o || fighter > 15 || slot > 3) return;
    uint32_t h = o->item_table + fighter * o->item_header_stride;
    // One fighter can have a second header, used while the switch byte in RAM is not 0.
    if (o->alt_item_header != 0 && fighter == o->alt_item_fighter && ram::u8(board, o->alt_item_switch) != 0)
        h = o->alt_item_header;
    uint32_t count = ram::u32(board, h);
    const uint32_t entries = ram::table_offset(ram::u32(board, h + 4));
    // Here the header's first word is a size in bytes: 120 with 12-byte entries gives 10 entries.
    if (o->count_in_entries == 0) count /= o->item_entry_size;
    // Item numbers must fit a byte. With a bias of 192 at most 63 entries pass, and the last one
    // gets 62 + 192 + 1 = 255.
    if (entries == 0 || count == 0 || count > 255 - o->item_bias) return;
    if (uint64_t(entries) + uint64_t(count) * o->item_entry_size > ram::kBytes) return;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t e = entries + i * o->item_entry_size;
        // Skipped entries still use up their number, because it comes from the position i and not
        // from the length of the list.
        if (ram::u8(board, e) == slot && ram::u8(board, e + 1) != 255 && ram::u32(board, e + 4) != 0)
            out.push_back(uint8_t(i + o->item_bias + 1));
    }
}

// Clears the output before anything can fail, so a false result leaves the default values and
// nothing from an earlier call.
bool vf4_read_match_state(const Board& board, Vf4MatchState& out) {
    out = {};
    const Vf4Version v = vf4_version(board);
    const Vf4Offsets* o = vf4_offsets_of(v);
    const StateRow* r = state_row(v);
    if (!o || !r) return false;
    if (first_vf4(v)) {
        // The first VF4 numbers its scenes one lower from 6 on.
        const uint8_t kind = ram::u8(board, r->scene), d = ram::u8(board, r->scene + 1);
        // Only kind 3 carries a usable scene; other kinds give 255. A stored 8 becomes 9, which is
        // kSceneFight, and 14 becomes 15, kSceneMatchEnd, so callers can use one numbering.
        out.scene = kind != 3 ? 255 : (d >= 6 && d <= 254 ? d + 1u : d);
    } else {
        out.scene = ram::u32(board, r->scene);
    }
    uint8_t* present[2] = {&out.p1_present, &out.p2_present};
    uint32_t* fighter[2] = {&out.p1_fighter, &out.p2_fighter};
    for (uint32_t p = 0; p < 2; ++p) {
        // With a mask table, each player has a mask 16 bytes after the last, and both are tested
        // against one shared word. Otherwise each player has a byte of their own.
        if (o->presence_mask != 0)
            *present[p] = (ram::u32(board, o->presence_mask + 16 * p) & ram::u32(board, o->presence_word)) != 0;
        else
            *present[p] = (ram::u8(board, o->presence_word + p) & 4) != 0;
        // Without a separate fighter byte, player 2 on vf4evo is read at 0x31B55C + 0xAC + 3 =
        // 0x31B60B. The low four bits keep the number within 0-15.
        const uint32_t at = o->fighter_byte != 0 ? o->fighter_byte + 4 * p
                                                 : o->player_record + p * o->player_stride + 3;
        *fighter[p] = ram::u8(board, at) & 0x0F;
    }
    out.p1_rounds = ram::u8(board, r->rounds);
    out.p2_rounds = ram::u8(board, r->rounds + 1);
    return true;
}

// 0 stands for an unreadable state, but a scene word of 0 gives the same result.
uint32_t vf4_scene_number(const Board& board) {
    Vf4MatchState m;
    return vf4_read_match_state(board, m) ? m.scene : 0;
}

bool vf4_read_round_state(const Board& board, Vf4RoundState& out) {
    out = {};
    const Vf4Version v = vf4_version(board);
    const StateRow* r = state_row(v);
    Vf4MatchState m;
    if (!r || r->state_word == 0 || !vf4_read_match_state(board, m)) return false;
    const uint32_t s = ram::u32(board, r->state_word), c = m.scene;
    out.p1_present = m.p1_present;
    out.p2_present = m.p2_present;
    // State 3 with scenes 5 to 7 matches neither this test nor the next, so the phase stays 0
    // there.
    if (s == 2 || (s == 3 && c <= 4)) out.phase = 1;
    if (s == 3 && c >= 8 && c <= 15) {
        out.phase = 2;
        // This is a level and not an edge: it stays set on each read while the fight scene runs
        // with no round won.
        out.match_start = c == kSceneFight && m.p1_rounds == 0 && m.p2_rounds == 0;
    }
    // During selection the fighter comes from the cursor: on vf4tuned, row 3 is read at 0x2997C0 +
    // 36 + 1 = 0x2997E5. In other states the match state supplies it.
    if (s == 2) {
        int32_t* f[2] = {&out.p1_fighter, &out.p2_fighter};
        for (uint32_t p = 0; p < 2; ++p) {
            const uint32_t row = ram::u8(board, r->select_cursor + p);
            *f[p] = ram::u8(board, r->select_table + row * 12 + 1) & 0x0F;
        }
    } else {
        out.p1_fighter = int32_t(m.p1_fighter);
        out.p2_fighter = int32_t(m.p2_fighter);
    }
    return true;
}

// Gives back RAM offsets and not the values stored there. On false both outputs are left as they
// were.
bool vf4_player_records(const Board& board, uint32_t& select_table, uint32_t& select_cursor) {
    Vf4Version v = vf4_version(board);
    // Any other cartridge is taken for the Evolution cartridge.
    if (v == Vf4Version::none && !board.media.gdrom && board.media.rom.size() >= 312 &&
        vf4_serial(board.media.rom.data(), board.media.rom.data() + board.media.rom.size()) != kSerialBdm)
        v = Vf4Version::vf4evoct;
    const StateRow* r = state_row(v);
    if (!r) return false;
    select_table = r->select_table;
    select_cursor = r->select_cursor;
    return true;
}

bool vf4_fighter_position(const Board& board, int player, float& x, float& y, float& z) {
    const Vf4Version v = vf4_version(board);
    const StateRow* r = state_row(v);
    if (!r) return false;
    const uint32_t object = first_vf4(v) ? r->fighters + uint32_t(player & 1) * kFirstVf4ObjectStride
                                         : ram::u32(board, r->fighters + 4 * uint32_t(player & 1));
    // Dropping the top three address bits makes the SH-4's mirrored views equal: 0x8C100000 and
    // 0xAC100000 both become 0x0C100000, RAM offset 0x100000.
    const uint32_t a = object & 0x1FFFFFFF;
    // Also catches a null pointer; without it the unsigned subtraction below would wrap.
    if (a < 0x0C000000) return false;
    const uint32_t at = a - 0x0C000000 + r->position;
    if (a - 0x0C000000 > ram::kBytes || !ram::inside(at, 12)) return false;
    const float p[3] = {ram::f32(board, at), ram::f32(board, at + 4), ram::f32(board, at + 8)};
    // The negated comparison rejects NaN as well as large values. The outputs are written only
    // after all three coordinates pass.
    for (float f : p)
        if (!(std::fabs(f) < 1000.0f)) return false;
    x = p[0];
    y = p[1];
    z = p[2];
    return true;
}

}  // namespace naomi2
