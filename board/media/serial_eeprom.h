#pragma once
// A serial EEPROM of the X76F100 kind: the 132-byte image and the pin and
// protocol state. The board has two, A behind the processor's port A and B
// behind the media board's registers; they differ only in which bits of
// their pin register carry which pin. Writes change only the image in
// memory.
#include <cstdint>
#include <cstring>

namespace naomi2 {

struct SerialEeprom {
    static constexpr uint32_t kImageBytes = 132;
    // Answer to reset of a board without an image: 0x19 0x00 0xAA 0x55.
    static constexpr uint32_t kPresetWord = 0x55AA0019;
    static constexpr uint32_t kDataBase = 20;   // 14 blocks of 8 bytes from here
    static constexpr uint32_t kDataBytes = 112;

    // Protocol states.
    enum : int32_t {
        IDLE = 0,
        ANSWER_TO_RESET = 1,
        COMMAND_BYTE = 2,
        PARAMETER_BYTES = 3,
        ACK_POLL = 4,
        READ = 5,
        WRITE = 6,
    };

    // Bit numbers of the pins in a device's pin register.
    struct Pins {
        uint8_t clock;
        uint8_t data_in;
        uint8_t reset;
        uint8_t select;  // 1 = deselected
    };
    static constexpr Pins kPortAPins{.clock = 2, .data_in = 3, .reset = 4, .select = 5};
    static constexpr Pins kMediaPins{.clock = 1, .data_in = 0, .reset = 3, .select = 2};

    uint8_t image[kImageBytes] = {};  // answer to reset, two 8-byte fields, 112 data bytes
    bool deselected = true;   // select pin high
    uint8_t clock = 0;        // last clock level
    uint8_t clock_changed = 0;
    uint8_t data_in = 0;
    uint8_t data_out = 0;     // level the device drives
    uint8_t reset_level = 0;
    int32_t state = IDLE;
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
        state = IDLE;
        command = 0;
        byte_count = bit_count = 0;
        shift = 0;
        std::memset(buffer, 0, sizeof buffer);
    }

    // One write of the pin register: select, reset, clock, then start/stop.
    void write_pins(uint32_t value, const Pins& pins = kMediaPins);
    // The data-out pin reads high while deselected or when the device drives 1.
    bool data_out_pin() const { return deselected || data_out != 0; }
    // The clock pin taking `level` (the shift and answer steps).
    void step_clock(uint8_t level);

private:
    void clock_in_byte();
    void clock_out_read();
    void finish_write_block();
};

}  // namespace naomi2
