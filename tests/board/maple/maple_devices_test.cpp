// The devices behind the Maple ports, driven frame by frame: the I/O
// controller and JVS node on port A, the card readers on ports B and C.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/maple/maple.h"

namespace {

using naomi2::Maple;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kCoin = 0x80000, kTest = 0x40000, kStart = 0x8000, kUp = 0x2000,
                   kDown = 0x1000, kLeft = 0x0800, kRight = 0x0400, kPunch = 0x0200;

// The front end and the game adaptation write and read the words by these names.
static_assert(Maple::COIN == kCoin && Maple::TEST == kTest && Maple::START == kStart &&
              Maple::SERVICE == 0x4000 && Maple::UP == kUp && Maple::DOWN == kDown &&
              Maple::LEFT == kLeft && Maple::RIGHT == kRight && Maple::PUNCH == kPunch &&
              Maple::KICK == 0x0100 && Maple::GUARD == 0x0080);

// Sends one request frame (command code, recipient 0x20, sender 0x00) with
// the given data bytes to a port and returns the answer.
Bytes request(Maple& m, int port, uint8_t code, Bytes data, int words = -1) {
    while (data.size() % 4) data.push_back(0);
    if (words < 0) words = int(data.size() / 4);
    uint32_t header = code | 0x20u << 8 | 0x00u << 16 | uint32_t(words) << 24;
    m.reply.clear();
    m.frame_data = data.data();
    m.frame_length = uint32_t(4 * words);
    if (port == 0)
        m.port_a_command(header, uint32_t(words));
    else
        m.card_command(port - 1, header, uint32_t(words));
    m.frame_data = nullptr;
    m.frame_length = 0;
    return m.reply;
}

Bytes jvs(Maple& m, Bytes packet) {
    Bytes out;
    m.jvs_command(packet.data(), packet.size(), out);
    return out;
}

uint8_t checksum_of(const Bytes& packet) {
    uint32_t sum = 0;
    for (size_t i = 1; i + 1 < packet.size(); ++i) sum += packet[i];
    return uint8_t(sum);
}

TEST(Jvs, IdentificationAndSetAddressReplies) {
    Maple m;
    m.reset(nullptr);
    Bytes id = jvs(m, {0x10});
    ASSERT_EQ(id.size(), 64u);
    EXPECT_EQ(Bytes(id.begin(), id.begin() + 5), (Bytes{0xE0, 0x00, 0x3D, 0x01, 0x01}));
    EXPECT_EQ(std::string(id.begin() + 5, id.begin() + 62),
              "SEGA ENTERPRISES,LTD.;I/O BD JVS;837-13551 ;Ver1.00;98/10");
    EXPECT_EQ(id[62], 0x00);
    EXPECT_EQ(id[63], checksum_of(id));

    EXPECT_EQ(jvs(m, {0xF1, 0x01}), (Bytes{0xE0, 0x00, 0x04, 0x01, 0x01, 0x05, 0x0B}));
    EXPECT_TRUE(jvs(m, {0xF1, 0x02}).empty());
    EXPECT_TRUE(jvs(m, {0xF1}).empty());
    EXPECT_TRUE(jvs(m, {0xF0, 0xD9}).empty());
    // Unknown commands: status 2, no reports.
    EXPECT_EQ(jvs(m, {0x99}), (Bytes{0xE0, 0x00, 0x02, 0x02, 0x04}));
}

TEST(Jvs, SwitchBytesFromInputWords) {
    struct Case {
        uint32_t p1, p2;
        uint8_t per_player;
        Bytes data;  // after the report byte
    } cases[] = {
        {kUp, 0, 1, {0x00, 0x20, 0x00}},
        {kUp | kDown, 0, 1, {0x00, 0x00, 0x00}},
        {kLeft | kRight | kPunch, 0, 1, {0x00, 0x02, 0x00}},
        {kTest | kStart, kStart | 0x80, 2, {0x80, 0x80, 0x00, 0x80, 0x80}},
        {kTest, 0, 1, {0x80, 0x00, 0x00}},
        {0, kTest, 1, {0x00, 0x00, 0x00}},  // TEST counts in player 1's word only
    };
    for (const auto& c : cases) {
        Maple m;
        m.reset(nullptr);
        m.inputs[0] = c.p1;
        m.inputs[1] = c.p2;
        Bytes r = jvs(m, {0x20, 0x02, c.per_player});
        ASSERT_GE(r.size(), 6u);
        EXPECT_EQ(r[3], 0x01);
        EXPECT_EQ(r[4], 0x01);
        EXPECT_EQ(Bytes(r.begin() + 5, r.end() - 1), c.data) << std::hex << c.p1;
    }
}

TEST(Jvs, CoinsCountOnceWhileHeldAndCanBeTaken) {
    Maple m;
    m.reset(nullptr);
    auto coins = [&](int slot) {
        Bytes r = jvs(m, {0x21, 0x02});
        return uint32_t(r[5 + 2 * slot]) << 8 | r[6 + 2 * slot];
    };
    m.inputs[0] = kCoin;
    EXPECT_EQ(coins(0), 1u);
    EXPECT_EQ(coins(0), 1u);
    EXPECT_EQ(coins(0), 1u);
    m.inputs[0] = 0;
    EXPECT_EQ(coins(0), 1u);
    m.inputs[0] = kCoin;
    EXPECT_EQ(coins(0), 2u);

    m.inputs[1] = kCoin;
    EXPECT_EQ(coins(1), 1u);
    jvs(m, {0x30, 0x02, 0x00, 0x03});
    EXPECT_EQ(m.coin_counter[1], uint32_t(1 - 3));  // unsigned, wraps below 0
}

TEST(Jvs, SeveralInputCommandsInOnePacket) {
    Maple m;
    m.reset(nullptr);
    Bytes r = jvs(m, {0x20, 0x01, 0x01, 0x22, 0x02, 0x32, 0x02, 0xAA, 0xBB, 0x74, 0x01, 0x00});
    // status, then 0x20 report+3, 0x22 report+4, 0x32 report, 0x74 report+1
    Bytes expect = {0xE0, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x80, 0x00, 0x80, 0x00,
                    0x01, 0x01, 0x0F};
    expect[2] = uint8_t(expect.size() - 3 + 1);
    expect.push_back(0);
    expect.back() = checksum_of(expect);
    EXPECT_EQ(r, expect);
    EXPECT_EQ(m.output_word, 0xBBAAu);
}

TEST(Jvs, OutOfRangeRequestsGetReportTwo) {
    // 126 analog channels fill the reply to 254 bytes after its length byte:
    // no room is left for a refusal report.
    Bytes full_reply = {0x01, 0x01};
    for (int k = 0; k < 126; ++k) full_reply.insert(full_reply.end(), {0x80, 0x00});
    struct Case {
        const char* what;
        Bytes packet;
        Bytes reports;  // status, then everything up to the checksum
    } cases[] = {
        {"five players", {0x20, 0x05, 0x01}, {0x01, 0x02}},
        {"five coin slots", {0x21, 0x05}, {0x01, 0x02}},
        {"cut-off command", {0x20, 0x02}, {0x01, 0x02}},
        {"answer past the length byte", {0x22, 0xFF}, {0x01, 0x02}},
        {"refusal after a reply that fills the length byte", {0x22, 0x7E, 0x99}, full_reply},
        {"unknown after a good one", {0x25, 0x00, 0x99, 0x20, 0x01, 0x01},
         {0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x02}},
    };
    for (const auto& c : cases) {
        Maple m;
        m.reset(nullptr);
        Bytes r = jvs(m, c.packet);
        ASSERT_GE(r.size(), 4u) << c.what;
        EXPECT_EQ(Bytes(r.begin() + 3, r.end() - 1), c.reports) << c.what;
        EXPECT_EQ(r[2], r.size() - 3) << c.what;
        EXPECT_EQ(r.back(), checksum_of(r)) << c.what;
    }
}

// Port A controller commands.

TEST(MaplePortA, ChannelReadsWithAndWithoutReplies) {
    Maple m;
    m.reset(nullptr);
    // Nothing collected: the 5-word frame starting 0x32.
    Bytes empty = request(m, 0, 0x86, {0x15, 0x00, 0x00, 0x00});
    EXPECT_EQ(empty, (Bytes{0x87, 0x00, 0x20, 0x05, 0x32, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF,
                            0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // A 6-byte reply filed (9 bytes buffered): the header says 8 words and
    // 28 bytes follow it.
    const uint8_t f1[] = {0xF1, 0x01};
    m.send_jvs_packet(1, 3, false, 2, f1, false);
    EXPECT_EQ(m.channel_used[3], 10u);  // F1's reply is 7 bytes
    m.channel_used[3] = 0;
    const uint8_t rev[] = {0x15};  // a reply with no data: 6 bytes
    m.send_jvs_packet(1, 3, false, 1, rev, false);
    ASSERT_EQ(m.channel_used[3], 9u);
    m.reply.clear();
    m.emit_jvs_replies(3);
    ASSERT_EQ(m.reply.size(), 4u + 28u);
    EXPECT_EQ(m.reply[3], 8);
    EXPECT_EQ(Bytes(m.reply.begin() + 4, m.reply.begin() + 8), (Bytes{0x16, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Bytes(m.reply.begin() + 20, m.reply.begin() + 26),
              (Bytes{0x00, 0x03, 0x8E, 0x01, 0x00, 0x06}));
    EXPECT_EQ(m.channel_used[3], 0u);
}

TEST(MaplePortA, PacketsThroughTheControllerReachChannels) {
    Maple m;
    m.reset(nullptr);
    // Long form 0x17: channel 2, node 1, 1 byte (0x11 = command revision).
    Bytes ack = request(m, 0, 0x86, {0x17, 0, 0, 0, 0, 0x02, 0x01, 0x01, 0x11});
    EXPECT_EQ(ack, (Bytes{0x87, 0x00, 0x20, 0x01, 0x18, 0x02, 0x8E, 0x00}));
    EXPECT_EQ(m.channel_used[2], 3u + 7u);
    // To another node: nothing filed, and x is 0x8F.
    Bytes other = request(m, 0, 0x86, {0x21, 0, 0, 0, 0, 0x04, 0x02, 0x01, 0x11});
    EXPECT_EQ(other[6], 0x8F);
    EXPECT_EQ(m.channel_used[4], 0u);

    // A prefix set by 0x13 is added after the bytes by 0x21: F1 + 01.
    request(m, 0, 0x86, {0x13, 0x01, 0x01, 0x01});
    EXPECT_EQ(m.node_prefix[0].count, 1);
    request(m, 0, 0x86, {0x21, 0, 0, 0, 0, 0x05, 0x01, 0x01, 0xF1});
    EXPECT_EQ(m.channel_used[5], 3u + 7u);
    // 0x80 with data byte 1 = 0xFF clears the prefixes.
    request(m, 0, 0x80, {0x00, 0xFF, 0x00, 0x00});
    EXPECT_EQ(m.node_prefix[0].count, 0);
}

TEST(MaplePortA, EepromOverMaple) {
    Maple m;
    uint8_t image[128];
    for (int i = 0; i < 128; ++i) image[i] = uint8_t(i);
    m.reset(image);
    // Write from 0x7C with count 10: only 4 bytes fit.
    Bytes w = request(m, 0, 0x86, {0x0B, 0x7C, 10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_EQ(w, (Bytes{0x87, 0x00, 0x20, 0x01, 0, 1, 2, 3}));
    EXPECT_EQ(Bytes(m.eeprom + 120, m.eeprom + 128), (Bytes{120, 121, 122, 123, 1, 2, 3, 4}));
    EXPECT_EQ(m.eeprom[0x7B], 0x7B);
    Bytes r = request(m, 0, 0x86, {0x03, 0xFC, 0, 0});  // start 0xFC & 0x7F = 0x7C
    EXPECT_EQ(r, (Bytes{0x87, 0x00, 0x20, 0x20, 1, 2, 3, 4}));
}

TEST(MaplePortA, FixedAnswers) {
    Maple m;
    m.reset(nullptr);
    EXPECT_EQ(request(m, 0, 0x01, {}), (Bytes{0x05, 0x00, 0x20, 0x00}));
    EXPECT_EQ(request(m, 0, 0x84, {}), (Bytes{0x85, 0x00, 0x20, 0x01, 0, 0, 0, 0}));
    EXPECT_EQ(request(m, 0, 0x77, {}), (Bytes{0xFD, 0x00, 0x20, 0x00}));
    EXPECT_EQ(request(m, 0, 0x86, {}), (Bytes{0x87, 0x00, 0x20, 0x00}));
    EXPECT_EQ(request(m, 0, 0x86, {0x4B, 0, 0, 0}), Bytes{});
    EXPECT_EQ(request(m, 0, 0x86, {0x99, 0, 0, 0}), (Bytes{0xFD, 0x00, 0x20, 0x00}));
    // Channels beyond the 32 that exist are refused, not read.
    EXPECT_EQ(request(m, 0, 0x86, {0x15, 40, 0, 0}), (Bytes{0xFD, 0x00, 0x20, 0x00}));
    Bytes text = request(m, 0, 0x82, {});
    ASSERT_EQ(text.size(), 4u + 28u + 4u + 20u);
    EXPECT_EQ(std::string(text.begin() + 4, text.begin() + 32), "315-6149    COPYRIGHT SEGA E");
    EXPECT_EQ(std::string(text.begin() + 36, text.end()), "NTERPRISES CO,LTD.  ");
    // 0x80 sums frame bytes 4-31; a short frame counts zeros past its end.
    EXPECT_EQ(request(m, 0, 0x80, {1, 2, 3, 4}),
              (Bytes{0x80, 0x00, 0x20, 0x01, 10, 0, 0, 0, 0x07, 0x00, 0x20, 0x00}));
}

TEST(MaplePortA, MultiPacketCountsCannotReadPastTheFrame) {
    Maple m;
    m.reset(nullptr);
    // 0x27 claims 200 packets of 255 bytes in a 3-word frame.
    Bytes r = request(m, 0, 0x86, {0x27, 0, 0, 0, 0, 0x01, 200, 0x01, 0xFF, 0x10, 0, 0});
    ASSERT_EQ(r.size(), 8u);
    EXPECT_EQ(r[4], 0x26);
    EXPECT_LE(m.channel_used[1], Maple::kChannelBytes);
}

// Card readers.

TEST(MapleCards, InsertHoldReadEject) {
    Maple m;
    m.reset(nullptr);
    // No card: status 1 and 8 bytes of the cleared image, header kept in place.
    Bytes a1 = request(m, 1, 0xA1, {});
    EXPECT_EQ(a1, (Bytes{0xFE, 0x20, 0x00, 0x03, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    m.cards[0].inserted = 1;
    for (int i = 0; i < 128; ++i) m.cards[0].data[i] = uint8_t(i);
    Bytes d9 = request(m, 1, 0xD9, {});
    EXPECT_EQ(Bytes(d9.begin() + 4, d9.end()), (Bytes{0x40, 0, 0, 0}));
    EXPECT_EQ(request(m, 1, 0xD4, {}).size(), 8u);
    EXPECT_EQ(request(m, 1, 0xA1, {}).size(), 4u + 4u + 128u);
    request(m, 1, 0xD0, {});
    EXPECT_EQ(request(m, 1, 0xA1, {}).size(), 4u + 4u + 8u);
    Bytes da = request(m, 1, 0xDA, {});
    EXPECT_EQ(Bytes(da.begin() + 4, da.end()), (Bytes{1, 0, 0, 0}));
    EXPECT_EQ(m.cards[0].inserted, 0);
    EXPECT_EQ(m.cards[0].held, 0);
    // Port C is the other reader.
    EXPECT_EQ(m.cards[1].inserted, 0);
}

TEST(MapleCards, WritesAreBoundedByImageAndFrame) {
    Maple m;
    m.reset(nullptr);
    m.cards[1].inserted = 1;
    // Start word 31 (byte 124), n = 2: only 4 bytes fit.
    request(m, 2, 0xB1, {31, 2, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(Bytes(m.cards[1].data + 120, m.cards[1].data + 128),
              (Bytes{0, 0, 0, 0, 1, 2, 3, 4}));
    // n larger than the data the frame carries: only what is there.
    request(m, 2, 0xB1, {0, 10, 0, 0, 9, 9, 9, 9});
    EXPECT_EQ(Bytes(m.cards[1].data, m.cards[1].data + 8), (Bytes{9, 9, 9, 9, 0, 0, 0, 0}));
    // Start past the image: nothing.
    request(m, 2, 0xB1, {40, 1, 0, 0, 7, 7, 7, 7});
    // Without a card: nothing, the status still answers.
    m.cards[1].inserted = 0;
    Bytes r = request(m, 2, 0xB1, {0, 1, 0, 0, 5, 5, 5, 5});
    EXPECT_EQ(r[4], 1);
    EXPECT_EQ(m.cards[1].data[0], 9);
}

TEST(MapleCards, CounterDecrementAndFixedAnswers) {
    Maple m;
    m.reset(nullptr);
    m.cards[0].inserted = 1;
    request(m, 1, 0xD1, {0xC0, 0, 0, 0});
    EXPECT_EQ(m.cards[0].data[0x10], 0xFF);
    request(m, 1, 0xD1, {0x0C, 0, 0, 0});
    EXPECT_EQ(m.cards[0].data[0x12], 0xFF);
    request(m, 1, 0xD1, {0x55, 0, 0, 0});
    EXPECT_EQ(m.cards[0].data[0x13], 0xFF);
    // With no data the counter stays.
    request(m, 1, 0xD1, {}, 0);
    EXPECT_EQ(m.cards[0].data[0x13], 0xFF);

    Bytes info = request(m, 1, 0x01, {});
    ASSERT_EQ(info.size(), 4u + 112u);
    EXPECT_EQ(info[0], 0x05);
    EXPECT_EQ(info[3], 28);
    EXPECT_EQ(std::string(info.begin() + 22, info.begin() + 52),
              "MAPLE/232C CONVERT BD         ");
    EXPECT_EQ(Bytes(info.end() - 4, info.end()), (Bytes{0x69, 0x00, 0x20, 0x01}));
    EXPECT_EQ(request(m, 1, 0x09, {}), (Bytes{0x08, 0x00, 0x20, 0x01, 0x00, 0x00, 0x10, 0x00}));
    EXPECT_EQ(request(m, 2, 0x42, {}), (Bytes{0xFD, 0x00, 0x20, 0x00}));
}

}  // namespace
