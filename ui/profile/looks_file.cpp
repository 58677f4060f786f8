/*
 * Saves and loads the customise looks as lines of "key = value". The writer puts out a profile
 * line and then that profile's settings and non-empty slots; the reader keeps the number of the
 * last profile line and applies what follows to it. Slot lines name their fighter and slot, and
 * values are clamped or refused before they reach the store. When the file cannot be opened, the
 * older settings fill the first profile instead.
 */
#include "ui/profile/looks_file.h"

#include <cstdio>
#include <string_view>

#include "base/regular_file.h"
#include "ui/profile/ini_lines.h"

namespace looks {

namespace {

// The dash holds the place of an unset colour, so the words after it keep their positions;
// colour_word reads it back as cleared.
void put_colour(std::FILE* f, uint32_t c) {
    if (naomi2::look_colour_set(c))
        std::fprintf(f, " %06X", c & 0xFFFFFFu);
    else
        std::fputs(" -", f);
}

// The slot line is written for each slot passed in, the others only when they say something beyond
// the default. Their absence therefore means the default on reading.
void write_slot(std::FILE* f, int fi, int si, const Slot& slot) {
    const naomi2::Vf4Look& l = slot.look;
    std::fprintf(f, "slot = %d %d %u %u %u %u %u %u %u %u %u %u %s\n", fi, si, l.items[0], l.items[1], l.items[2],
                 l.items[3], l.colours[0], l.colours[1], l.colours[2], l.colours[3], l.hair, l.eyes, slot.name.c_str());
    if (l.vf1_model == 1)
        std::fprintf(f, "vf1 = %d %d\n", fi, si);
    if (l.moves != 0)
        std::fprintf(f, "moves = %d %d %u\n", fi, si, l.moves & 3u);
    // One set colour is enough to write all four, since the reader tells them apart by position.
    bool any_rgb = false;
    for (uint32_t c : l.own_rgb)
        any_rgb |= naomi2::look_colour_set(c);
    if (any_rgb) {
        std::fprintf(f, "rgb = %d %d", fi, si);
        for (uint32_t c : l.own_rgb)
            put_colour(f, c);
        std::fputc('\n', f);
    }
    if (naomi2::look_colour_set(l.hair_rgb))
        std::fprintf(f, "hairrgb = %d %d %06X\n", fi, si, l.hair_rgb & 0xFFFFFFu);
    if (naomi2::look_colour_set(l.eye_rgb))
        std::fprintf(f, "eyergb = %d %d %06X\n", fi, si, l.eye_rgb & 0xFFFFFFu);
    // Twelve numbers as on a slot line, then six colour words: the four colours', the hair's and
    // the eyes'.
    if (l.b_own == 1) {
        const naomi2::Vf4LookCostume& b = l.b;
        std::fprintf(f, "costumeb = %d %d %u %u %u %u %u %u %u %u %u %u", fi, si, b.items[0], b.items[1], b.items[2],
                     b.items[3], b.colours[0], b.colours[1], b.colours[2], b.colours[3], b.hair, b.eyes);
        for (uint32_t c : b.own_rgb)
            put_colour(f, c);
        put_colour(f, b.hair_rgb);
        put_colour(f, b.eye_rgb);
        std::fputc('\n', f);
    }
}

// Fighter, slot and ten clamped numbers, as a slot line and a costume B
// line both start.
bool read_twelve(Scan& s, int32_t& fi, int32_t& si, uint8_t items[4], uint8_t colours[4], uint8_t& hair,
                 uint8_t& eyes) {
    // All twelve are read and the place checked before any output is written, so a bad line leaves
    // the caller's values as they were.
    int32_t x[12];
    for (int32_t& v : x)
        if (!s.number(v))
            return false;
    // Fighter and slot are refused when out of range, not clamped, because clamping would put the
    // line into some other slot.
    if (x[0] < 0 || x[0] >= kFighters || x[1] < 0 || x[1] >= kSlots)
        return false;
    fi = x[0];
    si = x[1];
    for (int i = 0; i < 4; ++i) {
        // Items keep 0 to 255 and colours 0 to 19, so an item of 300 becomes 255 and a colour of
        // 25 becomes 19.
        items[i] = static_cast<uint8_t>(clamp_to(x[2 + i], 0, 255));
        colours[i] = static_cast<uint8_t>(clamp_to(x[6 + i], 0, 19));
    }
    hair = static_cast<uint8_t>(clamp_to(x[10], 0, 2));
    eyes = static_cast<uint8_t>(clamp_to(x[11], 0, 3));
    return true;
}

// Trimmed again after the cleaning: a cut or a removed control byte can
// leave a space at an end, which the next read would drop.
std::string file_name(std::string_view value, size_t limit) { return trim_spaces(clean_name(value, limit)); }

// The outputs may hold out-of-range numbers when this returns false, so they may be used as
// indexes only after true.
bool read_place(Scan& s, int32_t& fi, int32_t& si) {
    return s.number(fi) && s.number(si) && fi >= 0 && fi < kFighters && si >= 0 && si < kSlots;
}

// One colour word: six hexadecimal digits set the colour, any other word
// clears it. False at the end of the text.
bool colour_word(Scan& s, uint32_t& out) {
    if (s.at_end())
        return false;
    uint32_t v = 0;
    int used = 0;
    // The high limit takes in the whole run of digits: 12AB34 has six and sets the colour, 1234567
    // has seven and clears it instead of passing as its first six.
    s.hex(v, 64, used);
    out = used == 6 ? (v & 0xFFFFFFu) | naomi2::kLookColourSet : 0;
    // A dash is no digit and leaves the cursor where it was; without this step the next call would
    // meet the same dash again.
    if (used == 0)
        ++s.pos;
    return true;
}

// Takes the file line by line. The index starts at -1, so settings that come before any profile
// line are ignored.
struct Reader {
    Store& store;
    int current = -1;

    // Checks nothing itself: callers first pass read_place or read_twelve, and line has already
    // checked the current profile.
    Slot* slot_at(int32_t fi, int32_t si) {
        return &store.profiles[static_cast<size_t>(current)].slots[static_cast<size_t>(fi)][static_cast<size_t>(si)];
    }

    void line(std::string_view text) {
        // The first equals sign splits the line, so a name may contain others. Header lines with
        // one in them get a key that begins with # and matches nothing.
        const size_t eq = text.find('=');
        if (eq == std::string_view::npos)
            return;
        const std::string key = trim_spaces(text.substr(0, eq));
        const std::string value = trim_spaces(text.substr(eq + 1));
        Scan s{value};
        int32_t n = 0;
        // Handled before the profile check, since the writer puts these two ahead of the first
        // profile.
        if (key == "player1" || key == "player2") {
            if (s.number(n))
                (key == "player1" ? store.player1 : store.player2) = clamp_to(n, 0, kProfiles - 1);
            return;
        }
        if (key == "profile") {
            // The index stops at kProfiles, so a surplus profile and its lines are dropped instead
            // of overwriting the last one.
            if (current < kProfiles)
                ++current;
            if (current < kProfiles)
                store.profiles[static_cast<size_t>(current)].name = file_name(value, kNameBytes);
            return;
        }
        if (current < 0 || current >= kProfiles)
            return;
        Profile& p = store.profiles[static_cast<size_t>(current)];
        int32_t fi = 0, si = 0;
        if (key == "team") {
            p.team = file_name(value, kTeamBytes);
        } else if (key == "comment") {
            p.comment = file_name(value, kCommentBytes);
        } else if (key == "emblem") {
            if (s.number(n))
                p.emblem = clamp_to(n, 0, kMaxEmblem);
        } else if (key == "title") {
            if (s.number(n))
                p.title = clamp_to(n, 0, kNoTitle);
        } else if (key == "active") {
            // Stops at the first word that is not a number; the remaining fighters keep what they
            // had.
            for (int f = 0; f < kFighters && s.number(n); ++f)
                p.active[static_cast<size_t>(f)] = static_cast<uint8_t>(clamp_to(n, 0, kSlots - 1));
        } else if (key == "slot") {
            // Read into a temporary first, and only these fields are copied over, so the slot's
            // VF1 flag, moves and own colours from other lines survive in whatever order the lines
            // come.
            naomi2::Vf4Look l;
            if (!read_twelve(s, fi, si, l.items, l.colours, l.hair, l.eyes))
                return;
            Slot* slot = slot_at(fi, si);
            std::copy(l.items, l.items + 4, slot->look.items);
            std::copy(l.colours, l.colours + 4, slot->look.colours);
            slot->look.hair = l.hair;
            slot->look.eyes = l.eyes;
            // Everything after the twelve numbers is the name, inner spaces included.
            slot->name = file_name(trim_spaces(s.rest()), kNameBytes);
        } else if (key == "vf1") {
            // The line's presence is the value; no number follows the slot.
            if (read_place(s, fi, si))
                slot_at(fi, si)->look.vf1_model = 1;
        } else if (key == "moves") {
            // Only the low two bits count, so 5 is read as 1.
            if (read_place(s, fi, si) && s.number(n))
                slot_at(fi, si)->look.moves = static_cast<uint8_t>(n & 3);
        } else if (key == "hairrgb" || key == "eyergb") {
            uint32_t c = 0;
            int used = 0;
            // Here one to six digits will do, so FF means 0000FF. The added flag is what tells a
            // chosen black from no colour.
            if (read_place(s, fi, si) && s.hex(c, 6, used))
                (key == "hairrgb" ? slot_at(fi, si)->look.hair_rgb : slot_at(fi, si)->look.eye_rgb) =
                    (c & 0xFFFFFFu) | naomi2::kLookColourSet;
        } else if (key == "rgb") {
            if (!read_place(s, fi, si))
                return;
            uint32_t* rgb = slot_at(fi, si)->look.own_rgb;
            // A short line leaves the colours it does not reach unchanged.
            for (int i = 0; i < 4 && colour_word(s, rgb[i]); ++i) {
            }
        } else if (key == "costumeb") {
            naomi2::Vf4LookCostume b;
            if (!read_twelve(s, fi, si, b.items, b.colours, b.hair, b.eyes))
                return;
            uint32_t* colours[6] = {&b.own_rgb[0], &b.own_rgb[1], &b.own_rgb[2], &b.own_rgb[3], &b.hair_rgb, &b.eye_rgb};
            // Here a missing word clears its colour, unlike on an rgb line.
            for (uint32_t* c : colours)
                if (!colour_word(s, *c))
                    *c = 0;
            // Stored only after the twelve numbers proved good, so a broken line does not switch
            // costume B to a look of its own.
            naomi2::Vf4Look& look = slot_at(fi, si)->look;
            look.b = b;
            look.b_own = 1;
        }
    }
};

void write_looks(std::FILE* f, const Store& store) {
    std::fputs("# Game > Customize's looks: each profile, its look worn by each fighter (active), and its looks\n"
               "# (slot = fighter, slot, 4 items, 4 colors, hair, eyes, name; vf1 = fighter, slot: its VF1 model on;\n"
               "# moves = fighter, slot, change moves: 1 A's option 2, 2 B's; rgb = fighter, slot, each color's own: "
               "RRGGBB; hairrgb, eyergb = the hair's and eyes' own;\n"
               "# costumeb = fighter, slot, costume B's own: 4 items, 4 colors, hair, eyes, 4 colors' own, hair's "
               "own, eyes' own\n"
               "# or -)\n",
               f);
    std::fprintf(f, "player1 = %d\nplayer2 = %d\n", store.player1, store.player2);
    for (const Profile& p : store.profiles) {
        // The profile line has to lead, because the reader applies each following line to the
        // profile opened last.
        std::fprintf(f, "\nprofile = %s\nteam = %s\ncomment = %s\nemblem = %d\ntitle = %d\nactive =", p.name.c_str(),
                     p.team.c_str(), p.comment.c_str(), p.emblem, p.title);
        for (uint8_t a : p.active)
            std::fprintf(f, " %d", a);
        std::fputc('\n', f);
        for (int fi = 0; fi < kFighters; ++fi)
            for (int si = 0; si < kSlots; ++si) {
                const Slot& slot = p.slots[static_cast<size_t>(fi)][static_cast<size_t>(si)];
                // Empty slots get no line; reading leaves them as the store already had them.
                if (!slot_empty(slot))
                    write_slot(f, fi, si, slot);
            }
    }
}

}  // namespace

bool write_looks_file(const Store& store, const std::string& path, const SaveFileOps& ops) {
    // A temporary of a fresh name beside the file (through a link, beside
    // the file it names): a fixed name could hold a FIFO or a link that
    // something else left there.
    return save_file_by(path, [&](std::FILE* f) { write_looks(f, store); }, ops);
}

// Returns true only when no file could be opened and the older settings held something other than
// zero. An opened file gives false whatever it contains, and the older settings are then not
// looked at.
bool read_looks_file(Store& store, const std::string& path, const LegacyLooks& legacy) {
    std::string error;
    std::FILE* f = open_regular_file(path, error);
    if (f) {
        Reader reader{store};
        for_each_line(f, [&](std::string_view line) { reader.line(line); });
        std::fclose(f);
        return false;
    }
    // Only a first start has nothing there; anything else is said.
    if (!nothing_at(path))
        std::fprintf(stderr, "looks: %s; not read\n", error.c_str());
    bool any = false;
    for (int fi = 0; fi < kFighters; ++fi) {
        // Each fighter's row holds four items, four colours, hair and eyes in that order, and goes
        // into slot 0 of profile 0.
        const auto& src = legacy[static_cast<size_t>(fi)];
        naomi2::Vf4Look& look = store.profiles[0].slots[static_cast<size_t>(fi)][0].look;
        std::copy(src.begin(), src.begin() + 4, look.items);
        std::copy(src.begin() + 4, src.begin() + 8, look.colours);
        look.hair = src[8];
        look.eyes = src[9];
        for (uint8_t b : src)
            any |= b != 0;
    }
    return any;
}

}  // namespace looks
