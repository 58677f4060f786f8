#pragma once
// Builder of geometry-chip display lists for tests: each command becomes a
// command-stream record of kind 1, as the board captures them.
#include <cstdint>
#include <vector>

namespace qvtest {

struct ModelVertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 1;  // stored as signed bytes
    float u = 0, v = 0;
    uint32_t argb = 0xFFFFFFFFu;  // formats 66 and 74
    bool end = false;             // the strip ends after this vertex
    bool fan = false;
};

struct ModelWords {
    uint32_t command = 0;  // flag bits of the command word (bits 0-7, 24-26)
    uint32_t isp = 0, tsp = 0, tcw = 0, tsp1 = 0, tcw1 = 0;
};

class GeometryList {
public:
    // Command 3.
    GeometryList& projection(float x_scale, float x_centre, float y_scale, float y_centre);
    // Command 4 with words 1 = 15, 2 = 0x7F: eye is the column-major eye-space
    // matrix the chip should end with (the list carries it with x and z
    // negated); the normal matrix is its rotation. bytes < 160 makes it short.
    GeometryList& matrix(const float eye[16], float near = 0.001f, float far = 100000.0f,
                         uint32_t bytes = 160, float fixed_u = 0, float fixed_v = 0);
    GeometryList& identity_matrix(float near = 0.001f);
    // Command 4 as the light-set header: flags are word 1 bits 5-9.
    GeometryList& light_header(uint32_t flags, uint16_t diffuse_mask, uint16_t specular_mask,
                               uint32_t ambient_rgb = 0, uint32_t ambient_offset_rgb = 0);
    // Command 4 as a directional light in a slot: colour 0xRRGGBB, the light
    // vector L (towards the light), word 2 bits 24-27 flags.
    GeometryList& directional_light(int slot, uint32_t rgb, float lx, float ly, float lz, uint32_t flags = 0);
    // Command 4 as a point light at an eye-space place; the four
    // attenuation terms are the upper 16 bits of their floats.
    GeometryList& point_light(int slot, uint32_t rgb, const float position[3], const uint16_t attenuation[4],
                              bool distance_form = false);
    // Command 5.
    GeometryList& material(uint32_t powers, uint32_t flags, uint32_t base_argb, uint32_t offset_argb);
    // Command 7.
    GeometryList& model(uint32_t format, const std::vector<ModelVertex>& vertices, const ModelWords& words = {});
    // Command 14.
    GeometryList& reset(uint32_t size_word = 256);
    // A record of another kind (0: tile-accelerator parameters, 3: state reset).
    GeometryList& record(uint8_t kind, const std::vector<uint8_t>& payload);

    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    void command(const std::vector<uint32_t>& words, uint8_t kind = 1);
    std::vector<uint8_t> bytes_;
};

uint32_t bits_of(float f);
// A strip of n vertices on a square grid at depth z, 1 wide: two rows.
std::vector<ModelVertex> grid_strip(int n, float z, float x0 = 0, float y0 = 0);

}  // namespace qvtest
