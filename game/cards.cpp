// One field of card play: the reader exchange with the eject countdown,
// the result block, the name plate and the team names.
#include <algorithm>
#include <cstring>

#include "board/board.h"
#include "game/card_table.h"
#include "game/cards.h"
#include "game/ram.h"

namespace naomi2 {

namespace {
// Moves data between the card records and the running game, once per call of vf4_apply_cards. On
// the way in, a record becomes an image in the Maple reader and, where the version has them, a
// result block and a name plate in RAM. On the way out, the block is copied into the record on
// each call, and vf4_apply_card_update later adds its increments to the counters. The table chosen
// by version supplies the addresses, and the state that spans calls, such as the countdown and the
// flags, lives in the record.
constexpr Vf4CardTable kTunedCards{true, 0x375B00, {0x375B13, 0x375B2C, 0x375B60}, 0, 0x37E4F4, 0x1E0,
                                   0x37E8B4, 0x68, 0x41F2E0, 0x370C84, 0x188320, 5, 3, 0x4313C4,
                                   {0x236ED8, 0x236EFC}, 0x187B74, 0x43137C};
// The zero offsets for name plates and result blocks make vf4_apply_cards skip both steps for this
// version.
constexpr Vf4CardTable kEvoCards{false, 0x31B24C, {}, 0x46520, 0x31B29C, 0x160, 0x31B55C, 0xAC, 0,
                                 0x2D1124, 0x16F254, 8, 2, 0, {0x16E494, 0x16E4B8}, 0x16E4DC, 0x40D810};
constexpr uint32_t kEvoStub = 0x19D38;
// The second value is the stub's offset 0x19D38 plus the RAM base 0x0C000000, so switching this
// word decides whether the stub is called.
constexpr uint32_t kCallWithout = 0x0C021180, kCallWith = 0x0C019D38;
constexpr int32_t kEjectFields = 20;
constexpr uint32_t kBlockBytes = 172;
constexpr uint32_t kIncrements = 24;  // result block byte of counter 0's increment

bool put_bytes(Board& b, uint32_t o, const uint8_t* src, uint32_t n) { return vf4_poke(b, o, src, n) != 0; }

void build_image(Board& b, const Vf4CardTable& t, Vf4CardRecord& card, Maple::Card& reader) {
    uint8_t image[128];
    vf4_card_image(card, t.tuned, &b, image);
    std::memcpy(reader.data, image, 128);
    // The second copy is the reference for later calls: when the reader's bytes differ from it,
    // the game has written to the card.
    std::memcpy(card.last_image.data(), image, 128);
    card.card_in_reader = card.card_name;
    reader.inserted = 1;
}

// The reader exchange; false when nothing more is done for the player.
bool exchange(Board& b, const Vf4CardTable& t, Vf4CardRecord& card, Maple::Card& reader) {
    if (!card.in_use) {
        // A held reader is left alone here and below, even when the card is not in use.
        if (reader.inserted && !reader.held) reader.inserted = 0;
        return false;
    }
    if (card.eject_countdown > 0) {
        // Set to 20, the countdown blocks the next 20 calls for this player; the call after those
        // puts the new card in.
        if (--card.eject_countdown == 0) card.last_image.fill(0);
        return false;
    }
    if (reader.held) return true;
    const bool same_image = std::memcmp(reader.data, card.last_image.data(), 128) == 0;
    // Another card was chosen while one is in the reader. It is taken out first, so that the game
    // sees an empty reader, but not while the reader holds an image the game has written.
    if (reader.inserted && !card.card_in_reader.empty() && card.card_in_reader != card.card_name && same_image) {
        reader.inserted = 0;
        card.eject_countdown = kEjectFields;
        card.card_in_reader = card.card_name;
        return false;
    }
    if (reader.inserted && !same_image) return true;  // the game wrote the card
    // Reached on each call while the image is untouched, so changes to the record get to the
    // reader without a new insertion.
    build_image(b, t, card, reader);
    return true;
}

void result_block(Board& b, const Vf4CardTable& t, Vf4CardRecord& card, uint32_t p) {
    const uint32_t at = t.result_blocks + kBlockBytes * p;
    // The range starts 20 bytes early because the byte at at - 20 is read below.
    if (!ram::inside(at - 20, kBlockBytes + 20)) return;
    const uint32_t flags = ram::u32(b, at + 100);
    // Bits 1 and 2 of the flags steer the exchange. Bit 1 alone means the block is to be filled;
    // the fill sets bit 2, so later calls copy the block back instead; with both clear, the
    // results are added to the record.
    if ((flags & 6) == 2) {
        // A block still waiting to be counted is settled first, as the new one resets its state.
        if (card.block_written) vf4_apply_card_update(card);
        const uint32_t f = ram::u8(b, t.player_record + t.player_stride * p + 3) & 0x0F;
        const auto& r = card.records[f];
        uint8_t block[kBlockBytes];
        // Starting from the current contents keeps the bytes that are not set below.
        std::memcpy(block, b.system_ram.data() + at, kBlockBytes);
        block[0] = r[0];
        block[1] = 1;
        for (int i = 0; i < 8; ++i) block[3 + i] = r[3 + i];
        for (int i = 0; i < 7; ++i) block[11 + i] = r[3 + i] & 3;
        std::memcpy(block + 52, r.data() + 12, 48);
        if (r[2] != 0) {
            block[2] = 8;
        } else {
            // The first of equal maxima wins: if r[5] is the largest, the result is 2. All zero
            // gives 255.
            const auto best = std::max_element(r.begin() + 3, r.begin() + 11);
            block[2] = *best == 0 ? 255 : uint8_t(best - (r.begin() + 3));
        }
        card.marked_card_item = -1;
        // -2 selects no item, 0 to 6 force one, and other values keep the automatic choice.
        const int32_t c = card.chosen_card_item;
        if (c == -2) {
            block[1] = 0;
            block[2] = 255;
        } else if (c >= 0 && c <= 6) {
            block[1] = 2;
            block[2] = uint8_t(c);
            if (r[3 + c] == 0) {
                // The item's value is 0 in the record, so it is raised to 1 in the block alone.
                // The record follows in vf4_apply_card_update, and only if the match counts.
                block[3 + c] = block[11 + c] = 1;
                card.marked_card_item = c;
            }
        }
        // Flags of 2 with r[2] = 0 become 7, which sends the next call to the copying branch.
        const uint32_t w = flags | uint32_t(r[2]) << 4 | 5;
        for (int i = 0; i < 4; ++i) block[100 + i] = uint8_t(w >> (8 * i));
        put_bytes(b, at, block, kBlockBytes);
        card.block_written = 1;
        card.results_present = 0;
        card.last_block_fighter = int32_t(f);
        // Remembers which match the block belongs to; the update is dropped if the stamp has moved
        // on by then.
        card.match_stamp[1] = card.match_stamp[0];
    } else if (flags & 4) {
        std::memcpy(card.last_block.data(), b.system_ram.data() + at, kBlockBytes);
        if (ram::u8(b, at - 20) != 0) card.results_present = 1;
    } else if (!(flags & 2)) {
        vf4_apply_card_update(card);
    }
}

void name_plate(Board& b, const Vf4CardTable& t, const Vf4CardRecord& card, uint32_t p) {
    // Text of at most 19 bytes leaves at least two zero bytes at the end of the plate.
    uint8_t plate[21] = {};
    const std::string text = vf4_card_text_field(card.name_plate, 19);
    std::memcpy(plate, text.data(), text.size());
    put_bytes(b, t.name_plates + 21 * p, plate, 21);
}

// The five letter-slot codes of the card texts print as spaces here.
bool letter_slot_code(unsigned char c) { return c == 0x60 || c == 0x7B || c == 0x7C || c == 0x7D || c == 0x7E; }

void team_names(Board& b, const Vf4CardTable& t, const Vf4CardRecord* cards) {
    for (uint32_t p = 0; p < 2; ++p) {
        const Vf4CardRecord& card = cards[p];
        if (!card.in_use || card.team_name.empty() || !b.maple.cards[p].inserted) continue;
        const uint32_t entry = p == 0 ? 31 : 32;
        // The name is written only if the game's text table still points at this slot; otherwise
        // RAM does not hold the expected data.
        if (ram::u32(b, t.text_pointers + 20 * entry + 8) != (t.team_slots[p] | 0x0C000000u)) continue;
        uint8_t slot[25] = {};
        for (size_t i = 0; i < 24 && i < card.team_name.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(card.team_name[i]);
            slot[i] = c < 32 || c > 126 || letter_slot_code(c) ? ' ' : c;
        }
        put_bytes(b, t.team_slots[p], slot, 25);
        const uint32_t d = t.team_display + 8 * p;
        const uint8_t shown = ram::u8(b, d);
        const uint16_t timer = ram::u16(b, d + 2);
        if (t.tuned) {
            const uint32_t scene = ram::u32(b, vf4_scene_word_offset(Vf4Version::vf4tuned));
            const bool mine = ram::u8(b, 0x37BA36 + 2156 * p) == 1, theirs = ram::u8(b, 0x37BA36 + 2156 * (1 - p)) == 1;
            if (scene == 7 && mine && !theirs) {
                ram::put8(b, d, uint8_t(entry));
                // Renewed on each call while the condition holds; once it ends, the branch below
                // cuts the timer to 1.
                ram::put16(b, d + 2, 2);
            } else if (shown == entry && timer >= 2) {
                ram::put16(b, d + 2, 1);
            }
        } else if (ram::u32(b, 0x24CAEC) == 0 && (shown == 25 || shown == 26)) {
            ram::put8(b, d, uint8_t(entry));
            // A timer of 40 becomes 160 and one of 200 becomes 180, while 61 to 180 stay. This
            // happens once per display, because the entry no longer reads 25 or 26 afterwards.
            if (timer < 61 || timer > 180) ram::put16(b, d + 2, uint16_t(std::min<uint16_t>(timer, 60) + 120));
        }
    }
}

void evo_match_flag(Board& b, const Vf4CardTable& t, const Vf4CardRecord* cards) {
    const uint32_t r0 = t.player_record, r1 = t.player_record + t.player_stride;
    const bool both = cards[0].in_use && cards[1].in_use && b.maple.cards[0].inserted && b.maple.cards[1].inserted &&
                      ram::u8(b, r0 + 2) != 0 && ram::u8(b, r1 + 2) != 0 &&
                      ram::u8(b, r0 + 4) == ram::u8(b, r1 + 4) && ram::u8(b, r0 + 4) > 9;
    for (uint32_t p = 0; p < 2; ++p) {
        const uint32_t f = ram::u8(b, t.player_record + t.player_stride * p + 3) & 0x0F;
        const uint8_t was = ram::u8(b, 0x2681DC + p);
        const uint8_t bit = both && cards[p].fighters[f].rank_colour == 1 ? 1 : 0;
        // Only bit 0 is replaced; the other seven bits stay as the game left them.
        ram::put8(b, 0x2681DC + p, uint8_t((was & ~1u) | bit));
    }
}
}  // namespace

const Vf4CardTable* vf4_card_table(const Board& board) {
    if (!board.media.gdrom) return nullptr;
    switch (vf4_version(board)) {
    case Vf4Version::vf4tuned: return &kTunedCards;
    case Vf4Version::vf4evo: return &kEvoCards;
    default: return nullptr;
    }
}

void vf4_apply_card_update(Vf4CardRecord& card) {
    if (!card.block_written) return;
    // Cleared before the checks, so a block is counted at most once, even when its results are
    // rejected.
    card.block_written = 0;
    if (!card.results_present || card.match_stamp[0] != card.match_stamp[1]) return;
    auto& r = card.records[std::clamp(card.last_block_fighter, 0, 15)];
    for (uint32_t i = 0; i < 24; ++i) {
        const uint32_t o = 12 + 2 * i;
        // Each 16-bit little-endian counter grows by a one-byte increment and stops at the top:
        // 65530 + 10 gives 65535.
        const uint32_t v = std::min<uint32_t>(uint32_t(r[o] | r[o + 1] << 8) + card.last_block[kIncrements + i], 65535);
        r[o] = uint8_t(v);
        r[o + 1] = uint8_t(v >> 8);
    }
    r[0] = uint8_t(std::min(r[0] + 1, 255));
    if (card.marked_card_item >= 0 && card.marked_card_item <= 6) r[3 + card.marked_card_item] = 1;
    card.marked_card_item = -1;
    card.update_pending = 1;
    card.update_fighter = card.last_block_fighter;
    // Copied after the additions, so the pending update carries the new totals.
    std::memcpy(card.updated_counters.data(), r.data() + 12, 48);
    card.updated_head.fill(0);
    std::memcpy(card.updated_head.data(), r.data(), 12);
}

void vf4_apply_cards(Board& b, Vf4CardRecord* cards, bool base_patches) {
    const Vf4CardTable* t = vf4_card_table(b);
    if (base_patches && vf4_version(b) == Vf4Version::vf4tuned) vf4_tuned_fixes(b);
    if (!t || !base_patches || !cards) return;
    const bool any = cards[0].in_use || cards[1].in_use;
    if (!t->tuned) {
        const uint32_t call = ram::u32(b, t->call_word);
        // Unless the stub and the call word both hold known values, nothing is patched and the
        // whole call ends here for both players.
        if (ram::u32(b, kEvoStub) != 0xE000000Bu || (call != kCallWithout && call != kCallWith)) return;
        ram::put32(b, t->call_word, any ? kCallWith : kCallWithout);
    } else {
        for (uint32_t p = 0; p < 2; ++p) {
            const uint32_t w = t->player_record + t->player_stride * p + 18;
            if (!cards[p].in_use || ram::u16(b, w) == 0) continue;
            const int32_t total = std::min(vf4_card_total(cards[p]), 32767);
            // A word of zero was skipped above, and a total of zero is written as 1, so a nonzero
            // word does not turn into zero.
            ram::put16(b, w, uint16_t(total == 0 ? 1 : total));
        }
    }
    for (uint32_t p = 0; p < 2; ++p) {
        Vf4CardRecord& card = cards[p];
        ram::put8(b, t->inserted + p, card.in_use ? 1 : 0);
        // Skips the rest for this player only; the team names below are still handled.
        if (!exchange(b, *t, card, b.maple.cards[p])) continue;
        if (t->result_blocks) result_block(b, *t, card, p);
        if (t->name_plates) name_plate(b, *t, card, p);
        vf4_card_follow_cursor(b, *t, card, p);
    }
    team_names(b, *t, cards);
    if (!t->tuned) evo_match_flag(b, *t, cards);
    if (t->tuned && any) {
        ram::put8(b, t->status[0], 0);
        ram::put8(b, t->status[1], 8);
        ram::put8(b, t->status[2], 0);
    }
}

}  // namespace naomi2
