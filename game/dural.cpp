// Dural on the character select: a chosen player who presses a button on
// a fighter's row gets Dural in that row's place.
#include "game/ram.h"
#include "game/vf4.h"

namespace naomi2 {
namespace {

// Rewrites the game's select rows by one of two schemes. On Final Tuned the row itself keeps the
// state: byte 1 is the fighter, byte 2 the replaced fighter plus one (0 for none) and byte 3 a bit
// for each player holding Dural there. On the other versions Dural starts in row 0, which is not
// offered, and changes places with the row of a pressing player until the button is let go.
constexpr uint32_t kRowBytes = 12;
constexpr uint32_t kRows = 18;
constexpr uint32_t kPressBits = 0x8000 | 0x200 | 0x100 | 0x80;  // start, punch, kick, guard
constexpr uint32_t kTunedSelectReady = 0x29928C;

// The row-0 name pointer must aim at these six bytes; only compared when
// they lie wholly inside RAM, since the pointer comes from game memory.
bool names(const Board& b, uint32_t pointer, const char (&text)[6]) {
    const uint32_t o = ram::table_offset(pointer);
    if (!ram::inside(o, 6)) return false;
    // The six bytes include the terminating zero, so a longer name with the same start fails.
    for (uint32_t i = 0; i < 6; ++i)
        if (b.system_ram[o + i] != uint8_t(text[i])) return false;
    return true;
}

bool pressing(const Board& b, int player) { return (b.maple.inputs[player] & kPressBits) != 0; }

struct Select {
    uint32_t table, cursor;
    uint32_t row(uint32_t r) const { return table + r * kRowBytes; }
};

// Restores a row Dural took: the saved fighter back, the save cleared.
void restore_row(Board& b, uint32_t row) {
    const uint8_t saved = ram::u8(b, row + 2);
    const uint8_t bytes[3] = {uint8_t(saved - 1), 0, 0};
    vf4_poke(b, row + 1, bytes, 3);
}

void tuned(Board& b, const Select& s, uint32_t cheat) {
    if (!names(b, ram::u32(b, s.row(0) + 4), "AKIRA")) return;
    const uint32_t scene = ram::u32(b, vf4_scene_word_offset(Vf4Version::vf4tuned)) & 0xFF;
    // Outside scenes 3 and 4 no row may stay replaced, so those with a save are put back.
    if (scene != 3 && scene != 4) {
        for (uint32_t r = 0; r < kRows; ++r)
            if (ram::u8(b, s.row(r) + 2) != 0) restore_row(b, s.row(r));
        return;
    }
    const uint32_t chosen[2] = {0x2926E0, 0x2926E4};
    uint32_t cursor[2];
    for (int p = 0; p < 2; ++p) cursor[p] = ram::u8(b, s.cursor + p);
    // The bound comes first, since the cursor is a raw game byte that could index past the table.
    auto in_use = [&](uint32_t r) { return r < kRows && ram::u8(b, s.row(r)) == 1; };
    if (scene == 3 && ram::u8(b, kTunedSelectReady) == 1) {
        for (int p = 0; p < 2; ++p) {
            if ((cheat & (1u << p)) == 0 || !pressing(b, p) || !in_use(cursor[p])) continue;
            const uint32_t row = s.row(cursor[p]);
            const uint8_t f = ram::u8(b, row + 1);
            bool counts;
            // A row is taken only while it shows the player's chosen fighter. Saving f + 1 keeps
            // fighter 0 distinct from no save.
            if (f != kFighterDural && f == ram::u32(b, chosen[p])) {
                const uint8_t bytes[2] = {kFighterDural, uint8_t(f + 1)};
                vf4_poke(b, row + 1, bytes, 2);
                counts = true;
            } else {
                // A row already taken can be joined by the other player; Dural without a save does
                // not count.
                counts = f == kFighterDural && ram::u8(b, row + 2) != 0;
            }
            if (!counts) continue;
            ram::put8(b, row + 3, uint8_t(ram::u8(b, row + 3) | (1u << p)));
            if (ram::u32(b, chosen[p]) != kFighterDural) ram::put32(b, chosen[p], kFighterDural);
        }
    }
    for (uint32_t r = 0; r < kRows; ++r) {
        const uint32_t row = s.row(r);
        if (ram::u8(b, row + 2) == 0) continue;
        uint8_t bits = ram::u8(b, row + 3);
        // A cursor that has moved off gives up its player's bit; the row goes back once neither
        // player holds it.
        for (int p = 0; p < 2; ++p)
            if (cursor[p] != r) bits = uint8_t(bits & ~(1u << p));
        if (bits == 0)
            restore_row(b, row);
        else
            ram::put8(b, row + 3, bits);
    }
    // A player on a taken row without a bit there gets the saved fighter in place of Dural. Rows
    // restored by the loop above have no save left and are skipped.
    for (int p = 0; p < 2; ++p) {
        if (!in_use(cursor[p])) continue;
        const uint32_t row = s.row(cursor[p]);
        const uint8_t saved = ram::u8(b, row + 2);
        if (saved != 0 && (ram::u8(b, row + 3) & (1u << p)) == 0 && ram::u32(b, chosen[p]) == kFighterDural)
            ram::put32(b, chosen[p], uint32_t(saved - 1));
    }
}

// Exchanges byte 1 of two rows; the notice covers both rows' byte 1.
void exchange_fighters(Board& b, uint32_t row_a, uint32_t row_b) {
    const uint8_t a = ram::u8(b, row_a + 1), c = ram::u8(b, row_b + 1);
    b.system_ram[row_a + 1] = c;
    b.system_ram[row_b + 1] = a;
    ram::notice(b, (row_a + 1) & ~3u, 4);
    ram::notice(b, (row_b + 1) & ~3u, 4);
}

void earlier(Board& b, const Select& s, uint32_t cheat) {
    if (ram::u8(b, s.row(0)) != 0 || !names(b, ram::u32(b, s.row(0) + 4), "DURAL")) return;
    auto offered = [&](uint32_t r) { return r >= 1 && r < kRows && ram::u8(b, s.row(r)) != 0; };
    // 0 stands for no row in both `r` and `c`, which works because offered() refuses row 0.
    uint32_t r = 0;
    for (uint32_t i = 1; i < kRows && r == 0; ++i)
        if (offered(i) && ram::u8(b, s.row(i) + 1) == kFighterDural) r = i;
    uint32_t c = 0;
    for (int p = 0; p < 2 && c == 0; ++p) {
        const uint32_t row = ram::u8(b, s.cursor + p);
        if ((cheat & (1u << p)) != 0 && pressing(b, p) && offered(row)) c = row;
    }
    if (r == c) return;
    // Dural goes home first: a move from row 4 to row 7 swaps 0 with 4, then 0 with 7. Without the
    // first swap, row 7 would receive row 4's fighter.
    if (r != 0) exchange_fighters(b, s.row(0), s.row(r));
    if (c != 0) exchange_fighters(b, s.row(0), s.row(c));
}

}  // namespace

void vf4_dural_select(Board& board, uint32_t cheat_dural) {
    const Vf4Version v = vf4_version(board);
    Select s{};
    if (v == Vf4Version::none || !vf4_player_records(board, s.table, s.cursor)) return;
    if (!ram::inside(s.table, kRows * kRowBytes)) return;
    if (v == Vf4Version::vf4tuned)
        tuned(board, s, cheat_dural);
    else
        earlier(board, s, cheat_dural);
}

}  // namespace naomi2
