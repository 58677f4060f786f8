// swatches.txt: what the worker has learned for one game, one line per set,
// mask and under record, read back whenever a Book is made.
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/make_folder.h"
#include "base/regular_file.h"
#include "base/safe_file.h"
#include "game/vf4.h"
#include "ui/cards/swatches.h"

namespace swatches {
namespace {

// The reader takes nothing from a file of another version. swatch_file_text writes its own literal
// 4 in the first line, so the two must change together.
constexpr int kFileVersion = 4;
// Bounds each side of a mask read from the file, so one mask takes at most 1024 * 1024 = 1,048,576
// bytes, one for each texel.
constexpr uint32_t kMaxSide = 1024;

// Each entry carries its own leading blank, so entries can be appended in a row. A negative
// colour, meaning none, becomes "-"; anything else becomes six hexadecimal digits of its low 24
// bits.
void put_colour(std::string& s, int c) {
    char b[16];
    if (c < 0) {
        s += " -";
        return;
    }
    std::snprintf(b, sizeof b, " %06X", unsigned(c) & 0xFFFFFF);
    s += b;
}

void put_number(std::string& s, size_t v) {
    char b[24];
    b[0] = ' ';
    // to_chars writes no terminating zero, so the text is appended by length.
    const auto end = std::to_chars(b + 1, b + sizeof b, v).ptr;
    s.append(b, size_t(end - b));
}

// Stores the mask as run lengths that alternate between clear and set, beginning with clear. The
// bytes 0 0 1 1 1 0 give " 2 3 1"; a mask that begins set gets an empty first run, so 1 1 0 gives
// " 0 2 1".
void put_mask(std::string& s, int list, const naomi2::TexMask& m) {
    char b[96];
    std::snprintf(b, sizeof b, "mask %d %016llx %u %u", list, (unsigned long long)m.hash, m.width, m.height);
    s += b;
    uint8_t value = 0;
    size_t run = 0;
    for (uint8_t bit : m.mask) {
        if ((bit != 0) == (value != 0)) {
            ++run;
            continue;
        }
        put_number(s, run);
        value = !value;
        run = 1;
    }
    // The loop writes a run when the value changes, so the last one is still open here. An empty
    // mask gets no runs at all.
    if (!m.mask.empty()) put_number(s, run);
    s += '\n';
}

// "-" or a hexadecimal number after blanks; false for anything else.
bool read_entry(const char*& p, int& out) {
    while (*p == ' ' || *p == '\t') ++p;
    // Tested before strtoull, which would itself accept a minus sign and negate the number after
    // it.
    if (*p == '-') {
        ++p;
        out = -1;
        return true;
    }
    char* end = nullptr;
    const unsigned long long v = std::strtoull(p, &end, 16);
    // No digits were found, which is also what happens at the end of a line that is too short.
    if (end == p) return false;
    p = end;
    out = int(v & 0xFFFFFF);
    return true;
}

// State carried from line to line. key and code name the set and the under record that following
// mask lines belong to; -1 means none. mask_bytes starts at 0 and counts the masks added here, so
// it matches the content of sets when that map comes in without masks.
struct Reader {
    int choices;
    std::map<int, Set>& sets;
    const FileLimits& limits;
    int version = 0;
    int count = 16;
    int key = -1;
    int code = -1;
    uint64_t mask_bytes = 0;
    bool told = false;

    void tell() {
        if (!told) std::fprintf(stderr, "swatches: the file holds more masks than are kept; the rest is skipped\n");
        told = true;
    }

    void set_line(const char* line) {
        int fighter = 0, costume = 0, used = 0;
        // %n stores how far the scan got and isn't counted in the result, so 2 is a full match;
        // the colours begin at that offset.
        if (std::sscanf(line, "%d %d%n", &fighter, &costume, &used) < 2) return;
        // The casts turn negative numbers into huge ones, so one comparison checks both ends of
        // the range.
        if (unsigned(fighter) > 15 || unsigned(costume) > 1) return;
        // Filled apart from the map, so a line that breaks off early leaves the stored set as it
        // was.
        Set s;
        const char* p = line + used;
        for (int slot = 0; slot < kSlots; ++slot)
            for (int c = 0; c < count; ++c) {
                int v = -1;
                if (!read_entry(p, v)) return;
                // Colours beyond kMaxChoices are still read, to keep the place in the line, and
                // then dropped.
                if (c < kMaxChoices) s.slots[slot][c] = v;
            }
        for (int& v : s.hair)
            if (!read_entry(p, v)) return;
        for (int& v : s.eyes)
            if (!read_entry(p, v)) return;
        // Two keys per fighter: fighter 3 in costume 1 is key 7, and the range is 0 to 31.
        const int k = fighter * 2 + costume;
        // A second line for the same key replaces the whole set, masks and under records included,
        // so their bytes leave the total before the move destroys them.
        for (const auto& list : sets[k].masks)
            for (const auto& m : list) mask_bytes -= m.mask.size();
        for (const auto& [c, u] : sets[k].unders)
            for (const auto& list : u.lists)
                for (const auto& m : list) mask_bytes -= m.mask.size();
        sets[k] = std::move(s);
        key = k;
        code = -1;
    }

    void mask_line(const char* line) {
        if (key < 0) return;
        int list = 0, used = 0;
        unsigned long long hash = 0;
        unsigned w = 0, h = 0;
        if (std::sscanf(line, "mask %d %llx %u %u%n", &list, &hash, &w, &h, &used) < 4) return;
        // An under record has lists 0 and 1, a set has lists 0 to 5.
        if (list < 0 || w > kMaxSide || h > kMaxSide || list > (code >= 0 ? 1 : 5)) return;
        Set& s = sets[key];
        std::vector<naomi2::TexMask>& to = code >= 0 ? s.unders[code].lists[list] : s.masks[list];
        // Widened before multiplying so that the sum with mask_bytes is 64-bit as well.
        const uint64_t size = uint64_t(w) * h;
        // A mask over either limit is skipped by itself; reading goes on, and a later, smaller one
        // can still fit the byte limit.
        if (to.size() >= limits.list_masks || mask_bytes + size > limits.mask_bytes) {
            tell();
            return;
        }
        naomi2::TexMask m{hash, w, h, std::vector<uint8_t>(size, 0)};
        const char* p = line + used;
        size_t at = 0;
        uint8_t value = 0;
        // Undoes put_mask: with 6 bytes, "2 3 1" skips two, sets bytes 2 to 4 and skips the last.
        // Anything but a digit ends the runs, and bytes they didn't reach stay 0.
        for (;;) {
            while (*p == ' ' || *p == '\t') ++p;
            if (*p < '0' || *p > '9') break;
            char* end = nullptr;
            unsigned long long run = std::strtoull(p, &end, 10);
            p = end;
            // Cut to what is left of the mask, so a run too long, even one that strtoull
            // saturated, can't write past the buffer.
            run = std::min<unsigned long long>(run, size - at);
            if (value && run) std::memset(m.mask.data() + at, 1, size_t(run));
            at += size_t(run);
            value = !value;
        }
        mask_bytes += size;
        to.push_back(std::move(m));
    }

    void under_line(const char* line) {
        // Cleared before the checks: after a refused under line, its mask lines are skipped
        // instead of landing in the set before it.
        key = -1;
        code = -1;
        int fighter = 0, costume = 0, slot = 0, item = 0;
        char extra = 0;
        // The final %c matches if anything but blanks follows the fourth number, which makes the
        // count 5 and refuses the line.
        if (std::sscanf(line, "under %d %d %d %d %c", &fighter, &costume, &slot, &item, &extra) != 4) return;
        if (item < 1 || item > 255 || slot < 0 || slot > 3) return;
        // Sets exist only for keys 0-31, so this is the existence test alone.
        const int64_t wide = int64_t(fighter) * 2 + costume;
        if (wide < 0 || wide > 31 || !sets.count(int(wide))) return;
        const int k = int(wide);
        // Slot 2 with item 5 is code 517; swatch_file_text gets both back with / 256 and % 256.
        const int c = slot * 256 + item;
        // Creates the record even when no mask lines follow, so an empty one survives being saved
        // and read.
        sets[k].unders[c];
        key = k;
        code = c;
    }

    // False when the rest of the file is ignored.
    bool line(const char* l) {
        int v = 0;
        char extra = 0;
        if (std::sscanf(l, "swatches %d %c", &v, &extra) == 1) {
            version = v;
            return true;
        }
        // Until a version line with the right number has been met, any other line ends the
        // reading.
        if (version != kFileVersion) return false;
        if (!std::strncmp(l, "mask ", 5)) {
            mask_line(l);
        } else if (!std::strncmp(l, "under ", 6)) {
            under_line(l);
        } else if (std::sscanf(l, "colours %d %c", &v, &extra) == 1) {
            count = v;
        } else if (count != choices) {
            // Colours stored for another number of choices would fall into the wrong places, so
            // the file is given up at its first set line.
            return false;
        } else {
            set_line(l);
        }
        return true;
    }
};

}  // namespace

// Writes what Reader takes back, and the order matters: a set line comes before its masks, and
// those before the under lines, because each under line redirects the masks after it and needs its
// set to exist.
std::string swatch_file_text(const std::map<int, Set>& sets, int choices) {
    std::string s = "swatches 4\n";
    // Left out for 16, the count Reader starts with.
    if (choices != 16) s += "colours " + std::to_string(choices) + "\n";
    char b[64];
    for (const auto& [key, set] : sets) {
        if (set.provisional) continue;
        std::snprintf(b, sizeof b, "%d %d", key / 2, key % 2);
        s += b;
        for (int slot = 0; slot < kSlots; ++slot)
            for (int c = 0; c < choices; ++c) put_colour(s, c < kMaxChoices ? set.slots[slot][c] : -1);
        for (int c : set.hair) put_colour(s, c);
        for (int c : set.eyes) put_colour(s, c);
        s += '\n';
        for (int list = 0; list < naomi2::kMaskSlots; ++list)
            for (const auto& m : set.masks[list]) put_mask(s, list, m);
        for (const auto& [code, under] : set.unders) {
            std::snprintf(b, sizeof b, "under %d %d %d %d\n", key / 2, key % 2, code / 256, code % 256);
            s += b;
            for (int list = 0; list < 2; ++list)
                for (const auto& m : under.lists[list]) put_mask(s, list, m);
        }
    }
    return s;
}

void parse_swatch_text(const std::string& text, int choices, std::map<int, Set>& sets, const FileLimits& limits) {
    Reader r{choices, sets, limits};
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // A last line without a newline is still read; at then passes the end and the loop stops.
        if (end == std::string::npos) end = text.size();
        line.assign(text, at, end - at);
        at = end + 1;
        if (!r.line(line.c_str())) break;
    }
}

GameFacts game_facts(const naomi2::Board& board) {
    GameFacts f;
    if (!naomi2::vf4_version_table(board)) return f;
    const naomi2::Vf4LookFacts look = naomi2::vf4_look_facts(naomi2::vf4_version(board));
    f.known = true;
    f.choices = look.twenty_colours ? 20 : 16;
    f.hair_eyes = look.hair_and_eyes;
    return f;
}

void read_swatch_file(FileRequest& q) {
    if (!q.facts.known || !q.owner) return;
    // The Book in place already belongs to this game. Without made_for this can't be known, and
    // the file is read again.
    if (*q.owner && q.made_for && *q.made_for == q.game_path) return;
    // The old worker must not store the old game's masks once the tables
    // are emptied for the new one.
    if (*q.owner) {
        Book& old = **q.owner;
        {
            std::lock_guard<std::mutex> lock(old.mutex);
            // Changed under the mutex, so a worker that tests it and then waits on wake with the
            // same mutex can't miss the notification.
            old.stop = true;
        }
        old.wake.notify_all();
        // Joining a thread that isn't joinable would throw, hence the test.
        if (old.worker.joinable()) old.worker.join();
    }
    auto book = std::make_unique<Book>();
    book->game_path = q.game_path;
    book->file_path = q.game_folder + "/swatches.txt";
    book->choices = q.facts.choices;
    book->has_hair_eyes = q.facts.hair_eyes;
    book->make_port = q.make_port;
    // Empties the colours and masks of both costumes of each fighter, so nothing of the previous
    // game remains where the new file has no set.
    for (uint32_t f = 0; f < uint32_t(naomi2::kLookFighters); ++f)
        for (uint32_t c = 0; c < 2; ++c) {
            for (uint32_t slot = 0; slot < 4; ++slot) naomi2::set_swatch_colour(f, c, slot, -1);
            for (uint32_t list = 0; list < uint32_t(naomi2::kMaskSlots); ++list) naomi2::make_tex_masks(f, c, list, {});
        }
    if (q.cleared) q.cleared();
    // Only a regular file: a FIFO would hang the start (and SIGTERM with
    // it), a device never end.
    std::string text, error;
    switch (read_regular_file(book->file_path, text, error, q.limits.file_bytes)) {
    case FileRead::too_long:
        // The part within the limit is still used; its last line may be cut short.
        text.resize(size_t(q.limits.file_bytes));
        [[fallthrough]];
    case FileRead::ok:
        parse_swatch_text(text, book->choices, book->sets, q.limits);
        break;
    case FileRead::refused:
        std::fprintf(stderr, "swatches: %s; not read\n", error.c_str());
        break;
    case FileRead::missing:
        break;
    }
    for (const auto& [key, set] : book->sets) apply_swatch_set(key, set);
    // The new Book is handed over once it is filled and applied. The local pointer then holds the
    // old one, or null, and reset destroys it.
    q.owner->swap(book);
    book.reset();
    if (q.made_for) *q.made_for = q.game_path;
    if (q.last_seen) *q.last_seen = 0;
}

bool write_swatch_file(Book& book) {
    std::map<int, Set> copy;
    {
        std::lock_guard<std::mutex> lock(book.mutex);
        // Copied so that the lock isn't held while the text is built and written to disk.
        copy = book.sets;
    }
    if (book.file_path.empty()) return false;
    const std::string text = swatch_file_text(copy, book.choices);
    // The set's folder may not be there yet on a first run (the backup
    // memory makes it only at quit): without it every set made would be lost.
    std::string why;
    bool saved = make_folder_for(book.file_path, why);
    if (saved) {
        ReplacingFile out(book.save_ops);
        std::string error;
        // Each step runs only if the one before succeeded, so a failed write is never committed.
        saved = out.open(book.file_path, error) && out.write(text.data(), text.size(), error) && out.commit(error);
        if (!saved) why = out.why();
    }
    // Once, not after every result: the next ones try again in silence.
    if (!saved && !book.save_failure_told)
        std::fprintf(stderr, "swatches: couldn't save %s: %s (tried again after each new set)\n",
                     book.file_path.c_str(), why.c_str());
    // A success clears the flag, so a later failure is reported again.
    book.save_failure_told = !saved;
    return saved;
}

}  // namespace swatches
