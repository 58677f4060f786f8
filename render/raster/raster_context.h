#pragma once
// Internal to the CPU raster: the per-picture context that the band
// threads share read-only, and the steps that draw into one band.
#include <atomic>
#include <cstdint>
#include <vector>

#include "render/scene/scene.h"
#include "render/texture/texture_cache.h"

namespace naomi2::rend {

inline constexpr int kBandRows = 32;
inline constexpr int kBinParts = 4;

enum RasterList : int { kListOpaque = 0, kListPunchThrough = 1, kListTranslucent = 2 };

// One scene polygon as the pixel pipeline needs it: its modes, and apart
// from them its texture, which one thread looks up while others write the
// modes.
struct PolygonModes {
    bool textured = false, offset = false, gouraud = false;
    bool use_alpha = false, ignore_texture_alpha = false, filtered = false;
    bool clamp_u = false, clamp_v = false, flip_u = false, flip_v = false;
    bool colour_clamp = false;
    uint8_t shading = 0;   // 0 decal, 1 modulate, 2 decal alpha, 3 modulate alpha
    uint8_t fog = 0;       // 0 table, 1 vertex, 2 none, 3 table colour
    uint8_t src_factor = 0, dst_factor = 0;
    int8_t level_bias = 0;
    uint8_t depth_mode = 0, cull = 0;
    bool depth_write = false, shadow = false, punch_through = false, translucent = false;
    bool replace = false;  // one / zero: the colour is written as it is
    uint8_t clip_mode = 0;  // 0 off, 2 draw inside, 3 draw outside
    int32_t clip_x0 = 0, clip_x1 = 0, clip_y0 = 0, clip_y1 = 0;  // pixels, ends exclusive
};

struct RasterPolygon : PolygonModes {
    const DecodedTexture* texture = nullptr;
};

// The host runs the sixteen-lane steps (raster_wide16.cpp).
bool host_has_lanes16();

struct RasterContext {
    const Scene* scene = nullptr;
    const uint8_t* regs = nullptr;
    uint32_t* frame = nullptr;
    int32_t width = 0, height = 0;
    bool volumes = true;
    // What each band does to its own pixels before and after drawing them
    // (the picture's border, its side columns and its alpha), so that
    // every pass over a band's rows runs while they are in its thread's
    // cache: RasterParams' fill_border, fill_sides and opaque_output.
    bool fill_border = false, fill_sides = false, opaque = false;
    uint32_t border = 0;
    int32_t side_left = 0, side_right = 0;  // side columns: [0, left) and [right, width)
    float min_area = 0;
    float fog_density = 0;
    float fog_table[128][2] = {};
    float table_fog[3] = {}, vertex_fog[3] = {};
    float clamp_max[4] = {}, clamp_min[4] = {};
    bool clamp_on = false;
    uint32_t punch_reference = 0;
    float shadow_scale = 0;
    // Every pixel through draw_span's one-pixel way: the reference the
    // tests hold the quick ways to.
    bool one_by_one = false;
    // Pixels eight at a time (AVX2 hosts only): the picture set-up turns it
    // on where the host has it; tests turn it off to hold it to four.
    bool wide_lanes = false;
    // With them, sixteen at a time where the host has AVX-512; tests turn
    // it off to hold it to eight.
    bool sixteen_lanes = host_has_lanes16();
    // Rows a step for a triangle's spans, as wide as the lanes.
    int span_step() const { return wide_lanes ? (sixteen_lanes ? 8 : 4) : 2; }
    std::vector<RasterPolygon> polygons;
    std::vector<const DecodedTexture*> textures;  // per polygon, looked up apart from the modes
    std::vector<Triangle> sorted;  // the translucent list, farthest first
    std::vector<Triangle> sort_scratch;
    // Per list, per part of the list, per band: triangle indices. The
    // opaque and punch-through lists are binned in kBinParts runs of
    // triangles by as many threads; a band draws the parts in order.
    std::vector<std::vector<uint32_t>> bins[3][kBinParts];
    std::vector<size_t> filled[3][kBinParts];  // per band, while bin_list fills a part
    // Set by the band threads' picture while the translucent list is still
    // being sorted and binned: a band draws its other lists first and
    // waits for this before its translucent ones.
    const std::atomic<bool>* translucent_ready = nullptr;
    std::vector<int> band_order;                 // bands, the busiest first
    std::vector<size_t> band_load;               // opaque and punch-through triangles binned into each band
    // What the threads take in turn: bands, and at the end halves and
    // quarters of the last ones, so that no thread is left with a whole
    // band to draw while the others wait.
    struct Piece {
        int band;
        int32_t c0, c1;
    };
    std::vector<Piece> pieces;
};

// The rows r0 to r1 - 1 (of columns c0 to c1 - 1) that one thread draws,
// with their depth and stencil: the band's own, row r at (r - r0) * width,
// so that they stay in the thread's cache and never go out to memory.
struct Band {
    int32_t r0 = 0, r1 = 0, c0 = 0, c1 = 0;
    float* depth = nullptr;
    uint8_t* stencil = nullptr;

    size_t at(const RasterContext& c, int32_t row) const {
        return static_cast<size_t>(row - r0) * static_cast<size_t>(c.width);
    }
};

// Fills the register-block values of the context.
void read_raster_registers(RasterContext& c, const uint8_t* regs, int32_t scale);
// The modes of one scene polygon (its texture is looked up apart).
PolygonModes raster_polygon(const Polygon& p, int32_t width, int32_t height, int32_t scale,
                             int32_t x_offset);

void raster_band(const RasterContext& c, int band, int32_t c0, int32_t c1);
void raster_triangle(const RasterContext& c, const Band& band, const Triangle& t, int list);
void raster_volume_triangle(const RasterContext& c, const Band& band, const VolumeTriangle& t, bool set_not_toggle,
                            int cull, bool closing, int closing_mode);
// The host runs the eight-lane steps (raster_wide.cpp).
bool host_has_wide_lanes();
// Volumes and shadow of the band's rows.
void raster_volumes(const RasterContext& c, const Band& band);

}  // namespace naomi2::rend
