/*
 * Builds and reads the fixed 32908-byte block that gives a joining board the host's memory, clock
 * and match options. host_boot_block writes it, apply_flags then settles the card-text bits from
 * the peer's identity text, and append_watch_tail comes last, because it accepts only a block of
 * exactly kBlockBytes. read_boot_block takes the block with or without the tail. The writers and
 * the reader must agree on the offsets and on the bit positions in the flags word, so change both
 * sides together.
 */
#include "net/vf4/boot_block.h"

#include <cstdlib>
#include <cstring>

#include "base/byte_order.h"
#include "board/board.h"
#include "game/vf4.h"
#include "net/vf4/identity.h"

namespace vf4net {
namespace {

using naomi2::load_le16;
using naomi2::load_le32;
using naomi2::store_le32;

}  // namespace

int vs_rounds_from(const char* v) {
    if (!v || !*v) return 0;
    // Text without a leading number parses as 0 and is clamped to 1, and "9" becomes 5, so a
    // non-empty value never gives the 0 that means unset.
    return static_cast<int>(std::clamp(std::strtol(v, nullptr, 10), 1L, 5L));
}

int test_vs_rounds() {
    static const int rounds = vs_rounds_from(std::getenv("VF4_TEST_VS_ROUNDS"));
    return rounds;
}

int BootBlock::screen_shape() const {
    const int s = static_cast<int>((flags >> 4) & 15);
    return s >= 4 ? 0 : s;
}

void host_boot_block(std::vector<uint8_t>& out, const naomi2::Board& board, int screen_shape, int dural_sides,
                     bool red_face, int stage_rule, bool card_texts, int card_text_language, int ranking_rule) {
    out.assign(kBlockBytes, 0);
    std::memcpy(out.data(), kBlockMagic, 4);
    uint32_t flags = 0;
    flags |= screen_shape != 0 ? 1u : 0u;
    flags |= (dural_sides & 1) ? 2u : 0u;
    flags |= red_face ? 0u : 4u;
    flags |= static_cast<uint32_t>(screen_shape & 15) << 4;
    flags |= (dural_sides & 2) ? 0x100u : 0u;
    flags |= card_texts ? 0x200u : 0u;
    flags |= static_cast<uint32_t>(card_text_language & 7) << 10;
    // Stored reversed: rule 0 is written as 2 and read back as 2 - 2 = 0.
    flags |= static_cast<uint32_t>(2 - std::clamp(ranking_rule, 0, 2)) << 13;
    store_le32(&out[4], flags);
    std::memcpy(&out[kBlockEeprom], board.maple.eeprom, 128);
    std::memcpy(&out[kBlockBackup], board.sram, naomi2::Board::kSramBytes);
    store_le32(&out[kBlockClock], board.aica.clock);

    const auto& rom = board.media.rom;
    const uint8_t* begin = rom.data();
    const uint8_t* end = rom.data() + rom.size();
    naomi2::GameSettings s;
    // Returning here still leaves a full block, with the backup settings as copied. The edits
    // below change the copy in `out`, not the board.
    if (!naomi2::game_settings_read(begin, end, &out[kBlockBackup], s)) return;
    const int rounds = test_vs_rounds();
    s[naomi2::Setting::rounds_player] = rounds > 0 ? rounds : 3;
    if (stage_rule >= 0) s[naomi2::Setting::stage_select] = stage_rule != 0 ? 1 : 0;
    naomi2::game_settings_write(begin, end, &out[kBlockBackup], s);
}

void apply_flags(const std::string& peer_text, std::vector<uint8_t>& block, bool card_texts, int card_text_language) {
    const int peer = card_text_code(peer_text);
    if (peer < 0 || block.size() < 8) return;
    const int own = card_texts ? card_text_language + 1 : 0;
    // Codes are language + 1, with 0 for off. Equal codes stand, a lone wish wins (own 0, peer 3
    // gives 3), and two different languages fall back to code 1, language 0.
    const int code = own == peer ? own : own == 0 ? peer : peer == 0 ? own : 1;
    uint32_t flags = load_le32(&block[4]) & ~0x1E00u;
    if (code > 0) flags |= 0x200u | static_cast<uint32_t>((code - 1) & 7) << 10;
    store_le32(&block[4], flags);
}

std::optional<BootBlock> read_boot_block(const uint8_t* data, size_t n) {
    if (n < kBlockBytes || std::memcmp(data, kBlockMagic, 4) != 0) return std::nullopt;
    BootBlock b;
    b.flags = load_le32(data + 4);
    // eeprom and backup point into `data`, so the buffer must outlive the result; the tail texts
    // are copied.
    b.eeprom = data + kBlockEeprom;
    b.backup = data + kBlockBackup;
    b.clock = load_le32(data + kBlockClock);
    if (n == kBlockBytes) return b;
    // A tail: flags byte, then two length-prefixed texts inside the block.
    size_t at = kBlockBytes;
    b.has_tail = true;
    b.tail_flags = data[at++];
    for (auto& text : b.texts) {
        // `at` never passes n, so the unsigned n - at cannot wrap.
        if (n - at < 2) return std::nullopt;
        const size_t len = load_le16(data + at);
        at += 2;
        if (n - at < len) return std::nullopt;
        text.assign(reinterpret_cast<const char*>(data + at), len);
        at += len;
    }
    return b;
}

void append_watch_tail(std::vector<uint8_t>& block, int match_screen_shape, bool card_state_in_trailer,
                       bool colour_items, const std::string& text1, const std::string& text2) {
    if (block.size() != kBlockBytes || std::memcmp(block.data(), kBlockMagic, 4) != 0) return;
    // Clears bit 0 and bits 4-7, which both depend on the screen shape, before the match's shape
    // goes in.
    uint32_t flags = load_le32(&block[4]) & ~0xF1u;
    if (match_screen_shape != 0) flags |= 1;
    flags |= static_cast<uint32_t>(match_screen_shape & 15) << 4;
    store_le32(&block[4], flags);
    block.push_back(static_cast<uint8_t>((card_state_in_trailer ? 1 : 0) | (colour_items ? 2 : 0)));
    for (const std::string* t : {&text1, &text2}) {
        // The length prefix has two bytes, low byte first: 300 is written as 0x2C, 0x01.
        const size_t len = std::min<size_t>(t->size(), 65535);
        block.push_back(static_cast<uint8_t>(len));
        block.push_back(static_cast<uint8_t>(len >> 8));
        block.insert(block.end(), t->begin(), t->begin() + static_cast<std::ptrdiff_t>(len));
    }
}

}  // namespace vf4net
