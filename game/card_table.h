#pragma once
// Internal to the card code: where the two card versions keep their card
// state in system RAM.
#include <cstdint>

#include "game/cards.h"
#include "game/vf4.h"

namespace naomi2 {

struct Vf4CardTable {
    bool tuned;
    uint32_t inserted;         // player 1's byte, then player 2's
    uint32_t status[3];        // Final Tuned reader status bytes; 0 none
    uint32_t call_word;        // Evolution: 0 none
    uint32_t panel, panel_stride;
    uint32_t player_record, player_stride;
    uint32_t name_plates;      // 0 none
    uint32_t presence;
    uint32_t rank_table;
    uint32_t grid_columns, grid_rows;
    uint32_t result_blocks;    // 0 none
    uint32_t team_slots[2];
    uint32_t text_pointers;
    uint32_t team_display;
};

// Null unless the Final Tuned or Evolution GD-ROM runs.
const Vf4CardTable* vf4_card_table(const Board& board);
void vf4_rank_colours(const Board* board, const Vf4CardTable* t, const Vf4CardFighter& f, uint8_t out[2]);
void vf4_card_follow_cursor(Board& b, const Vf4CardTable& t, Vf4CardRecord& card, uint32_t p);
// Both counters over the 16 fighters, each counted only when positive.
int32_t vf4_card_total(const Vf4CardRecord& card);

}  // namespace naomi2
