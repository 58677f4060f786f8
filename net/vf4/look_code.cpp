/*
 * Packs a look into a marked bit string, adds a 10-bit check and writes it as base-32 digits after
 * the fighter's prefix, and reads such codes back. A look that passes fits_short takes 50 payload
 * bits and 12 digits, other looks 70 bits and 16 digits. Encoder and decoder must walk the fields
 * in the same order and widths, as put pushes at the low end and take reads from the high end. The
 * decoder tests length, prefix, check, marker and values before it writes its outputs.
 */
#include "net/vf4/look_code.h"

#include <cstdint>

namespace vf4net {
namespace {

using u128 = unsigned __int128;

constexpr char kAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr const char* kPrefixes[16] = {"AK", "SR", "LA", "SH", "JE", "PA", "JA", "KA",
                                       "LI", "WO", "AO", "LE", "VA", "DU", "GO", "BR"};
constexpr int kShortBits = 50, kLongBits = 70;

int alphabet_value(char c) {
    for (int i = 0; i < 32; ++i)
        if (kAlphabet[i] == c) return i;
    return -1;
}

uint32_t check_of(int fighter, u128 payload, int bits) {
    uint32_t h = (static_cast<uint32_t>(fighter) * 40503u) ^ 0x2F3u;
    // Mixes the payload in 5-bit groups, the size of one digit, with unsigned wrap-around: ten
    // groups for the short form, fourteen for the long.
    for (int k = 0; k < bits / 5; ++k) h = h * 31u + static_cast<uint32_t>((payload >> (5 * k)) & 31) + 7u;
    return (h ^ (h >> 10)) & 0x3FF;
}

bool fits_short(const naomi2::Vf4Look& l) {
    if ((l.vf1_model & 1) != 0 || l.moves != 0) return false;
    for (int i = 0; i < 4; ++i)
        if (l.items[i] >= 128 || l.colours[i] >= 16) return false;
    return true;
}


// Payload fields after the marker, most significant first.
void put(u128& p, uint32_t value, int bits) { p = (p << bits) | (value & ((1u << bits) - 1)); }
uint32_t take(u128 p, int& shift, int bits) {
    // `shift` counts the bits still unread: a 7-bit item taken at shift 48 starts at bit 41.
    shift -= bits;
    return static_cast<uint32_t>((p >> shift) & ((1u << bits) - 1));
}

}  // namespace

std::string look_code_encode(int fighter, const naomi2::Vf4Look& look) {
    if (fighter < 0 || fighter > 15) return {};
    const bool short_form = fits_short(look);
    const int item_bits = short_form ? 7 : 8, colour_bits = short_form ? 4 : 5;
    // The marker tops the payload: 1 ends up at bit 48 above 48 field bits, while 2 fills bits 68
    // and 69.
    u128 p = short_form ? 1 : 2;
    for (uint8_t item : look.items) put(p, item, item_bits);
    for (uint8_t colour : look.colours) put(p, colour, colour_bits);
    put(p, look.hair, 2);
    put(p, look.eyes, 2);
    if (!short_form) {
        put(p, look.vf1_model & 1, 1);
        put(p, look.moves, 2);
        // Zero bits fill the long form to 70: 2 for the marker, 59 for fields and these 9.
        put(p, 0, 9);
    }
    const int bits = short_form ? kShortBits : kLongBits;
    const u128 v = (p << 10) | check_of(fighter, p, bits);
    const int chars = (bits + 10) / 5;
    std::string out = kPrefixes[fighter];
    for (int i = 0; i < chars; ++i) {
        if (i % 4 == 0) out += '-';
        // Highest five bits first. For a short look of all zeros the leading digit holds just the
        // marker, which gives '8'.
        out += kAlphabet[static_cast<int>((v >> (5 * (chars - 1 - i))) & 31)];
    }
    return out;
}

bool look_code_decode(std::string_view text, int& fighter, naomi2::Vf4Look& look) {
    std::string norm;
    for (char c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c == 'L' || c == 'I') c = '1';
        if (c == 'O') c = '0';
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) norm += c;
    }
    // Two prefix letters plus 12 or 16 digits.
    if (norm.size() != 14 && norm.size() != 18) return false;
    const bool short_form = norm.size() == 14;
    // The prefix comes from the text as typed, so L, I and O keep their letters.
    std::string prefix;
    for (char c : text) {
        if (prefix.size() == 2) break;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c >= 'A' && c <= 'Z') prefix += c;
    }
    int f = -1;
    for (int i = 0; i < 16 && prefix.size() == 2; ++i)
        if (prefix == kPrefixes[i]) f = i;
    if (f < 0) return false;
    u128 v = 0;
    for (size_t i = 2; i < norm.size(); ++i) {
        const int d = alphabet_value(norm[i]);
        if (d < 0) return false;
        v = (v << 5) | static_cast<unsigned>(d);
    }
    const int bits = short_form ? kShortBits : kLongBits;
    const u128 p = v >> 10;
    if ((v & 0x3FF) != check_of(f, p, bits)) return false;
    // The marker must agree with the form that the length implied.
    if (short_form ? ((p >> 48) & 1) != 1 || (p >> 49) != 0 : (p >> 68) != 2) return false;
    naomi2::Vf4Look l;
    const int item_bits = short_form ? 7 : 8, colour_bits = short_form ? 4 : 5;
    int shift = short_form ? 48 : 68;
    for (auto& item : l.items) item = static_cast<uint8_t>(take(p, shift, item_bits));
    for (auto& colour : l.colours) colour = static_cast<uint8_t>(take(p, shift, colour_bits));
    l.hair = static_cast<uint8_t>(take(p, shift, 2));
    l.eyes = static_cast<uint8_t>(take(p, shift, 2));
    if (!short_form) {
        l.vf1_model = static_cast<uint8_t>(take(p, shift, 1));
        l.moves = static_cast<uint8_t>(take(p, shift, 2));
    }
    if (l.hair == 3) return false;
    // Each look has one form, so a long code whose look would fit the short one is refused.
    if (!short_form && fits_short(l)) return false;
    fighter = f;
    look = l;
    return true;
}

}  // namespace vf4net
