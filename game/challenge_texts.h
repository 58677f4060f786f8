#pragma once
// The English challenge texts: the game's block of challenge-mode strings
// is recognised by its digest, the English texts are packed into the space
// of the strings they replace and the game's pointers re-aimed at them;
// turning the option off puts every byte back.
#include <cstdint>
#include <string>
#include <vector>

namespace naomi2 {

class Board;

struct ChallengeRow {
    uint64_t offset;   // RAM offset of the game's text
    const char* text;  // its English text
};
const std::vector<ChallengeRow>& challenge_rows();

inline constexpr uint32_t kChallengeBlock = 0x238048;
inline constexpr uint32_t kChallengeBlockBytes = 6264;
inline constexpr uint32_t kChallengeDigest = 0xF36ABA85;
inline constexpr uint32_t kChallengePointers = 224;

struct ChallengeRange {
    uint32_t begin, end;
};
// The pointer tables, scanned as aligned 32-bit words.
inline constexpr ChallengeRange kChallengeRanges[3] = {
    {0x19BA00, 0x19BD40}, {0x99800, 0x99B00}, {0x2A0E00, 0x2A2000}};

// 32-bit FNV-1a over bytes in address order.
uint32_t fnv1a32(const uint8_t* data, size_t length, uint32_t hash = 0x811C9DC5);

class Vf4ChallengeTexts {
public:
    // Once per field: `wanted` is the option on and no online match.
    void step(Board& board, bool wanted);
    bool applied() const { return applied_; }

private:
    struct Freed {
        uint32_t offset, length;
        std::vector<uint8_t> earlier;
    };
    struct Site {
        uint32_t site, value;
    };
    void restore(Board& board);
    void apply(Board& board);
    void clear();

    bool applied_ = false;
    std::vector<Freed> freed_;
    std::vector<Site> old_values_;
    std::vector<Site> new_values_;
    uint64_t unrecognised_fields_ = 0;
};

}  // namespace naomi2
