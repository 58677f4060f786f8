#pragma once
// The game as the match session sees it. The slot order of the virtual
// operations is part of the contract with the online service and the watcher.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vfnet {

class Game {
public:
    virtual bool begin(const std::vector<unsigned char>& settings) = 0;    // 0
    virtual void save_state(std::vector<unsigned char>& out) = 0;          // 1
    virtual bool load_state(const std::vector<unsigned char>& state) = 0;  // 2
    virtual void advance(const unsigned short* words, bool replay) = 0;    // 3: p1, p2
    virtual size_t hash_skip() = 0;                                        // 4
    virtual void take_peer_identity(const std::string& text) = 0;          // 5
    virtual void apply_flags(const std::string& peer_text,
                             std::vector<unsigned char>& block) = 0;  // 6
    virtual int state_version() = 0;                                  // 7: 0 = none
    virtual void snapshot_extras(const std::vector<unsigned char>& state,
                                 std::vector<unsigned char>& extras) = 0;  // 8
    virtual bool load_snapshot(const std::vector<unsigned char>& state, const std::vector<unsigned char>& extras,
                               uint32_t frame) = 0;                // 9
    virtual std::pair<uint64_t, uint64_t> state_size_range() = 0;  // 10
    virtual ~Game() = default;                                     // 11, 12
};

// This side's identity as the session needs it (the online service keeps its
// own record of the same shape and copies it in).
struct PeerIdentity {
    std::string game;      // a peer with another text is refused
    std::string version;   // the online protocol's version text
    uint64_t rom = 0;      // state_hash of the loaded ROM image
    std::string name;      // kept as at most 10 printable characters
    std::string identity;  // kept as at most 900 printable characters
};

}  // namespace vfnet
