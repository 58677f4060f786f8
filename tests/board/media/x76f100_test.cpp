// Serial EEPROM (X76F100) driven pin by pin as a host would.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/board.h"
#include "board/media/serial_eeprom.h"

namespace {

using naomi2::SerialEeprom;

// A host driving device B's pin register (clock 1, data 0, reset 3, select 2).
struct Host {
    // A reference, so the test can inspect the device's state between the host's steps.
    SerialEeprom& e;
    // The idle bus: clock low, data released high, reset low, and select low, which means
    // selected.
    uint8_t clk = 0, data = 1, rst = 0, sel = 0;

    // Sends the four levels in one write, so pins changed together reach the device as one step.
    // The start and stop tests depend on this.
    void put() {
        e.write_pins(uint32_t(clk) << 1 | uint32_t(data) | uint32_t(rst) << 3 | uint32_t(sel) << 2,
                     SerialEeprom::kMediaPins);
    }
    void set(uint8_t c, uint8_t d) {
        clk = c;
        data = d;
        put();
    }
    // Data falls while the clock is high.
    void start() {
        set(0, 1);
        set(1, 1);
        set(1, 0);
        set(0, 0);
    }
    // The mirror image of start: data rises while the clock is high. The clock goes up first with
    // data low, so that this rise is a change of its own.
    void stop() {
        set(0, 0);
        set(1, 0);
        set(1, 1);
    }
    // Eight bits most significant first, then the ninth clock; returns the
    // acknowledge (data out low).
    bool send(uint8_t byte) {
        for (int i = 7; i >= 0; --i) {
            set(0, (byte >> i) & 1);
            set(1, (byte >> i) & 1);
        }
        set(0, 1);
        set(1, 1);
        // Sampled while the ninth clock is high and after the host has released data. Lowering the
        // clock first would end the acknowledge bit.
        bool ack = !e.data_out_pin();
        set(0, 1);
        return ack;
    }
    // Eight bits in; the ninth clock with data low acknowledges.
    uint8_t receive(bool ack) {
        uint8_t v = 0;
        for (int i = 0; i < 8; ++i) {
            set(0, 1);
            set(1, 1);
            // Data bytes arrive most significant bit first, unlike the answer to reset, which
            // comes out the other way round.
            v = uint8_t(v << 1 | (e.data_out_pin() ? 1 : 0));
        }
        set(0, ack ? 0 : 1);
        set(1, ack ? 0 : 1);
        set(0, 1);
        return v;
    }
    // Start, command, 8 parameter bytes, start, acknowledge poll.
    void open(uint8_t command, bool start_before_poll = true) {
        start();
        // A device that does not acknowledge is reported here, but the sequence goes on, so a
        // later state check may fail as well.
        EXPECT_TRUE(send(command));
        for (int i = 0; i < 8; ++i) EXPECT_TRUE(send(0));
        if (start_before_poll) start();
        EXPECT_TRUE(send(0x55));
    }
};

// Gives neighbouring bytes different values, so a wrong block or field shows up in a comparison.
// The two 8-byte fields at 4 and 12 hold 0x44 to 0x53, the data blocks start at 20, and bytes 0 to
// 3 stay as preset() leaves them.
SerialEeprom fresh() {
    SerialEeprom e;
    e.preset();
    e.reset_protocol();
    for (uint32_t i = 20; i < SerialEeprom::kImageBytes; ++i) e.image[i] = uint8_t(i * 3 + 1);
    for (uint32_t i = 4; i < 20; ++i) e.image[i] = uint8_t(0x40 + i);
    return e;
}

TEST(X76f100, AnswerToResetGoesOutLeastSignificantBitFirst) {
    SerialEeprom e = fresh();
    Host h{e};
    h.set(0, 1);
    // The answer is triggered by a pulse on the reset pin, with the clock held low.
    h.rst = 1;
    h.put();
    h.rst = 0;
    h.put();
    EXPECT_EQ(e.state, SerialEeprom::ANSWER_TO_RESET);
    std::vector<uint8_t> got;
    uint8_t v = 0;
    for (int edge = 0; edge < 32; ++edge) {
        h.set(1, 1);
        h.set(0, 1);  // falling edge: next bit
        // The first bit out goes to bit 0. For 0x19 the bits arrive as 1, 0, 0, 1, 1, 0, 0, 0.
        v |= uint8_t((e.data_out ? 1 : 0) << (edge % 8));
        if (edge % 8 == 7) {
            got.push_back(v);
            v = 0;
        }
    }
    EXPECT_EQ(got, (std::vector<uint8_t>{0x19, 0x00, 0xAA, 0x55}));
    h.set(1, 1);
    h.set(0, 1);
    EXPECT_EQ(e.data_out, 0x19 & 1) << "the 33rd edge starts again with 0x19";
}

// The low bits of a command select the block, and the image offset is 20 + 8 * block. 0x84 is
// block 2, at 36; 0x9A is block 13, at 124; 0x9C would be block 14, at 132, where nothing is
// stored.
TEST(X76f100, WriteStoresEightBytesAtTheCommandsBlock) {
    struct Case {
        uint8_t command;
        int changed_at;  // image byte of the block, -1: nothing changes
    };
    for (Case c : {Case{0x80, 20}, Case{0x84, 36}, Case{0x9A, 124}, Case{0x9C, -1}, Case{0x9E, -1},
                   Case{0xFC, -1}, Case{0xFE, -1}}) {
        SCOPED_TRACE(c.command);
        SerialEeprom e = fresh();
        uint8_t before[SerialEeprom::kImageBytes];
        std::memcpy(before, e.image, sizeof before);
        Host h{e};
        h.open(c.command);
        EXPECT_EQ(e.state, SerialEeprom::WRITE);
        for (int i = 0; i < 8; ++i) EXPECT_TRUE(h.send(uint8_t(0xD0 + i)));
        // The image is compared only after the stop, once the transaction is over.
        h.stop();
        EXPECT_EQ(e.state, SerialEeprom::IDLE);
        uint8_t want[SerialEeprom::kImageBytes];
        std::memcpy(want, before, sizeof want);
        if (c.changed_at >= 0)
            for (int i = 0; i < 8; ++i) want[c.changed_at + i] = uint8_t(0xD0 + i);
        EXPECT_EQ(0, std::memcmp(e.image, want, sizeof want));
        if (c.command == 0xFC) {
            // For 0xFC and 0xFE the device fills its buffer from the field at 4 or 12, and the
            // eight bytes sent by the host leave both buffer and image alone.
            EXPECT_EQ(0, std::memcmp(e.buffer, e.image + 4, 8)) << "the first field is answered, not written";
        }
        if (c.command == 0xFE) {
            EXPECT_EQ(0, std::memcmp(e.buffer, e.image + 12, 8));
        }
    }
}

TEST(X76f100, WriteWithoutStartBeforeThePollIsDropped) {
    SerialEeprom e = fresh();
    uint8_t before[SerialEeprom::kImageBytes];
    std::memcpy(before, e.image, sizeof before);
    Host h{e};
    h.open(0x80, false);
    // The device enters WRITE even without the second start, so neither its state nor its
    // acknowledge tells the host that the bytes will be dropped.
    ASSERT_EQ(e.state, SerialEeprom::WRITE);
    // 0xEE does not occur in block 0 of the fresh image, so a stored byte would be noticed.
    for (int i = 0; i < 8; ++i) h.send(0xEE);
    h.stop();
    EXPECT_EQ(0, std::memcmp(e.image, before, sizeof before));
}

TEST(X76f100, ReadStreamsTheBlockWhileTheHostAcknowledges) {
    SerialEeprom e = fresh();
    Host h{e};
    // The lowest command bit chooses reading: 0x84 writes block 2 and 0x85 reads it.
    h.open(0x85);  // block 2: image bytes 36...
    EXPECT_EQ(e.state, SerialEeprom::READ);
    EXPECT_EQ(h.receive(true), e.image[36]);
    EXPECT_EQ(h.receive(true), e.image[37]);
    // Refusing the acknowledge does not end the read. The position stays at 38 until a byte is
    // acknowledged, and only then moves to 39.
    EXPECT_EQ(h.receive(false), e.image[38]);
    EXPECT_EQ(h.receive(false), e.image[38]) << "without the acknowledge the byte repeats";
    EXPECT_EQ(h.receive(true), e.image[38]);
    EXPECT_EQ(h.receive(true), e.image[39]);
}

TEST(X76f100, ReadPastTheDataGivesZeros) {
    SerialEeprom e = fresh();
    Host h{e};
    // Reading does not stop at the block's end or wrap to the start. It runs past the image, where
    // the device must supply zeros itself.
    h.open(0x9B);  // block 13: bytes 124-131, then nothing
    for (int i = 0; i < 8; ++i) EXPECT_EQ(h.receive(true), e.image[124 + i]);
    EXPECT_EQ(h.receive(true), 0);
    EXPECT_EQ(h.receive(true), 0);
}

TEST(X76f100, PollByteOtherThan55KeepsPolling) {
    SerialEeprom e = fresh();
    Host h{e};
    h.start();
    h.send(0x81);
    for (int i = 0; i < 8; ++i) h.send(0);
    h.start();
    // The wrong poll byte is acknowledged too, so the acknowledge alone does not show that polling
    // is over; the state does.
    EXPECT_TRUE(h.send(0x54));
    EXPECT_EQ(e.state, SerialEeprom::ACK_POLL);
    EXPECT_TRUE(h.send(0x55));
    EXPECT_EQ(e.state, SerialEeprom::READ);
}

TEST(X76f100, RaisingSelectAbortsTheTransaction) {
    SerialEeprom e = fresh();
    Host h{e};
    h.open(0x85);
    h.sel = 1;
    h.put();
    EXPECT_EQ(e.state, SerialEeprom::IDLE);
    EXPECT_TRUE(e.data_out_pin());
    // Deselected, clocks and data do nothing.
    h.start();
    EXPECT_EQ(e.state, SerialEeprom::IDLE);
    // Selecting the device again does not resume the aborted read. It waits in IDLE for a new
    // start.
    h.sel = 0;
    h.put();
    EXPECT_EQ(e.state, SerialEeprom::IDLE);
}

TEST(X76f100, DataChangingWithAClockEdgeIsNeitherStartNorStop) {
    SerialEeprom e = fresh();
    Host h{e};
    h.set(0, 1);
    // Both pins change in one write. A start needs the clock high before and after data falls, so
    // this edge must not count as one.
    h.set(1, 0);  // clock rises as data falls
    EXPECT_EQ(e.state, SerialEeprom::IDLE);
    h.set(1, 1);  // data rises with the clock held: a stop
    EXPECT_EQ(e.state, SerialEeprom::IDLE);
    h.set(1, 0);  // data falls with the clock held: a start
    EXPECT_EQ(e.state, SerialEeprom::COMMAND_BYTE);
    h.set(0, 1);
    // Data was high before this write and falls with the rising clock. The device takes the
    // earlier level, hence one bit counted and a shift value of 1.
    h.set(1, 0);  // an edge with new data shifts in the old level, no start
    EXPECT_EQ(e.state, SerialEeprom::COMMAND_BYTE);
    EXPECT_EQ(e.bit_count, 1);
    EXPECT_EQ(e.shift, 1);
}

TEST(X76f100, CountsOutOfRangeRecoverAtTheNextByte) {
    // A snapshot may restore any count; the next edges bring it back.
    for (int32_t state : {int32_t(SerialEeprom::READ), int32_t(SerialEeprom::WRITE),
                          int32_t(SerialEeprom::PARAMETER_BYTES), int32_t(SerialEeprom::ANSWER_TO_RESET)}) {
        SCOPED_TRACE(state);
        SerialEeprom e = fresh();
        uint8_t before[SerialEeprom::kImageBytes];
        std::memcpy(before, e.image, sizeof before);
        Host h{e};
        h.set(0, 1);
        // Written straight into the fields, past the protocol, with counts that pin changes alone
        // would not be expected to produce.
        e.state = state;
        e.bit_count = 200;
        e.byte_count = 255;
        // Forty clocks cover more than four bytes of nine clocks each, enough for the bit count to
        // return to range. Data stays high, so no start or stop interferes.
        for (int i = 0; i < 40; ++i) {
            h.set(1, 1);
            h.set(0, 1);
        }
        EXPECT_GE(e.bit_count, 0);
        EXPECT_LE(e.bit_count, 8);
        // A count of 255 must not lead to a store, in WRITE or in the other states.
        EXPECT_EQ(0, std::memcmp(e.image, before, sizeof before));
    }
}

// Both devices run the same protocol over different pins. Reading the first answer byte, 0x19,
// through each path proves the reset, clock and data wiring together.
TEST(X76f100, BoardWiresAToPortAAndBToTheMediaRegisters) {
    auto b = std::make_unique<naomi2::Board>(std::vector<uint8_t>{}, std::vector<uint8_t>{},
                                             std::vector<uint8_t>{});
    b->reset();
    // A: reset bit 4 rising while selected, then falling clock edges (bit 2).
    b->onchip.pdtra_write_hook(0x10);
    EXPECT_EQ(b->serial_eeprom_a.state, SerialEeprom::ANSWER_TO_RESET);
    uint8_t a = 0;
    for (int i = 0; i < 8; ++i) {
        b->onchip.pdtra_write_hook(0x04);
        b->onchip.pdtra_write_hook(0x00);
        // Device A's data out is bit 3 of the port. The answer comes least significant bit first,
        // so bit i goes straight to position i.
        a |= uint8_t(((b->onchip.pdtra_read_hook() >> 3) & 1) << i);
        EXPECT_EQ(b->onchip.pdtra_read_hook() & 1u, 1u);
    }
    EXPECT_EQ(a, 0x19);
    // B: reset bit 3, clock bit 1, data out in bit 15 of 0x5F707C.
    b->write16(0xA05F7078, 0x08);
    EXPECT_EQ(b->serial_eeprom_b.state, SerialEeprom::ANSWER_TO_RESET);
    uint8_t v = 0;
    for (int i = 0; i < 8; ++i) {
        b->write16(0xA05F7078, 0x02);
        b->write16(0xA05F7078, 0x00);
        uint32_t r = b->read16(0xA05F707C);
        // Only bit 15 carries the device's data; the rest of the register must read as zero.
        EXPECT_EQ(r & 0x7FFFu, 0u);
        v |= uint8_t(((r >> 15) & 1) << i);
    }
    EXPECT_EQ(v, 0x19);
    // This write raises select. A deselected device lets its data line go high, which shows as bit
    // 15 set.
    b->write16(0xA05F7078, 0x04);  // deselect: the pin reads high
    EXPECT_EQ(b->read16(0xA05F707C), 0x8000u);
}

}  // namespace
