#pragma once
// The per-picture work that every GPU raster does the same way before it
// encodes anything: per-picture values from the register block, one Poly
// draw record per polygon, the triangles that survive culling and clipping
// as index ranges, and the modifier volumes in vertex order. It runs on the
// CPU only, so it is tested without a GPU.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "render/renderer.h"
#include "render/scene/scene.h"

namespace naomi2::rend {

struct DecodedTexture;
class TextureCache;

// Poly::flags bits; the shader programs use the same names.
enum PolyFlag : uint32_t {
    F_TEX = 1,
    F_OFFSET = 2,
    F_GOURAUD = 4,
    F_USE_ALPHA = 8,
    F_IGNORE_TEX_A = 16,
    F_BILINEAR = 32,
    F_CLAMP_U = 64,
    F_CLAMP_V = 128,
    F_FLIP_U = 256,
    F_FLIP_V = 512,
    F_COLOR_CLAMP = 1024,
    F_CLIP_OUT = 2048,
};

// Fog and alpha values the fragment stage reads, one per picture.
struct FUni {
    float tab[256];
    float ram[4];   // fog colour for table fog, A = 0
    float vert[4];  // fog colour for vertex fog
    float clamp_min[4];
    float clamp_max[4];
    float density;
    float pt_ref;
    uint32_t clamp_on;
    uint32_t pad;
};
static_assert(sizeof(FUni) == 1104);

// One polygon's draw record. The first 14 words are what the fragment stage
// sees; the rest is for the raster itself.
struct Poly {
    uint32_t flags = 0;
    int32_t shad_instr = 0;
    int32_t fog_ctrl = 0;
    int32_t src_instr = 0;
    int32_t dst_instr = 0;
    int32_t levels = 1;
    int32_t pass = 0;  // 0 opaque, 1 punch-through, 2 translucent; set at draw time
    float lod_bias = 0;
    float tw = 1, th = 1;
    int32_t cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;  // outside clip, target pixels

    const DecodedTexture* texture = nullptr;
    int32_t depth_mode = 0;   // ISP bits 29-31
    int32_t cull_mode = 0;    // ISP bits 27-28
    uint8_t depth_write = 0;  // ISP bit 26 clear
    int32_t clip_mode = 0;    // 0 none, 2 inside, 3 outside
    int32_t clip_left = 0, clip_top = 0, clip_right = 0, clip_bottom = 0;
    uint8_t shadow = 0;
    uint8_t opaque_blend = 0;  // one/zero: written as is
};
static_assert(offsetof(Poly, texture) >= 56 && offsetof(Poly, cy1) == 52);
inline constexpr size_t kPolyFragmentBytes = 56;

// One indexed draw: a run of one polygon's kept triangles.
struct DrawRange {
    uint32_t first = 0;  // first index
    uint32_t count = 0;  // index count
    uint32_t polygon = 0;
};

struct VolumeVertex {
    float x, y, z;
};
static_assert(sizeof(VolumeVertex) == 12);

// Vertex-stage values, one per picture: 2 / width and 2 / height of the
// output (not the supersampled target), a value no shader reads, and the
// soft-highlights flag (1 or 0; set by a raster that lights vertices).
struct VUni {
    float sx = 0, sy = 0;
    float unused = 0;
    float soft = 0;
};

// Stencil bits: 7 may be shadowed, 1 inside parity, 0 inside a volume. The
// numbers are part of a raster's pipeline state key.
enum class StencilMode : uint32_t {
    mark = 0,     // opaque and punch-through polygons record their shadow byte
    none = 1,     // translucent polygons
    toggle = 2,   // volume triangles
    set = 3,      // closing triangles whose toggle flag is clear
    include = 4,  // closing an inclusion volume
    exclude = 5,  // closing an exclusion volume
    clear = 6,    // clearing the parity after a volume
    shadow = 7,   // the shadow pass
};

// One non-indexed draw of the modifier-volume pass over
// GpuPrep::volume_vertices.
struct VolumeDraw {
    StencilMode mode = StencilMode::toggle;
    uint32_t reference = 2;
    int32_t depth_compare = 4;  // 4 greater, 7 always
    uint32_t first_vertex = 0;
    uint32_t vertex_count = 0;
};

// The passes in drawing order, as indices into GpuPrep::ranges.
enum PrepList : int { kPrepOpaque = 0, kPrepPunchThrough = 1, kPrepTranslucent = 2 };

// The supersampling factor for `antialias` on a width x height output:
// 1 below 2, else up to 3 while the target stays within 16384 pixels a side.
int32_t supersample_factor(int32_t antialias, int32_t width, int32_t height);

// Read-back finishing: copies a width x height picture into `out`, forces
// alpha with opaque_output and fills the side columns with fill_sides.
void finish_read_back(uint32_t* out, const uint32_t* picture, int32_t width, int32_t height,
                      const RasterParams& params);

class GpuPrep {
public:
    // Counts pictures for texture ageing.
    uint32_t picture_counter = 0;
    int32_t factor = 1;  // supersampling factor of this picture
    int32_t width = 0, height = 0;                // output size
    int32_t target_width = 0, target_height = 0;  // factor x output
    FUni funi{};
    float cull_threshold = 0;  // compared with twice a triangle's area
    float shadow_factor = 0;
    std::vector<Poly> polys;
    std::vector<Triangle> translucent;  // the sorted copy
    std::vector<uint32_t> indices;
    std::vector<DrawRange> ranges[3];
    std::vector<VolumeVertex> volume_vertices;
    VUni vuni;
    // The volume pass's draws for the scene's opaque volumes, in order.
    std::vector<VolumeDraw> volume_draws;

    // Steps of one picture up to taking a slot: the picture counter and the
    // texture cache's picture, the per-picture values, the Poly records, the
    // sorted translucent copy, culled index ranges and the volume vertices.
    // `factor` comes from supersample_factor, or 1 when the raster cannot
    // supersample this picture.
    void prepare(const Scene& scene, const uint8_t* regs, const uint8_t* vram, TextureCache& textures,
                 int32_t width, int32_t height, const RasterParams& params, int32_t factor);

    // The per-picture values alone (also used by prepare).
    void read_registers(const uint8_t* regs, int32_t scale);
    // Poly for one scene polygon, its texture already looked up (or null).
    Poly make_poly(const Polygon& p, const DecodedTexture* texture, int32_t scale, int32_t x_offset) const;
    // Appends the kept triangles of one list as index ranges.
    void add_list(const Scene& scene, const std::vector<Triangle>& list, int which);
    // True when the triangle is kept.
    bool keep(const Scene& scene, const Triangle& t) const;
    // Fills volume_draws from the scene's opaque volume records.
    void plan_volumes(const Scene& scene);

private:
    std::vector<Triangle> sort_scratch_;
};

// Textures uploaded to a GPU, keyed by the decoded texture's serial, with
// the picture of their last use. A texture decoded again has a new serial,
// so its old upload ages out.
template <class T>
class GpuTextureMap {
public:
    static constexpr size_t kAgeFrom = 2048;  // more than this many: age
    static constexpr uint32_t kAge = 240;     // pictures without use

    struct Entry {
        T texture;
        uint32_t last_use = 0;
    };
    std::unordered_map<uint64_t, Entry> entries;

    // The upload for `serial`, stamped with `picture`; null when none.
    T* find(uint64_t serial, uint32_t picture) {
        auto it = entries.find(serial);
        if (it == entries.end()) return nullptr;
        it->second.last_use = picture;
        return &it->second.texture;
    }
    T& add(uint64_t serial, T texture, uint32_t picture) {
        Entry& e = entries[serial];
        e.texture = std::move(texture);
        e.last_use = picture;
        return e.texture;
    }
    // After a draw: with more than kAgeFrom uploads, releases each one not
    // used in the last kAge pictures through `release`.
    template <class Release>
    void age(uint32_t picture, Release&& release) {
        if (entries.size() <= kAgeFrom) return;
        for (auto it = entries.begin(); it != entries.end();) {
            if (picture - it->second.last_use >= kAge) {
                release(it->second.texture);
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
    }
};

}  // namespace naomi2::rend
