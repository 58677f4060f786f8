// The background plane, hiding the 2D layer, the picture width and the
// game's widened 3D brought back to 4:3.
#include "render/scene/picture_steps.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace naomi2::rend {

namespace {

// Edits a built scene in place: adds a background quad decoded from registers and video memory,
// drops 2D triangles, and pulls geometry-chip x values towards the centre column 320. Polygon and
// vertex arrays only grow or keep their size here; hiding something removes triangles alone, so
// indices held elsewhere stay valid. The elan flag decides who is touched: hiding spares flagged
// polygons, narrowing moves only them.
constexpr int kGridColumns = 40, kGridRows = 30;
constexpr int kCoverLimit = 480;  // of 1200 cells: the 2D layer is the screen

void colour(uint32_t argb, float* out) {
    out[0] = float((argb >> 16) & 0xFF) / 255.0f;
    out[1] = float((argb >> 8) & 0xFF) / 255.0f;
    out[2] = float(argb & 0xFF) / 255.0f;
    out[3] = float(argb >> 24) / 255.0f;
}

// trunc(v / 16) within [0, hi]; NaN counts as 0.
int cell(float v, int hi) {
    // Both limits are applied before the conversion to int, which is undefined for NaN or values
    // out of range. 100 gives cell 6.
    float c = std::trunc(v / 16.0f);
    if (!(c >= 0)) return 0;
    return c > float(hi) ? hi : int(c);
}

}  // namespace

uint32_t reg32(const uint8_t* regs, uint32_t offset) {
    uint32_t v;
    std::memcpy(&v, regs + offset, 4);
    return v;
}

uint32_t vram32(const uint8_t* vram, uint32_t a) {
    a &= 0x7FFFFC;
    uint32_t v;
    // The two 4 MiB halves of the address space are interleaved word by word: bit 22 picks the odd
    // or even word, the lower bits are doubled. Address 8 reads offset 0x10, address 0x400008
    // reads 0x14. After the mask the offset cannot pass 0x7FFFFC.
    std::memcpy(&v, vram + (a & 0x3FFFFC) * 2 + ((a >> 20) & 4), 4);
    return v;
}

void add_background_plane(Scene& scene, const uint8_t* regs, const uint8_t* vram) {
    uint32_t tag = reg32(regs, reg::ISP_BACKGND_T);
    uint32_t base = reg32(regs, reg::PARAM_BASE) & 0xF00000;
    // Tag bits 3-23 count words from the parameter base; the sum wraps at 24 bits.
    uint32_t p = (base + ((tag >> 3) & 0x1FFFFF) * 4) & 0xFFFFFC;
    uint32_t isp = vram32(vram, p), tsp = vram32(vram, p + 4), tcw = vram32(vram, p + 8);
    bool shadow = (tag >> 27) & 1;
    uint32_t skip = (tag >> 24) & 7;
    // Words per vertex: x, y and z, then skip more, counted twice when the shadow bit and bit 8 of
    // FPU_SHAD_SCALE are both set. Skip 4 alone gives 7 words.
    uint32_t size = 3 + skip + (shadow && (reg32(regs, reg::FPU_SHAD_SCALE) & 0x100) ? skip : 0);
    bool textured = (isp >> 25) & 1, offset = (isp >> 24) & 1;
    Vertex v[3];
    // Past the three header words, tag bits 0-2 say how many vertices to step over. With 1 and a
    // size of 7 the first vertex is at p + 40.
    uint32_t a = p + 12 + (tag & 7) * size * 4;
    for (Vertex& x : v) {
        uint32_t w = a;
        x.x = std::bit_cast<float>(vram32(vram, w));
        x.y = std::bit_cast<float>(vram32(vram, w + 4));
        // The vertex's own z is stepped over unread; the depth register supplies one z for the
        // whole plane.
        w += 12;
        if (textured) {
            if ((isp >> 22) & 1) {
                uint32_t uv = vram32(vram, w);
                x.u = std::bit_cast<float>(uv & 0xFFFF0000u);
                x.v = std::bit_cast<float>(uv << 16);
                w += 4;
            } else {
                x.u = std::bit_cast<float>(vram32(vram, w));
                x.v = std::bit_cast<float>(vram32(vram, w + 4));
                w += 8;
            }
        }
        colour(vram32(vram, w), x.col);
        w += 4;
        if (offset) colour(vram32(vram, w), x.spc);
        a += size * 4;
    }
    float z = std::bit_cast<float>(reg32(regs, reg::ISP_BACKGND_D)) - 0.000001f;
    // Keeps z above zero; the negated test sends NaN here too.
    if (!(z >= 1e-11f)) z = 1e-11f;

    Polygon poly;
    poly.isp = (isp & 0x07FFFFFF) | 0xE0000000u;  // depth "always", culling off
    poly.tsp = tsp;
    poly.tcw = tcw;
    poly.list = kOpaque;
    poly.tex = textured;
    poly.off = offset;
    poly.gouraud = (isp >> 23) & 1;
    poly.shadow = shadow;
    int32_t index = int32_t(scene.polygons.size());
    scene.polygons.push_back(poly);

    // Widened by 256 columns on both sides so it also fills a wide picture.
    Vertex q[4];
    if (textured) {
        // 0.4 is 256 / 640, the share of the u step that belongs to 256 extra columns. A u of 0 to
        // 1 becomes -0.4 to 1.4, so the texture keeps its scale.
        float d = 0.4f * (v[1].u - v[0].u);
        // The third vertex may lie under the second. It is moved to the left edge, since q[2] has
        // to be the lower left corner and q[3] is derived from it.
        if (v[2].x == v[1].x) {
            v[2].x = v[0].x;
            v[2].u = v[0].u;
        }
        q[0] = v[0], q[0].x -= 256, q[0].u -= d;
        q[1] = v[1], q[1].x += 256, q[1].u += d;
        q[2] = v[2], q[2].x -= 256, q[2].u -= d;
        q[3] = q[2], q[3].x = q[1].x, q[3].u = q[1].u;
    } else {
        static constexpr float xy[4][2] = {{-256, 0}, {896, 0}, {-256, 480}, {896, 480}};
        // Only three vertices are given, so the fourth corner repeats the third one's colour.
        static constexpr int from[4] = {0, 1, 2, 2};
        for (int i = 0; i < 4; ++i) {
            q[i] = v[from[i]];
            q[i].x = xy[i][0];
            q[i].y = xy[i][1];
        }
    }
    uint32_t n = uint32_t(scene.vertices.size());
    for (Vertex& x : q) {
        x.z = z;
        scene.vertices.push_back(x);
    }
    // The second triangle starts at n + 2 to keep the winding of the first.
    Triangle t0{{n, n + 1, n + 2}, index, z}, t1{{n + 2, n + 1, n + 3}, index, z};
    std::vector<Triangle>& opaque = scene.triangles[kOpaque];
    opaque.insert(opaque.begin(), {t0, t1});
}

void hide_2d_layer(Scene& scene, bool has_camera) {
    const size_t np = scene.polygons.size();
    // Without any geometry-chip polygon the picture is 2D throughout, and hiding the layer would
    // empty it.
    if (std::none_of(scene.polygons.begin(), scene.polygons.end(), [](const Polygon& p) { return p.elan; }))
        return;
    thread_local std::vector<std::array<float, 2>> range;
    // The inverted start lets the first x replace both ends. A NaN x fails the comparisons and
    // changes nothing.
    range.assign(np, {1e30f, -1e30f});
    for (const auto& list : scene.triangles)
        for (const Triangle& t : list) {
            if (t.polygon < 0 || size_t(t.polygon) >= np) continue;
            auto& r = range[size_t(t.polygon)];
            for (uint32_t i : t.v) {
                if (i >= scene.vertices.size()) continue;
                float x = scene.vertices[i].x;
                r[0] = std::min(r[0], x);
                r[1] = std::max(r[1], x);
            }
        }
    auto in_2d = [&](const Triangle& t) {
        if (t.polygon < 0 || size_t(t.polygon) >= np) return false;
        const Polygon& p = scene.polygons[size_t(t.polygon)];
        const auto& r = range[size_t(t.polygon)];
        // Measured over the whole polygon, not one triangle, with half a pixel of tolerance: 0 to
        // 640 stays, 100 to 200 can go.
        bool spans = r[0] <= 0.5f && r[1] >= 639.5f;
        return !p.elan && p.tex && !spans;
    };
    if (!has_camera) {
        std::array<uint8_t, kGridColumns * kGridRows> grid{};
        for (const auto& list : scene.triangles)
            for (const Triangle& t : list) {
                if (!in_2d(t)) continue;
                const auto& r = range[size_t(t.polygon)];
                float y0 = 1e30f, y1 = -1e30f;
                for (uint32_t i : t.v)
                    if (i < scene.vertices.size()) {
                        y0 = std::min(y0, scene.vertices[i].y);
                        y1 = std::max(y1, scene.vertices[i].y);
                    }
                // Columns come from the polygon's full range, rows from this triangle. With x 100
                // to 200 and y 32 to 64, columns 6-12 and rows 2-4 are marked, 21 cells. Overlaps
                // mark a cell once.
                int c1 = cell(r[1], kGridColumns - 1), r1 = cell(y1, kGridRows - 1);
                for (int row = cell(y0, kGridRows - 1); row <= r1; ++row)
                    for (int col = cell(r[0], kGridColumns - 1); col <= c1; ++col)
                        grid[size_t(row * kGridColumns + col)] = 1;
            }
        if (std::count(grid.begin(), grid.end(), 1) >= kCoverLimit) return;
    }
    for (auto& list : scene.triangles) list.erase(std::remove_if(list.begin(), list.end(), in_2d), list.end());
}

uint32_t aspect_width(int32_t aspect, float fit) {
    switch (aspect) {
    case 1: return 768;
    case 2: return 854;
    case 3: return 1138;
    case 4: {
        // Negated so that a NaN fit also becomes 4:3.
        if (!(fit >= 4.0f / 3.0f)) fit = 4.0f / 3.0f;
        if (fit > 3.6f) fit = 3.6f;
        // Rounded, then made even: a fit of 16/9 gives 853 and then 852, not the 854 of case 2.
        return uint32_t(std::lround(double(fit) * 480.0)) & ~1u;
    }
    default: return 640;
    }
}

void narrow_wide_3d(Scene& scene, float f, uint64_t volume_from) {
    // Strips share vertices, and a second pass would squeeze them again: with f = 0.75, x = 640
    // becomes 560, but 500 if done twice.
    thread_local std::vector<uint8_t> done;
    done.assign(scene.vertices.size(), 0);
    for (int l : {kOpaque, kPunchThrough, kTranslucent})
        for (const Triangle& t : scene.triangles[l]) {
            if (t.polygon < 0 || size_t(t.polygon) >= scene.polygons.size()) continue;
            if (!scene.polygons[size_t(t.polygon)].elan) continue;
            for (uint32_t i : t.v) {
                if (i >= done.size() || done[i]) continue;
                done[i] = 1;
                scene.vertices[i].x = 320 + f * (scene.vertices[i].x - 320);
            }
        }
    // Volume triangles hold their own x values, so no mark is needed here.
    for (size_t i = volume_from; i < scene.volume_triangles.size(); ++i)
        for (float& x : scene.volume_triangles[i].x) x = 320 + f * (x - 320);
}

}  // namespace naomi2::rend
