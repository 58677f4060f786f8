// The JVS I/O board (node 1): two players of 13 switches, two coin slots,
// eight analog channels and six outputs, built from the input words.
#include <algorithm>
#include <cstring>

#include "board/maple/maple.h"

namespace naomi2 {
namespace {

// Turns JVS requests into replies and queues them per channel until they are collected.
// send_jvs_packet joins the node's stored prefix to the request, runs jvs_command on it and
// appends the framed answer to the channel's buffer; emit_jvs_replies later copies that buffer
// into a 0x87 frame in reply and empties it. Coin counters, coin levels and the output word belong
// to the Maple object and carry over between packets, so the order of requests matters.
constexpr uint32_t kCoin = Maple::COIN;
constexpr uint32_t kTest = Maple::TEST;
constexpr uint32_t kUp = Maple::UP;
constexpr uint32_t kDown = Maple::DOWN;
constexpr uint32_t kLeft = Maple::LEFT;
constexpr uint32_t kRight = Maple::RIGHT;

constexpr char kIdentification[] = "SEGA ENTERPRISES,LTD.;I/O BD JVS;837-13551 ;Ver1.00;98/10";

// The length byte counts everything after it, checksum included.
constexpr size_t kMaxAfterLength = 255;

// Closes a reply, so nothing may be appended afterwards. The length counts status, answers and
// checksum, and the sum leaves out the leading 0xE0: E0 00 00 01 01 05 becomes E0 00 04 01 01 05
// 0B.
void finish_packet(std::vector<uint8_t>& out) {
    out[2] = uint8_t(out.size() - 3 + 1);
    uint32_t sum = 0;
    for (size_t i = 1; i < out.size(); ++i) sum += out[i];
    out.push_back(uint8_t(sum));
}

}  // namespace

// Expects the bare request, starting at the command byte, without sync or checksum. out is
// overwritten with the full reply; a result of 0 with out empty means the board stays silent.
size_t Maple::jvs_command(const uint8_t* bytes, size_t length, std::vector<uint8_t>& out) {
    out.assign({0xE0, 0x00, 0x00, 0x01});
    if (length == 0) {
        out[3] = 0x02;
        finish_packet(out);
        return out.size();
    }
    auto report = [&out](std::initializer_list<uint8_t> data) {
        out.push_back(0x01);
        out.insert(out.end(), data);
    };
    uint8_t command = bytes[0];
    switch (command) {
    case 0xF0:
        out.clear();
        return 0;
    case 0xF1:
        // Only address 1 is accepted; another one, or none, gets no reply.
        if (length < 2 || bytes[1] != 1) {
            out.clear();
            return 0;
        }
        report({0x05});
        break;
    case 0x10:
        out.push_back(0x01);
        out.insert(out.end(), kIdentification, kIdentification + std::strlen(kIdentification));
        out.push_back(0x00);
        break;
    case 0x11:
        report({0x11});
        break;
    case 0x12:
        report({0x20});
        break;
    case 0x13:
        report({0x10});
        break;
    case 0x14:
        // Groups of four bytes, ended by a zero: 2 players with 0x0D = 13 switches, 2 coin slots,
        // 8 analog channels, 6 outputs.
        report({0x01, 0x02, 0x0D, 0x00, 0x02, 0x02, 0x00, 0x00, 0x03, 0x08, 0x10, 0x00,
                0x12, 0x06, 0x00, 0x00, 0x00});
        break;
    case 0x15:
        report({});
        break;
    case 0x70:
        if (length > 2 && bytes[2] == 3) {
            out.push_back(0x01);
            out.push_back(0x10);
            out.insert(out.end(), 16, 0x7F);
        } else {
            report({0x02, 0x03, 0x01});
        }
        break;
    default:
        // One packet may hold several of these commands, answered in turn in the same reply. The
        // range lets through codes the inner switch does not know; those get a refusal byte
        // instead of status 2.
        if ((command >= 0x20 && command <= 0x38) || command == 0x74) {
            // Opposite directions held together read as neither.
            uint32_t in[4];
            for (int i = 0; i < 4; ++i) {
                in[i] = inputs[i];
                if ((in[i] & (kUp | kDown)) == (kUp | kDown)) in[i] &= ~(kUp | kDown);
                if ((in[i] & (kLeft | kRight)) == (kLeft | kRight)) in[i] &= ~(kLeft | kRight);
            }
            size_t at = 0;
            while (at < length) {
                uint8_t c = bytes[at];
                // Arguments past the packet's end read as 0, so a case can look at them before the
                // length test after the switch.
                auto arg = [&](size_t k) -> uint32_t { return at + k < length ? bytes[at + k] : 0; };
                size_t taken = 0;
                std::vector<uint8_t> data;
                bool ok = true;
                switch (c) {
                case 0x20: {
                    taken = 3;
                    uint32_t players = arg(1), per = arg(2);
                    // in[] has four words, one per player. Asking for 2 players with 2 bytes each
                    // yields 5 bytes: the test byte, then two per player.
                    if (players > 4) {
                        ok = false;
                        break;
                    }
                    data.push_back((in[0] & kTest) ? 0x80 : 0x00);
                    for (uint32_t p = 0; p < players; ++p) {
                        data.push_back(uint8_t(in[p] >> 8));
                        if (per == 2) data.push_back(uint8_t(in[p]));
                    }
                    break;
                }
                case 0x21: {
                    taken = 2;
                    uint32_t slots = arg(1);
                    if (slots > 4) {
                        ok = false;
                        break;
                    }
                    for (uint32_t k = 0; k < slots; ++k) {
                        uint8_t level = (in[k] & kCoin) ? 1 : 0;
                        // Only the change from released to pressed since the last poll counts, so
                        // a coin switch held over several polls adds one.
                        if (level && coin_level[k] == 0) coin_counter[k] += 1;
                        coin_level[k] = level;
                        data.push_back(uint8_t((coin_counter[k] >> 8) & 0x3F));
                        data.push_back(uint8_t(coin_counter[k]));
                    }
                    break;
                }
                case 0x22:
                    taken = 2;
                    // Each channel gets this fixed pair, whatever the inputs hold. A count too big
                    // for a reply, such as 200 with its 400 bytes, is caught by the size test
                    // after the switch.
                    for (uint32_t k = 0; k < arg(1); ++k) data.insert(data.end(), {0x80, 0x00});
                    break;
                case 0x23:
                    taken = 2;
                    for (uint32_t k = 0; k < arg(1); ++k) data.insert(data.end(), {0x00, 0x00});
                    break;
                case 0x25:
                    taken = 2;
                    data.insert(data.end(), {0, 0, 0, 0});
                    break;
                case 0x30: {
                    taken = 4;
                    uint32_t slot = arg(1);
                    // Slots are numbered from 1 here and the amount is big-endian: 30 01 00 05
                    // takes 5 off the first counter.
                    if (slot >= 1 && slot <= 4) coin_counter[slot - 1] -= arg(2) << 8 | arg(3);
                    break;
                }
                case 0x32: {
                    uint32_t n = arg(1);
                    taken = n + 2;
                    // The first byte lands in the lowest bits: 32 02 AA 55 sets the low 16 bits to
                    // 0x55AA and leaves the others. Bytes after the fourth are not stored but
                    // still count in taken.
                    for (uint32_t k = 0; k < std::min<uint32_t>(n, 4); ++k) {
                        output_word &= ~(0xFFu << (8 * k));
                        output_word |= arg(2 + k) << (8 * k);
                    }
                    break;
                }
                case 0x33:
                    taken = arg(1) + 2;
                    break;
                case 0x74:
                    taken = arg(1) + 2;
                    data.push_back(0x0F);
                    break;
                default:
                    ok = false;
                    break;
                }
                // A command cut off by the packet's end, or whose answer no
                // longer fits the length byte, is refused like an unknown one.
                if (ok && (at + taken > length ||
                           out.size() - 3 + 1 + data.size() + 1 > kMaxAfterLength))
                    ok = false;
                if (!ok) {
                    // The refusal itself needs a byte; a full reply ends
                    // without it rather than overflow its length byte.
                    if (out.size() - 3 + 1 + 1 <= kMaxAfterLength) out.push_back(0x02);
                    // A refused command may have no known length, so the start of the next one
                    // cannot be found; the rest of the packet is dropped and earlier answers stay.
                    break;
                }
                out.push_back(0x01);
                out.insert(out.end(), data.begin(), data.end());
                // Each accepted command sets taken to at least 2, so the loop always moves on.
                at += taken;
            }
        } else {
            out[3] = 0x02;
        }
        break;
    }
    finish_packet(out);
    return out.size();
}

void Maple::send_jvs_packet(uint32_t node, uint32_t channel, bool use_prefix, size_t length,
                            const uint8_t* bytes, bool prefix_first) {
    std::vector<uint8_t> packet;
    if (node == 255) {
        packet.assign(bytes, bytes + length);
    } else if (node >= 1 && node <= 32) {
        const NodePrefix& prefix = node_prefix[node - 1];
        if (use_prefix && prefix.count != 0 && prefix_first)
            packet.insert(packet.end(), prefix.bytes, prefix.bytes + prefix.count);
        packet.insert(packet.end(), bytes, bytes + length);
        if (use_prefix && prefix.count != 0 && !prefix_first)
            packet.insert(packet.end(), prefix.bytes, prefix.bytes + prefix.count);
        // Only node 1 has a board behind it; requests to nodes 2 to 32 end without an answer.
        if (node != 1) return;
    } else {
        return;
    }
    std::vector<uint8_t> answer;
    size_t n = jvs_command(packet.data(), packet.size(), answer);
    if (n == 0 || channel > 31) return;
    // An answer that does not fit is dropped whole, so the buffer never holds part of a record.
    if (channel_used[channel] + n + 3 > kChannelBytes) return;
    uint8_t* at = channel_buffer[channel] + channel_used[channel];
    at[0] = 0x01;
    at[1] = 0x00;
    at[2] = uint8_t(n);
    std::memcpy(at + 3, answer.data(), n);
    channel_used[channel] += uint32_t(n + 3);
}

void Maple::emit_jvs_replies(uint32_t channel) {
    uint32_t b = channel_used[channel];
    if (b == 0) {
        append_frame_header(0x87, 5);
        reply.insert(reply.end(), {0x32, 0xFF, 0xFF, 0xFF});
        append_word(0xFFFFFF00);
        reply.insert(reply.end(), 12, 0);
    } else {
        // The frame takes 19 bytes plus the buffer, rounded up to whole words: b = 10 gives 29
        // bytes, padded to 32, and words is 9.
        uint32_t words = ((b + 22) >> 2) + 1;
        append_frame_header(0x87, uint8_t(words));
        size_t start = reply.size();
        reply.insert(reply.end(), {0x16, 0xFF, 0xFF, 0xFF});
        append_word(0xFFFFFF00);
        reply.insert(reply.end(), 8, 0);
        reply.insert(reply.end(), {0x00, uint8_t(channel), 0x8E});
        reply.insert(reply.end(), channel_buffer[channel], channel_buffer[channel] + b);
        // The frame carries one word fewer than its header says.
        reply.resize(start + 4 * words - 4, 0);
    }
    // Emptied here so that the same replies are not sent again with the next frame.
    channel_used[channel] = 0;
}

}  // namespace naomi2
