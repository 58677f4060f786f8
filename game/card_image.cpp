// The 128-byte card image and its two CRCs.
#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "board/board.h"
#include "game/card_table.h"
#include "game/cards.h"
#include "game/ram.h"

namespace naomi2 {

namespace {
// Turns a card record into the 128 bytes that the emulated reader holds. vf4_card_image fills a
// header and a body at offsets that depend on the card version, takes the text, rank colours and
// play total from the other functions, and then puts a CRC in front of each part. The CRC runs bit
// by bit from zero, and the version picks the polynomial. The header is stored twice, so its CRC
// must be in place before the copy is made.
uint16_t crc16(const uint8_t* data, size_t length, uint16_t poly) {
    uint16_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc ^= uint16_t(data[i] << 8);
        for (int b = 0; b < 8; ++b) crc = uint16_t(crc & 0x8000 ? (crc << 1) ^ poly : crc << 1);
    }
    return crc;
}
// Card fields are 16-bit little-endian; callers pass values that fit.
void put16(uint8_t* p, uint32_t v) { store_le16(p, uint16_t(v)); }
}  // namespace

uint16_t crc16_umts(const uint8_t* data, size_t length) { return crc16(data, length, 0x8005); }
uint16_t crc16_xmodem(const uint8_t* data, size_t length) { return crc16(data, length, 0x1021); }

std::string vf4_card_text_field(const std::string& text, size_t length) {
    // The cut and the filter work on bytes, so a two-byte UTF-8 letter becomes two spaces. Short
    // text is not padded.
    std::string out = text.substr(0, std::min(length, text.size()));
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        c = u < 32 || u > 126 ? ' ' : char(std::toupper(u));
    }
    return out;
}

void vf4_rank_colours(const Board* board, const Vf4CardTable* t, const Vf4CardFighter& f, uint8_t out[2]) {
    out[0] = out[1] = 0;
    if (f.rank_colour != 1) return;
    const int32_t rank = std::clamp(f.rank, 0, 30);
    if (rank <= 9) {
        out[0] = out[1] = 0x5E;
        return;
    }
    if (!board || !t) return;
    const int16_t n = int16_t(ram::u16(*board, t->rank_table + 8 * rank));
    const int16_t m = int16_t(ram::u16(*board, t->rank_table + 8 * rank + 2));
    // Values are stored one lower than in the 8-byte table row: n = 3 gives 2 << 4 = 0x20 and m =
    // 5 gives 4. Zero or less leaves the byte 0.
    if (n > 0) out[0] = uint8_t(std::clamp(n - 1, 0, 15) << 4);
    if (m > 0) out[1] = uint8_t(std::clamp(m - 1, 0, 127));
}

int32_t vf4_card_total(const Vf4CardRecord& card) {
    int64_t total = 0;
    for (const Vf4CardFighter& f : card.fighters) total += std::max(0, f.wins) + std::max(0, f.losses);
    return int32_t(std::min<int64_t>(total, 0x7FFFFFFF));
}

void vf4_card_image(const Vf4CardRecord& card, bool tuned, const Board* board, uint8_t out[128]) {
    std::memset(out, 0, 128);
    // The body starts at b; l1 and l2 are the header and body lengths. Body and header copy end
    // exactly at 128: 46 + 58 + 24, or 48 + 54 + 26.
    const uint32_t b = tuned ? 46 : 48, l1 = tuned ? 22 : 24, l2 = tuned ? 58 : 54;
    const int32_t c = std::clamp(card.current_fighter, 0, 15);
    const Vf4CardFighter& f = card.fighters[c];
    out[0] = 0x10;
    put16(out + 12, 0x6C04);
    out[22] = tuned ? 0xB3 : 0xA3;
    out[23] = uint8_t(c);
    out[24] = uint8_t(std::clamp(f.rank, 0, 30));
    put16(out + 25, uint32_t(std::clamp(f.wins, 0, 65535)));
    put16(out + 27, uint32_t(std::clamp(f.losses, 0, 65535)));
    const uint32_t t = uint32_t(std::min(vf4_card_total(card), 510) + 1) + (tuned ? 2 : 0);
    put16(out + 37, t);
    if (tuned) {
        const auto& r = card.records[c];
        // Four two-bit values share a byte, and the cast drops the upper bits of r[6]. The values
        // 1, 2, 3, 0 pack to 0x39.
        out[42] = uint8_t((r[3] & 3) | (r[4] & 3) << 2 | (r[5] & 3) << 4 | r[6] << 6);
        out[43] = uint8_t((r[7] & 3) | (r[8] & 3) << 2 | (r[9] & 3) << 4 | r[2] << 6);
    }
    out[b] = 0x60;
    out[b + 1] = 0x48;
    vf4_rank_colours(board, board ? vf4_card_table(*board) : nullptr, f, out + b + 2);
    out[b + 17] = uint8_t(std::clamp(card.emblem, 0, 174));
    const std::string name = vf4_card_text_field(card.card_name, 19);
    std::memcpy(out + b + 18, name.data(), name.size());
    put16(out + b - 2, (tuned ? crc16_umts : crc16_xmodem)(out + b, l2));
    put16(out + 20, (tuned ? crc16_umts : crc16_xmodem)(out + 22, l1));
    std::memmove(out + 128 - (l1 + 2), out + 20, l1 + 2);
}

}  // namespace naomi2
