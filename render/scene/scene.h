#pragma once
// The raster-neutral description of one picture: screen-space vertices,
// polygon records that keep the hardware's words, one triangle list per
// hardware list type, modifier volumes and the data for vertex lighting.
// Builders only append, so every array is in submission order.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace naomi2::rend {

// Picture space: x, y in pixels of the 640 x 480 picture (after the picture
// flow's scale step, in output pixels), z the tile accelerator's 1/w
// (larger is nearer), colours as floats 0..1. Uploaded as is by the GPU
// rasters, so the layout is fixed: 13 floats.
struct Vertex {
    float x = 0, y = 0, z = 0;
    float u = 0, v = 0;
    float col[4] = {1, 1, 1, 1};  // base colour R, G, B, A
    float spc[4] = {0, 0, 0, 0};  // offset (specular) colour R, G, B, A
};
static_assert(sizeof(Vertex) == 52);

struct Polygon {
    uint32_t isp = 0;   // ISP/TSP instruction word (sprites: bit 27 inverted)
    uint32_t tsp = 0;
    uint32_t tcw = 0;   // texture control word
    uint32_t tsp1 = 0;  // second volume's TSP word, 0 unless two volumes
    uint32_t tcw1 = 0;  // second volume's texture control word
    // User clip: bits 0-5 first tile column, 6-11 last, 12-16 first tile
    // row, 17-21 last, 28-29 mode.
    uint32_t clip = 0;
    uint8_t list = 0;     // list type 0..4
    uint8_t tex = 0;      // textured
    uint8_t off = 0;      // offset colour in use
    uint8_t gouraud = 0;
    uint8_t shadow = 0;   // affected by modifier volumes
    uint8_t two = 0;      // two volumes
    uint8_t elan = 0;     // made from geometry-chip lists
};

// Three indices into Scene::vertices. depth is the sort key of the rasters:
// the smallest z of the three, or -1e30 when any of them is NaN.
struct Triangle {
    uint32_t v[3] = {0, 0, 0};
    int32_t polygon = -1;
    float depth = 0;
};
static_assert(sizeof(Triangle) == 20);

// One modifier-volume triangle: the three x, then the three y, then z (1/w).
struct VolumeTriangle {
    float x[3] = {0, 0, 0};
    float y[3] = {0, 0, 0};
    float z[3] = {0, 0, 0};
};
static_assert(sizeof(VolumeTriangle) == 36);

struct Volume {
    uint32_t isp = 0;     // header's instruction word; bits 29-31 the volume mode
    uint8_t toggle = 0;   // header's PCW bit 6
    uint32_t first = 0;   // first VolumeTriangle
    uint32_t count = 0;   // number of its triangles
};

// One per vertex when the raster lights vertices itself.
struct VertexLight {
    float x = 0, y = 0, z = 0;     // eye-space position
    float nx = 0, ny = 0, nz = 0;  // normal
    // Index into Scene::light_sets; bit 31: keep the offset colour apart;
    // 0xFFFFFFFF: not lit.
    uint32_t light_set = 0xFFFFFFFFu;
    float power = 0;  // specular power
};
static_assert(sizeof(VertexLight) == 32);

// Projection of eye-space points to the screen (geometry-chip vertices).
struct Projection {
    float x_scale = 0, x_centre = 0, y_scale = 0, y_centre = 0;
};

enum ListType : uint8_t {
    kOpaque = 0,
    kOpaqueVolume = 1,
    kTranslucent = 2,
    kTranslucentVolume = 3,
    kPunchThrough = 4,
};

struct Scene {
    std::vector<Vertex> vertices;
    std::vector<Polygon> polygons;
    // By list type; the parameter stream fills 0, 2 and 4 only.
    std::vector<Triangle> triangles[5];
    std::vector<VolumeTriangle> volume_triangles;
    std::vector<Volume> opaque_volumes;
    std::vector<Volume> translucent_volumes;
    uint8_t lit_on_gpu = 0;  // set by the picture flow before the build
    std::vector<VertexLight> vertex_lights;
    std::vector<float> light_sets;           // raster's form, 336 floats a set
    std::vector<uint8_t> light_set_records;  // the same sets as raw records

    // Empties every list, keeping its capacity. lit_on_gpu stays.
    void clear();
    // Copies list by list into `to`, reusing its storage; lit_on_gpu too.
    void copy_to(Scene& to) const;
    size_t triangle_count() const;
};

}  // namespace naomi2::rend
