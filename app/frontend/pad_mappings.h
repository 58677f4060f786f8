#pragma once
// Gamepad mappings from gamecontrollerdb.txt and settings.ini's pad_mapping
// lines, kept by GUID and handed to SDL only for the pads that are present.
// SDL keeps its mappings in a list it walks on every addition, so giving it
// every line of a long file would make start-up cost the file's square.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace frontend {

// Longer mapping lines are skipped (no real pad's mapping comes near).
inline constexpr std::size_t kMaxPadMapping = 1023;

class PadMappings {
public:
    // A gamecontrollerdb.txt: as SDL's own reader, only the lines whose
    // "platform:" field names this platform. False (and a log line) when
    // the file cannot be read.
    bool add_file(const std::string& path);
    // The same from text already read; `name` is for the log.
    void add_file_text(std::string_view text, std::string_view name);
    // settings.ini's lines: every one counts, over the file's for a GUID.
    void add_settings_lines(const std::vector<std::string>& lines);

    // Gives SDL, once each, the mappings that may fit a device of this GUID
    // (16 bytes): those of the same GUID less its name checksum and version,
    // as SDL matches. Returns how many it gave.
    int give(const uint8_t guid[16]);
    // Every distinct mapping held (for tests and the log).
    std::size_t size() const { return count_; }

private:
    enum class From { file, settings };
    struct Entry {
        std::string line;
        uint64_t order = 0;
        From from = From::file;
        bool given = false;
    };
    enum class Added { taken, too_long, no_guid };
    struct Skipped;
    Added add(std::string_view line, From from);
    static void count(Added a, Skipped& skipped);

    // By the GUID with its checksum and version cleared, then the GUID's text.
    std::map<std::string, std::map<std::string, Entry>> by_guid_;
    uint64_t order_ = 0;
    std::size_t count_ = 0;
};

// The 32 hex digits of a GUID, or false.
bool parse_pad_guid(std::string_view text, uint8_t out[16]);

}  // namespace frontend
