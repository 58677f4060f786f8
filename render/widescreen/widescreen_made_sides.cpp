// The made side textures that carry the title's oval and its grain into
// the side bands, and the made polygons that show them.
#include <algorithm>
#include <bit>
#include <cmath>

#include "render/widescreen/widescreen_steps.h"

namespace naomi2::rend::wide {

namespace {

// Paints one texture per side band that continues the title's oval outward with matching grain,
// then adds the quads that show them. paint_made_sides extends the radius profile into the band,
// blurs it, blends it into the picture's edge colours and stores the result in the cache under
// these two keys. add_made_sides finds the textures by the same keys and does nothing until both
// exist, so painting comes first. The two functions must also agree on the texture width, which
// both take from made_width.
constexpr uint32_t kMadeLeft = 0x1000000u, kMadeRight = 0x1000001u;
// 480 picture rows rounded up to a power of two; the quads stop at v = 480 / 512 = 0.9375.
constexpr uint32_t kMadeHeight = 512;

// 32-bit wrapping hash noise in -1..1.
float hash_noise(uint32_t h) {
    h = (h ^ (h >> 13)) * 1274126177u;
    // The low 16 bits map 0 to -1 and 65535 to 1.
    return float((h ^ (h >> 16)) & 0xFFFFu) / 32767.5f - 1.0f;
}

float point_noise(int32_t x, int32_t y, uint32_t seed) {
    // Negative coordinates wrap in unsigned arithmetic, so each lattice point has a fixed value
    // for a given seed.
    return hash_noise(seed + uint32_t(x) * 374761393u + uint32_t(y) * 668265263u);
}

float grid_noise(float gx, float gy, uint32_t seed) {
    const float fx0 = std::floor(gx), fy0 = std::floor(gy);
    const int32_t x0 = int32_t(fx0), y0 = int32_t(fy0);
    // Blends the four surrounding lattice points: at gx = 2.25 the column at 2 weighs 0.75 and the
    // one at 3 weighs 0.25. Whole coordinates return the lattice value itself.
    const float fx = gx - fx0, fy = gy - fy0;
    float top = point_noise(x0, y0, seed) * (1 - fx) + point_noise(x0 + 1, y0, seed) * fx;
    float bottom = point_noise(x0, y0 + 1, seed) * (1 - fx) + point_noise(x0 + 1, y0 + 1, seed) * fx;
    return top * (1 - fy) + bottom * fy;
}

// Grain of the picture near one side: how far pixels stray from their
// 7 x 7 neighbourhood.
double roughness(const LayerPicture& pic, bool right) {
    double sum = 0;
    for (int y = 20; y <= 458; y += 2)
        for (int i = 0; i < 19; ++i) {
            // 19 columns two pixels apart, 2 to 38 on the left and 637 down to 601 on the right.
            int x = right ? 637 - 2 * i : 2 + 2 * i;
            const float* c = pic.at(x, y);
            double e = (double(c[0]) + c[1] + c[2]) / 3 - pic.grey(x - 3, y - 3, x + 4, y + 4);
            sum += e * e;
        }
    // 220 rows times 19 columns are 4180 samples; changing either loop means changing this number.
    return std::sqrt(sum / 4180);
}

}  // namespace

uint32_t made_width(float W) {
    // The smallest of these powers of two that holds a band of (W - 640) / 2 columns: W = 854 has
    // bands of 107 and gets 128, W = 898 has 129 and gets 256. The painter writes the band's
    // columns into rows of this width, so a narrower result would spill into the next row.
    return W < 898 ? 128 : W < 1154 ? 256 : W < 1666 ? 512 : 1024;
}

void paint_made_sides(Picture& p, const LayerPicture& pic, const Oval& oval, const Profile& profile) {
    const int M = p.M;
    const uint32_t T = made_width(p.W);
    // The smoother side sets the grain, so detail near one edge of the picture does not make both
    // bands noisy.
    const float A = float(0.8 * std::min(roughness(pic, false), roughness(pic, true)));
    std::vector<float> side(size_t(M) * 480 * 3), tmp(side.size());
    std::vector<std::array<float, 3>> edge(480);
    for (int right = 0; right < 2; ++right) {
        const int column = right ? 639 : 0;
        for (int y = 0; y < 480; ++y) {
            // Averages up to seven rows, kept within 12..467. Row 12 uses 12..15; rows 0 to 8 and
            // 471 to 479 have no source row, so hi < lo and they take 0 instead of a division by a
            // count of zero or less.
            int lo = std::max(y - 3, 12), hi = std::min(y + 3, 467);
            double s[3] = {0, 0, 0};
            for (int r = lo; r <= hi; ++r)
                for (int c = 0; c < 3; ++c) s[c] += pic.at(column, r)[c];
            for (int c = 0; c < 3; ++c) edge[size_t(y)][size_t(c)] = hi >= lo ? float(s[c] / (hi - lo + 1)) : 0.0f;
        }
        // The profile continued outward, then smoothed three times.
        const float x_at0 = right ? 640.0f : float(-M);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < M; ++x) {
                // The left band runs from -M, so the radius is measured in the picture's own
                // coordinates and the oval passes the seam unbroken. Rows outside 12..467 reuse
                // the nearest row inside.
                float r = oval_radius(oval, x_at0 + float(x) + 0.5f, float(std::clamp(y, 12, 467)) + 0.5f);
                const auto& c = profile[radius_bin(r)];
                std::copy(c.begin(), c.end(), &side[(size_t(y) * size_t(M) + size_t(x)) * 3]);
            }
        // The column that touches the picture: the first of the right band, the last of the left.
        const int near = right ? 0 : M - 1;
        for (int pass = 0; pass < 3; ++pass) {
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < M; ++x) {
                    // The 13-wide window shrinks at the band's ends and is divided by its real
                    // size, so the borders do not darken.
                    int lo = std::max(x - 6, 0), hi = std::min(x + 6, M - 1);
                    for (int c = 0; c < 3; ++c) {
                        float s = 0;
                        for (int k = lo; k <= hi; ++k) s += side[(size_t(y) * size_t(M) + size_t(k)) * 3 + size_t(c)];
                        tmp[(size_t(y) * size_t(M) + size_t(x)) * 3 + size_t(c)] = s / float(hi - lo + 1);
                    }
                }
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < M; ++x) {
                    int lo = std::max(y - 6, 0), hi = std::min(y + 6, 479);
                    for (int c = 0; c < 3; ++c) {
                        float s = 0;
                        for (int k = lo; k <= hi; ++k) s += tmp[(size_t(k) * size_t(M) + size_t(x)) * 3 + size_t(c)];
                        side[(size_t(y) * size_t(M) + size_t(x)) * 3 + size_t(c)] = s / float(hi - lo + 1);
                    }
                }
            // Each pass blurs the seam column too, so it is reset to the picture's edge colours;
            // the next pass then spreads those outward.
            for (int y = 0; y < 480; ++y)
                std::copy(edge[size_t(y)].begin(), edge[size_t(y)].end(),
                          &side[(size_t(y) * size_t(M) + size_t(near)) * 3]);
        }

        DecodedTexture& d = p.cache.rtt_textures[right ? kMadeRight : kMadeLeft];
        d.width = T, d.height = kMadeHeight, d.level_count = 1;
        d.level_offset[0] = 0, d.level_width[0] = T, d.level_height[0] = kMadeHeight;
        // Columns from M to T - 1 stay opaque black; the quads' u ends at M / T.
        d.texels.assign(size_t(T) * kMadeHeight, 0xFF000000u);
        // Repainting under the same key needs a new serial, or a lookup by serial would return
        // results of the old texels.
        d.serial = next_texture_serial();
        auto put = [&](int x, int y, const float* rgb) {
            uint32_t texel = 0xFF000000u;
            // Grain can push a channel below 0 or above 255; without the clamp it would run into
            // the neighbouring channels' bits.
            for (int c = 0; c < 3; ++c)
                texel |= uint32_t(std::clamp(std::lround(rgb[c]), 0l, 255l)) << (8 * c);
            d.texels[size_t(y) * T + size_t(x)] = texel;
        };
        // Separate seeds keep the two bands from showing the same grain, and fixed ones repeat it
        // unchanged at each repaint.
        const uint32_t seed = right ? uint32_t(-2048144777) : 0u;
        uint32_t counter = seed - 1452111551u;
        for (int y = 12; y <= 467; ++y)
            for (int x = 0; x < M; ++x) {
                const float d_from = float(right ? x : M - 1 - x);
                // At the seam w is 0 and the edge colour stands alone; 12 pixels out it is 0.25,
                // and from 48 on the smoothed profile has taken over.
                const float w = std::min(d_from / 48.0f, 1.0f);
                // Coarse noise on a 3-pixel lattice plus fine noise per pixel; A scales the sum to
                // the measured grain.
                const float g = 0.9f * grid_noise(float(x) / 3.0f, float(y) / 3.0f, seed) + 0.8f * hash_noise(counter);
                counter += 374761393u;
                float rgb[3];
                for (int c = 0; c < 3; ++c)
                    rgb[c] = (1 - w) * edge[size_t(y)][size_t(c)] +
                             w * side[(size_t(y) * size_t(M) + size_t(x)) * 3 + size_t(c)] + A * g;
                put(x, y, rgb);
            }
        // The rows above 12 and below 467 repeat one picture column, two pixels in from the edge,
        // without blend or grain.
        const int copy_column = right ? 637 : 2;
        for (int y = 0; y < 480; ++y) {
            if (y >= 12 && y <= 467) continue;
            for (int x = 0; x < M; ++x) put(x, y, pic.at(copy_column, y));
        }
        // Repeats the last picture row below it, so filtering at the quad's lower edge does not
        // mix in black.
        for (uint32_t y = 480; y < kMadeHeight; ++y)
            std::copy_n(&d.texels[size_t(479) * T], M, &d.texels[size_t(y) * T]);
    }
}

void add_made_sides(Picture& p, const std::vector<int32_t>& layer) {
    auto& made = p.cache.rtt_textures;
    if (layer.empty() || !made.count(kMadeLeft) || !made.count(kMadeRight)) return;
    const Triangle* first = nullptr;
    for (const Triangle& t : p.s.triangles[kTranslucent]) {
        if (!p.valid(t.polygon) || !p.vertices_ok(t) ||
            std::find(layer.begin(), layer.end(), t.polygon) == layer.end())
            continue;
        if (!first && t.polygon == layer[0]) first = &t;
        // Marks the layer's vertices like the new quads', but leaves a mark set by an earlier step
        // in place.
        for (uint32_t i : t.v)
            if (p.mark[i] == kUnmarked) p.mark[i] = kLayer;
    }
    if (!first) return;
    // A copy, since the list that first points into grows below.
    const Triangle lead = *first;
    const float z = p.vx(lead.v[0]).z;
    const bool layer_negative = twice_area(p.vx(lead.v[0]), p.vx(lead.v[1]), p.vx(lead.v[2])) < 0;
    const uint32_t T = made_width(p.W);
    const float M = float(p.M);
    // The size field holds log2(size / 8): 128 gives 4 and 1024 gives 7. The constant 6 at the end
    // of the word below is the same for the height of 512.
    const uint32_t u_size = uint32_t(std::countr_zero(T / 8));
    for (int right = 0; right < 2; ++right) {
        Polygon poly = p.poly(layer[0]);
        poly.tcw = right ? kMadeRight : kMadeLeft;
        poly.list = kTranslucent;
        poly.off = 0;
        // Two bit ranges of the layer's own word survive and the rest is set anew, so the old
        // texture's size cannot be applied to the made one.
        poly.tsp = (poly.tsp & ((0x1FFu << 6) | (0x3Fu << 20))) | (1u << 29) | (1u << 19) | (1u << 15) |
                   (1u << 16) | (u_size << 3) | 6u;
        Box b;
        b.x0 = right ? 640 : -M, b.x1 = right ? 640 + M : 0, b.y0 = 0, b.y1 = 480;
        const int32_t index = p.add_polygon(poly, b);
        uint32_t n = uint32_t(p.s.vertices.size());
        for (int k = 0; k < 4; ++k) {
            Vertex v;
            v.x = (k & 1) ? b.x1 : b.x0;
            v.y = (k & 2) ? 480.0f : 0.0f;
            v.z = z;
            // Ends at the last painted column: M = 107 in a 128-wide texture gives about 0.836.
            v.u = (k & 1) ? M / float(T) : 0.0f;
            v.v = (k & 2) ? 0.9375f : 0.0f;
            p.add_vertex(v, kLayer);
        }
        // Wound like the layer's first triangle.
        Triangle t0{{n, n + 1, n + 2}, index, z}, t1{{n + 2, n + 1, n + 3}, index, z};
        const bool made_negative = twice_area(p.vx(n), p.vx(n + 1), p.vx(n + 2)) < 0;
        if (made_negative != layer_negative) std::swap(t0.v[1], t0.v[2]), std::swap(t1.v[1], t1.v[2]);
        p.s.triangles[kTranslucent].push_back(t0);
        p.s.triangles[kTranslucent].push_back(t1);
    }
    p.debug("ws: the title's oval carried into made sides (%zu tiles)\n", layer.size());
    p.sides_filled = true;
}

}  // namespace naomi2::rend::wide
