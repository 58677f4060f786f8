// The texture recolouring that the texture cache runs after each decode
// (see recolour.h).
#include "render/texture/recolour.h"

#include <algorithm>
#include <cmath>

namespace naomi2 {

// The weights add up to 1, so any grey gives zero for both differences; pure red gives y 0.299, r
// 0.701, b -0.299.
Chroma chroma_of(float r, float g, float b) {
    const float y = 0.299f * r + 0.587f * g + 0.114f * b;
    return {y, r - y, b - y};
}
Chroma chroma_rgb(uint32_t rgb) {
    return chroma_of(float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f,
                     float(rgb & 0xFF) / 255.0f);
}

namespace {
uint8_t channel(float v) { return v < 0.0f ? 0 : uint8_t(std::lroundf(std::min(1.0f, v) * 255.0f)); }

// Finds the mean colour of the masked texels, then moves that mean onto the target while each
// texel keeps its deviation from it, turned and scaled in the chroma plane.
void recolour_one(const RecolourTexture& tex, const TexMask& m, uint32_t colour) {
    const uint32_t w = tex.level_width[0], h = tex.level_height[0];
    // A mask made for other content or another size is skipped, which also keeps the indexing
    // below in range.
    if (m.hash != tex.content_hash || m.width != w || m.height != h || m.mask.empty() ||
        m.mask.size() != size_t(w) * h)
        return;
    double sum[3] = {};
    uint64_t count = 0;
    const uint32_t* level0 = tex.texels + tex.level_offset[0];
    for (size_t i = 0; i < m.mask.size(); ++i) {
        if (!m.mask[i]) continue;
        for (int c = 0; c < 3; ++c) sum[c] += double((level0[i] >> (8 * c)) & 0xFF);
        ++count;
    }
    if (count == 0) return;
    const float ar = float(uint32_t(sum[0] / double(count))) / 255.0f;
    const float ag = float(uint32_t(sum[1] / double(count))) / 255.0f;
    const float ab = float(uint32_t(sum[2] / double(count))) / 255.0f;
    const Chroma a = chroma_of(ar, ag, ab), t = chroma_rgb(colour);
    const float sa = std::hypot(a.r, a.b);
    float angle = 0.0f, scale = 0.0f;
    // A nearly grey mean has no usable hue. With scale 0 the masked texels all take the target's
    // chroma and only their luma still varies.
    if (sa >= 0.04f) {
        // Capped at 1, so a vivid target does not amplify the colour variation.
        scale = std::min(1.0f, std::hypot(t.r, t.b) / sa);
        angle = std::atan2(t.r, t.b) - std::atan2(a.r, a.b);
    }
    const float ca = std::cos(angle), sn = std::sin(angle), dy = t.y - a.y;
    for (uint32_t j = 0; j < tex.level_count; ++j) {
        uint32_t* level = tex.texels + tex.level_offset[j];
        // Samples the mask near the middle of the area a smaller level's texel covers: at level 2,
        // x = 3 reads mask column 12 + 2 = 14.
        const uint32_t half = (1u << j) >> 1;
        for (uint32_t y = 0; y < tex.level_height[j]; ++y) {
            const uint32_t my = std::min((y << j) + half, h - 1);
            for (uint32_t x = 0; x < tex.level_width[j]; ++x) {
                const uint32_t mx = std::min((x << j) + half, w - 1);
                if (!m.mask[size_t(my) * w + mx]) continue;
                uint32_t& texel = level[size_t(y) * tex.level_width[j] + x];
                const Chroma c = chroma_of(float(texel & 0xFF) / 255.0f, float((texel >> 8) & 0xFF) / 255.0f,
                                           float((texel >> 16) & 0xFF) / 255.0f);
                const float dr = c.r - a.r, db = c.b - a.b;
                const float rr = t.r + scale * (ca * dr + sn * db);
                const float rb = t.b + scale * (ca * db - sn * dr);
                const float yn = c.y + dy;
                const float rn = rr + yn, bn = rb + yn;
                // Solves the luma formula for green, so that the new colour has luma yn before
                // clamping.
                const float gn = (yn - 0.299f * rn - 0.114f * bn) / 0.587f;
                // Alpha is kept.
                texel = (texel & 0xFF000000u) | uint32_t(channel(rn)) | uint32_t(channel(gn)) << 8 |
                        uint32_t(channel(bn)) << 16;
            }
        }
    }
}
}  // namespace

// Entries run in list order on the same texels, so where masks overlap a later entry averages
// colours already changed by an earlier one.
void apply_tex_recolours(const RecolourTexture& texture, const std::vector<TexRecolour>& list) {
    if (!texture.texels || texture.level_count == 0) return;
    for (const TexRecolour& e : list)
        if (e.mask) recolour_one(texture, *e.mask, e.colour & 0xFFFFFF);
}

}  // namespace naomi2
