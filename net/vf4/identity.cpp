/*
 * Turns a player's name, looks, records and card into one comma-separated line and back. The name
 * ends at "|", and the items after it start with a mark that decode_identity dispatches on, except
 * fighter looks, which are bare look codes. encode_identity adds the screen shape and looks
 * without a limit, records up to kShortIdentity, then card, colours and costume B up to
 * kItemLimit. identity_text closes the line with the "^" item, which card_text_code reads on its
 * own. Decoding holds colours and costumes back until the looks are in, since a look item replaces
 * the whole look.
 */
#include "net/vf4/identity.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "net/vf4/look_code.h"

namespace vf4net {
namespace {

constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr int64_t kMaxCount = 60466175;  // five base-36 digits

std::string base36(int64_t v) {
    // Zero and negatives give "0". Digits come out lowest first, hence the insert at the front: 45
    // gives "9", then "19".
    if (v <= 0) return "0";
    std::string s;
    for (; v > 0; v /= 36) s.insert(s.begin(), kDigits[v % 36]);
    return s;
}

// One to five base-36 digits, the whole of `s`.
bool read_base36(std::string_view s, int64_t& out) {
    // Five digits keep the value within kMaxCount. `out` is written only on success.
    if (s.empty() || s.size() > 5) return false;
    int64_t v = 0;
    for (char c : s) {
        const int d = base36_value(c);
        if (d < 0) return false;
        v = v * 36 + d;
    }
    out = v;
    return true;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// look_code_decode skips dashes, so leaving them out only saves characters.
std::string no_dashes(std::string code) {
    code.erase(std::remove(code.begin(), code.end(), '-'), code.end());
    return code;
}

// A look with all these fields zero gets no look item. A field added to Vf4Look needs a test here
// too, or a look that differs only in that field counts as plain.
bool is_plain(const naomi2::Vf4Look& l) {
    static const naomi2::Vf4Look zero{};
    return std::equal(l.items, l.items + 4, zero.items) && std::equal(l.colours, l.colours + 4, zero.colours) &&
           l.hair == 0 && l.eyes == 0 && l.vf1_model == 0 && l.moves == 0 &&
           std::equal(l.own_rgb, l.own_rgb + 4, zero.own_rgb) && l.hair_rgb == 0 && l.eye_rgb == 0 && l.b_own == 0 &&
           std::equal(l.b.items, l.b.items + 4, zero.b.items) &&
           std::equal(l.b.colours, l.b.colours + 4, zero.b.colours) && l.b.hair == 0 && l.b.eyes == 0 &&
           std::equal(l.b.own_rgb, l.b.own_rgb + 4, zero.b.own_rgb) && l.b.hair_rgb == 0 && l.b.eye_rgb == 0;
}

// Own colour slots: 0 hair, 1 eyes, 2-5 the item colours; 6-11 costume B.
uint32_t* colour_slot(naomi2::Vf4Look& l, int slot) {
    switch (slot) {
    case 0: return &l.hair_rgb;
    case 1: return &l.eye_rgb;
    case 6: return &l.b.hair_rgb;
    case 7: return &l.b.eye_rgb;
    // Callers keep `slot` within 0..11: slot 5 is own_rgb[3] and slot 11 is b.own_rgb[3].
    default: return slot < 6 ? &l.own_rgb[slot - 2] : &l.b.own_rgb[slot - 8];
    }
}

std::string colour_item(int fighter, int slot, uint32_t rgb) {
    char buf[16];
    // Slots 10 and 11 come out as ':' and ';', which the decoder undoes by subtracting '0'. The
    // mask holds the colour to six digits, giving the nine characters the decoder tests for.
    std::snprintf(buf, sizeof buf, "*%c%c%06x", kDigits[fighter], static_cast<char>('0' + slot), rgb & 0xFFFFFFu);
    return buf;
}

naomi2::Vf4Look costume_b_as_look(const naomi2::Vf4Look& l) {
    naomi2::Vf4Look b;
    std::copy(l.b.items, l.b.items + 4, b.items);
    std::copy(l.b.colours, l.b.colours + 4, b.colours);
    b.hair = l.b.hair;
    b.eyes = l.b.eyes;
    std::copy(l.b.own_rgb, l.b.own_rgb + 4, b.own_rgb);
    b.hair_rgb = l.b.hair_rgb;
    b.eye_rgb = l.b.eye_rgb;
    // decode_identity writes a costume item's model and moves back to the main look, so they must
    // be the main look's own values here.
    b.vf1_model = l.vf1_model;
    b.moves = l.moves;
    return b;
}

// The first `n` bytes of `s`.
std::string_view head(std::string_view s, size_t n) { return s.substr(0, std::min(s.size(), n)); }

void card_items(std::string& text, const IdentityCard& card) {
    const auto& r = card.record;
    const auto& t = card.titles;
    append_item(text, "@e" + base36(std::clamp<int32_t>(r.emblem, 0, 174)));
    // The title is shifted by 2 to make one digit: -1 is sent as '1' and 6 as '8'.
    append_item(text, "@s" + std::string(1, kDigits[std::clamp(t.title + 2, 0, 8)]) + (t.style ? "1" : "0"));
    append_item(text, "@p" + base36(t.near_rank_up));
    // The cut to 20 bytes comes before escaping, so it cannot split a "%XX" group.
    if (!r.card_name.empty()) append_item(text, "@n" + escape_text(head(r.card_name, 20)));
    if (!r.team_name.empty()) append_item(text, "@t" + escape_text(head(r.team_name, 20)));
    if (!t.comment.empty()) append_item(text, "@c" + escape_text(head(t.comment, 24)));
    for (int f = 0; f < kFighters; ++f) {
        const auto& lv = t.levels[f];
        // Fighters with no levels are skipped; a missing "@l" item decodes to the same zero
        // levels.
        if (!lv.ninth && std::all_of(lv.level, lv.level + 8, [](uint8_t v) { return v == 0; })) continue;
        std::string item = "@l";
        item += kDigits[f];
        for (uint8_t v : lv.level) item += static_cast<char>('0' + std::min<int>(v, 9));
        item += lv.ninth ? '1' : '0';
        append_item(text, item);
    }
}

void decode_card_item(std::string_view item, IdentityCard& card) {
    auto& r = card.record;
    auto& t = card.titles;
    // Any "@" item marks the card as in use, even one whose body does not read.
    r.in_use = 1;
    if (item.size() < 2) return;
    const std::string_view body = item.substr(2);
    int64_t v = 0;
    switch (item[1]) {
    case 'c': t.comment = head(unescape_text(body), 24); break;
    case 'n': r.card_name = head(unescape_text(body), 20); break;
    case 't': r.team_name = head(unescape_text(body), 20); break;
    case 'e':
        if (read_base36(body, v)) r.emblem = static_cast<int32_t>(std::min<int64_t>(v, 174));
        break;
    case 'p':
        // Five digits can exceed 16 bits, one per fighter, so the rest is masked off.
        if (read_base36(body, v)) t.near_rank_up = static_cast<uint16_t>(v & 0xFFFF);
        break;
    case 's':
        if (body.size() == 2 && base36_value(body[0]) >= 0) {
            t.title = std::min(base36_value(body[0]), 8) - 2;
            t.style = body[1] == '1';
        }
        break;
    case 'l': {
        if (body.size() != 10) break;
        const int f = hex_value(body[0]);
        // One hex digit covers the 16 fighters. The encoder writes it in lower case, and capitals
        // are refused.
        if (f < 0 || (body[0] >= 'A' && body[0] <= 'F')) break;
        for (int i = 0; i < 8; ++i) t.levels[f].level[i] = static_cast<uint8_t>(std::clamp(body[1 + i] - '0', 0, 7));
        t.levels[f].ninth = body[9] == '1';
        break;
    }
    default: break;
    }
}

// "#" fighter, class, wins "." losses.
bool decode_record(std::string_view item, Records& records) {
    if (item.size() < 6) return false;
    const int f = hex_value(item[1]);
    if (f < 0 || (item[1] >= 'A' && item[1] <= 'F')) return false;
    const int cls = base36_value(item[2]);
    const size_t dot = item.find('.', 3);
    // The dot must sit at index 4 or later, so there is at least one wins digit. "#3a1c.9" reads
    // as fighter 3, class 10, 48 wins and 9 losses.
    if (cls < 0 || dot == std::string_view::npos || dot < 4) return false;
    int64_t wins = 0, losses = 0;
    // Both counts are read before anything is stored, so a bad item leaves the record unchanged.
    if (!read_base36(item.substr(3, dot - 3), wins) || !read_base36(item.substr(dot + 1), losses)) return false;
    records[f].rank = std::min(cls, 30);
    records[f].wins = static_cast<int32_t>(std::min<int64_t>(wins, 999999));
    records[f].losses = static_cast<int32_t>(std::min<int64_t>(losses, 999999));
    return true;
}

}  // namespace

int base36_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    return -1;
}

char base36_digit(int v) { return kDigits[std::clamp(v, 0, 35)]; }

std::string escape_text(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        // The separators and '%' itself are escaped, along with '~' and bytes outside the
        // printable range, so card text cannot end an item early: "a,b" becomes "a%2Cb".
        if (c >= 32 && c <= 125 && c != '%' && c != ',' && c != '|') {
            out += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

std::string unescape_text(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A '%' without two hex digits after it is kept as it stands.
        if (s[i] == '%' && i + 2 < s.size() + 0 && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool append_item(std::string& text, std::string_view item, size_t limit) {
    const bool first = text.empty() || text.back() == '|';
    // The comma counts toward the limit. On refusal the text is untouched, and a shorter item may
    // still fit later.
    if (text.size() + item.size() + (first ? 0 : 1) > limit) return false;
    if (!first) text += ',';
    text += item;
    return true;
}

std::string encode_identity(std::string_view name, const Looks& looks, const Records& records, int screen_shape,
                            const IdentityCard* card) {
    std::string text;
    for (unsigned char c : name) {
        if (text.size() == 12) break;
        // Name bytes that would break the line are dropped, not escaped, since decoding takes the
        // name as it stands.
        if (c >= 32 && c <= 126 && c != ',' && c != '|') text += static_cast<char>(c);
    }
    text += '|';
    constexpr size_t kNoLimit = static_cast<size_t>(-1);
    if (screen_shape >= 0 && screen_shape <= 35) append_item(text, std::string("!") + kDigits[screen_shape], kNoLimit);
    for (int f = 0; f < kFighters; ++f)
        if (!is_plain(looks[f])) append_item(text, no_dashes(look_code_encode(f, looks[f])), kNoLimit);
    for (int f = 0; f < kFighters; ++f) {
        const auto& r = records[f];
        // The sum is taken in 64 bits so that two large counts cannot overflow. Fighters with no
        // wins or losses are skipped.
        if (r.rank < 0 || r.rank > 35 || int64_t{r.wins} + r.losses <= 0) continue;
        std::string item = "#";
        item += kDigits[f];
        item += kDigits[r.rank];
        item += base36(std::clamp<int64_t>(r.wins, 0, kMaxCount)) + "." +
                base36(std::clamp<int64_t>(r.losses, 0, kMaxCount));
        // Stops at the first record that would pass 255 characters, so lower-numbered fighters get
        // the room first.
        if (!append_item(text, item, kShortIdentity)) break;
    }
    append_item(text, "~1");
    if (card && card->record.in_use) card_items(text, *card);
    for (int f = 0; f < kFighters; ++f) {
        naomi2::Vf4Look l = looks[f];
        for (int slot = 0; slot < 6; ++slot)
            if (uint32_t c = *colour_slot(l, slot)) append_item(text, colour_item(f, slot, c));
    }
    for (int f = 0; f < kFighters; ++f) {
        naomi2::Vf4Look l = looks[f];
        if (l.b_own != 1) continue;
        append_item(text, "%" + no_dashes(look_code_encode(f, costume_b_as_look(l))));
        for (int slot = 6; slot < 12; ++slot)
            if (uint32_t c = *colour_slot(l, slot)) append_item(text, colour_item(f, slot, c));
    }
    return text;
}

std::string identity_text(std::string_view name, const Looks& looks, const Records& records, int screen_shape,
                          const IdentityCard* card, bool card_texts, int card_text_language) {
    std::string text = encode_identity(name, looks, records, screen_shape, card);
    // Code 0 means card texts are off; language 2 is sent as 3.
    const int code = card_texts ? std::clamp(card_text_language + 1, 1, 31) : 0;
    if (text.back() != '|') text += ',';
    text += '^';
    text += kDigits[code];
    return text;
}

void decode_identity(std::string_view text, DecodedIdentity& out, bool accept_colours) {
    out = DecodedIdentity{};
    const size_t bar = text.find('|');
    if (bar == std::string_view::npos) return;
    // A name over 48 bytes is cut, and the loop below steps back over UTF-8 continuation bytes so
    // that no character is split.
    size_t cut = std::min<size_t>(bar, 48);
    while (cut > 0 && cut < bar && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    out.name = text.substr(0, cut);
    struct Colour {
        int fighter, slot;
        uint32_t rgb;
    };
    std::vector<Colour> colours;
    std::vector<std::pair<int, naomi2::Vf4Look>> costumes;
    std::string_view rest = text.substr(bar + 1);
    while (true) {
        const size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        if (item == "~1") {
            out.long_texts = true;
        } else if (item.size() == 9 && item[0] == '*') {
            const int f = base36_value(item[1]), slot = item[2] - '0';
            uint32_t rgb = 0;
            bool hex = true;
            for (char c : item.substr(3)) {
                const int h = hex_value(c);
                hex = hex && h >= 0;
                rgb = rgb * 16 + static_cast<uint32_t>(std::max(h, 0));
            }
            // A bad digit, fighter or slot drops the whole item, as does a caller that does not
            // accept colours.
            if (accept_colours && f >= 0 && f < kFighters && slot >= 0 && slot <= 11 && hex)
                colours.push_back({f, slot, rgb});
        } else if (item.size() >= 2 && item[0] == '%') {
            int f = 0;
            naomi2::Vf4Look l;
            if (look_code_decode(item.substr(1), f, l)) costumes.emplace_back(f, l);
        } else if (item.size() >= 2 && item[0] == '@') {
            decode_card_item(item, out.card);
        } else if (item.size() == 2 && item[0] == '^') {
        } else if (item.size() == 2 && item[0] == '!') {
            out.screen_shape = base36_value(item[1]);
        } else if (!item.empty() && item[0] == '#') {
            decode_record(item, out.records);
        } else {
            int f = 0;
            naomi2::Vf4Look l;
            if (look_code_decode(item, f, l)) out.looks[f] = l;
        }
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    // Costumes must come before colours: this loop sets b_own, which slots 6 to 11 depend on, and
    // it overwrites costume B's own colours.
    for (const auto& [f, d] : costumes) {
        naomi2::Vf4Look& l = out.looks[f];
        std::copy(d.items, d.items + 4, l.b.items);
        std::copy(d.colours, d.colours + 4, l.b.colours);
        l.b.hair = d.hair;
        l.b.eyes = d.eyes;
        std::copy(d.own_rgb, d.own_rgb + 4, l.b.own_rgb);
        l.b.hair_rgb = d.hair_rgb;
        l.b.eye_rgb = d.eye_rgb;
        l.vf1_model = d.vf1_model;
        l.moves = d.moves;
        l.b_own = 1;
    }
    for (const auto& c : colours) {
        naomi2::Vf4Look& l = out.looks[c.fighter];
        // Colours for costume B count only when b_own is set. kLookColourSet is added here because
        // the item carries just the 24 colour bits.
        if (c.slot < 6 || l.b_own == 1) *colour_slot(l, c.slot) = naomi2::kLookColourSet | c.rgb;
    }
}

int card_text_code(std::string_view text) {
    const size_t bar = text.find('|');
    if (bar == std::string_view::npos) return -1;
    for (size_t i = bar + 1; i < text.size(); ++i) {
        if (text[i] != '^') continue;
        if (i + 1 == text.size()) return -1;
        // A '^' counts only at the start of an item. One inside a card name is passed over,
        // because escaped text has no comma or bar to precede it.
        if (text[i - 1] == '|' || text[i - 1] == ',') return base36_value(text[i + 1]);
    }
    return -1;
}

}  // namespace vf4net
