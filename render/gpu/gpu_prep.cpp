// The raster-neutral preparation of one GPU picture.
#include "render/gpu/gpu_prep.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/raster/depth_sort.h"
#include "render/scene/picture_steps.h"
#include "render/texture/texture_cache.h"

namespace naomi2::rend {

namespace {

constexpr uint32_t kCullVal = 0x078;
constexpr uint32_t kFogColRam = 0x0B0;
constexpr uint32_t kFogColVert = 0x0B4;
constexpr uint32_t kFogDensity = 0x0B8;
constexpr uint32_t kFogClampMax = 0x0BC;
constexpr uint32_t kFogClampMin = 0x0C0;
constexpr uint32_t kPtAlphaRef = 0x11C;
constexpr uint32_t kFogTable = 0x200;
constexpr int32_t kMaxTarget = 16384;

// count must stay below 32, as a full-width shift is undefined.
uint32_t bits(uint32_t word, int lo, int count) { return (word >> lo) & ((1u << count) - 1); }

void rgb_of(float out[4], uint32_t c) {
    out[0] = float(bits(c, 16, 8)) / 255.0f;
    out[1] = float(bits(c, 8, 8)) / 255.0f;
    out[2] = float(bits(c, 0, 8)) / 255.0f;
    out[3] = 0;
}

void rgba_of(float out[4], uint32_t c) {
    rgb_of(out, c);
    out[3] = float(bits(c, 24, 8)) / 255.0f;
}

// TSP bits 8-11, the mip-map D adjust.
float lod_bias_of(uint32_t d) {
    static constexpr float kBias[4] = {0.0f, -4.0f, -2.0f, -1.0f};
    return d < 4 ? kBias[d] : 0.0f;
}

}  // namespace

// Picks the largest factor up to 3 that was asked for and keeps both sides within kMaxTarget. A
// request of 4 for 6000 by 4000 tries 3 (18000, too wide) and settles on 2 (12000). The 64-bit
// sides keep the products from overflowing.
int32_t supersample_factor(int32_t a, int32_t width, int32_t height) {
    if (a < 2) return 1;
    const int64_t w = width, h = height;
    const int32_t e = std::min(a, 3);
    if (e * w <= kMaxTarget && e * h <= kMaxTarget) return e;
    if (a == 2) return 1;
    return 2 * w <= kMaxTarget && 2 * h <= kMaxTarget ? 2 : 1;
}

// out may be picture itself, in which case the copy is skipped, but the two must not partly
// overlap. Both hold width times height pixels.
void finish_read_back(uint32_t* out, const uint32_t* picture, int32_t width, int32_t height,
                      const RasterParams& params) {
    if (width <= 0 || height <= 0) return;
    const size_t n = size_t(width) * size_t(height);
    if (out != picture) std::memcpy(out, picture, n * 4);
    if (params.opaque_output)
        for (size_t i = 0; i < n; ++i) out[i] |= 0xFF000000u;
    if (!params.fill_sides) return;
    const int64_t s = params.scale;
    // The 640-pixel picture sits x_offset in from the left. With scale 2, x_offset 107 and width
    // 1708, columns 214 to 1493 are kept and the rest filled. The clamps keep the fills inside the
    // row.
    const size_t left = size_t(std::clamp<int64_t>(int64_t(params.x_offset) * s, 0, width));
    const size_t right = size_t(std::clamp<int64_t>(s * (int64_t(params.x_offset) + 640), 0, width));
    // The sides are painted after the alpha pass above, so the fill colour needs its own opaque
    // alpha.
    const uint32_t fill = params.border_colour | (params.opaque_output ? 0xFF000000u : 0u);
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = out + size_t(y) * size_t(width);
        std::fill(row, row + left, fill);
        std::fill(row + std::max(left, right), row + width, fill);
    }
}

void GpuPrep::read_registers(const uint8_t* regs, int32_t scale) {
    const uint32_t density = reg32(regs, kFogDensity);
    // High byte over 128, times two to the signed low byte: 8001 hex gives 1.0 * 2 = 2, and a low
    // byte of FF halves.
    funi.density = float(bits(density, 8, 8)) / 128.0f * std::ldexp(1.0f, int8_t(bits(density, 0, 8)));
    for (int i = 0; i < 128; ++i) {
        const uint32_t e = reg32(regs, kFogTable + 4 * uint32_t(i));
        funi.tab[2 * i] = float(bits(e, 8, 8)) / 255.0f;
        funi.tab[2 * i + 1] = float(bits(e, 0, 8)) / 255.0f;
    }
    rgb_of(funi.ram, reg32(regs, kFogColRam));
    rgb_of(funi.vert, reg32(regs, kFogColVert));
    const uint32_t max = reg32(regs, kFogClampMax), min = reg32(regs, kFogClampMin);
    rgba_of(funi.clamp_max, max);
    rgba_of(funi.clamp_min, min);
    // Limits of all ones and all zeros cannot change a colour, so the clamp is switched off.
    funi.clamp_on = !(max == 0xFFFFFFFFu && min == 0);
    funi.pt_ref = float(bits(reg32(regs, kPtAlphaRef), 0, 8)) / 255.0f;
    funi.pad = 0;

    float cull;
    const uint32_t raw = reg32(regs, kCullVal);
    // The register holds the bit pattern of a float, so it is copied rather than converted.
    std::memcpy(&cull, &raw, 4);
    // Areas grow with the square of the scale: a value of 1 at scale 2 becomes 4. The supersample
    // factor stays out because keep() measures vertices before that enlargement. NaN becomes 0,
    // which drops nothing for its size.
    cull_threshold = std::isnan(cull) ? 0.0f : std::fabs(cull) * float(scale) * float(scale);
    shadow_factor = float(bits(reg32(regs, reg::FPU_SHAD_SCALE), 0, 8)) / 256.0f;
}

// Unpacks the polygon's control words into the raster's form. It reads factor and the target size,
// so prepare() sets those first. A null texture gives an untextured polygon.
Poly GpuPrep::make_poly(const Polygon& p, const DecodedTexture* texture, int32_t scale, int32_t x_offset) const {
    Poly q;
    const uint32_t tsp = p.tsp, isp = p.isp;
    const bool filtered = bits(tsp, 13, 2) != 0;
    struct Bit {
        uint32_t flag;
        int bit;
    };
    static constexpr Bit kTspFlags[] = {{F_USE_ALPHA, 20}, {F_IGNORE_TEX_A, 19}, {F_CLAMP_U, 16},
                                        {F_CLAMP_V, 15},   {F_FLIP_U, 18},       {F_FLIP_V, 17},
                                        {F_COLOR_CLAMP, 21}};
    if (texture) q.flags |= F_TEX;
    if (p.off) q.flags |= F_OFFSET;
    if (p.gouraud) q.flags |= F_GOURAUD;
    if (filtered) q.flags |= F_BILINEAR;
    for (const Bit& b : kTspFlags)
        if (bits(tsp, b.bit, 1)) q.flags |= b.flag;
    q.shad_instr = int32_t(bits(tsp, 6, 2));
    q.fog_ctrl = int32_t(bits(tsp, 22, 2));
    q.src_instr = int32_t(bits(tsp, 29, 3));
    q.dst_instr = int32_t(bits(tsp, 26, 3));
    // Without filtering just the top level is used, even if the texture has more.
    q.levels = texture && filtered ? int32_t(texture->level_count) : 1;
    q.lod_bias = lod_bias_of(bits(tsp, 8, 4));
    if (texture) {
        q.tw = float(texture->width);
        q.th = float(texture->height);
    }
    q.texture = texture;
    q.depth_mode = int32_t(bits(isp, 29, 3));
    q.cull_mode = int32_t(bits(isp, 27, 2));
    q.depth_write = bits(isp, 26, 1) == 0;
    q.shadow = p.shadow;
    // Source times one plus destination times zero replaces the pixel, so blending has no effect.
    q.opaque_blend = q.src_instr == 1 && q.dst_instr == 0;

    if (p.clip >= 0x20000000u) {
        q.clip_mode = int32_t(2 | bits(p.clip, 28, 1));
        const int64_t s = int64_t(std::max(scale, 1)) * factor;
        const int64_t x0 = bits(p.clip, 0, 6), x1 = bits(p.clip, 6, 6);
        const int64_t y0 = bits(p.clip, 12, 5), y1 = bits(p.clip, 17, 5);
        // Clip bounds are in 32-pixel tiles with the last tile included, hence the extra 32. Tiles
        // 2 to 5 with no offset and s = 2 give 128 to 384.
        const int64_t left = (x0 * 32 + x_offset) * s, right = (x1 * 32 + 32 + x_offset) * s;
        const int64_t top = y0 * 32 * s, bottom = (y1 * 32 + 32) * s;
        auto narrow = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
        q.clip_left = narrow(left);
        q.clip_right = narrow(right);
        q.clip_top = narrow(top);
        q.clip_bottom = narrow(bottom);
        if (q.clip_mode == 3) {
            q.flags |= F_CLIP_OUT;
            q.cx0 = q.clip_left;
            q.cy0 = q.clip_top;
            q.cx1 = q.clip_right;
            q.cy1 = q.clip_bottom;
        } else if (x0 == 0 && y0 == 0 && x1 * 32 + 32 >= target_width / s - 2 * int64_t(x_offset) &&
                   y1 * 32 + 32 >= target_height / s) {
            // The offset is taken off both sides first: at s = 1, width 854 and x_offset 107, a
            // last tile of 19 reaches 640 = 854 - 214 and counts as full width. Keeping the
            // scissor would cut off the side strips.
            q.clip_mode = 0;  // the whole picture: no scissor
        }
    }
    return q;
}

// Decides whether a triangle can reach the picture. polys must already match this scene, because
// the polygon index is checked and looked up there.
bool GpuPrep::keep(const Scene& scene, const Triangle& t) const {
    const size_t nv = scene.vertices.size();
    if (t.polygon < 0 || size_t(t.polygon) >= polys.size()) return false;
    if (t.v[0] >= nv || t.v[1] >= nv || t.v[2] >= nv) return false;
    const Vertex& a = scene.vertices[t.v[0]];
    const Vertex& b = scene.vertices[t.v[1]];
    const Vertex& c = scene.vertices[t.v[2]];
    for (const Vertex* v : {&a, &b, &c}) {
        if (!(v->z > 0.0f)) return false;  // behind the eye, or NaN
        // The negated comparison also turns away a NaN x, which a plain "greater or equal" test
        // would let through.
        if (!(std::fabs(v->x) < 1e25f) || !std::isfinite(v->y)) return false;
    }
    if (std::max({a.y, b.y, c.y}) < 0.0f || std::min({a.y, b.y, c.y}) >= float(height)) return false;
    if (std::max({a.x, b.x, c.x}) < 0.0f || std::min({a.x, b.x, c.x}) >= float(width)) return false;
    // Twice the signed area, whose sign gives the winding. Doubles are needed since the accepted
    // coordinates can be large enough for a float product to overflow to infinity.
    const double area = (double(c.y) - a.y) * (double(b.x) - a.x) - (double(b.y) - a.y) * (double(c.x) - a.x);
    if (area == 0.0) return false;
    const Poly& p = polys[size_t(t.polygon)];
    // Modes 1 to 3 drop small triangles; 2 also drops negative areas and 3 positive ones.
    if (p.cull_mode >= 1 && std::fabs(area) < double(cull_threshold)) return false;
    if ((p.cull_mode == 2 && area < 0) || (p.cull_mode == 3 && area > 0)) return false;
    // A scissor that is empty or begins past the target's edge leaves nothing to draw.
    if (p.clip_mode == 2 && (p.clip_left >= std::min(target_width, p.clip_right) ||
                             p.clip_top >= std::min(target_height, p.clip_bottom)))
        return false;
    return true;
}

// Appends the kept triangles to the shared index buffer in list order. Moving the third vertex to
// the front is a rotation, so the winding does not change.
void GpuPrep::add_list(const Scene& scene, const std::vector<Triangle>& list, int which) {
    std::vector<DrawRange>& out = ranges[which];
    for (const Triangle& t : list) {
        if (!keep(scene, t)) continue;
        const uint32_t at = uint32_t(indices.size());
        // The third vertex first: flat shading takes the first vertex the GPU sees.
        indices.insert(indices.end(), {t.v[2], t.v[0], t.v[1]});
        const uint32_t polygon = uint32_t(t.polygon);
        // Neighbours of one polygon share a draw, but order is never changed, which blending
        // depends on: polygons 4, 4, 7, 4 give three ranges of 6, 3 and 3 indices.
        if (!out.empty() && out.back().polygon == polygon && out.back().first + out.back().count == at)
            out.back().count += 3;
        else
            out.push_back({at, 3, polygon});
    }
}

// Rebuilds the whole picture state in a fixed order: sizes and registers feed the polygons, and
// the polygons feed the triangle tests in add_list().
void GpuPrep::prepare(const Scene& scene, const uint8_t* regs, const uint8_t* vram, TextureCache& textures,
                      int32_t w, int32_t h, const RasterParams& params, int32_t e) {
    ++picture_counter;
    textures.begin_picture();
    factor = std::max(e, 1);
    width = w;
    height = h;
    target_width = w * factor;
    target_height = h * factor;
    const int32_t scale = std::max(params.scale, 1);
    read_registers(regs, scale);

    // One entry is pushed per scene polygon, without skipping, so a triangle's polygon number
    // indexes both arrays.
    polys.clear();
    polys.reserve(scene.polygons.size());
    for (const Polygon& p : scene.polygons) {
        const DecodedTexture* texture = p.tex == 1 ? textures.decode(p.tcw, p.tsp, vram, regs) : nullptr;
        polys.push_back(make_poly(p, texture, scale, params.x_offset));
    }

    // Sorting works on a copy, so the scene keeps its own order.
    translucent = scene.triangles[kTranslucent];
    sort_by_depth(translucent, sort_scratch_);

    indices.clear();
    for (auto& r : ranges) r.clear();
    add_list(scene, scene.triangles[kOpaque], kPrepOpaque);
    add_list(scene, scene.triangles[kPunchThrough], kPrepPunchThrough);
    add_list(scene, translucent, kPrepTranslucent);

    volume_vertices.clear();
    volume_vertices.reserve(scene.volume_triangles.size() * 3);
    for (const VolumeTriangle& t : scene.volume_triangles)
        for (int i = 0; i < 3; ++i) volume_vertices.push_back({t.x[i], t.y[i], t.z[i]});
    // Maps pixels to a span of 2 in clip space. The plain size is used because vertices are not
    // enlarged by the supersample factor.
    vuni = {2.0f / float(w), 2.0f / float(h), 0.0f, 0.0f};
    plan_volumes(scene);
}

// Turns the volumes into stencil draws. Volumes gather into a group, each marking the stencil,
// until one with instruction 1 or 2 applies the result and clears it.
void GpuPrep::plan_volumes(const Scene& scene) {
    volume_draws.clear();
    const std::vector<VolumeTriangle>& tris = scene.volume_triangles;
    auto area = [&](uint32_t i) {
        const VolumeTriangle& t = tris[i];
        return (double(t.y[2]) - t.y[0]) * (double(t.x[1]) - t.x[0]) -
               (double(t.y[1]) - t.y[0]) * (double(t.x[2]) - t.x[0]);
    };
    // Each run of consecutive kept triangles in [from, to) is one draw.
    auto runs = [&](uint32_t from, uint32_t to, VolumeDraw d, int32_t cull) {
        uint32_t start = from;
        // The loop runs one step past the end so that the last run is written out; the i < to test
        // keeps that step from reading a triangle. With 10 to 14 and 12 culled, the draws start at
        // vertices 30 and 39 with 6 each.
        for (uint32_t i = from; i <= to; ++i) {
            bool kept = false;
            if (i < to) {
                const double a = area(i);
                kept = a != 0.0 && !(cull == 2 && a < 0) && !(cull == 3 && a > 0);
            }
            if (kept) continue;
            if (i > start) {
                d.first_vertex = 3 * start;
                d.vertex_count = 3 * (i - start);
                volume_draws.push_back(d);
            }
            start = i + 1;
        }
    };
    bool open = false;
    uint32_t volume_start = 0;
    for (const Volume& v : scene.opaque_volumes) {
        if (v.count == 0 || v.first >= tris.size()) continue;
        // The sum is taken in 64 bits so that a huge count cannot wrap round before it is cut to
        // the list's size.
        const uint32_t end = uint32_t(std::min<uint64_t>(uint64_t(v.first) + v.count, tris.size()));
        if (!open) {
            open = true;
            volume_start = v.first;
        }
        const uint32_t instr = bits(v.isp, 29, 3);
        VolumeDraw d;
        d.mode = instr == 0 || v.toggle ? StencilMode::toggle : StencilMode::set;
        runs(v.first, end, d, int32_t(bits(v.isp, 27, 2)));
        if (instr == 1 || instr == 2) {
            VolumeDraw close;
            close.mode = instr == 1 ? StencilMode::include : StencilMode::exclude;
            close.reference = instr == 1 ? 3 : 2;
            close.depth_compare = 7;
            // Both closing passes run from the group's first triangle without winding culls, so
            // they cover what the earlier volumes marked. The clear comes second, or there would
            // be no marks left to apply, and the next group starts afresh.
            runs(volume_start, end, close, 0);
            close.mode = StencilMode::clear;
            runs(volume_start, end, close, 0);
            open = false;
        }
    }
}

}  // namespace naomi2::rend
