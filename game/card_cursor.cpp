// The card panel on the select screen follows the player's cursor: the
// select cursor is predicted from this field's directions, so the panel
// shows the fighter the cursor is about to land on.
//
// Choices where the game's layout is not known: directions are input bits
// 0x2000 up, 0x1000 down, 0x0800 left, 0x0400 right; the 8 bytes at +2
// keep bytes +2 and +5 and take the fighter at +3, the rank at +4 and the
// two counters at +6 and +8.
#include <algorithm>

#include "board/board.h"
#include "game/card_table.h"
#include "game/ram.h"

namespace naomi2 {

namespace {
constexpr uint32_t kUp = 0x2000, kDown = 0x1000, kLeft = 0x0800, kRight = 0x0400;
constexpr uint32_t kDirections = kUp | kDown | kLeft | kRight;
constexpr int32_t kRepeatAt = 15, kRepeatFrom = 10;

uint32_t step(uint32_t cell, uint32_t dirs, uint32_t cols, uint32_t rows) {
    const uint32_t x = cell % cols, y = cell / cols;
    if (dirs & kRight) return y * cols + (x + 1) % cols;
    if (dirs & kLeft) return y * cols + (x + cols - 1) % cols;
    if (dirs & kDown) return ((y + 1) % rows) * cols + x;
    return ((y + rows - 1) % rows) * cols + x;
}

void write_panel(Board& b, uint32_t at, uint32_t fighter, const Vf4CardFighter& f, const uint8_t colours[2]) {
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = ram::u8(b, at + 2 + i);
    const uint32_t wins = uint32_t(std::clamp(f.wins, 0, 65535)), losses = uint32_t(std::clamp(f.losses, 0, 65535));
    bytes[1] = uint8_t(fighter);
    bytes[2] = uint8_t(std::clamp(f.rank, 0, 30));
    bytes[4] = uint8_t(wins);
    bytes[5] = uint8_t(wins >> 8);
    bytes[6] = uint8_t(losses);
    bytes[7] = uint8_t(losses >> 8);
    vf4_poke(b, at + 2, bytes, 8);
    vf4_poke(b, at + 32, colours, 2);
}
}  // namespace

void vf4_card_follow_cursor(Board& b, const Vf4CardTable& t, Vf4CardRecord& card, uint32_t p) {
    const uint32_t dirs = b.maple.inputs[p] & kDirections;
    const uint32_t pressed = dirs & ~uint32_t(card.last_directions);
    card.last_directions = int32_t(dirs);
    const uint32_t rec = t.player_record + t.player_stride * p;
    const uint32_t state = vf4_state_word_offset(vf4_version(b));
    if (!card.panel_follows_cursor || state == 0 || ram::u32(b, state) != 2) return;
    if (ram::u8(b, t.presence + p) & 1) {
        card.repeat_counter = 0;
        return;
    }
    if (ram::u8(b, rec + 2) == 0) return;
    uint32_t move = 0;
    if (pressed) {
        move = pressed;
        card.repeat_counter = 0;
    } else if (dirs) {
        if (++card.repeat_counter > kRepeatAt) {
            move = dirs;
            card.repeat_counter = kRepeatFrom;
        }
    } else {
        card.repeat_counter = 0;
    }
    uint32_t fighter = ram::u8(b, rec + 3) & 0x0F;
    uint32_t table = 0, cursor = 0;
    const uint32_t cells = t.grid_columns * t.grid_rows;
    if (move && vf4_player_records(b, table, cursor)) {
        uint32_t cell = ram::u8(b, cursor + p);
        if (cell < cells) {
            for (uint32_t n = 0; n < cells; ++n) {
                cell = step(cell, move, t.grid_columns, t.grid_rows);
                if (ram::u8(b, table + 12 * cell) == 1) break;  // the row offers a fighter
            }
            fighter = ram::u8(b, table + 12 * cell + 1) & 0x0F;
        }
    }
    if (fighter == kFighterDural) return;
    uint8_t colours[2];
    vf4_rank_colours(&b, &t, card.fighters[fighter], colours);
    write_panel(b, rec, fighter, card.fighters[fighter], colours);
    write_panel(b, t.panel + t.panel_stride * p, fighter, card.fighters[fighter], colours);
}

}  // namespace naomi2
