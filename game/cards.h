#pragma once
// Player cards for the Evolution and Final Tuned GD-ROMs: each player's
// card image built from the profile and handed to the board's card
// reader, the game's result block carried back into the profile, the
// name plate, the team names and the card panel that follows the cursor.
//
// Card image choices where the game's meaning is not known:
// - the play total at bytes 37-38 is T + 2 on Final Tuned (the 16-bit
//   value, not byte 38 alone);
// - with the rank-colour flag 0, bytes B+2 and B+3 are 0 (no colour);
// - per-match increments: byte 24 + i of the game's result block is added
//   to counter i of the fighter record (the 16-bit words at record bytes
//   12 + 2i, i = 0..23).
#include <array>
#include <cstdint>
#include <string>

namespace naomi2 {

class Board;

struct Vf4CardFighter {
    int32_t rank = 0;  // 0-30
    int32_t wins = 0;
    int32_t losses = 0;
    uint8_t rank_colour = 0;
};

struct Vf4CardRecord {
    uint8_t in_use = 0;
    std::string card_name;
    std::string name_plate;
    std::string team_name;
    int32_t emblem = 0;  // 0-174
    int32_t current_fighter = 0;
    uint8_t panel_follows_cursor = 0;
    std::array<Vf4CardFighter, 16> fighters{};
    // The game's per-fighter title record: byte 0 versus games, 1 the highest
    // title shown, 2 the ninth title, 3-10 the eight kinds' levels, 11 unused,
    // 12-59 the 24 point counters (16-bit little-endian).
    std::array<std::array<uint8_t, 60>, 16> records{};
    int32_t chosen_card_item = -2;  // -2 none, 0-6
    // Filled by the card routine.
    uint8_t update_pending = 0;
    int32_t update_fighter = 0;
    std::array<uint8_t, 48> updated_counters{};
    std::array<uint8_t, 16> updated_head{};  // record bytes 0-11, then zeros
    uint8_t block_written = 0;
    uint8_t results_present = 0;
    int32_t marked_card_item = -1;
    float match_stamp[2] = {};
    int32_t last_block_fighter = 0;
    std::array<uint8_t, 172> last_block{};
    int32_t flags = 0;
    int32_t last_directions = 0;
    int32_t repeat_counter = 0;
    std::array<uint8_t, 128> last_image{};
    std::string card_in_reader;
    int32_t eject_countdown = 0;
};

// CRC-16, most significant bit first, start 0, no final exclusive-or.
uint16_t crc16_umts(const uint8_t* data, size_t length);    // polynomial 0x8005
uint16_t crc16_xmodem(const uint8_t* data, size_t length);  // polynomial 0x1021

// The card image of `card` for its current fighter; `tuned` picks the Final
// Tuned layout, else the Evolution one. `rank_table` is the game's table
// of 8 bytes per rank (null: no table, the colour bytes stay 0).
void vf4_card_image(const Vf4CardRecord& card, bool tuned, const Board* board, uint8_t out[128]);

// Text the game can print: upper case, 32-126 only (others become spaces),
// at most `length` characters.
std::string vf4_card_text_field(const std::string& text, size_t length);

// One field of card play; `cards` are player 1's and player 2's records.
void vf4_apply_cards(Board& board, Vf4CardRecord* cards, bool base_patches);
// Applies a result waiting behind the "block written" mark.
void vf4_apply_card_update(Vf4CardRecord& card);

// A card update for the front end: the fighter record the game changed.
struct Vf4CardUpdate {
    int32_t player = 0;
    int32_t fighter = 0;
    std::array<uint8_t, 64> bytes{};
    uint8_t zero = 0;
    float match_stamp = 0;
};

}  // namespace naomi2
