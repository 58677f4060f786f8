// Maple device state and the operations that build answers.
#include <cstring>

#include "board/maple/maple.h"

namespace naomi2 {

// The Maple registers take their reset values with the rest of the system
// block's table; this is the device state.
void Maple::reset(const uint8_t* eeprom_image) {
    // The input words, the RAM callbacks and the Holly and scheduler pointers keep their values,
    // so a reset needs no second init().
    vblank_latch = false;
    responses.clear();
    reply.clear();
    frame_data = nullptr;
    frame_length = 0;
    std::memset(node_prefix, 0, sizeof node_prefix);
    std::memset(channel_buffer, 0, sizeof channel_buffer);
    std::memset(channel_used, 0, sizeof channel_used);
    std::memset(coin_counter, 0, sizeof coin_counter);
    std::memset(coin_level, 0, sizeof coin_level);
    output_word = 0;
    if (eeprom_image)
        std::memcpy(eeprom, eeprom_image, sizeof eeprom);
    else
        std::memset(eeprom, 0, sizeof eeprom);
    std::memset(cards, 0, sizeof cards);
    long_read[0] = long_read[1] = false;
}

void Maple::append_word(uint32_t word) {
    for (int i = 0; i < 4; ++i) reply.push_back(uint8_t(word >> (8 * i)));
}

// `length` counts words, not bytes, and is not checked against what follows: the caller must
// append exactly that much, such as 28 bytes after a length of 7.
void Maple::append_frame_header(uint8_t code, uint8_t length) {
    reply.insert(reply.end(), {code, 0x00, 0x20, length});
}

// Text longer than `width` is cut and shorter text is filled with spaces; no terminator is sent.
void Maple::append_text(const char* text, size_t width) {
    size_t n = std::strlen(text);
    for (size_t i = 0; i < width; ++i) reply.push_back(i < n ? uint8_t(text[i]) : uint8_t(' '));
}

uint8_t Maple::data_byte(uint32_t k) const {
    return k < frame_length ? frame_data[k] : 0;
}

// Call this after the data is in `reply`, because the word count comes from its size: 132 bytes
// give 33. Without `keep_addresses`, the request's sender becomes the recipient.
void Maple::put_header_in_front(uint8_t code, uint32_t header, bool keep_addresses) {
    uint8_t recipient = uint8_t(header >> 8);
    uint8_t sender = uint8_t(header >> 16);
    uint8_t words = uint8_t((reply.size() & ~size_t(3)) / 4);
    if (keep_addresses)
        reply.insert(reply.begin(), {code, recipient, sender, words});
    else
        reply.insert(reply.begin(), {code, sender, recipient, words});
}

}  // namespace naomi2
