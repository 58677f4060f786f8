#pragma once
// The working state of one picture's widescreen repairs and the steps that
// share it (internal to the renderer).
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "render/widescreen/widescreen.h"

namespace naomi2::rend::wide {

inline constexpr int kWalk[3] = {kOpaque, kPunchThrough, kTranslucent};
inline constexpr int kColumns = 40, kRows = 30, kCells = kColumns * kRows;

// trunc(v / 16) kept within 0..hi; far-off boxes must not overflow the cast.
inline int cell_of(float v, int hi) {
    float c = std::trunc(v / 16.0f);
    if (!(c >= 0)) return 0;
    return c > float(hi) ? hi : int(c);
}

struct Box {
    float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
    bool empty() const { return !(x0 < 1e29f); }
    float w() const { return x1 - x0; }
    float h() const { return y1 - y0; }
    bool spans() const { return x0 <= 0.5f && x1 >= 639.5f; }
    // Touches the left or the right side but not both.
    bool one_side() const { return (x0 <= 0.5f && x1 < 639.5f) || (x1 >= 639.5f && x0 > 0.5f); }
};

enum Mark : uint8_t { kUnmarked = 0, kSeen = 1, kStretched3d = 2, kBackdrop = 3, kLayer = 4 };

struct Picture {
    Scene& s;
    const WideInput& in;
    TextureCache& cache;
    WideState& state;
    const WideSwitches& sw;
    std::FILE* log;
    int32_t M = 0;
    float W = 640;
    // Scratch that keeps its capacity from picture to picture.
    std::vector<Box>& box;
    std::vector<uint8_t>& mark;
    std::vector<uint8_t>& strip;
    std::vector<uint8_t>& kind;  // 0 none, 1 card tile, 2 dark piece
    int covered = 0;
    float picture_depth = 1e30f;
    bool overlay = false, flat = false, full_cover = false, sides_filled = false, gate = false;
    bool card = false;
    float card_colour[3] = {0, 0, 0};  // 0..255
    uint8_t edges_jumpy = 0;

    bool valid(int32_t p) const { return p >= 0 && size_t(p) < s.polygons.size(); }
    bool has_background() const { return in.background < s.polygons.size(); }
    const Polygon& poly(int32_t p) const { return s.polygons[size_t(p)]; }
    bool is_2d(int32_t p) const { return valid(p) && !poly(p).elan; }
    bool vertices_ok(const Triangle& t) const {
        return t.v[0] < s.vertices.size() && t.v[1] < s.vertices.size() && t.v[2] < s.vertices.size();
    }
    Vertex& vx(uint32_t i) { return s.vertices[i]; }
    // The base colour of the first vertex of the background plane's first
    // opaque triangle; false when there is none.
    bool background_colour(float rgb[3]) const;
    const Triangle* background_triangle() const;
    // The polygon's decoded texture; null when missing or empty.
    const DecodedTexture* texture(const Polygon& poly) const;
    uint32_t add_vertex(const Vertex& v, uint8_t m);
    int32_t add_polygon(const Polygon& p, const Box& b = Box{});
    void debug(const char* format, ...) const __attribute__((format(printf, 2, 3)));
};

// TSP blend fields.
inline uint32_t dst_blend(uint32_t tsp) { return (tsp >> 26) & 7; }
inline uint32_t one_zero(uint32_t tsp) { return (tsp & ~(0x3Fu << 26)) | (1u << 29); }

float twice_area(const Vertex& a, const Vertex& b, const Vertex& c);

// The see-through layer drawn alone, with its summed-area table.
struct LayerPicture {
    static constexpr int kW = 640, kH = 480;
    std::vector<float> rgb;   // kW x kH x 3, 0..255
    std::vector<double> sat;  // (kW + 1) x (kH + 1) x 3
    void make_table();
    // Mean colour over columns x0..x1 and rows y0..y1, ends exclusive.
    void mean(int x0, int y0, int x1, int y1, double out[3]) const;
    double grey(int x0, int y0, int x1, int y1) const;
    const float* at(int x, int y) const { return &rgb[(size_t(y) * kW + size_t(x)) * 3]; }
};
using Profile = std::vector<std::array<float, 3>>;  // 600 bins

float oval_radius(const Oval& o, float x, float y);
// Profile bin of an elliptical radius: trunc(r / 2), at most 599.
inline size_t radius_bin(float r) { return r >= 0 && r < 1198.0f ? size_t(r / 2) : r >= 1198.0f ? 599 : 0; }
// Paints the two made textures from the layer picture and the oval.
void paint_made_sides(Picture& p, const LayerPicture& layer, const Oval& oval, const Profile& profile);
// The made polygons that show the made textures, when both exist.
void add_made_sides(Picture& p, const std::vector<int32_t>& layer);
uint32_t made_width(float W);

void polygon_boxes(Picture& p);
void strips_in_pieces(Picture& p);
void first_pass(Picture& p);
void backdrop(Picture& p);
void see_through_tiles(Picture& p);
void flat_and_gate(Picture& p);
void card_analysis(Picture& p);
void carried_edges(Picture& p);
void card_side_panels(Picture& p);
void card_of_3d_figures(Picture& p);

}  // namespace naomi2::rend::wide
