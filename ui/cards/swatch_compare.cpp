// Texture comparison: which texels of a texture change with a look choice,
// from the records of renders that differ only in that choice.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ui/cards/swatches.h"

namespace swatches {
namespace {

// Takes one texture of a render and looks for its counterpart in each of the other renders: first
// by a size and format that is unique both ways, then by the best likeness score. Each counterpart
// votes for the texels that differ from it, and voted_bits keeps those with every vote, cleaned of
// noise. The result is appended to the caller's list as a mask with one byte per texel. Textures
// are told apart by hash throughout.
constexpr int kTexelApart = 41;
constexpr int kMinBits = 16;

// Sum of the three colour differences, 0 to 765, with alpha ignored. Two channels off by 20 give
// 40, still near; one more step makes 41 and counts as changed.
int diff(uint32_t a, uint32_t b) {
    return std::abs(int(a & 0xFF) - int(b & 0xFF)) + std::abs(int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF)) +
           std::abs(int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF));
}

double luma(uint32_t t) { return 0.299 * (t & 0xFF) + 0.587 * ((t >> 8) & 0xFF) + 0.114 * ((t >> 16) & 0xFF); }

// True when the top five bits of both words agree; the lower 27 may differ.
bool same_format(const TexRecord& a, const TexRecord& b) { return (a.tcw ^ b.tcw) <= 0x7FFFFFFu; }

size_t texel_count(const TexRecord& r) { return r.texels ? r.texels->size() : 0; }

// near + Pearson r; negative when the candidate does not qualify.
double likeness(const TexRecord& t, const TexRecord& u) {
    // Both records must hold texels in equal number, as b is read with a's indices;
    // compare_texture checks this before calling.
    const auto& a = *t.texels;
    const auto& b = *u.texels;
    const size_t n = a.size();
    size_t near = 0, both = 0;
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (size_t i = 0; i < n; ++i) {
        if (diff(a[i], b[i]) < kTexelApart) ++near;
        // Only texels with a nonzero alpha byte on both sides enter the correlation, as hidden
        // colours would distort it.
        if (a[i] >= 0x1000000u && b[i] >= 0x1000000u) {
            const double x = luma(a[i]), y = luma(b[i]);
            ++both;
            sa += x, sb += y, saa += x * x, sbb += y * y, sab += x * y;
        }
    }
    // Stays 0 when too few texels are shared or one side has a single brightness, where the
    // division would be by zero.
    double r = 0;
    if (both >= 16) {
        const double m = double(both);
        const double va = saa - sa * sa / m, vb = sbb - sb * sb / m;
        if (va > 0 && vb > 0) r = (sab - sa * sb / m) / std::sqrt(va * vb);
    }
    const double nearness = n ? double(near) / double(n) : 0;
    // Either test is enough: 40% near with r 0.9 scores 1.3, 60% near with r 0 scores 0.6, but 40%
    // near with r 0.8 is refused.
    if (!(r > 0.85 || nearness >= 0.5)) return -1e9;
    return nearness + r;
}

// Bits whose votes reached `found` with two like neighbours, islands below
// the texture's share dropped.
std::vector<uint8_t> voted_bits(const std::vector<uint8_t>& votes, uint32_t w, uint32_t h, int found) {
    std::vector<uint8_t> bits(size_t(w) * h, 0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            if (votes[size_t(y) * w + x] != found) continue;
            int like = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (!dx && !dy) continue;
                    const int64_t nx = int64_t(x) + dx, ny = int64_t(y) + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    // Counts votes and not finished bits, so the result does not depend on the
                    // scan order.
                    if (votes[size_t(ny) * w + size_t(nx)] == found) ++like;
                }
            if (like >= 2) bits[size_t(y) * w + x] = 1;
        }
    // 256 x 256 texels need an island of 81; from 128 x 128 down the floor of 20 applies.
    const size_t smallest = std::max<size_t>(20, size_t(w) * h / 800);
    std::vector<uint8_t> seen(bits.size(), 0);
    std::vector<size_t> stack, island;
    for (size_t start = 0; start < bits.size(); ++start) {
        if (!bits[start] || seen[start]) continue;
        island.clear();
        stack.assign(1, start);
        seen[start] = 1;
        while (!stack.empty()) {
            const size_t at = stack.back();
            stack.pop_back();
            island.push_back(at);
            const int64_t x = int64_t(at % w), y = int64_t(at / w);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int64_t nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const size_t n = size_t(ny) * w + size_t(nx);
                    if (bits[n] && !seen[n]) seen[n] = 1, stack.push_back(n);
                }
        }
        if (island.size() < smallest)
            for (size_t i : island) bits[i] = 0;
    }
    return bits;
}

size_t bit_count(const std::vector<uint8_t>& bits) { return size_t(std::count(bits.begin(), bits.end(), 1)); }

}  // namespace

// Skips textures that also occur in absent. A second match returns null, since size and format
// alone then can't tell which one is meant.
const TexRecord* find_unique_texture(const Snapshot& search, const Snapshot& absent, const TexRecord& ref) {
    const TexRecord* found = nullptr;
    for (const auto& [hash, r] : search) {
        if (!absent.empty() && absent.count(hash)) continue;
        if (r.width != ref.width || r.height != ref.height || !same_format(r, ref)) continue;
        if (found) return nullptr;
        found = &r;
    }
    return found;
}

void compare_texture(const TexRecord& t, const Snapshot& variant1, const std::vector<const Snapshot*>& others,
                     std::vector<naomi2::TexMask>& list) {
    const size_t n = texel_count(t);
    if (!n) return;
    std::vector<uint8_t> votes(n, 0);
    int found = 0;
    size_t open = 0;
    for (const Snapshot* s : others) {
        // The same texture is in that render too, so the choice did not change it. This counts
        // neither as found nor as open, which also rules out the whole-texture mask below.
        if (s->count(t.hash)) continue;
        const TexRecord* counterpart = nullptr;
        bool candidates = false;
        const TexRecord* g = find_unique_texture(*s, variant1, t);
        const TexRecord* back = g ? find_unique_texture(variant1, *s, t) : nullptr;
        // The match must hold in both directions, or two textures could claim the same
        // counterpart.
        if (g && back && back->hash == t.hash && texel_count(*g) == n) {
            counterpart = g;
        } else if (!s->empty()) {
            double best = 0;
            for (const auto& [hash, u] : *s) {
                if (variant1.count(hash) || u.width != t.width || u.height != t.height || texel_count(u) != n ||
                    !same_format(u, t))
                    continue;
                candidates = true;
                const double score = likeness(t, u);
                // Starting from 0, a refused candidate at -1e9 can't win.
                if (score > best) best = score, counterpart = &u;
            }
        }
        if (counterpart) {
            ++found;
            const auto& a = *t.texels;
            const auto& b = *counterpart->texels;
            for (size_t i = 0; i < n; ++i)
                if (diff(a[i], b[i]) >= kTexelApart) ++votes[i];
        } else if (candidates) {
            ++open;
        }
    }
    std::vector<uint8_t> bits;
    // Every other render had candidates of this shape but none alike, so the whole picture is
    // taken as changed and all texels with nonzero alpha are marked.
    if (found == 0 && open == others.size()) {
        bits.resize(n);
        for (size_t i = 0; i < n; ++i) bits[i] = (*t.texels)[i] >= 0x1000000u;
    } else if (found >= 1 && t.width && t.height && size_t(t.width) * t.height == n) {
        // voted_bits indexes by row and column, so the texel count must be exactly width times
        // height.
        bits = voted_bits(votes, t.width, t.height, found);
    } else {
        return;
    }
    if (bit_count(bits) < size_t(kMinBits)) return;
    // One mask per hash: the first entry stays and a later result is dropped.
    for (const auto& m : list)
        if (m.hash == t.hash) return;
    list.push_back(naomi2::TexMask{t.hash, t.width, t.height, std::move(bits)});
}

}  // namespace swatches
