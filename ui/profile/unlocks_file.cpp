/*
 * Keeps the unlocks store as text, with a "fighter" line and, where there are titles, a "titles"
 * line for each fighter that has something to record. Reading uses key_is to pick the parser for a
 * line and ignores other keys; writing leaves out what is at its default. The two halves depend on
 * each other: a left-out entry comes back right only if the store being filled starts at its
 * defaults, and the order of the numbers must match on both sides.
 */
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "base/regular_file.h"
#include "ui/profile/ini_lines.h"
#include "ui/profile/unlocks.h"

namespace unlocks {

namespace {

using looks::clamp_to;
using looks::Scan;

// Spaces, `word`, spaces, "=".
bool key_is(Scan& s, std::string_view word) {
    // Moves s.pos even when the match fails later on, so a caller trying a second word has to
    // rewind first. The "=" test turns down longer keys that start with the word, such as
    // "titles2".
    s.skip_spaces();
    if (s.text.substr(s.pos, word.size()) != word)
        return false;
    s.pos += word.size();
    s.skip_spaces();
    if (s.pos >= s.text.size() || s.text[s.pos] != '=')
        return false;
    ++s.pos;
    return true;
}

void titles_line(Store& store, Scan& s) {
    // Profile, fighter, versus, shown, ninth, 8 levels and 24 counts: 2 + 3 + 8 + 24 = 37. All are
    // read before the store is touched, so a line that is too short changes nothing.
    int32_t x[37];
    for (int32_t& v : x)
        if (!s.number(v))
            return;
    if (x[0] < 0 || x[0] >= kProfiles || x[1] < 0 || x[1] >= kFighters)
        return;
    Titles& t = store.fighters[static_cast<size_t>(x[0])][static_cast<size_t>(x[1])].titles;
    t.versus = static_cast<uint8_t>(clamp_to(x[2], 0, 255));
    t.shown = x[3] > 0;
    t.ninth = x[4] != 0;
    for (int i = 0; i < kLevels; ++i)
        t.levels[static_cast<size_t>(i)] = static_cast<uint8_t>(clamp_to(x[5 + i], 0, 7));
    for (int i = 0; i < kCounts; ++i)
        t.counts[static_cast<size_t>(i)] = static_cast<uint16_t>(clamp_to(x[13 + i], 0, 65535));
}

void fighter_line(Store& store, Scan& s) {
    int32_t x[5];
    for (int32_t& v : x)
        if (!s.number(v))
            return;
    if (x[0] < 0 || x[0] >= kProfiles || x[1] < 0 || x[1] >= kFighters)
        return;
    Fighter& f = store.fighters[static_cast<size_t>(x[0])][static_cast<size_t>(x[1])];
    f.points = std::max(x[2], 0);
    f.wins = std::max(x[3], 0);
    f.losses = std::max(x[4], 0);
    // The digits replace the whole item set; those absent from a short line leave their items
    // unearned.
    f.items = {};
    s.skip_spaces();
    for (int k = 0; k < 64 && s.pos < s.text.size(); ++k, ++s.pos) {
        const char c = s.text[s.pos];
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0)
            break;
        // Digit k holds items 252 - 4k to 255 - 4k, the lowest in bit 0. Item 5 is bit 1 of digit
        // 62, the last but one, so on its own it is written as a 2 there.
        for (int bit = 0; bit < 4; ++bit)
            if (d >> bit & 1)
                earn_item(f, static_cast<uint32_t>(252 - 4 * k + bit));
    }
}

bool fighter_default(const Fighter& f) {
    // Titles take part, so a fighter with titles and nothing else still gets both lines.
    return f.points == 0 && f.wins == 0 && f.losses == 0 && f.items == std::array<uint64_t, 4>{} && f.titles == Titles{};
}

}  // namespace

void read_unlocks_file(Store& store, const std::string& path) {
    std::string error;
    std::FILE* f = open_regular_file(path, error);
    if (!f) {
        // No file at all passes silently; the message is for something there that couldn't be
        // opened.
        if (!nothing_at(path))
            std::fprintf(stderr, "unlocks: %s; not read\n", error.c_str());
        return;
    }
    looks::for_each_line(f, [&](std::string_view line) {
        Scan s{line};
        if (key_is(s, "titles"))
            return titles_line(store, s);
        s.pos = 0;
        if (key_is(s, "fighter"))
            fighter_line(store, s);
    });
    std::fclose(f);
}

namespace {

void write_unlocks(std::FILE* f, const Store& store) {
    std::fputs("# Items earned by playing: fighter = profile, fighter, rank points, wins, losses, the items earned\n"
               "# (64 hex digits, a bit an item by its number, item 255's first); titles = profile, fighter, versus "
               "games,\n"
               "# shown (1 the highest), the ninth, the 8 kinds' levels and their 24 point counts (Final Tuned's "
               "titles)\n",
               f);
    static const char digits[] = "0123456789ABCDEF";
    for (int p = 0; p < kProfiles; ++p)
        for (int fi = 0; fi < kFighters; ++fi) {
            const Fighter& r = store.fighters[static_cast<size_t>(p)][static_cast<size_t>(fi)];
            if (fighter_default(r))
                continue;
            std::fprintf(f, "fighter = %d %d %d %d %d ", p, fi, r.points, r.wins, r.losses);
            for (int k = 0; k < 64; ++k) {
                int d = 0;
                // The inverse of the bit loop in fighter_line; the two must change together.
                for (int bit = 0; bit < 4; ++bit)
                    d |= has_item(r, static_cast<uint32_t>(252 - 4 * k + bit)) << bit;
                std::fputc(digits[d], f);
            }
            std::fputc('\n', f);
            if (r.titles == Titles{})
                continue;
            const Titles& t = r.titles;
            std::fprintf(f, "titles = %d %d %d %d %d", p, fi, t.versus, t.shown ? 1 : 0, t.ninth ? 1 : 0);
            for (uint8_t l : t.levels)
                std::fprintf(f, " %d", l);
            for (uint16_t c : t.counts)
                std::fprintf(f, " %d", c);
            std::fputc('\n', f);
        }
}

}  // namespace

bool write_unlocks_file(const Store& store, const std::string& path, const SaveFileOps& ops) {
    // A temporary of a fresh name, as every file of the data folder.
    return save_file_by(path, [&](std::FILE* f) { write_unlocks(f, store); }, ops);
}

}  // namespace unlocks
