// The adapter's state trailer: both sides' card state (when the match
// carries it), the words the look recolouring patched, their count and
// the frame. Cut from the end of a saved state in 64-bit arithmetic.
#include <cstring>

#include "base/byte_order.h"
#include "net/vf4/adapter.h"

namespace vf4net {
namespace {

struct Writer {
    std::vector<uint8_t>& out;
    void u8(uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }
    void u32(uint32_t v) {
        uint8_t t[4];
        naomi2::store_le32(t, v);
        bytes(t, 4);
    }
    void bytes(const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); }
};

struct Reader {
    const uint8_t* p;
    uint8_t u8() { return *p++; }
    uint32_t u32() {
        const uint32_t v = naomi2::load_le32(p);
        p += 4;
        return v;
    }
    void bytes(uint8_t* d, size_t n) {
        std::memcpy(d, p, n);
        p += n;
    }
};

// A title record as 59 bytes: versus games, shown title, ninth-title flag,
// eight title levels, 24 point counts. The card record keeps it as its
// 60-byte fighter record: play count at 0, shown title at 1, levels at
// 2-9, ninth flag at 10, counts at 12-59.
void put_title(Writer& w, const uint8_t* rec) {
    w.u8(rec[0]);
    w.u8(rec[1]);
    w.u8(rec[10]);
    w.bytes(rec + 2, 8);
    w.bytes(rec + 12, 48);
}
void get_title(Reader& r, uint8_t* rec) {
    rec[0] = r.u8();
    rec[1] = r.u8();
    rec[10] = r.u8() != 0;
    r.bytes(rec + 2, 8);
    r.bytes(rec + 12, 48);
}

void put_card(Writer& w, const naomi2::Vf4CardRecord& c) {
    w.u32(static_cast<uint32_t>(c.flags));               // result word A
    w.u32(static_cast<uint32_t>(c.chosen_card_item));    // result word B
    w.bytes(c.last_image.data(), 128);                   // result block B
    w.u8(c.update_pending);
    w.u8(c.results_present);
    w.u32(static_cast<uint32_t>(c.update_fighter));
    w.u32(static_cast<uint32_t>(c.marked_card_item));    // result code
    w.bytes(c.last_block.data(), 172);                   // result block A
    for (const auto& rec : c.records) put_title(w, rec.data());
    w.u8(c.block_written);                               // last-result flag
    w.u32(static_cast<uint32_t>(c.last_block_fighter));
    uint8_t last[60] = {};
    std::memcpy(last, c.updated_head.data(), 12);
    std::memcpy(last + 12, c.updated_counters.data(), 48);
    put_title(w, last);
    for (const auto& f : c.fighters) {
        w.u32(static_cast<uint32_t>(f.wins));
        w.u32(static_cast<uint32_t>(f.losses));
    }
}

void get_card(Reader& r, naomi2::Vf4CardRecord& c) {
    c.flags = static_cast<int32_t>(r.u32());
    c.chosen_card_item = static_cast<int32_t>(r.u32());
    r.bytes(c.last_image.data(), 128);
    c.update_pending = r.u8() != 0;
    c.results_present = r.u8() != 0;
    c.update_fighter = static_cast<int32_t>(r.u32());
    c.marked_card_item = static_cast<int32_t>(r.u32());
    r.bytes(c.last_block.data(), 172);
    for (auto& rec : c.records) get_title(r, rec.data());
    c.block_written = r.u8() != 0;
    c.last_block_fighter = static_cast<int32_t>(r.u32());
    uint8_t last[60] = {};
    get_title(r, last);
    std::memcpy(c.updated_head.data(), last, 12);
    std::memcpy(c.updated_counters.data(), last + 12, 48);
    for (auto& f : c.fighters) {
        f.wins = static_cast<int32_t>(r.u32());
        f.losses = static_cast<int32_t>(r.u32());
    }
}

}  // namespace

void append_trailer(std::vector<uint8_t>& out, uint32_t frame, const std::map<uint32_t, uint32_t>& patched,
                    const naomi2::Vf4CardRecord* cards, const uint8_t* result_watch) {
    Writer w{out};
    if (cards) {
        put_card(w, cards[0]);
        put_card(w, cards[1]);
        w.bytes(result_watch, 4);
    }
    for (const auto& [offset, value] : patched) {
        w.u32(offset);
        w.u32(value);
    }
    w.u32(static_cast<uint32_t>(patched.size()));
    w.u32(frame);
}

bool parse_trailer(const uint8_t* data, size_t n, bool with_cards, const naomi2::Vf4CardRecord* base,
                   Trailer& out) {
    if (n < 8) return false;
    Reader end{data + n - 8};
    const uint64_t count = end.u32();
    const uint32_t frame = end.u32();
    const uint64_t need = 8 + 8 * count + (with_cards ? kCardStateBytes : 0);
    if (n < need) return false;
    Trailer t;
    if (base) t.cards = {base[0], base[1]};
    t.frame = frame;
    t.board_bytes = static_cast<size_t>(n - need);
    Reader r{data + t.board_bytes};
    if (with_cards) {
        t.has_cards = true;
        get_card(r, t.cards[0]);
        get_card(r, t.cards[1]);
        r.bytes(t.result_watch.data(), 4);
        t.result_watch[1] = t.result_watch[1] != 0;
    }
    // Written from a map, so in rising order: a count that reaches back
    // into the board's part reads words that are not, and is refused at the
    // first of them rather than after millions.
    for (uint64_t i = 0; i < count; ++i) {
        const uint32_t offset = r.u32();
        const uint32_t value = r.u32();
        if (!t.patched.empty() && offset <= t.patched.rbegin()->first) return false;
        t.patched.emplace_hint(t.patched.end(), offset, value);
    }
    out = std::move(t);
    return true;
}

}  // namespace vf4net
