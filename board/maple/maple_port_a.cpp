// Maple port A: the board's I/O controller, carrying the board EEPROM and
// JVS packets for the I/O board.
#include "board/maple/maple.h"

#include <algorithm>
#include <cstring>

namespace naomi2 {
namespace {

// Answers port A's requests: identification, EEPROM access and JVS packets. port_a_command() picks
// by the header's low byte and passes 0x86 on to controller_command(), which picks again by data
// byte 0. Answers are built in `reply`, which the DMA walk empties before each request and queues
// afterwards. Sub-commands that send JVS packets answer with a short acknowledgement, while 0x15,
// 0x33 and 0x35 call emit_jvs_replies() for a channel. The card ports use common_command() too, so
// a change there alters the answers of all three ports.
constexpr char kBoardText[] = "315-6149    COPYRIGHT SEGA ENTERPRISES CO,LTD.  1998";

}  // namespace

// The identification text, in two 0x83 frames.
void Maple::append_board_text() {
    // The extra byte in each array stays zero and ends the string for append_text(), which
    // measures it with strlen. Characters 0-27 fill the first frame's 7 words and 28-47 the
    // second's 5.
    char first[29] = {};
    char second[21] = {};
    std::memcpy(first, kBoardText, 28);
    std::memcpy(second, kBoardText + 28, 20);
    append_frame_header(0x83, 7);
    append_text(first, 28);
    append_frame_header(0x83, 5);
    append_text(second, 20);
}

uint32_t Maple::frame_checksum() const {
    // Frame bytes 4-31 are data bytes 0-27; past a short frame they count as 0.
    uint32_t sum = 0;
    for (uint32_t k = 0; k < 28; ++k) sum += data_byte(k);
    // Only the low byte of the sum survives: 28 bytes of 0xFF add up to 0x1BE4 and give 0xE4.
    return sum & 0xFF;
}

void Maple::port_a_command(uint32_t header, uint32_t words) {
    uint8_t code = uint8_t(header);
    switch (code) {
    case 0x01:
    case 0x02:
        // Nothing is in `reply` yet, so the answer is a bare header with a word count of 0.
        put_header_in_front(code == 0x01 ? 0x05 : 0x06, header, false);
        break;
    case 0x80:
        // Port A's reset also forgets every node's prefix.
        if (data_byte(1) == 0xFF)
            for (auto& p : node_prefix) p.count = 0;
        common_command(code, header);
        break;
    case 0x86:
        controller_command(words);
        break;
    default:
        if (!common_command(code, header)) append_frame_header(0xFD, 0);
        break;
    }
}

// A false return leaves `reply` untouched, so the caller can still append its own 0xFD frame.
bool Maple::common_command(uint8_t code, uint32_t header) {
    switch (code) {
    case 0x03:
    case 0x04:
        put_header_in_front(0x07, header, false);
        return true;
    case 0x80:
        // With 0xFF in data byte 1 the answer is the 0x07 frame alone; otherwise a checksum frame
        // comes before it. An empty request reads as 0 here and so gets both frames.
        if (data_byte(1) != 0xFF) {
            append_frame_header(0x80, 1);
            append_word(frame_checksum());
        }
        append_frame_header(0x07, 0);
        return true;
    case 0x82:
        append_board_text();
        return true;
    case 0x84:
        append_word(0);
        put_header_in_front(0x85, header, false);
        return true;
    default:
        return false;
    }
}

// Sends the packets of sub-commands 0x27 and 0x35: a count at data byte
// `count_at`, then per packet its node, its length and its bytes.
void Maple::send_packets(uint32_t channel, uint32_t count_at, uint32_t* last_node) {
    uint32_t count = data_byte(count_at);
    uint32_t at = count_at + 1;
    // The loop stops at the frame's end even when the count promises more packets. If none is
    // sent, `*last_node` keeps the caller's value.
    for (uint32_t i = 0; i < count && at < frame_length; ++i) {
        uint32_t node = data_byte(at);
        uint32_t length = data_byte(at + 1);
        uint32_t start = at + 2;
        // A packet that claims more bytes than the frame holds is cut there.
        uint32_t available = start < frame_length ? frame_length - start : 0;
        uint32_t n = std::min(length, available);
        // The pointer is held at the frame's end when a packet's head is its last byte; the packet
        // then goes out with length 0.
        send_jvs_packet(node, channel, true, n, frame_data + std::min(start, frame_length), false);
        *last_node = node;
        // The step uses the claimed length, not the cut one, so a cut packet moves `at` past the
        // frame and ends the loop. With `count_at` 6, a first packet of 3 bytes has its node at 7,
        // its length at 8 and its data at 9-11, and the next starts at 12.
        at = start + length;
    }
}

void Maple::controller_command(uint32_t words) {
    if (words == 0) {
        append_frame_header(0x87, 0);
        return;
    }
    uint8_t sub = data_byte(0);
    // The short form has node, count and data at bytes 1, 2 and 3 and uses channel 0. The long
    // form has channel, node, count and data at 5, 6, 7 and 8; the mask keeps the channel within
    // the 32 buffers.
    bool short_form = words == 1 || sub == 0x13;
    uint32_t channel = short_form ? 0 : data_byte(5) & 0x1F;
    uint32_t node = short_form ? data_byte(1) : data_byte(6);
    uint32_t count = short_form ? data_byte(2) : data_byte(7);
    uint32_t from = short_form ? 3 : 8;
    // The packet's bytes, cut to what the frame really holds.
    uint32_t available = from < frame_length ? frame_length - from : 0;
    uint32_t length = std::min(count, available);
    const uint8_t* bytes = frame_data + std::min(from, frame_length);
    uint8_t x = node == 1 ? 0x8E : 0x8F;
    auto ack = [this, &channel](uint8_t c, uint8_t value) {
        append_frame_header(0x87, 1);
        reply.insert(reply.end(), {c, uint8_t(channel), value, 0x00});
    };

    switch (sub) {
    case 0x01:
        append_frame_header(0x87, 1);
        append_word(0x02);
        break;
    case 0x03: {
        // The mask keeps the start inside the 128 bytes, so the copied range cannot run backwards:
        // 0x85 reads from 5.
        uint32_t start = data_byte(1) & 0x7F;
        append_frame_header(0x87, 0x20);
        reply.insert(reply.end(), eeprom + start, eeprom + 128);
        break;
    }
    case 0x0B: {
        uint32_t start = data_byte(1) & 0x7F;
        // A write stops at the EEPROM's end: 16 bytes at 0x7C store only 4. Bytes the request
        // lacks are stored as 0, and the answer holds the first 4 EEPROM bytes wherever the write
        // went.
        uint32_t n = std::min<uint32_t>(data_byte(2), 128 - start);
        for (uint32_t i = 0; i < n; ++i) eeprom[start + i] = data_byte(4 + i);
        append_frame_header(0x87, 1);
        reply.insert(reply.end(), eeprom, eeprom + 4);
        break;
    }
    case 0x13:
        // Nodes 1-31 use entries 0-30. A count of 0 leaves the old prefix in place, and the
        // largest count, 255, just fills `bytes`.
        if (node >= 1 && node <= 31 && count != 0) {
            node_prefix[node - 1].count = uint8_t(count);
            for (uint32_t i = 0; i < count; ++i) node_prefix[node - 1].bytes[i] = data_byte(3 + i);
        }
        append_frame_header(0x87, 1);
        reply.insert(reply.end(), {0x14, 0x00, uint8_t(count + 1), 0x00});
        break;
    case 0x15: {
        // The short form can name channels past the 32 that exist.
        uint32_t ch = data_byte(1);
        if (ch > 31)
            append_frame_header(0xFD, 0);
        else
            emit_jvs_replies(ch);
        break;
    }
    case 0x17:
        // Setting the fill level to 0 before sending drops whatever the channel still held. 0x19,
        // 0x21 and 0x27 do the same; 0x33 and 0x35 emit the channel's replies first instead.
        channel_used[channel] = 0;
        send_jvs_packet(node, channel, false, length, bytes, false);
        ack(0x18, 0x8E);
        break;
    case 0x19:
        channel_used[channel] = 0;
        send_jvs_packet(node, channel, true, length, bytes, true);
        ack(0x18, x);
        break;
    case 0x21:
        channel_used[channel] = 0;
        send_jvs_packet(node, channel, true, length, bytes, false);
        ack(0x18, x);
        break;
    case 0x27: {
        channel_used[channel] = 0;
        uint32_t last = node;
        send_packets(channel, 6, &last);
        ack(0x26, last == 1 ? 0x8E : 0x8F);
        break;
    }
    case 0x31:
        append_frame_header(0x87, 5);
        reply.insert(reply.end(), {0x32, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xF9, 0xFF});
        reply.insert(reply.end(), 12, 0);
        break;
    case 0x33:
        // Emitting before sending means this answer carries replies to earlier packets; the reply
        // to the packet sent below cannot be in it.
        emit_jvs_replies(channel);
        send_jvs_packet(node, channel, true, length, bytes, false);
        ack(0x18, x);
        break;
    case 0x35: {
        emit_jvs_replies(channel);
        uint32_t last = node;
        send_packets(channel, 6, &last);
        ack(0x26, last == 1 ? 0x8E : 0x8F);
        break;
    }
    case 0x41:
    case 0x47:
    case 0x49:
    case 0x4B:
    case 0x4F:
        break;  // no frame: the receive buffer stays as it was
    case 0x4D:
        append_frame_header(0x87, 1);
        reply.insert(reply.end(), {0x00, 0x00, 0x00, 0xFF});
        break;
    default:
        append_frame_header(0xFD, 0);
        break;
    }
}

}  // namespace naomi2
