// Card texts: the messages and the label word in game RAM, and the order
// of the video-RAM work.
#include "game/card_text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "game/ram.h"

namespace naomi2 {

namespace {
// Replaces strings in the game's RAM with translated ones, and textures in video RAM with altered
// ones, keeping what is needed to put the game's own back. vf4_card_text drives it all: RAM is
// checked on each call, video RAM mostly on every 30th tick. The letter slots tie both halves
// together, since the same list turns accented letters into single bytes and tells the font
// builder which letters to draw. Vf4CardText carries the state between calls. In this table the
// rows are languages; columns 0 to 6 are messages and column 7 is the label.
constexpr const char* kTexts[8][8] = {
    {"Saving results.", "Results saved.", "Card read.", "Don't remove card in play.", "Win to rank up",
     "Ranking match", "Hold P+K+G 1s to renew card", "TEAM"},
    {"Speichern...", "Gespeichert.", "Karte gelesen.", "Karte nicht entfernen.", "Sieg = Aufstieg",
     "Aufstiegskampf", "P+K+G 1s halten: neue Karte", "TEAM"},
    {"Guardando...", "Guardado.", "Tarjeta le\u00EDda.", "No retires la tarjeta.", "Gana para subir",
     "Combate de ascenso", "P+K+G 1s: renovar tarjeta", "EQUIPO"},
    {"Sauvegarde...", "Sauvegard\u00E9.", "Carte lue.", "Ne retirez pas la carte.", "Gagnez pour monter",
     "Combat de promotion", "P+K+G 1s : nouvelle carte", "\u00C9QUIPE"},
    {"Salvataggio...", "Salvato.", "Carta letta.", "Non togliere la carta.", "Vinci per salire",
     "Incontro promozione", "P+K+G 1s: rinnova carta", "TEAM"},
    {"Zapisywanie...", "Zapisano.", "Karta odczytana.", "Nie wyjmuj karty.", "Wygraj, by awansowa\u0107",
     "Walka o awans", "P+K+G 1s: nowa karta", "ZESP\u00D3\u0141"},
    {"Salvando...", "Salvo.", "Cart\u00E3o lido.", "N\u00E3o retire o cart\u00E3o.", "Ven\u00E7a para subir",
     "Luta de promo\u00E7\u00E3o", "P+K+G 1s: renovar cart\u00E3o", "EQUIPE"},
    {"Sonu\u00E7lar kaydediliyor.", "Sonu\u00E7lar kaydedildi.", "Kart okundu.", "Oyunda kart\u0131 \u00E7\u0131karma.",
     "Kazan, terfi et", "Terfi ma\u00E7\u0131", "P+K+G 1sn: kart\u0131 yenile", "TAKIM"},
};
// A code's index is its row in kTexts, so both arrays must keep the same order.
constexpr const char* kCodes[8] = {"en", "de", "es", "fr", "it", "pl", "pt-BR", "tr"};
// Handed out in this order. letter_slot_code in game/cards.cpp lists the same five bytes and must
// change along with them.
constexpr uint8_t kSlotBytes[5] = {0x60, 0x7B, 0x7D, 0x7C, 0x7E};
// The label is replaced only where RAM holds exactly these seven bytes, so undoing it can write
// this constant back and needs no saved copy.
constexpr uint8_t kJapaneseWord[7] = {0xA5, 0xC1, 0xA1, 0xBC, 0xA5, 0xE0, 0x00};
constexpr int32_t kVideoEvery = 30;

// All values are offsets into system RAM. A site holds a pointer to a message, not the message
// itself, and every message must lie inside the area.
struct TextPlaces {
    uint32_t area_begin, area_end;  // [begin, end)
    uint32_t sites[7];
    uint32_t site_count;
    uint32_t word;
};
constexpr TextPlaces kTuned{0x236800, 0x2370B0,
                            {0x187C1C, 0x187BCC, 0x187BB8, 0x187D70, 0x187D84, 0x187D98, 0x187E10}, 7, 0x21B898};
// Six sites here, so message 6 is not placed in this version; the seventh array element stays zero
// and unread.
constexpr TextPlaces kEvo{0x16E094, 0x16E4DC, {0x16E584, 0x16E534, 0x16E520, 0x16E6D8, 0x16E6EC, 0x16E700}, 6,
                          0x13B9BC};

// The next code point of a UTF-8 text; advances `p`.
uint32_t next_code_point(const char*& p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    // The lead byte gives the count of continuation bytes: 0xC3 0xA9 becomes 3 << 6 | 0x29 = 0xE9.
    // A cut-off sequence ends at the first byte that is not a continuation, so the terminator is
    // not passed. Callers test for the terminator before calling.
    uint32_t cp = u[0], n = 0;
    if (cp >= 0xF0) cp &= 0x07, n = 3;
    else if (cp >= 0xE0) cp &= 0x0F, n = 2;
    else if (cp >= 0xC0) cp &= 0x1F, n = 1;
    ++p;
    for (uint32_t i = 0; i < n && (*p & 0xC0) == 0x80; ++i) cp = cp << 6 | (uint32_t(*p++) & 0x3F);
    return cp;
}

bool is_game_pointer(uint32_t v) { return v >= 0x0C000000u && v <= 0x0CFFFFFFu; }

// The messages placed into the blocks, longest first, by backtracking.
bool place(const std::vector<std::string>& texts, const std::vector<size_t>& order, size_t next,
           std::vector<std::pair<uint32_t, uint32_t>>& free_space, std::vector<uint32_t>& at) {
    if (next == order.size()) return true;
    const uint32_t need = uint32_t(texts[order[next]].size()) + 1;
    // Each text is cut from the front of a block, and the cut is taken back if the remaining texts
    // do not fit. With blocks of 10 and 6 and needs of 6, 5 and 5, putting the 6 into the first
    // block fails; the second try puts it into the other block and both fives into the first.
    for (auto& block : free_space) {
        if (block.second < need) continue;
        at[order[next]] = block.first;
        block.first += need;
        block.second -= need;
        if (place(texts, order, next + 1, free_space, at)) return true;
        block.first -= need;
        block.second += need;
    }
    return false;
}

void undo_texts(Board& b, Vf4CardText& s) {
    size_t from = 0;
    for (const auto& [offset, length] : s.blocks) {
        // The saved bytes lie end to end in block order, so the running offset finds each block's
        // part.
        vf4_poke(b, offset, s.saved.data() + from, length);
        from += length;
    }
    for (const auto& [site, value] : s.old_sites) ram::put32(b, site, value);
    s.texts_applied = false;
    s.saved.clear();
    s.blocks.clear();
    s.old_sites.clear();
    s.new_sites.clear();
}

// Every check and the whole placement come before the first write. An early return therefore
// leaves RAM and state as they were, and the next call with the texts shown tries again.
void apply_texts(Board& b, Vf4CardText& s, const TextPlaces& places, const std::vector<LetterSlot>& slots) {
    std::vector<std::pair<uint32_t, uint32_t>> blocks, old_sites;
    for (uint32_t i = 0; i < places.site_count; ++i) {
        const uint32_t v = ram::u32(b, places.sites[i]);
        if (!is_game_pointer(v)) return;
        const uint32_t o = v - 0x0C000000u;
        if (o < places.area_begin || o >= places.area_end) return;
        const uint8_t* ram = b.system_ram.data();
        const void* zero = std::memchr(ram + o, 0, places.area_end - o);
        if (!zero) return;
        // The length includes the terminator, because a new text needs room for its own.
        const uint32_t length = uint32_t(static_cast<const uint8_t*>(zero) - (ram + o)) + 1;
        old_sites.emplace_back(places.sites[i], v);
        // Two sites may point at the same string; counting it twice would hand out the same bytes
        // to two texts.
        if (std::none_of(blocks.begin(), blocks.end(), [&](const auto& x) { return x.first == o; }))
            blocks.emplace_back(o, length);
    }
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < places.site_count; ++i) texts.push_back(vf4_convert_text(kTexts[s.language][i], slots));
    // Indexes are sorted instead of the texts, because text i must stay paired with site i.
    std::vector<size_t> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return texts[x].size() > texts[y].size(); });
    std::vector<std::pair<uint32_t, uint32_t>> free_space = blocks;
    std::vector<uint32_t> at(texts.size());
    if (!place(texts, order, 0, free_space, at)) return;
    // The original bytes have to be saved before the loop below writes over them.
    for (const auto& [offset, length] : blocks)
        s.saved.insert(s.saved.end(), b.system_ram.begin() + offset, b.system_ram.begin() + offset + length);
    s.blocks = blocks;
    s.old_sites = old_sites;
    for (size_t i = 0; i < texts.size(); ++i) {
        // A text may land in a block that belonged to another site, which is why every pointer is
        // rewritten too.
        vf4_poke(b, at[i], texts[i].c_str(), uint32_t(texts[i].size() + 1));
        ram::put32(b, places.sites[i], at[i] | 0x0C000000u);
        s.new_sites.emplace_back(places.sites[i], at[i] | 0x0C000000u);
    }
    s.texts_applied = true;
}

void dump_font(const uint8_t* bytes, size_t n) {
    // The variable is read once, on the first call; later changes to the environment have no
    // effect.
    static const char* path = std::getenv("VF4_FONT_DUMP");
    if (!path || !*path) return;
    if (FILE* f = std::fopen(path, "wb")) {
        std::fwrite(bytes, 1, n, f);
        std::fclose(f);
    }
}

std::vector<uint8_t> find_in_vram(const Board& b, const Vf4BlockKey& k) {
    const uint8_t* v = b.texture_ram.data();
    const int64_t at = find_block_by_hash(v, v + b.texture_ram.size(), k.length, k.probe, k.key, k.probe_digest,
                                          k.block_digest);
    if (at < 0) return {};
    return std::vector<uint8_t>(v + at, v + at + k.length);
}

void video_shown(Board& b, Vf4CardText& s, bool tuned, const std::vector<LetterSlot>& slots) {
    // A language without accented letters has no slots and needs no font of its own. The
    // statistics texture still needs the game's font as a source, so the search below can run for
    // either reason.
    const bool want_font = !slots.empty() && s.font_made.empty();
    const bool want_stats = tuned && s.stats_made.empty();
    if (want_font || want_stats) {
        // Once the altered font is in video RAM the original may no longer be found there, so the
        // kept copy is preferred.
        std::vector<uint8_t> font = s.font_game.empty() ? find_in_vram(b, s.font_key) : s.font_game;
        // The font is not in video RAM yet; a later scan looks again.
        if (font.empty()) return;
        if (s.font_game.empty()) dump_font(font.data(), font.size());
        if (want_font) {
            s.font_game = font;
            if (!vf4_build_font(s.font_game, slots, s.font_made)) {
                // Clearing both makes the next scan start over from the search.
                s.font_game.clear();
                s.font_made.clear();
            }
        }
        if (want_stats) {
            s.stats_game = find_in_vram(b, s.stats_key);
            if (!s.stats_game.empty()) vf4_build_stats(s.stats_game, font, s.stats_made);
        }
    }
    // Written again on every scan: the game copies its own textures back
    // into video memory when it reloads them.
    if (!s.font_made.empty()) write_over_copies(b, s.font_game, s.font_made);
    if (!s.stats_made.empty()) write_over_copies(b, s.stats_game, s.stats_made);
}

void video_hidden(Board& b, Vf4CardText& s) {
    // Same call as when showing, with the two textures swapped: the altered copies are found and
    // the game's bytes put back.
    if (!s.font_made.empty()) write_over_copies(b, s.font_made, s.font_game);
    if (!s.stats_made.empty()) write_over_copies(b, s.stats_made, s.stats_game);
    s.font_game.clear();
    s.font_made.clear();
    s.stats_game.clear();
    s.stats_made.clear();
}
}  // namespace

int32_t card_text_language(const std::string& code) {
    for (int32_t i = 0; i < 8; ++i)
        if (code == kCodes[i]) return i;
    return 0;
}

const char* vf4_card_text_of(int32_t language, int32_t text) {
    // An unknown language falls back to row 0, and the text number wraps, so 9 reads column 1.
    return kTexts[language < 0 || language >= 8 ? 0 : language][text & 7];
}

std::vector<LetterSlot> vf4_letter_slots(int32_t language) {
    std::vector<LetterSlot> slots;
    std::vector<uint32_t> seen;
    for (int32_t t = 0; t < 8; ++t)
        for (const char* p = vf4_card_text_of(language, t); *p;) {
            const uint32_t cp = next_code_point(p);
            if (cp < 128 || std::find(seen.begin(), seen.end(), cp) != seen.end()) continue;
            seen.push_back(cp);
            // Slots go out in order of first appearance over all eight texts. In French, é gets
            // 0x60 and É gets 0x7B. A sixth distinct letter would get no slot and be converted to
            // '?'.
            if (slots.size() < 5) slots.push_back({cp, kSlotBytes[slots.size()]});
        }
    return slots;
}

std::string vf4_convert_text(const char* utf8, const std::vector<LetterSlot>& slots) {
    std::string out;
    for (const char* p = utf8; *p;) {
        // Each code point gives one byte, so the size of the result is also the room it takes in
        // RAM, less the terminator.
        const uint32_t cp = next_code_point(p);
        if (cp < 128) {
            out.push_back(char(cp));
            continue;
        }
        const auto it = std::find_if(slots.begin(), slots.end(), [&](const LetterSlot& s) { return s.code_point == cp; });
        out.push_back(it != slots.end() ? char(it->slot) : '?');
    }
    return out;
}

void vf4_card_text(Board& b, Vf4CardText& s, bool shown, int32_t tick, int32_t language) {
    if (!b.media.gdrom || !vf4_patch_code(b)) return;
    const Vf4Version v = vf4_version(b);
    if (v != Vf4Version::vf4tuned && v != Vf4Version::vf4evo) return;
    const TextPlaces& places = v == Vf4Version::vf4tuned ? kTuned : kEvo;
    // 1. A new language undoes the old one first.
    if (language < 0 || language >= 8) language = 0;
    const bool anything = s.texts_applied || s.word_applied || !s.font_made.empty() || !s.stats_made.empty();
    if (shown && language != s.language && anything) {
        // This must run while s.language still names the old language, since the label check
        // compares RAM with that language's word. The tick of -2 forces the video work at once,
        // and with shown false the call cannot recurse again.
        vf4_card_text(b, s, false, -2, s.language);
        if (s.undone) s.undone();
    }
    s.language = language;
    // 2. Slots, and a reset game forgets what it no longer holds.
    const std::vector<LetterSlot> slots = vf4_letter_slots(language);
    if (s.texts_applied)
        for (const auto& [site, value] : s.new_sites)
            if (ram::u32(b, site) != value) {
                // A changed pointer means RAM no longer holds these texts. The saved bytes are
                // dropped and not written back, as they could overwrite newer data.
                s.texts_applied = false;
                s.saved.clear();
                s.blocks.clear();
                s.old_sites.clear();
                s.new_sites.clear();
                break;
            }
    // 3. The label word.
    uint8_t word[7] = {};
    const std::string label = vf4_convert_text(vf4_card_text_of(language, 7), slots);
    // At most six bytes are copied, so the seventh stays zero as the terminator. The Polish label
    // fits exactly: four plain letters, 0x7B and 0x7D.
    std::memcpy(word, label.data(), std::min<size_t>(6, label.size()));
    if (s.word_applied && std::memcmp(b.system_ram.data() + places.word, word, 7) != 0) s.word_applied = false;
    // 4, 5. Messages.
    if (shown && !s.texts_applied) apply_texts(b, s, places, slots);
    if (!shown && s.texts_applied) undo_texts(b, s);
    // 6. Label word.
    if (shown && !s.word_applied && std::memcmp(b.system_ram.data() + places.word, kJapaneseWord, 7) == 0) {
        vf4_poke(b, places.word, word, 7);
        s.word_applied = true;
    } else if (!shown && s.word_applied) {
        vf4_poke(b, places.word, kJapaneseWord, 7);
        s.word_applied = false;
    }
    // 7. Video RAM, every 30th tick.
    const int64_t t = tick == -1 ? int64_t(s.calls++) : tick;
    const bool modified = !s.font_made.empty() || !s.stats_made.empty();
    // Tick 31 stops here while shown, but hiding altered textures goes ahead on any tick. With
    // tick -1 the call counter starts at 0, so the first call scans.
    if (tick != -2 && t % kVideoEvery != 0 && !(modified && !shown)) return;
    if (shown)
        video_shown(b, s, v == Vf4Version::vf4tuned, slots);
    else
        video_hidden(b, s);
}

}  // namespace naomi2
