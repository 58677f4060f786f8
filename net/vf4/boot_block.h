#pragma once
// The boot block: what differs between two installations (the game's
// EEPROM and backup memory, the clock) and the host's match options, sent
// to the joining player so that both boards reset into the same state.
// Watchers get it with a tail of both players' identity texts.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace naomi2 {
class Board;
}

namespace vf4net {

inline constexpr size_t kBlockBytes = 32908;
inline constexpr size_t kBlockEeprom = 8, kBlockBackup = 136, kBlockClock = 32904;
inline constexpr uint8_t kBlockMagic[4] = {'V', 'F', '4', 'B'};

void host_boot_block(std::vector<uint8_t>& out, const naomi2::Board& board, int screen_shape, int dural_sides,
                     bool red_face, int stage_rule, bool card_texts, int card_text_language, int ranking_rule);

// Folds the joining player's card-text wish into the flags word.
void apply_flags(const std::string& peer_text, std::vector<uint8_t>& block, bool card_texts, int card_text_language);

// What a block says, read whole before anything is applied.
struct BootBlock {
    uint32_t flags = 0;
    const uint8_t* eeprom = nullptr;  // 128 bytes
    const uint8_t* backup = nullptr;  // 32 KiB
    uint32_t clock = 0;
    bool has_tail = false;
    uint8_t tail_flags = 0;
    std::string texts[2];
    // The flags word's fields.
    int screen_shape() const;  // 4 and above read as 0
    int dural_sides() const { return ((flags >> 1) & 1) | (((flags >> 8) & 1) << 1); }
    bool red_face() const { return (flags & 4) == 0; }
    bool card_texts() const { return (flags >> 9) & 1; }
    int card_text_language() const { return (flags >> 10) & 7; }
    int ranking_rule() const { return std::max(0, 2 - static_cast<int>((flags >> 13) & 3)); }
};

// Empty when the block is short, its tail malformed or its magic wrong.
std::optional<BootBlock> read_boot_block(const uint8_t* data, size_t n);

// The watchers' tail (the writer's side of the reader above).
void append_watch_tail(std::vector<uint8_t>& block, int match_screen_shape, bool card_state_in_trailer,
                       bool colour_items, const std::string& text1, const std::string& text2);

// The VF4_TEST_VS_ROUNDS override, 0 when unset; read once.
int test_vs_rounds();
// The override a value of that variable gives (null or empty: 0).
int vs_rounds_from(const char* value);

}  // namespace vf4net
