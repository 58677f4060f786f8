// Geometry-chip display lists for tests.
#include "tests/support/geometry_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qvtest {

uint32_t bits_of(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

namespace {

// The cast through uint8_t stops sign extension, so the result can be ORed beside other fields: -1
// becomes -127, stored as 0x81.
uint32_t signed_byte(float n) { return uint32_t(uint8_t(int8_t(std::lround(std::clamp(n, -1.0f, 1.0f) * 127)))); }

// The sign is flipped here, so callers pass the vector towards the light: 1 becomes -2047, stored
// as 0x801, and -1 becomes 0x7FF.
uint32_t twelve_bits(float d) {
    long v = std::lround(-d * 2047.0f);
    return uint32_t(std::clamp(v, -2048L, 2047L)) & 0xFFF;
}

}  // namespace

// A record is the kind byte, the payload length in bytes as a little-endian word, then the
// payload. Eight words give the header 01 20 00 00 00 and 37 bytes in all.
void GeometryList::command(const std::vector<uint32_t>& words, uint8_t kind) {
    uint32_t n = uint32_t(words.size() * 4);
    bytes_.push_back(kind);
    for (int k = 0; k < 4; ++k) bytes_.push_back(uint8_t(n >> (8 * k)));
    for (uint32_t w : words)
        for (int k = 0; k < 4; ++k) bytes_.push_back(uint8_t(w >> (8 * k)));
}

// Uses the same framing as command(), but the payload goes in as raw bytes, so its length need not
// be a multiple of 4.
GeometryList& GeometryList::record(uint8_t kind, const std::vector<uint8_t>& payload) {
    uint32_t n = uint32_t(payload.size());
    bytes_.push_back(kind);
    for (int k = 0; k < 4; ++k) bytes_.push_back(uint8_t(n >> (8 * k)));
    bytes_.insert(bytes_.end(), payload.begin(), payload.end());
    return *this;
}

GeometryList& GeometryList::projection(float xs, float xc, float ys, float yc) {
    command({0x300, 0, bits_of(xs), bits_of(xc), bits_of(ys), bits_of(yc), 0, 0});
    return *this;
}

GeometryList& GeometryList::matrix(const float eye[16], float near, float far, uint32_t bytes, float fu,
                                   float fv) {
    // 40 words are the full 160 bytes. All of them are filled at fixed indices first, whatever
    // length was asked for.
    std::vector<uint32_t> w(40, 0);
    w[0] = 0x400;
    w[1] = 15;
    w[2] = 0x7F;
    w[9] = bits_of(fu);
    w[19] = bits_of(fv);
    // Normal matrix: the rotation part, row by row.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) w[size_t(10 + 3 * r + c)] = bits_of(eye[4 * c + r]);
    w[25] = bits_of(near);
    w[38] = bits_of(far);
    // Words 26-37 hold the matrix column by column, three rows each; the bottom row is not stored.
    // Column 3, the translation, lands in words 35-37 as -x, y, -z. The normal matrix above keeps
    // its signs.
    for (int c = 0; c < 4; ++c) {
        w[size_t(26 + 3 * c)] = bits_of(-eye[4 * c]);
        w[size_t(27 + 3 * c)] = bits_of(eye[4 * c + 1]);
        w[size_t(28 + 3 * c)] = bits_of(-eye[4 * c + 2]);
    }
    // Cutting comes last so that the writes above stay in range. The division rounds down: 100
    // bytes leave words 0-24 and drop the near value in word 25. More than 160 bytes pads with
    // zeros.
    w.resize(bytes / 4);
    command(w);
    return *this;
}

GeometryList& GeometryList::identity_matrix(float near) {
    const float id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return matrix(id, near);
}

GeometryList& GeometryList::light_header(uint32_t flags, uint16_t diffuse, uint16_t specular, uint32_t ambient,
                                         uint32_t ambient_offset) {
    // The 0x10 is bit 4 of word 1, which the matrix and both light commands leave clear. The mask
    // keeps `flags` from touching it or the bits above 9.
    command({0x400, 0x10 | (flags & 0x3E0), uint32_t(diffuse) | uint32_t(specular) << 16, ambient, ambient_offset,
             0, 0, 0});
    return *this;
}

GeometryList& GeometryList::directional_light(int slot, uint32_t rgb, float lx, float ly, float lz,
                                              uint32_t flags) {
    // Each 12-bit component is split, the low 4 bits into word 0 and the high 8 into word 2. For L
    // = (0, 0, 1), z is 0x801, so word 0 is 0x100401 and word 2 is 0x80 when `flags` is 0.
    uint32_t x = twelve_bits(lx), y = twelve_bits(ly), z = twelve_bits(lz);
    uint32_t w0 = 0x400 | 1u << 20 | (x & 15) << 16 | (y & 15) << 4 | (z & 15);
    uint32_t w1 = (rgb & 0xFFFFFF) << 8 | uint32_t(slot & 15);
    uint32_t w2 = (x >> 4) << 16 | (y >> 4) << 8 | (z >> 4) | (flags & 15) << 24;
    command({w0, w1, w2, 0, 0, 0, 0, 0});
    return *this;
}

GeometryList& GeometryList::point_light(int slot, uint32_t rgb, const float position[3],
                                        const uint16_t attenuation[4], bool distance_form) {
    // Word 1 has the same layout as for a directional light, but bit 20 of word 0 stays clear.
    // Attenuation terms are packed in pairs, the first of each in the low half; a term of 1.0 is
    // passed as 0x3F80.
    uint32_t w1 = (rgb & 0xFFFFFF) << 8 | uint32_t(slot & 15);
    uint32_t w2 = distance_form ? 1u << 31 : 0;
    command({0x400, w1, w2, bits_of(position[0]), bits_of(position[1]), bits_of(position[2]),
             uint32_t(attenuation[0]) | uint32_t(attenuation[1]) << 16,
             uint32_t(attenuation[2]) | uint32_t(attenuation[3]) << 16});
    return *this;
}

GeometryList& GeometryList::material(uint32_t powers, uint32_t flags, uint32_t base, uint32_t offset) {
    std::vector<uint32_t> w(16, 0);
    w[0] = 0x500;
    w[1] = powers;
    w[2] = flags;
    w[3] = base;
    w[4] = offset;
    command(w);
    return *this;
}

GeometryList& GeometryList::model(uint32_t format, const std::vector<ModelVertex>& vertices, const ModelWords& m) {
    // Masking bits 8-11 of the caller's flags keeps the command number at 7. The header is 8 words
    // and ends with the vertex count.
    std::vector<uint32_t> w = {0x700 | (m.command & ~0xF00u), m.isp, m.tsp, m.tcw, m.tsp1, m.tcw1, format,
                               uint32_t(vertices.size())};
    for (const ModelVertex& v : vertices) {
        // The normal fills bits 0-23, leaving the top byte for flags: fan sets bit 30 and end sets
        // bit 31. A default vertex that ends its strip gives 0x807F0000.
        uint32_t ctrl = signed_byte(v.nx) | signed_byte(v.ny) << 8 | signed_byte(v.nz) << 16;
        if (v.fan) ctrl |= 2u << 29;
        if (v.end) ctrl |= 1u << 31;
        w.insert(w.end(), {ctrl, bits_of(v.x), bits_of(v.y), bits_of(v.z)});
        // With the 4 words already added, a vertex takes 4 words in format 2, 6 in formats 10 and
        // 66, 8 in 74 and 10 in 266. A wrong size here would shift every vertex after the first.
        switch (format) {
        case 10: w.insert(w.end(), {bits_of(v.u), bits_of(v.v)}); break;
        case 66: w.insert(w.end(), {v.argb, 0}); break;
        case 74: w.insert(w.end(), {bits_of(v.u), bits_of(v.v), v.argb, 0}); break;
        case 266: w.insert(w.end(), {bits_of(v.u), bits_of(v.v), 0, 0, 0, 0}); break;
        case 2: break;
        default: w.insert(w.end(), {0, 0}); break;  // some body for unknown formats
        }
    }
    command(w);
    return *this;
}

GeometryList& GeometryList::reset(uint32_t size_word) {
    command({0xE00, 0, 0, size_word, 0, 0, 0, 0});
    return *this;
}

std::vector<ModelVertex> grid_strip(int n, float z, float x0, float y0) {
    std::vector<ModelVertex> out(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        // Integer division moves x on after every second vertex while y alternates: (0,0), (0,1),
        // (1,0), (1,1) from the origin.
        out[size_t(i)].x = x0 + float(i / 2);
        out[size_t(i)].y = y0 + float(i & 1);
        out[size_t(i)].z = z;
    }
    // The guard matters because back() on an empty vector is undefined; n of 0 or less returns an
    // empty strip.
    if (n > 0) out.back().end = true;
    return out;
}

}  // namespace qvtest
