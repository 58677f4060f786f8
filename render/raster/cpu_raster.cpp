// The CPU raster's picture: set-up from the register block, one polygon
// record per scene polygon with its texture, the depth sort of the
// translucent list, binning into 32-row bands and the band threads.
#include "render/raster/cpu_raster.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include <immintrin.h>

#include "render/raster/depth_sort.h"
#include "render/scene/picture_steps.h"
#include "render/raster/raster_context.h"
#include "render/raster/raster_edges.h"
#include "render/texture/texture_cache.h"
#include "render/worker_pool.h"

namespace naomi2::rend {

namespace {

void rgb_of(uint32_t word, float* out) {
    out[0] = static_cast<float>(word >> 16 & 255) / 255.0f;
    out[1] = static_cast<float>(word >> 8 & 255) / 255.0f;
    out[2] = static_cast<float>(word & 255) / 255.0f;
}

// The picture's context, kept by the thread that calls the raster.
struct RasterBuffers {
    RasterContext context;
};

// A band's depth and stencil, kept by each thread that draws bands.
struct BandBuffers {
    std::vector<float> depth;
    std::vector<uint8_t> stencil;
};

// Left out of every band: off the picture, behind the eye or not finite.
bool left_out(const Scene& s, const Triangle& t, int32_t width, int32_t height) {
    if (t.polygon < 0 || static_cast<size_t>(t.polygon) >= s.polygons.size()) return true;
    for (uint32_t i : t.v)
        if (i >= s.vertices.size()) return true;
    float x_lo = INFINITY, x_hi = -INFINITY, y_lo = INFINITY, y_hi = -INFINITY;
    for (uint32_t i : t.v) {
        const Vertex& v = s.vertices[i];
        if (!(v.z > 0)) return true;
        // As the GPU rasters: x as far as 1e25, y anywhere finite.
        if (!(std::fabs(v.x) < 1e25f) || !std::isfinite(v.y)) return true;
        x_lo = std::min(x_lo, v.x);
        x_hi = std::max(x_hi, v.x);
        y_lo = std::min(y_lo, v.y);
        y_hi = std::max(y_hi, v.y);
    }
    return y_hi < 0 || y_lo >= static_cast<float>(height) || x_hi < 0 || x_lo >= static_cast<float>(width);
}

// Triangles begin to end of a list into their bins of one part, over what
// the bins held before: as with the polygon records, an index is written
// only where it changes (bins stay much the same from picture to picture).
void bin_list(RasterContext& c, int list, int part, const std::vector<Triangle>& triangles, size_t begin,
              size_t end) {
    auto& bins = c.bins[list][part];
    const int32_t bands = static_cast<int32_t>(bins.size());
    auto& filled = c.filled[list][part];
    filled.assign(bins.size(), 0);
    for (size_t i = begin; i < end; ++i) {
        const Triangle& t = triangles[i];
        if (left_out(*c.scene, t, c.width, c.height)) continue;
        float y_lo = INFINITY, y_hi = -INFINITY;
        for (uint32_t k : t.v) {
            y_lo = std::min(y_lo, c.scene->vertices[k].y);
            y_hi = std::max(y_hi, c.scene->vertices[k].y);
        }
        const int32_t first = std::max(0, floor_pixel(y_lo) / kBandRows);
        const int32_t last = std::min(bands - 1, ceil_pixel(y_hi) / kBandRows);
        for (int32_t b = first; b <= last; ++b) {
            std::vector<uint32_t>& bin = bins[static_cast<size_t>(b)];
            const uint32_t index = static_cast<uint32_t>(i);
            size_t& n = filled[static_cast<size_t>(b)];
            if (n == bin.size())
                bin.push_back(index);
            else if (bin[n] != index)
                bin[n] = index;
            ++n;
        }
    }
    for (size_t b = 0; b < bins.size(); ++b) bins[b].resize(filled[b]);
}

// Part `part` of kBinParts of a list of n triangles, as [begin, end).
std::pair<size_t, size_t> part_of(size_t n, int part) {
    return {n * static_cast<size_t>(part) / kBinParts, n * static_cast<size_t>(part + 1) / kBinParts};
}

// A band's triangles of one list. A band takes only some of a list's
// triangles, so each one's record, corners and polygon are far from the
// last one's: they are fetched ahead, the triangle eight on and the
// corners and polygon of the one four on.
void draw_bin(const RasterContext& c, const Band& band, const std::vector<uint32_t>& bin,
              const std::vector<Triangle>& triangles, int list) {
    const Scene& s = *c.scene;
    const size_t n = bin.size();
    for (size_t k = 0; k < n; ++k) {
        if (k + 8 < n) __builtin_prefetch(&triangles[bin[k + 8]]);
        if (k + 4 < n) {
            const Triangle& ahead = triangles[bin[k + 4]];
            for (uint32_t v : ahead.v)
                if (v < s.vertices.size()) __builtin_prefetch(&s.vertices[v]);
            if (ahead.polygon >= 0 && static_cast<size_t>(ahead.polygon) < c.polygons.size())
                __builtin_prefetch(&c.polygons[static_cast<size_t>(ahead.polygon)]);
        }
        raster_triangle(c, band, triangles[bin[k]], list);
    }
}

// A short spin, then asleep: a thread that gives its core away with yield
// on a busy machine may not get it back for a whole time slice.
void wait_for(const std::atomic<bool>& flag) {
    for (int spin = 0; spin < 2000 && !flag.load(std::memory_order_acquire); ++spin) _mm_pause();
    while (!flag.load(std::memory_order_acquire)) flag.wait(false, std::memory_order_acquire);
}

// The polygons' modes and textures are written only where they change:
// every band thread read them in the picture before, and a write must
// first take the line back from all of their caches, which on four threads
// cost the mode parts more than working the modes out. Bytes are compared,
// so the records must have no padding.
static_assert(sizeof(PolygonModes) == 24 + 4 * sizeof(int32_t), "PolygonModes must stay without padding");
template <typename T>
void store_if_changed(T& to, const T& value) {
    if (std::memcmp(&to, &value, sizeof(T)) != 0) to = value;
}

// Every polygon's texture into c.textures. A run of polygons with the
// same texture word and TSP size bits takes its first one's texture:
// within a picture the cache gives them the same record, and a look-up
// costs far more than the compare (translucent and opaque polygons of one
// model share textures but not TSP words).
void look_up_textures(RasterContext& c, TextureCache& textures, const uint8_t* vram, const uint8_t* regs) {
    const std::vector<Polygon>& polygons = c.scene->polygons;
    const DecodedTexture* last = nullptr;
    uint32_t last_tcw = 0, last_tsp = 0;
    for (size_t i = 0; i < polygons.size(); ++i) {
        const Polygon& p = polygons[i];
        if (p.tex == 0) {
            store_if_changed(c.textures[i], static_cast<const DecodedTexture*>(nullptr));
            continue;
        }
        const uint32_t tsp = p.tsp & kTextureTspBits;
        if (!last || p.tcw != last_tcw || tsp != last_tsp) {
            last = textures.decode(p.tcw, p.tsp, vram, regs);
            last_tcw = p.tcw;
            last_tsp = tsp;
        }
        store_if_changed(c.textures[i], last);
    }
}

// Columns c0 to c1 - 1 of the band's rows of the frame set to `value`,
// four pixels a store.
void fill_rows(const RasterContext& c, const Band& band, int32_t c0, int32_t c1, uint32_t value) {
    if (c1 <= c0) return;
    const __m128i v = _mm_set1_epi32(static_cast<int>(value));
    for (int32_t row = band.r0; row < band.r1; ++row) {
        uint32_t* p = c.frame + static_cast<size_t>(row) * static_cast<size_t>(c.width);
        int32_t col = c0;
        for (; col + 4 <= c1; col += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + col), v);
        for (; col < c1; ++col) p[col] = value;
    }
}

// The band's columns of its rows of the frame with alpha 255.
void make_rows_opaque(const RasterContext& c, const Band& band) {
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (int32_t row = band.r0; row < band.r1; ++row) {
        uint32_t* p = c.frame + static_cast<size_t>(row) * static_cast<size_t>(c.width);
        int32_t col = band.c0;
        for (; col + 4 <= band.c1; col += 4) {
            __m128i* at = reinterpret_cast<__m128i*>(p + col);
            _mm_storeu_si128(at, _mm_or_si128(_mm_loadu_si128(at), alpha));
        }
        for (; col < band.c1; ++col) p[col] |= 0xFF000000u;
    }
}

// A band in `parts` pieces of columns, cut at cache lines (16 pixels);
// none empty, so a narrow band may have fewer.
void cut_band(std::vector<RasterContext::Piece>& pieces, int band, int32_t width, int parts) {
    int32_t c0 = 0;
    for (int k = 1; k <= parts; ++k) {
        const int32_t c1 = k == parts ? width : width * k / parts / 16 * 16;
        if (c1 > c0) {
            pieces.push_back({band, c0, c1});
            c0 = c1;
        }
    }
}

}  // namespace

void read_raster_registers(RasterContext& c, const uint8_t* regs, int32_t scale) {
    c.regs = regs;
    c.shadow_scale = static_cast<float>(reg32(regs, 0x74) & 0xFF) / 256.0f;
    float area;
    std::memcpy(&area, regs + 0x78, 4);
    c.min_area = std::isnan(area) ? 0.0f : std::fabs(area) * static_cast<float>(scale) * static_cast<float>(scale);
    rgb_of(reg32(regs, 0xB0), c.table_fog);
    rgb_of(reg32(regs, 0xB4), c.vertex_fog);
    const uint32_t density = reg32(regs, 0xB8);
    c.fog_density = static_cast<float>(density >> 8 & 255) / 128.0f *
                    std::ldexp(1.0f, static_cast<int8_t>(density & 255));
    const uint32_t hi = reg32(regs, 0xBC), lo = reg32(regs, 0xC0);
    rgb_of(hi, c.clamp_max);
    rgb_of(lo, c.clamp_min);
    c.clamp_max[3] = static_cast<float>(hi >> 24) / 255.0f;
    c.clamp_min[3] = static_cast<float>(lo >> 24) / 255.0f;
    c.clamp_on = !(hi == 0xFFFFFFFFu && lo == 0);
    c.punch_reference = reg32(regs, 0x11C) & 0xFF;
    for (int i = 0; i < 128; ++i) {
        const uint32_t e = reg32(regs, 0x200 + 4 * i);
        c.fog_table[i][0] = static_cast<float>(e >> 8 & 255) / 255.0f;
        c.fog_table[i][1] = static_cast<float>(e & 255) / 255.0f;
    }
}

PolygonModes raster_polygon(const Polygon& p, int32_t width, int32_t height, int32_t scale, int32_t x_offset) {
    static constexpr int8_t kBias[16] = {0, -4, -2, -1};
    PolygonModes r;
    const uint32_t tsp = p.tsp, isp = p.isp;
    r.textured = p.tex != 0;
    r.offset = p.off != 0;
    r.gouraud = p.gouraud != 0;
    r.use_alpha = tsp >> 20 & 1;
    r.ignore_texture_alpha = tsp >> 19 & 1;
    r.filtered = (tsp >> 13 & 3) != 0;
    r.clamp_u = tsp >> 16 & 1;
    r.clamp_v = tsp >> 15 & 1;
    r.flip_u = tsp >> 18 & 1;
    r.flip_v = tsp >> 17 & 1;
    r.colour_clamp = tsp >> 21 & 1;
    r.shading = tsp >> 6 & 3;
    r.fog = tsp >> 22 & 3;
    r.src_factor = tsp >> 29 & 7;
    r.dst_factor = tsp >> 26 & 7;
    r.level_bias = kBias[tsp >> 8 & 15];
    r.depth_mode = isp >> 29 & 7;
    r.cull = isp >> 27 & 3;
    r.depth_write = !(isp >> 26 & 1);
    r.shadow = p.shadow != 0;
    r.punch_through = p.list == kPunchThrough;
    r.translucent = p.list == kTranslucent;
    r.replace = r.src_factor == 1 && r.dst_factor == 0;

    const uint32_t clip = p.clip;
    int32_t x0 = static_cast<int32_t>(clip & 63) * 32, x1 = static_cast<int32_t>(clip >> 6 & 63) * 32 + 32;
    int32_t y0 = static_cast<int32_t>(clip >> 12 & 31) * 32, y1 = static_cast<int32_t>(clip >> 17 & 31) * 32 + 32;
    const uint32_t mode = clip >> 28 & 3;
    r.clip_mode = mode < 2 ? 0 : static_cast<uint8_t>(mode);
    // Drawing inside a rectangle round the whole 640-column picture is no
    // clip; drawing outside it stays as it is (nothing inside the picture).
    if (r.clip_mode == 2 && x0 == 0 && y0 == 0 && x1 >= width / scale - 2 * x_offset && y1 >= height / scale)
        r.clip_mode = 0;
    r.clip_x0 = scale * (x0 + x_offset);
    r.clip_x1 = scale * (x1 + x_offset);
    r.clip_y0 = scale * y0;
    r.clip_y1 = scale * y1;
    return r;
}

void raster_band(const RasterContext& c, int index, int32_t c0, int32_t c1) {
    thread_local BandBuffers buffers;
    Band band;
    band.r0 = index * kBandRows;
    band.r1 = std::min(band.r0 + kBandRows, c.height);
    band.c0 = std::max(c0, 0);
    band.c1 = std::min(c1, c.width);
    // Depth and stencil start every band cleared, as the GPU rasters
    // clear theirs: a picture's depths never depend on the one before it.
    // A piece of a band clears its own columns only, the only ones it
    // reads or writes.
    const size_t rows = static_cast<size_t>(band.r1 - band.r0), width = static_cast<size_t>(c.width);
    const size_t count = rows * width;
    if (buffers.depth.size() < count) {
        buffers.depth.resize(count);
        buffers.stencil.resize(count);
    }
    if (band.c0 == 0 && band.c1 == c.width) {
        std::fill_n(buffers.depth.data(), count, 0.0f);
        std::fill_n(buffers.stencil.data(), count, uint8_t{0});
    } else if (band.c1 > band.c0) {
        const size_t columns = static_cast<size_t>(band.c1 - band.c0);
        for (size_t r = 0; r < rows; ++r) {
            std::fill_n(buffers.depth.data() + r * width + static_cast<size_t>(band.c0), columns, 0.0f);
            std::fill_n(buffers.stencil.data() + r * width + static_cast<size_t>(band.c0), columns, uint8_t{0});
        }
    }
    band.depth = buffers.depth.data();
    band.stencil = buffers.stencil.data();
    if (c.fill_border) fill_rows(c, band, band.c0, band.c1, c.border);
    const Scene& s = *c.scene;
    const size_t b = static_cast<size_t>(index);
    for (int part = 0; part < kBinParts; ++part)
        draw_bin(c, band, c.bins[kListOpaque][part][b], s.triangles[kOpaque], kListOpaque);
    for (int part = 0; part < kBinParts; ++part)
        draw_bin(c, band, c.bins[kListPunchThrough][part][b], s.triangles[kPunchThrough], kListPunchThrough);
    if (c.volumes && !s.opaque_volumes.empty()) raster_volumes(c, band);
    if (c.translucent_ready) wait_for(*c.translucent_ready);
    draw_bin(c, band, c.bins[kListTranslucent][0][b], c.sorted, kListTranslucent);
    if (c.fill_sides) {
        const uint32_t fill = c.border | (c.opaque ? 0xFF000000u : 0u);
        fill_rows(c, band, band.c0, std::min(band.c1, c.side_left), fill);
        fill_rows(c, band, std::max(band.c0, std::max(c.side_left, c.side_right)), band.c1, fill);
    }
    if (c.opaque) make_rows_opaque(c, band);
}

void cpu_raster_picture(const Scene& scene, const uint8_t* regs, const uint8_t* vram, TextureCache& textures,
                        uint32_t* pixels, uint32_t width, uint32_t height, const RasterParams& params) {
    thread_local RasterBuffers buffers;
    RasterContext& c = buffers.context;
    const int32_t scale = std::max(params.scale, 1);
    c.scene = &scene;
    c.frame = pixels;
    c.width = static_cast<int32_t>(width);
    c.height = static_cast<int32_t>(height);
    c.volumes = params.volumes != 0;
    c.fill_border = params.fill_border != 0;
    c.fill_sides = params.fill_sides != 0;
    c.opaque = params.opaque_output != 0;
    c.border = params.border_colour;
    // As the GPU rasters' read-back: the picture's 640 columns from
    // x_offset on, scaled, and the sides past them.
    const int64_t left = int64_t(params.x_offset) * scale, right = (int64_t(params.x_offset) + 640) * scale;
    c.side_left = static_cast<int32_t>(std::clamp<int64_t>(left, 0, c.width));
    c.side_right = static_cast<int32_t>(std::clamp<int64_t>(right, 0, c.width));
    c.translucent_ready = nullptr;
    read_raster_registers(c, regs, scale);
    static const bool wide = host_has_wide_lanes();
    c.wide_lanes = wide;

    textures.begin_picture();
    const int bands = (c.height + kBandRows - 1) / kBandRows;
    for (int list = 0; list < 3; ++list)
        for (int part = 0; part < kBinParts; ++part) {
            auto& bins = c.bins[list][part];
            bins.resize(static_cast<size_t>(bands));
            // bin_list fills all others over their last picture's contents.
            if (list == kListTranslucent && part > 0)
                for (auto& bin : bins) bin.clear();
        }
    // The steps before the bands touch nothing in common: the texture
    // look-ups (the texture cache is used from this one step only), the
    // translucent sort and bins, and each part's opaque and punch-through
    // bins and polygon modes. The longest ones come first, so that they
    // start first. The look-ups go to an array of their own, which the mode
    // parts copy into their polygons once it is done: were the look-ups
    // written into the polygons, the step would fight the mode parts for
    // every cache line of them.
    c.polygons.resize(scene.polygons.size());
    c.textures.resize(scene.polygons.size());
    constexpr int kTranslucentStep = 1;
    std::atomic<bool> looked_up{false};
    auto prepare = [&](int step) {
        if (step == 0) {
            look_up_textures(c, textures, vram, regs);
            looked_up.store(true, std::memory_order_release);
            looked_up.notify_all();
        } else if (step == kTranslucentStep) {
            c.sorted = scene.triangles[kTranslucent];
            sort_by_depth(c.sorted, c.sort_scratch);
            bin_list(c, kListTranslucent, 0, c.sorted, 0, c.sorted.size());
        } else if (step < 2 + kBinParts) {
            const int part = step - 2;
            for (int list : {kListOpaque, kListPunchThrough}) {
                const auto& triangles = scene.triangles[list == kListOpaque ? kOpaque : kPunchThrough];
                const auto [begin, end] = part_of(triangles.size(), part);
                bin_list(c, list, part, triangles, begin, end);
            }
        } else {
            const auto [begin, end] = part_of(scene.polygons.size(), step - 2 - kBinParts);
            for (size_t i = begin; i < end; ++i)
                store_if_changed(static_cast<PolygonModes&>(c.polygons[i]),
                                 raster_polygon(scene.polygons[i], c.width, c.height, scale, params.x_offset));
            // The look-ups are taken first, by a thread that has started.
            wait_for(looked_up);
            for (size_t i = begin; i < end; ++i) store_if_changed(c.polygons[i].texture, c.textures[i]);
        }
    };
    constexpr int kSteps = 2 + 2 * kBinParts;

    if (params.threads > 1) {
        // The busiest bands first, so that no thread is left with a heavy
        // band at the end while the others wait (the order is made by the
        // thread that ends the last step but the translucent one, which
        // the bands wait for only when they come to that list); the pool's
        // threads live from picture to picture and the calling thread
        // draws too.
        c.band_order.resize(static_cast<size_t>(bands));
        c.band_load.resize(static_cast<size_t>(bands));
        auto order_bands = [&] {
            for (int b = 0; b < bands; ++b) {
                const size_t i = static_cast<size_t>(b);
                c.band_order[i] = b;
                c.band_load[i] = 0;
                for (int list : {kListOpaque, kListPunchThrough})
                    for (const auto& part : c.bins[list]) c.band_load[i] += part[i].size();
            }
            std::stable_sort(c.band_order.begin(), c.band_order.end(), [&](int x, int y) {
                return c.band_load[static_cast<size_t>(x)] > c.band_load[static_cast<size_t>(y)];
            });
            // The last band of each thread is cut in halves: a thread that
            // ends early takes another piece, and the last pieces, which
            // others may wait for, are short (a thread on a core the host
            // runs slower takes one as well). Not finer: each piece walks
            // its band's whole bins, and quarters cost more in that than
            // they saved in waiting.
            const int halved = std::min(bands, static_cast<int>(params.threads));
            c.pieces.clear();
            for (int i = 0; i < bands; ++i) {
                const int b = c.band_order[static_cast<size_t>(i)];
                cut_band(c.pieces, b, c.width, i >= bands - halved ? 2 : 1);
            }
        };
        // One piece per asked thread, each taking steps, then bands, until
        // none is left: never more than `threads` draw, however big the
        // pool. A piece waits for the steps only while other pieces run
        // them, so it never waits on a thread that has not started.
        std::atomic<int> next_step{0}, steps_done{0};
        std::atomic<size_t> next{0};
        std::atomic<bool> ready{false}, translucent{false};
        c.translucent_ready = &translucent;
        WorkerPool::current().run(
            params.threads, static_cast<uint64_t>(params.threads),
            [&](uint64_t, uint64_t) {
                for (int step = next_step.fetch_add(1); step < kSteps; step = next_step.fetch_add(1)) {
                    prepare(step);
                    if (step == kTranslucentStep) {
                        translucent.store(true, std::memory_order_release);
                        translucent.notify_all();
                    } else if (steps_done.fetch_add(1, std::memory_order_acq_rel) == kSteps - 2) {
                        order_bands();
                        ready.store(true, std::memory_order_release);
                        ready.notify_all();
                    }
                }
                wait_for(ready);
                for (size_t i = next.fetch_add(1); i < c.pieces.size(); i = next.fetch_add(1)) {
                    const RasterContext::Piece& piece = c.pieces[i];
                    raster_band(c, piece.band, piece.c0, piece.c1);
                }
            },
            params.threads);
        c.translucent_ready = nullptr;
    } else {
        for (int step = 0; step < kSteps; ++step) prepare(step);
        for (int b = 0; b < bands; ++b) raster_band(c, b, 0, c.width);
    }
}

}  // namespace naomi2::rend
