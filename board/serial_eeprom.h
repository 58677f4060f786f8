#pragma once
// A serial EEPROM of the X76F100 kind: the 132-byte image and the pin and
// protocol state. The board has two, A behind the processor's port A and B
// behind the media board's registers. Only the record, its preset and its
// reset live here so far; the bit-serial protocol arrives with its own unit.
#include <cstdint>
#include <cstring>

namespace naomi2 {

struct SerialEeprom {
    static constexpr uint32_t kImageBytes = 132;
    // Answer to reset of a board without an image: 0x19 0x00 0xAA 0x55.
    static constexpr uint32_t kPresetWord = 0x55AA0019;

    uint8_t image[kImageBytes] = {};  // answer to reset, two 8-byte fields, 112 data bytes
    bool deselected = true;   // select pin high
    uint8_t clock = 0;        // last clock level
    uint8_t clock_changed = 0;
    uint8_t data_in = 0;
    uint8_t data_out = 0;     // level the device drives
    uint8_t reset_level = 0;
    int32_t state = 0;        // 0 idle .. 6 write
    uint8_t command = 0;
    int32_t byte_count = 0;
    int32_t bit_count = 0;
    uint8_t shift = 0;
    uint8_t buffer[8] = {};

    void preset() {
        std::memset(image, 0, sizeof image);
        image[0] = kPresetWord & 0xFF;
        image[1] = (kPresetWord >> 8) & 0xFF;
        image[2] = (kPresetWord >> 16) & 0xFF;
        image[3] = kPresetWord >> 24;
    }
    // Board reset: the protocol starts over, the image stays.
    void reset_protocol() {
        deselected = true;
        clock = clock_changed = data_in = data_out = reset_level = 0;
        state = 0;
        command = 0;
        byte_count = bit_count = 0;
        shift = 0;
        std::memset(buffer, 0, sizeof buffer);
    }
    // The data-out pin reads high while deselected or when the device drives 1.
    bool data_out_high() const { return deselected || data_out != 0; }
};

}  // namespace naomi2
