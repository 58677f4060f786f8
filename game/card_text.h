#pragma once
// Card texts in the game's own font: the card panels' messages and the
// team label in the menu language, accented letters drawn into the font
// texture in video RAM, and (Final Tuned) the statistics headings in
// English. Everything is undone exactly when the option goes off or the
// language changes.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace naomi2 {

class Board;

// How a texture block in video RAM is recognised: the 8-byte key test at
// the probe offset, then the digests of the 32 probe bytes and of the block.
struct Vf4BlockKey {
    uint32_t length;
    uint32_t probe;
    uint32_t key;
    uint64_t probe_digest;
    uint64_t block_digest;
};
inline constexpr Vf4BlockKey kVf4FontKey{6144, 2944, 0x5267D102, 0x5A2AD38E5DF82F8BULL, 0x8E470361D7F97D45ULL};
inline constexpr Vf4BlockKey kVf4StatsKey{0x8000, 608, 0x18BCBAF8, 0xE25983EC4663E101ULL, 0xDA033943594A4010ULL};

struct Vf4CardText {
    bool texts_applied = false;
    bool word_applied = false;
    std::vector<uint8_t> saved;                        // the replaced blocks' bytes, in block order
    std::vector<std::pair<uint32_t, uint32_t>> blocks; // RAM offset, length
    std::vector<std::pair<uint32_t, uint32_t>> old_sites, new_sites;
    std::vector<uint8_t> stats_game, stats_made;
    std::vector<uint8_t> font_game, font_made;
    int32_t language = 0;
    uint32_t calls = 0;
    // The blocks to look for; tests put their own fixtures' keys here.
    Vf4BlockKey font_key = kVf4FontKey;
    Vf4BlockKey stats_key = kVf4StatsKey;
    // Called after the full undo that a language change makes (tests).
    std::function<void()> undone;
};

// tick: -1 counts calls, -2 does the video-RAM work now, else the frame.
void vf4_card_text(Board& board, Vf4CardText& state, bool shown, int32_t tick, int32_t language);
// "en" 0, "de" 1, "es" 2, "fr" 3, "it" 4, "pl" 5, "pt-BR" 6, "tr" 7, else 0.
int32_t card_text_language(const std::string& code);
// The UTF-8 text of language (0-7) and text (0-7).
const char* vf4_card_text_of(int32_t language, int32_t text);

// Slot bytes given to the language's non-ASCII letters, in order.
struct LetterSlot {
    uint32_t code_point;
    uint8_t slot;
};
std::vector<LetterSlot> vf4_letter_slots(int32_t language);
// A text in the game's single-byte code.
std::string vf4_convert_text(const char* utf8, const std::vector<LetterSlot>& slots);

int64_t find_block_by_hash(const uint8_t* begin, const uint8_t* end, uint32_t length, uint32_t probe, uint32_t key,
                           uint64_t probe_digest, uint64_t block_digest);
uint64_t fnv1a64(const uint8_t* data, size_t length);
// Overwrites every 32-byte-aligned copy of `find` in video RAM with `with`.
void write_over_copies(Board& board, const std::vector<uint8_t>& find, const std::vector<uint8_t>& with);

// The font with the slots' letters drawn in; false when it cannot be made.
bool vf4_build_font(const std::vector<uint8_t>& font, const std::vector<LetterSlot>& slots, std::vector<uint8_t>& out);
// The statistics texture with its English headings.
void vf4_build_stats(const std::vector<uint8_t>& stats, const std::vector<uint8_t>& font, std::vector<uint8_t>& out);

}  // namespace naomi2
