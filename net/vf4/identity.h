#pragma once
// The identity text: one printable line each player sends in its hello
// with its name, screen shape, fighter looks, records, card and own
// colours. Both sides decode both texts the same way, so both boards get
// the same looks for player 1 and player 2.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/cards.h"
#include "game/looks.h"

namespace vf4net {

inline constexpr int kFighters = 16;
inline constexpr size_t kShortIdentity = 255;
inline constexpr size_t kLongIdentity = 900;
// Items stop here so that ",^d" still fits the session's 900 characters.
inline constexpr size_t kItemLimit = kLongIdentity - 3;

using Looks = std::array<naomi2::Vf4Look, kFighters>;
using Records = std::array<naomi2::Vf4CardFighter, kFighters>;  // rank class, wins, losses

// The card's title items that the card record does not hold.
struct CardTitles {
    int32_t title = -1;  // -2..6
    bool style = false;
    uint16_t near_rank_up = 0;  // bit i: fighter i within two points of its next class
    std::string comment;
    struct Levels {
        uint8_t level[8] = {};
        bool ninth = false;
        uint8_t shown = 1;
    };
    std::array<Levels, kFighters> levels{};
};

// A player card as the text carries it.
struct IdentityCard {
    naomi2::Vf4CardRecord record;
    CardTitles titles;
};

std::string escape_text(std::string_view s);
std::string unescape_text(std::string_view s);

// Appends `item` (with a "," unless it follows "|") when the text stays
// within `limit` characters; true when it did.
bool append_item(std::string& text, std::string_view item, size_t limit = kItemLimit);

// Name, "|" and every item but the card-text code. `card` may be null (or
// not in use): no "@" items.
std::string encode_identity(std::string_view name, const Looks& looks, const Records& records, int screen_shape,
                            const IdentityCard* card);

// The full text: encode_identity, then ",^" and the card-text code.
std::string identity_text(std::string_view name, const Looks& looks, const Records& records, int screen_shape,
                          const IdentityCard* card, bool card_texts, int card_text_language);

struct DecodedIdentity {
    std::string name;
    Looks looks{};
    Records records{};
    int screen_shape = -1;
    IdentityCard card;
    bool long_texts = false;
};

// Never fails: items that do not read are dropped.
void decode_identity(std::string_view text, DecodedIdentity& out, bool accept_colours);

// The "^" item's code, or -1.
int card_text_code(std::string_view text);

// Base-36 helpers shared with the block and probes.
int base36_value(char c);
char base36_digit(int v);

}  // namespace vf4net
