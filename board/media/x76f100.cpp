// X76F100 serial EEPROM protocol: answer to reset, command and parameter
// bytes, the acknowledge poll, block reads and 8-byte block writes.
#include "board/media/serial_eeprom.h"

namespace naomi2 {

namespace {
constexpr uint8_t kAckPollByte = 0x55;
constexpr uint8_t kFirstFieldCommand = 0xFC;   // answers bytes 4-11
constexpr uint8_t kSecondFieldCommand = 0xFE;  // answers bytes 12-19

// Data offset of a command's block: its bits 1-4 pick one of 16 blocks of
// 8, of which only 14 exist.
uint32_t block_offset(uint8_t command) { return (command & 0x1Eu) * 4u; }
}  // namespace

void SerialEeprom::write_pins(uint32_t value, const Pins& pins) {
    const bool sel_high = ((value >> pins.select) & 1) != 0;
    const uint8_t reset_bit = (value >> pins.reset) & 1;
    const uint8_t clock_bit = (value >> pins.clock) & 1;
    const uint8_t data_bit = (value >> pins.data_in) & 1;

    if (!sel_high && deselected) state = IDLE;
    if (sel_high && !deselected) {
        state = IDLE;
        data_out = 0;
    }
    deselected = sel_high;

    if (reset_bit && !deselected && reset_level == 0) {
        state = ANSWER_TO_RESET;
        byte_count = bit_count = 0;
    }
    reset_level = reset_bit;

    step_clock(clock_bit);

    // Data moving while the clock is held high is a start or a stop; data
    // moving in the same write as a clock edge is neither.
    if (clock == 1 && !clock_changed && !deselected) {
        if (data_in == 0 && data_bit == 1) {
            state = IDLE;
            data_out = 0;
        } else if (data_in == 1 && data_bit == 0) {
            if (state == IDLE) state = COMMAND_BYTE;
            byte_count = bit_count = 0;
            shift = 0;
            data_out = 0;
        }
    }
    data_in = data_bit;
}

void SerialEeprom::step_clock(uint8_t level) {
    const bool rising = level == 1 && clock == 0;
    const bool falling = level == 0 && clock == 1;
    if (!deselected) {
        switch (state) {
        case ANSWER_TO_RESET:
            if (falling) {
                // Least significant bit first, the four bytes over and over.
                uint8_t v = bit_count == 0 ? image[byte_count & 3] : shift;
                data_out = v & 1;
                shift = v >> 1;
                if (++bit_count >= 8) {
                    bit_count = 0;
                    byte_count = (byte_count + 1) & 3;
                }
            }
            break;
        case COMMAND_BYTE:
        case PARAMETER_BYTES:
        case ACK_POLL:
        case WRITE:
            if (rising) clock_in_byte();
            break;
        case READ:
            if (rising) clock_out_read();
            break;
        default:
            break;
        }
    }
    clock_changed = level != clock;
    clock = level;
}

// Rising edge in a receiving state: eight data bits most significant first,
// then the ninth edge acknowledges and acts on the byte.
void SerialEeprom::clock_in_byte() {
    // Counts restored from a snapshot may be anything; every use bounds them.
    if (bit_count >= 0 && bit_count <= 7) {
        shift = static_cast<uint8_t>((shift << 1) | data_in);
        ++bit_count;
        return;
    }
    data_out = 0;
    const uint8_t byte = shift;
    bit_count = 0;
    shift = 0;
    switch (state) {
    case COMMAND_BYTE:
        command = byte;
        state = PARAMETER_BYTES;
        break;
    case PARAMETER_BYTES:
        if (static_cast<uint32_t>(byte_count) < 8) buffer[byte_count++] = byte;
        if (static_cast<uint32_t>(byte_count) >= 8) state = ACK_POLL;
        break;
    case ACK_POLL:
        if (byte == kAckPollByte) {
            if ((command & 0x81) == 0x80) state = WRITE;
            else if ((command & 0x81) == 0x81) state = READ;
        }
        break;
    case WRITE:
        // Without a start before the poll the count is still 8: dropped.
        if (static_cast<uint32_t>(byte_count) >= 8) break;
        buffer[byte_count++] = byte;
        if (byte_count == 8) finish_write_block();
        break;
    default:
        break;
    }
}

void SerialEeprom::finish_write_block() {
    if (command == kFirstFieldCommand) {
        std::memcpy(buffer, image + 4, 8);
    } else if (command == kSecondFieldCommand) {
        std::memcpy(buffer, image + 12, 8);
    } else if (block_offset(command) <= 0x6F) {
        std::memcpy(image + kDataBase + block_offset(command), buffer, 8);
    }
    byte_count = 0;
}

// Rising edge while reading: eight bits out most significant first; the
// ninth edge is the host's acknowledge, which moves to the next byte only
// when it drives data low.
void SerialEeprom::clock_out_read() {
    if (bit_count < 0 || bit_count >= 8) {
        bit_count = 0;
        data_out = 0;
        // Past the data every byte reads 0; the count need not grow further.
        if (data_in == 0 && byte_count < static_cast<int32_t>(kDataBytes)) ++byte_count;
        return;
    }
    if (bit_count == 0) {
        uint32_t pos = block_offset(command) + static_cast<uint32_t>(byte_count);
        shift = pos < kDataBytes ? image[kDataBase + pos] : 0;
    }
    data_out = (shift >> 7) & 1;
    shift = static_cast<uint8_t>(shift << 1);
    ++bit_count;
}

}  // namespace naomi2
