// Gamepad mappings by GUID (see pad_mappings.h).
#include "app/frontend/pad_mappings.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <strings.h>

#include "base/regular_file.h"

namespace frontend {

namespace {

// Gives -1 for anything that is not a hex digit, so parse_pad_guid can tell a bad character from
// the digit 0. Both cases are taken: 'b' and 'B' are 11.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// SDL leaves a device GUID's name checksum (bytes 2-3) out of its match, and
// its version (bytes 12-13) when no mapping has it: one key for all of them.
std::string match_key(const uint8_t guid[16]) {
    static const char digits[] = "0123456789abcdef";
    std::string key(32, '0');
    for (int i = 0; i < 16; ++i) {
        // Each byte fills two characters, so the cleared bytes are characters 4 to 7 and 24 to 27
        // of the key, which read "0000" in every key.
        const bool cleared = i == 2 || i == 3 || i == 12 || i == 13;
        const uint8_t b = cleared ? 0 : guid[i];
        key[size_t(2 * i)] = digits[b >> 4];
        key[size_t(2 * i + 1)] = digits[b & 15];
    }
    return key;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// SDL's file reader takes a line only when its "platform:" field, up to the
// next comma, is this platform's name.
bool for_this_platform(std::string_view line) {
    static constexpr std::string_view field = "platform:";
    const size_t at = line.find(field);
    if (at == std::string_view::npos) return false;
    const std::string_view rest = line.substr(at + field.size());
    const size_t comma = rest.find(',');
    if (comma == std::string_view::npos) return false;
    // strcasecmp needs a terminated string, which a view into the middle of the line is not, hence
    // the copy.
    const std::string platform(rest.substr(0, comma));
    return strcasecmp(platform.c_str(), SDL_GetPlatform()) == 0;
}

}  // namespace

struct PadMappings::Skipped {
    // Tallies for one source, so that a long file with many bad lines costs at most two log lines
    // rather than one for each.
    size_t long_lines = 0, no_guid = 0;
    void log(std::string_view name) const {
        if (long_lines)
            std::fprintf(stderr, "pads: %zu mapping line(s) in %.*s longer than %zu bytes skipped\n", long_lines,
                         int(name.size()), name.data(), kMaxPadMapping);
        if (no_guid)
            std::fprintf(stderr, "pads: %zu mapping line(s) in %.*s without a GUID skipped\n", no_guid,
                         int(name.size()), name.data());
    }
};

bool parse_pad_guid(std::string_view text, uint8_t out[16]) {
    // The exact length keeps the reads below within the text. On false, out may already hold the
    // bytes before the bad digit; "7f" gives 7 << 4 | 15 = 127.
    if (text.size() != 32) return false;
    for (size_t i = 0; i < 16; ++i) {
        const int hi = hex_digit(text[2 * i]), lo = hex_digit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = uint8_t(hi << 4 | lo);
    }
    return true;
}

PadMappings::Added PadMappings::add(std::string_view line, From from) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // A blank line counts as taken, so it is neither stored nor reported as skipped.
    if (line.empty()) return Added::taken;
    if (line.size() > kMaxPadMapping) return Added::too_long;
    // With no comma, find gives npos and the whole line is tried as the GUID.
    const std::string_view guid_text = line.substr(0, line.find(','));
    uint8_t guid[16];
    if (!parse_pad_guid(guid_text, guid)) return Added::no_guid;
    std::map<std::string, Entry>& bucket = by_guid_[match_key(guid)];
    // The inner key is the full GUID text in lower case. The same GUID in another case therefore
    // shares one entry, while GUIDs that differ only in checksum or version stay separate entries
    // of the same bucket. Only a fresh entry raises count_.
    auto [it, fresh] = bucket.try_emplace(lower(guid_text));
    count_ += fresh;
    // A later line for the same GUID replaces the earlier, as in SDL.
    it->second.line.assign(line);
    // A replacement takes a new place in the order too, so give treats it as read now and not when
    // its GUID was first seen.
    it->second.order = order_++;
    it->second.from = from;
    // Cleared so that a replacement still reaches SDL at the next give, even when the line it
    // replaces was already handed over.
    it->second.given = false;
    return Added::taken;
}

// Each comparison adds 0 or 1; Added::taken changes neither tally.
void PadMappings::count(Added a, Skipped& skipped) {
    skipped.long_lines += a == Added::too_long;
    skipped.no_guid += a == Added::no_guid;
}

bool PadMappings::add_file(const std::string& path) {
    std::string error;
    std::FILE* f = open_regular_file(path, error);
    if (!f) {
        std::fprintf(stderr, "pads: %s wasn't read (%s)\n", path.c_str(), error.c_str());
        return false;
    }
    Skipped skipped;
    std::string line;
    bool cut = false;
    // An int, so that EOF stays distinct from a byte of 0xff.
    int c;
    // Line by line: a long line keeps only what tells it is long.
    auto flush = [&] {
        // The buffer grows to kMaxPadMapping + 1 = 1024 bytes before cut is set. A line of 1023
        // bytes ending in '\r' is thus still whole here, and add trims it to a length it accepts.
        if (cut) ++skipped.long_lines;
        else if (for_this_platform(line)) count(add(line, From::file), skipped);
        line.clear();
        cut = false;
    };
    while ((c = std::getc(f)) != EOF) {
        if (c == '\n') flush();
        else if (line.size() <= kMaxPadMapping) line.push_back(char(c));
        else cut = true;
    }
    // Takes a last line that has no newline. After a final newline the buffer is empty, has no
    // platform field and adds nothing.
    flush();
    std::fclose(f);
    // Logs the file's name without its folders. With no slash, npos + 1 wraps to 0 and the whole
    // path is used.
    skipped.log(path.substr(path.find_last_of('/') + 1));
    return true;
}

void PadMappings::add_file_text(std::string_view text, std::string_view name) {
    Skipped skipped;
    while (!text.empty()) {
        // The last line may have no newline; npos then becomes the rest of the text.
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        if (line.size() > kMaxPadMapping) ++skipped.long_lines;
        else if (for_this_platform(line)) count(add(line, From::file), skipped);
        // Steps over the newline as well, but not past the end: for "a\nb" it removes 2
        // characters, then 1.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    skipped.log(name);
}

void PadMappings::add_settings_lines(const std::vector<std::string>& lines) {
    Skipped skipped;
    // There is no platform test here, unlike for a file. Since add keeps the latest line for a
    // GUID, these win over the file's only when this is called after the file was added.
    for (const std::string& m : lines) count(add(m, From::settings), skipped);
    skipped.log("settings.ini");
}

int PadMappings::give(const uint8_t guid[16]) {
    auto found = by_guid_.find(match_key(guid));
    if (found == by_guid_.end()) return 0;
    // Pointers into the map stay valid because nothing is inserted or erased before they are used.
    std::vector<Entry*> fresh;
    for (auto& [text, e] : found->second)
        if (!e.given) fresh.push_back(&e);
    // In the order read, so that settings.ini's come after the file's.
    std::sort(fresh.begin(), fresh.end(), [](const Entry* a, const Entry* b) { return a->order < b->order; });
    int given = 0;
    for (Entry* e : fresh) {
        // Set before SDL answers, so a line SDL refuses is logged once and not tried again at each
        // later give.
        e->given = true;
        if (SDL_GameControllerAddMapping(e->line.c_str()) < 0) {
            if (e->from == From::settings)
                std::fprintf(stderr, "pads: a pad_mapping in settings.ini wasn't taken (%s): %s\n", SDL_GetError(),
                             e->line.c_str());
            else
                std::fprintf(stderr, "pads: a line of gamecontrollerdb.txt wasn't taken (%s): %s\n", SDL_GetError(),
                             e->line.c_str());
            continue;
        }
        ++given;
    }
    return given;
}

}  // namespace frontend
