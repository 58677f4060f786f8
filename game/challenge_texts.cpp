// The challenge-text step of the offline per-field hook.
#include "game/challenge_texts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "game/ram.h"

namespace naomi2 {
namespace {

// Swaps the text block and its pointer words for English and undoes the swap from saved bytes. The
// per-field step first checks that the pointers still hold what was written, then restores or
// applies as the option demands. Applying is planned in local containers, so each refusal (unknown
// digest, wrong pointer count, stray pointer, no room) returns before RAM or the saved lists
// change, and the next field tries again.
constexpr uint32_t kBlockEnd = kChallengeBlock + kChallengeBlockBytes;
constexpr uint32_t kRamBase = 0x0C000000;

// The environment is read once, on the first call; the variable counts as on even when its value
// is empty.
bool debug() {
    static const bool on = std::getenv("VF4_CHLG_DBG") != nullptr;
    return on;
}

// The size test comes first because the subtraction would wrap for a tail longer than `s`; an
// empty tail matches any string.
bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Length of the game's string at `o`, not reaching past the text block.
uint32_t game_length(const Board& b, uint32_t o) {
    uint32_t n = 0;
    while (o + n < kBlockEnd && b.system_ram[o + n] != 0) ++n;
    return n;
}

// Both members are RAM offsets: where the pointer word lies, and the text it aims at with kRamBase
// taken off.
struct Pointer {
    uint32_t site;
    uint32_t target;
};

}  // namespace

// Passing an earlier result as `hash` continues the digest over a following piece; zero length
// returns `hash` unchanged.
uint32_t fnv1a32(const uint8_t* data, size_t length, uint32_t hash) {
    for (size_t i = 0; i < length; ++i) hash = (hash ^ data[i]) * 0x01000193u;
    return hash;
}

// Only forgets and writes no RAM, so the saved bytes must already be back, or be of no more use,
// when this runs.
void Vf4ChallengeTexts::clear() {
    applied_ = false;
    freed_.clear();
    old_values_.clear();
    new_values_.clear();
}

void Vf4ChallengeTexts::step(Board& board, bool wanted) {
    // The last pointer range ends at 0x2A2000, so this one test covers the three ranges and the
    // text block for the direct reads below.
    if (board.system_ram.size() <= 0x2A1FFF) return;
    if (applied_) {
        // This check must precede restore(): writing saved bytes over memory the game has rebuilt
        // would damage its new contents. One changed pointer is enough to drop the whole record.
        for (const Site& s : new_values_) {
            if (ram::u32(board, s.site) == s.value) continue;
            // The game rebuilt its memory: nothing of ours is left to restore.
            if (debug()) std::fprintf(stderr, "chlg: reset seen\n");
            clear();
            break;
        }
    }
    if (applied_ && !wanted) restore(board);
    if (!applied_ && wanted) apply(board);
}

// With the earlier bytes and pointers back, the digest matches again, so a later apply() can
// succeed.
void Vf4ChallengeTexts::restore(Board& board) {
    for (const Freed& f : freed_) vf4_poke(board, f.offset, f.earlier.data(), f.length);
    for (const Site& s : old_values_) {
        const uint8_t v[4] = {uint8_t(s.value), uint8_t(s.value >> 8), uint8_t(s.value >> 16),
                              uint8_t(s.value >> 24)};
        if (std::memcmp(board.system_ram.data() + s.site, v, 4) == 0) continue;
        std::memcpy(board.system_ram.data() + s.site, v, 4);
        ram::notice(board, s.site & ~3u, (s.site & 3) ? 8 : 4);
    }
    clear();
}

void Vf4ChallengeTexts::apply(Board& board) {
    const uint32_t digest = fnv1a32(board.system_ram.data() + kChallengeBlock, kChallengeBlockBytes);
    if (digest != kChallengeDigest) {
        if (debug() && unrecognised_fields_ % 300 == 0) std::fprintf(stderr, "chlg: fp %08x\n", digest);
        ++unrecognised_fields_;
        return;
    }
    // a. The English text of every row.
    std::map<uint32_t, std::string> english;
    for (const ChallengeRow& r : challenge_rows()) {
        english[uint32_t(r.offset)] = r.text;
        if (debug()) {
            const size_t e = std::strlen(r.text), g = game_length(board, uint32_t(r.offset));
            std::fprintf(stderr, "chlg: width %x %zu/%zu%s %s\n", unsigned(r.offset), e, g, e > g ? " WIDER" : "",
                         r.text);
        }
    }
    // b, c. The text pointers and the starts of the strings they aim into.
    std::vector<Pointer> pointers;
    std::set<uint32_t> starts;
    for (const ChallengeRange& range : kChallengeRanges) {
        for (uint32_t site = range.begin; site < range.end; site += 4) {
            const uint32_t w = ram::u32(board, site);
            // Unsigned wrap lets one comparison reject words below the block as well as past it. A
            // word inside the block that is no row's offset is skipped here and judged in step e.
            if (w - (kRamBase + kChallengeBlock) >= kChallengeBlockBytes || !english.count(w & 0xFFFFFF)) continue;
            const uint32_t target = w - kRamBase;
            // A pointer may aim into the middle of a string, so walk back to the preceding zero
            // and step past it. The set then keeps a string shared by several pointers once.
            uint32_t start = target;
            while (start > kChallengeBlock && board.system_ram[start] != 0) --start;
            if (board.system_ram[start] == 0) ++start;
            pointers.push_back({site, target});
            starts.insert(std::max(start, kChallengeBlock));
        }
    }
    if (pointers.size() != kChallengePointers) return;
    // d. The strings they aim into are the space to pack the texts into.
    struct Block {
        uint32_t offset, length, free_from;
    };
    std::vector<Block> blocks;
    for (uint32_t s : starts) {
        // The terminator belongs to the usable space; the minimum keeps a string that runs to the
        // block's end from claiming a byte beyond it.
        const uint32_t n = std::min(game_length(board, s) + 1, kBlockEnd - s);
        blocks.push_back({s, n, s});
    }
    // e. Any other pointer into that space would be left aiming at English.
    for (const ChallengeRange& range : kChallengeRanges) {
        for (uint32_t site = range.begin; site < range.end; site += 4) {
            const uint32_t w = ram::u32(board, site);
            if ((w >> 24) != 0x0C || english.count(w & 0xFFFFFF)) continue;
            const uint32_t t = w & 0xFFFFFF;
            for (const Block& b : blocks) {
                if (t >= b.offset && t < b.offset + b.length) {
                    if (debug()) std::fprintf(stderr, "chlg: stray %x -> %x\n", site, t);
                    return;
                }
            }
        }
    }
    // f. Texts that are the tail of another share its storage.
    std::vector<std::string> texts;
    for (const auto& [offset, text] : english) {
        bool tail = false;
        for (const auto& [o2, other] : english)
            if (other.size() > text.size() && ends_with(other, text)) tail = true;
        if (!tail) texts.push_back(text);
    }
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    std::stable_sort(texts.begin(), texts.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    // g. Best fit, longest first.
    std::map<std::string, uint32_t> placed;
    // The block with the least room that still fits wins, the lower offset on a tie. With 12 and
    // 20 bytes free, a 9-character text needs 10 and goes into the 12, leaving 2.
    for (const std::string& t : texts) {
        Block* best = nullptr;
        for (Block& b : blocks) {
            const uint32_t left = b.offset + b.length - b.free_from;
            if (left >= t.size() + 1 && (!best || left < best->offset + best->length - best->free_from)) best = &b;
        }
        if (!best) {
            if (debug()) std::fprintf(stderr, "chlg: no room %s\n", t.c_str());
            return;
        }
        placed[t] = best->free_from;
        best->free_from += uint32_t(t.size() + 1);
    }
    // h. Keep the earlier bytes, then write the packed blocks.
    for (const Block& b : blocks) {
        const uint8_t* at = board.system_ram.data() + b.offset;
        freed_.push_back({b.offset, b.length, std::vector<uint8_t>(at, at + b.length)});
    }
    for (const Block& b : blocks) {
        // The zero fill supplies each text's terminator, since only its characters are copied, and
        // blanks the unused rest of the block.
        std::vector<uint8_t> packed(b.length, 0);
        for (const auto& [text, offset] : placed)
            if (offset >= b.offset && offset < b.offset + b.length)
                std::memcpy(packed.data() + (offset - b.offset), text.data(), text.size());
        vf4_poke(board, b.offset, packed.data(), b.length);
    }
    // i. Re-aim each pointer at the first placed text that ends with its text.
    for (const Pointer& p : pointers) {
        const std::string& e = english[p.target];
        uint32_t value = 0;
        for (const auto& [text, offset] : placed) {
            if (!ends_with(text, e)) continue;
            // "KICK" as the tail of "HIGH KICK" placed at 0x238100 gives 0x238100 + 9 - 4, so the
            // word becomes 0x0C238105.
            value = (offset + uint32_t(text.size() - e.size())) | kRamBase;
            break;
        }
        const uint32_t old = ram::u32(board, p.site);
        ram::put32(board, p.site, value);
        old_values_.push_back({p.site, old});
        new_values_.push_back({p.site, value});
    }
    applied_ = true;
    if (debug()) std::fprintf(stderr, "chlg: on, %zu pointers\n", new_values_.size());
}

}  // namespace naomi2
