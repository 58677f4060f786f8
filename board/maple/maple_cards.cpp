// Maple ports B and C: a MAPLE/232C converter with a magnetic card
// reader/writer behind each, one per player.
#include <algorithm>
#include <cstring>

#include "board/maple/maple.h"

namespace naomi2 {

// Bit 0 set: no card in; bit 6 set: the card is held.
uint8_t Maple::card_status(int reader) const {
    const Card& c = cards[reader];
    // An empty reader gives 1, a card that is in but not held gives 0, and a held card gives (1 |
    // 0x40) ^ 1 = 0x40.
    return uint8_t((c.inserted | c.held << 6) ^ 1);
}

void Maple::card_command(int reader, uint32_t header, uint32_t words) {
    Card& card = cards[reader];
    uint8_t code = uint8_t(header);
    // The status word goes in first so that the header put in front of it counts one word.
    auto status_answer = [&](uint32_t status) {
        append_word(status);
        put_header_in_front(0xFE, header, true);
    };
    switch (code) {
    case 0x01:
    case 0x02:
        // The data adds up to 16 + 2 + 30 + 60 + 4 = 112 bytes, so the header counts 28 words.
        // Changing a text width must keep the total a multiple of 4.
        append_word(0x00100000);
        append_word(0);
        append_word(0);
        append_word(0);
        reply.insert(reply.end(), {0xFF, 0x00});
        append_text("MAPLE/232C CONVERT BD", 30);
        append_text("Produced By or Under License From SEGA ENTERPRISES,LTD.", 60);
        reply.insert(reply.end(), {0x69, 0x00, 0x20, 0x01});
        put_header_in_front(code == 0x01 ? 0x05 : 0x06, header, false);
        break;
    case 0x09:
        append_word(0x00100000);
        put_header_in_front(0x08, header, false);
        break;
    case 0xA1: {
        append_word(card_status(reader));
        // The length follows the last 0xD0 or 0xD4 of this reader: 3 words with the status, or 33
        // after 0xD4.
        size_t n = long_read[reader] ? 128 : 8;
        reply.insert(reply.end(), card.data, card.data + n);
        put_header_in_front(0xFE, header, true);
        break;
    }
    case 0xB1: {
        uint32_t status = card_status(reader);
        if (card.inserted == 1 && frame_length > 3) {
            uint32_t start = uint32_t(data_byte(0)) * 4;
            uint32_t n = data_byte(1);
            // Byte 0 is a word offset and can reach 1020, so this test also keeps 128 - start from
            // wrapping. The data begins at byte 4; with offset 30 and 4 words, 16 bytes are asked
            // for but only the 8 from 120 to 127 are written.
            if (start < 128) {
                uint32_t count = std::min({4 * n, 128 - start, frame_length - 4});
                std::memcpy(card.data + start, frame_data + 4, count);
            }
        }
        status_answer(status);
        break;
    }
    case 0x90:
    case 0x91:
    case 0xA0:
    case 0xC1:
        status_answer(card_status(reader));
        break;
    case 0xD0:
        long_read[reader] = false;
        status_answer(card_status(reader));
        break;
    case 0xD4:
        status_answer(card_status(reader));
        long_read[reader] = true;
        break;
    case 0xD1:
        // Without the length test, an empty request would read as 0 and count down byte 0x13. A
        // counter at 0 wraps to 255.
        if (words != 0 && card.inserted != 0) {
            uint8_t which = data_byte(0);
            int index = which == 0x0C ? 0x12 : which == 0x30 ? 0x11 : which == 0xC0 ? 0x10 : 0x13;
            card.data[index] = uint8_t(card.data[index] - 1);
        }
        status_answer(card_status(reader));
        break;
    case 0xD9:
        // Copying `inserted` means that an empty reader never ends up holding a card.
        card.held = card.inserted;
        status_answer(card_status(reader));
        break;
    case 0xDA:
        card.inserted = 0;
        card.held = 0;
        // With both flags cleared, card_status() would give the same 1.
        status_answer(1);
        break;
    default:
        if (!common_command(code, header)) append_frame_header(0xFD, 0);
        break;
    }
}

}  // namespace naomi2
