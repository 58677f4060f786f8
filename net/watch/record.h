#pragma once
// Watch records: the binary records that carry a match to its watchers
// through the lobby. Every record is a 14-byte "VFW1" header and one body;
// readers check every length against what remains before taking bytes,
// because what the lobby relays is untrusted.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "net/packet.h"

namespace vfnet::watch {

inline constexpr uint32_t magic = 0x31574656;  // "VFW1"
inline constexpr uint8_t version = 1;
inline constexpr size_t header_size = 14;

enum RecordType : uint8_t {
    start_record = 1,
    frames_record = 2,
    lobby_frames_record = 4,
    snapshot_record = 5,
};

inline constexpr uint32_t max_frame = 500000;        // frame numbers never pass it
inline constexpr size_t max_start_text = 4096;       // as written
inline constexpr uint32_t max_boot = 4194304;        // as read
inline constexpr uint32_t max_record_frames = 4096;  // in a frames record
inline constexpr uint16_t max_record_hashes = 1000;  // in a frames record
inline constexpr uint32_t max_lobby_frames = 2048;   // in a lobby frames record

struct MatchInfo {
    std::string game, terms, content, build, p1, p2, c1, c2;
    bool snap = false;

    MatchInfo() = default;
    MatchInfo(const MatchInfo&) = default;
    MatchInfo& operator=(const MatchInfo&) = default;
    MatchInfo(MatchInfo&& o) noexcept { *this = std::move(o); }
    // Moves every text and leaves the source's texts empty.
    MatchInfo& operator=(MatchInfo&& o) noexcept;
};

struct StartInfo {
    uint64_t id = 0;
    MatchInfo info;
    Bytes boot;
};

struct HashEntry {
    uint32_t frame = 0;
    uint64_t hash = 0;
    bool operator==(const HashEntry&) const = default;
};

struct FrameBatch {
    uint64_t id = 0;
    uint8_t state = 0;
    uint32_t lobby_frames = 0;
    uint32_t watchers = 0;
    std::array<uint8_t, 4> score{};
    uint8_t flags = 0;
    uint32_t first = 0;
    std::vector<uint16_t> words;  // two per frame: player 1's, then player 2's
    std::vector<HashEntry> hashes;
};

// A new publication id, never 0.
uint64_t new_id();

void put_header(Bytes& b, uint8_t type, uint64_t id);

// Reads a header; true only when all 14 bytes are there with the magic, the
// expected type and version 1. On false the caller reads no further.
bool read_frame_record(Reader& r, uint8_t type, uint64_t& id);

// The match description as one JSON object without blanks; "snap" only
// when set. Cut to its first 4096 bytes.
std::string start_text(const MatchInfo& info);

// A whole start record.
Bytes write_start(const StartInfo& start);

// A whole frames record from the publisher's figures: words holds two per
// frame. Empty records (no frame, no hash) are written too.
Bytes write_frames(uint64_t id, uint32_t first, const uint16_t* words, size_t frames, const HashEntry* hashes,
                   size_t hash_count, const std::array<uint8_t, 4>& score, uint8_t flags);

// Reads a start record as the lobby serves it; false refuses it and the
// caller drops what was filled.
bool read_start(const unsigned char* data, size_t n, StartInfo& out);
inline bool read_start(const Bytes& b, StartInfo& out) { return read_start(b.data(), b.size(), out); }

// Reads a lobby frames record; false refuses it.
bool read_frames(const unsigned char* data, size_t n, FrameBatch& out);
inline bool read_frames(const Bytes& b, FrameBatch& out) { return read_frames(b.data(), b.size(), out); }

}  // namespace vfnet::watch
