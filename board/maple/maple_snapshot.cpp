// The Maple bus's and the I/O board's record in a board snapshot: EEPROM,
// inputs, the DMA's queued answers, the JVS channel state and the card
// readers.
#include "board/maple/maple.h"
#include "board/snapshot/snapshot_io.h"

namespace naomi2::snap {

void save_maple(Writer& w, const Maple& m) {
    w.value(m.eeprom);
    w.value(m.inputs);
    w.flag(m.vblank_latch);
    w.flag(false);  // completion pending: nothing sets it
    w.count(m.responses.size());
    for (const auto& [destination, answer] : m.responses) {
        w.value(destination);
        // Answers are whole words (the DMA cuts them so).
        w.count(answer.size() / 4);
        w.bytes(answer.data(), answer.size() & ~size_t{3});
    }
    w.count(m.reply.size());
    w.bytes(m.reply.data(), m.reply.size());
    w.flag(false);  // JVS mode: nothing sets it
    w.value(m.node_prefix);
    w.value(m.channel_buffer);
    w.value(m.channel_used);
    w.value(m.coin_counter);
    w.value(m.coin_level);
    w.value(m.output_word);
    for (bool b : m.long_read) w.flag(b);
    for (const Maple::Card& c : m.cards) {
        w.value(c.data);
        w.u8(c.inserted);
        w.u8(c.held);
    }
}

bool load_maple(Reader& r, Maple& m) {
    bool unused = false;
    if (!r.value(m.eeprom) || !r.value(m.inputs) || !r.flag(m.vblank_latch) || !r.flag(unused)) return false;

    uint64_t answers = 0;
    if (!r.count(answers, Maple::kMaxResponses)) return false;
    m.responses.resize(answers);
    for (auto& [destination, answer] : m.responses) {
        uint64_t words = 0;
        if (!r.value(destination) || !r.count(words, r.remaining() / 4)) return false;
        answer.resize(words * 4);
        if (!r.bytes(answer.data(), answer.size())) return false;
    }
    uint64_t length = 0;
    if (!r.count(length, r.remaining())) return false;
    m.reply.resize(length);
    if (!r.bytes(m.reply.data(), m.reply.size())) return false;
    if (!r.flag(unused)) return false;

    if (!r.value(m.node_prefix) || !r.value(m.channel_buffer)) return false;
    // A channel's fill level indexes its buffer.
    for (uint32_t& used : m.channel_used)
        if (!r.ranged(used, 0u, Maple::kChannelBytes)) return false;
    return r.value(m.coin_counter) && r.flag_group(m.coin_level, 4) && r.value(m.output_word) &&
           r.flag_group(m.long_read, 2) && [&] {
               for (Maple::Card& c : m.cards)
                   if (!r.value(c.data) || !r.value(c.inserted) || !r.value(c.held)) return false;
               return true;
           }();
}

}  // namespace naomi2::snap
