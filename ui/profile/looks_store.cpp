/*
 * Resets the looks store and supplies the helpers that tidy its text and compare its looks.
 * Comparison is layered: slot_empty asks look_equal, which hands costume B to compare_look_parts.
 * Equality is spelled out member by member, so a field added to a look has to be added here too,
 * or a change to it goes unseen.
 */
#include "ui/profile/looks_store.h"

#include <algorithm>

namespace looks {

void looks_store_reset(Store& store) {
    store = Store{};
    for (int p = 0; p < kProfiles; ++p)
        store.profiles[static_cast<size_t>(p)].name = "PLAYER " + std::to_string(p + 1);
    store.player1 = 0;
    store.player2 = 1;
}

std::string trim_spaces(std::string_view text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    size_t b = 0, e = text.size();
    while (b < e && space(text[b]))
        ++b;
    while (e > b && space(text[e - 1]))
        --e;
    return std::string(text.substr(b, e - b));
}

std::string clean_name(std::string_view text, size_t limit) {
    std::string out;
    out.reserve(std::min(text.size(), limit + 4));
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7F)
            out.push_back(c);
    }
    if (out.size() <= limit)
        return out;
    // The text is longer than the limit here, so out[n] exists: it is the first byte to be
    // dropped. While it is a continuation byte (10xxxxxx) the cut would split a character, so it
    // steps back. With limit 12 and a two-byte character at bytes 11 and 12, the cut moves to 11.
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(out[n]) & 0xC0) == 0x80)
        --n;
    out.resize(n);
    return out;
}

bool compare_look_parts(const naomi2::Vf4LookCostume& a, const naomi2::Vf4LookCostume& b) {
    return std::equal(a.items, a.items + 4, b.items) && std::equal(a.colours, a.colours + 4, b.colours) &&
           a.hair == b.hair && a.eyes == b.eyes && std::equal(a.own_rgb, a.own_rgb + 4, b.own_rgb) &&
           a.hair_rgb == b.hair_rgb && a.eye_rgb == b.eye_rgb;
}

bool look_equal(const naomi2::Vf4Look& a, const naomi2::Vf4Look& b) {
    return std::equal(a.items, a.items + 4, b.items) && std::equal(a.colours, a.colours + 4, b.colours) &&
           a.hair == b.hair && a.eyes == b.eyes && a.vf1_model == b.vf1_model && a.moves == b.moves &&
           std::equal(a.own_rgb, a.own_rgb + 4, b.own_rgb) && a.hair_rgb == b.hair_rgb &&
           a.eye_rgb == b.eye_rgb && a.b_own == b.b_own && compare_look_parts(a.b, b.b);
}

bool slot_empty(const Slot& slot) {
    return slot.name.empty() && look_equal(slot.look, naomi2::Vf4Look{});
}

}  // namespace looks
