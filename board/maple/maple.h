#pragma once
// The Maple bus: command lists in system RAM walked by DMA, the JVS I/O board
// with the board EEPROM behind port A, and the two card reader/writers behind
// ports B and C.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "base/event_slots.h"

namespace naomi2 {

class Holly;
class Scheduler;

class Maple {
public:
    // One magnetic card reader/writer (port B is [0], port C is [1]).
    struct Card {
        uint8_t data[128];
        uint8_t inserted;  // written by the game adaptation: 1 = a card is in
        uint8_t held;      // the reader has taken the card in (0xD9 .. 0xDA)
    };

    struct NodePrefix {
        uint8_t count;
        uint8_t bytes[255];
    };

    // Input word bits, one word per player (`inputs`); bits 0-6 go out as
    // the rest of the second switch byte.
    static constexpr uint32_t COIN = 0x80000;
    static constexpr uint32_t TEST = 0x40000;  // player 1's word only
    static constexpr uint32_t START = 0x8000;
    static constexpr uint32_t SERVICE = 0x4000;
    static constexpr uint32_t UP = 0x2000;
    static constexpr uint32_t DOWN = 0x1000;
    static constexpr uint32_t LEFT = 0x0800;
    static constexpr uint32_t RIGHT = 0x0400;
    static constexpr uint32_t PUNCH = 0x0200;
    static constexpr uint32_t KICK = 0x0100;
    static constexpr uint32_t GUARD = 0x0080;

    static constexpr int kEventSlot = slot::kMaple;
    static constexpr uint32_t kChannelBytes = 258;
    // Answers one DMA (with any not yet delivered) may queue; a snapshot
    // holds no more.
    static constexpr size_t kMaxResponses = 64;

    // Filled by the board at construction.
    std::function<uint32_t(uint32_t address)> read_word;
    std::function<uint8_t*(uint32_t address, uint32_t length)> host_pointer;
    std::function<void(uint32_t address, uint32_t length)> dma_written;

    uint8_t eeprom[128] = {};
    uint32_t inputs[4] = {};  // [0] player 1, [1] player 2; [2], [3] stay 0
    Card cards[2] = {};

    Holly* holly = nullptr;
    Scheduler* scheduler = nullptr;

    bool vblank_latch = false;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> responses;
    std::vector<uint8_t> reply;
    const uint8_t* frame_data = nullptr;
    uint32_t frame_length = 0;

    // JVS state.
    NodePrefix node_prefix[32] = {};
    uint8_t channel_buffer[32][kChannelBytes] = {};
    uint32_t channel_used[32] = {};
    uint32_t coin_counter[4] = {};
    uint8_t coin_level[4] = {};
    uint32_t output_word = 0;

    bool long_read[2] = {};

    Maple() = default;
    Maple(const Maple&) = delete;
    Maple& operator=(const Maple&) = delete;

    // Adds the Maple registers' callbacks to the system block and installs
    // the completion event. Part of the board's construction.
    void init(Holly* holly, Scheduler* scheduler);
    // Power-on state; the EEPROM takes the board's power-on image (128 bytes,
    // or zeros when null).
    void reset(const uint8_t* eeprom_image);

    // Walks the command list at SB_MDSTAR and queues the answers.
    void run_dma();
    // The completion event: delivers the answers and raises Maple DMA end.
    void complete_dma();
    // The line counter's VBlank-out: starts a VBlank-triggered DMA.
    void vblank_out();

    void append_word(uint32_t word);
    void append_frame_header(uint8_t code, uint8_t length);
    void append_text(const char* text, size_t width);

    // Runs one JVS packet on node 1 and builds its reply in `out`; returns
    // the reply's length (0 = no reply).
    size_t jvs_command(const uint8_t* bytes, size_t length, std::vector<uint8_t>& out);
    void send_jvs_packet(uint32_t node, uint32_t channel, bool use_prefix, size_t length,
                         const uint8_t* bytes, bool prefix_first);
    void emit_jvs_replies(uint32_t channel);

    // Device handlers: build the answer to the current frame in `reply`.
    // `header` is the request's header word; `words` the descriptor's data
    // length in words.
    void port_a_command(uint32_t header, uint32_t words);
    void card_command(int reader, uint32_t header, uint32_t words);

private:
    uint32_t& reg(uint32_t offset);
    // Data byte k of the current frame, 0 past its end.
    uint8_t data_byte(uint32_t k) const;
    void put_header_in_front(uint8_t code, uint32_t header, bool keep_addresses);
    void controller_command(uint32_t words);
    void send_packets(uint32_t channel, uint32_t count_at, uint32_t* last_node);
    uint8_t card_status(int reader) const;
    // Shared by all three ports: the controller's identification frames and
    // the checksum answer of command 0x80.
    void append_board_text();
    uint32_t frame_checksum() const;
    // Commands every port's controller answers alike; false when `code` is
    // not one of them.
    bool common_command(uint8_t code, uint32_t header);
};

}  // namespace naomi2
