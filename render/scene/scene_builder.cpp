// The tile-accelerator parameter parser of the scene builder: headers,
// vertices of every layout, strips, sprites and modifier volumes.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "render/scene/scene_builder.h"

namespace naomi2::rend {

namespace {

// Decodes a stream of 32-byte units into the scene's vertices, polygons, triangles and volumes.
// unit() joins the halves of 64-byte parameters in half_ and picks the handler by the top three
// bits of the first word. Headers set the current state (polygon_, layout_, sprite_, volume_), and
// the vertices that follow are read under it and gathered as indices in *strip_. emit_strip()
// turns those into triangles, so it has to run before a header or list end changes polygon_.
// charge() counts what is added and ends the work once capacity is passed.
uint32_t word(const uint8_t* p, int i) {
    uint32_t v;
    std::memcpy(&v, p + 4 * i, 4);
    return v;
}

float fword(const uint8_t* p, int i) { return std::bit_cast<float>(word(p, i)); }

// Colour components: clamped to 0..1, NaN read as 1.
float unit_clamp(float f) { return std::isnan(f) ? 1.0f : std::clamp(f, 0.0f, 1.0f); }

// Four floats A, R, G, B from word i on, into R, G, B, A.
void argb_floats(const uint8_t* p, int i, float* out) {
    out[3] = unit_clamp(fword(p, i));
    out[0] = unit_clamp(fword(p, i + 1));
    out[1] = unit_clamp(fword(p, i + 2));
    out[2] = unit_clamp(fword(p, i + 3));
}

void packed(uint32_t argb, float* out) {
    out[0] = float((argb >> 16) & 0xFF) / 255.0f;
    out[1] = float((argb >> 8) & 0xFF) / 255.0f;
    out[2] = float(argb & 0xFF) / 255.0f;
    out[3] = float(argb >> 24) / 255.0f;
}

// k = floor(clamp(i, 0, 1) * 255) / 256 times the face colour's RGB, with
// its alpha.
void intensity(float i, const float* face, float* out) {
    // An intensity of 0.5 gives 127 / 256. Full intensity gives 255 / 256, so the result stays
    // just below the face colour.
    float k = std::isnan(i) ? 255.0f / 256.0f : std::floor(std::clamp(i, 0.0f, 1.0f) * 255.0f) / 256.0f;
    for (int c = 0; c < 3; ++c) out[c] = k * face[c];
    out[3] = face[3];
}

// 16-bit texture coordinates: each half becomes the top half of a float.
void uv16(uint32_t w, Vertex& v) {
    // The lost low half only costs mantissa bits: 0x3F803F00 gives u = 1.0 and v = 0.5.
    v.u = std::bit_cast<float>(w & 0xFFFF0000u);
    v.v = std::bit_cast<float>(w << 16);
}

// Layout of a polygon's vertices by its PCW, -1 when unsupported (two
// volumes with floating colour).
int vertex_layout(uint32_t pcw) {
    bool tex = pcw & 8, two = pcw & 0x40, uv = pcw & 1;
    uint32_t colour = (pcw >> 4) & 3;
    // Colour types 2 and 3 share a layout; they differ only in the header, where type 2 brings a
    // new face colour and type 3 keeps the last one.
    int kind = colour == 0 ? 0 : colour == 1 ? 1 : 2;  // packed, floating, intensity
    if (!tex) {
        static constexpr int one[3] = {0, 1, 2}, both[3] = {9, -1, 10};
        return two ? both[kind] : one[kind];
    }
    static constexpr int one[3] = {3, 5, 7}, both[3] = {11, -1, 13};
    int base = two ? both[kind] : one[kind];
    // The layout after each textured one is its twin with 16-bit coordinates. A pcw of 0x29 is
    // textured, intensity, 16-bit: 7 + 1 = 8.
    return base < 0 ? -1 : base + int(uv);
}

bool layout_is_64_bytes(int layout) {
    // For layouts 11 to 14 vertex() reads only the first eight words, but the second half must
    // still be collected, or unit() would take it for a new parameter.
    return layout == 5 || layout == 6 || (layout >= 11 && layout <= 14);
}

// The words and PCW bits every polygon and sprite header gives.
Polygon header_polygon(const uint8_t* p, uint32_t pcw, uint32_t clip, int32_t list) {
    Polygon poly;
    poly.isp = word(p, 1);
    poly.tsp = word(p, 2);
    poly.tcw = word(p, 3);
    poly.clip = clip;
    poly.list = uint8_t(list);
    poly.tex = (pcw >> 3) & 1;
    poly.off = (pcw >> 2) & 1;
    poly.gouraud = (pcw >> 1) & 1;
    poly.shadow = (pcw >> 7) & 1;
    return poly;
}

float depth_key(const Vertex& a, const Vertex& b, const Vertex& c) {
    // Tested first because std::min with a NaN gives a result that depends on the argument order.
    if (std::isnan(a.z) || std::isnan(b.z) || std::isnan(c.z)) return -1e30f;
    return std::min({a.z, b.z, c.z});
}

// Tiles of 32 pixels a triangle's box covers, within the 64 by 32 tiles
// the tile clip can name.
uint64_t tiles_covered(const float* x, const float* y, int n) {
    float lo_x = x[0], hi_x = x[0], lo_y = y[0], hi_y = y[0];
    for (int i = 1; i < n; ++i) {
        lo_x = std::min(lo_x, x[i]), hi_x = std::max(hi_x, x[i]);
        lo_y = std::min(lo_y, y[i]), hi_y = std::max(hi_y, y[i]);
    }
    auto tile = [](float f, float last) { return std::isnan(f) ? 0.0f : std::clamp(std::floor(f / 32.0f), 0.0f, last); };
    // x from 10 to 100 covers tiles 0 to 3 and y from 0 to 20 one row, so 4 tiles. A triangle
    // wholly off the picture is clamped to the border and still costs at least one.
    const float cols = tile(hi_x, 63) - tile(lo_x, 63) + 1, rows = tile(hi_y, 31) - tile(lo_y, 31) + 1;
    return uint64_t(std::max(cols, 1.0f)) * uint64_t(std::max(rows, 1.0f));
}

}  // namespace

bool SceneBuilder::charge(uint64_t words, uint64_t tiles) {
    if (over_capacity()) return false;
    // Counted before the test, so the call that crosses the limit is refused too and prints the
    // message; later calls return above without printing.
    words_ += words;
    tiles_ += tiles;
    if (!over_capacity()) return true;
    std::fprintf(stderr, "scene: the parameters pass what a picture's video memory holds; the rest dropped\n");
    return false;
}

void SceneBuilder::add_polygons(const uint8_t* bytes, size_t length) {
    // A tail shorter than 32 bytes is ignored. The parser's state lives in members, so a strip or
    // a 64-byte parameter may continue in the next call.
    for (size_t at = 0; at + 32 <= length && !over_capacity(); at += 32) unit(bytes + at);
}

void SceneBuilder::unit(const uint8_t* p) {
    if (pending_ != kNone) {
        // The second half of a 64-byte parameter, whatever its first word says.
        std::memcpy(half_ + 32, p, 32);
        Pending kind = pending_;
        pending_ = kNone;
        parameter(half_, kind);
        return;
    }
    uint32_t pcw = word(p, 0);
    switch (pcw >> 29) {
    case 0:  // end of list
        // Must come before the resets below, as the strip still needs polygon_. The clip and the
        // face colours are kept for the next list.
        emit_strip();
        list_ = -1;
        polygon_ = -1;
        volume_index_ = -1;
        layout_ = 0;
        sprite_ = volume_ = false;
        break;
    case 1:  // user tile clip
        // Keeps the mode bits that header() sets. Columns 1 to 18 and rows 2 to 13 give 0x1A2481.
        // Polygons copy clip_ when their header is read, so a new clip affects only later headers.
        clip_ = (clip_ & 0xF0000000u) | (word(p, 4) & 0x3F) | (word(p, 6) & 0x3F) << 6 |
                (word(p, 5) & 0x1F) << 12 | (word(p, 7) & 0x1F) << 17;
        break;
    case 4:
    case 5:
        header(p, pcw);
        break;
    case 7:
        // Vertices carry no kind of their own: the last header decides. Without a usable polygon
        // or layout they are skipped.
        if (volume_) {
            std::memcpy(half_, p, 32);
            pending_ = kVolumeTriangle;
        } else if (sprite_) {
            std::memcpy(half_, p, 32);
            pending_ = kSpriteVertex;
        } else if (polygon_ >= 0 && layout_ >= 0) {
            if (layout_is_64_bytes(layout_)) {
                std::memcpy(half_, p, 32);
                pending_ = kVertex;
            } else {
                vertex(p, pcw);
            }
        }
        break;
    default:  // object list set, reserved
        break;
    }
}

void SceneBuilder::parameter(const uint8_t* p, Pending kind) {
    switch (kind) {
    case kHeader:
        polygon_header(p, word(p, 0));
        break;
    case kVertex:
        // Checked again, as the state is what gives the words a meaning.
        if (polygon_ >= 0 && layout_ >= 0) vertex(p, word(p, 0));
        break;
    case kSpriteVertex:
        sprite_vertex(p);
        break;
    case kVolumeTriangle:
        volume_triangle(p);
        break;
    case kNone:
        break;
    }
}

void SceneBuilder::header(const uint8_t* p, uint32_t pcw) {
    // Closes an unfinished strip under the old polygon.
    emit_strip();
    clip_ = (clip_ & ~0x30000000u) | ((pcw >> 16) & 3) << 28;
    if (list_ < 0) {
        // Only the first header after a list end opens a list. Types 5 to 7 leave it closed, so
        // the next header may still open one.
        int32_t type = int32_t((pcw >> 24) & 7);
        if (type > 4) {
            polygon_ = -1;
            sprite_ = volume_ = false;
            return;
        }
        list_ = type;
    }
    // The open list's type decides, not the header's.
    if (list_ & 1) {
        volume_header(p, pcw);
        return;
    }
    if ((pcw >> 29) == 5) {
        sprite_header(p, pcw);
        return;
    }
    uint32_t colour = (pcw >> 4) & 3;
    bool two = pcw & 0x40;
    // These headers carry two sets of four floats and need 64 bytes. The 0x3C mask covers colour
    // type, texture and offset bits; 0x2C is intensity type 2 with texture and offset. Type 3
    // brings no colours and stays at 32 bytes.
    bool big = (two && colour == 2) || (pcw & 0x3C) == 0x2C;
    if (big) {
        std::memcpy(half_, p, 32);
        pending_ = kHeader;
        return;
    }
    polygon_header(p, pcw);
}

void SceneBuilder::polygon_header(const uint8_t* p, uint32_t pcw) {
    uint32_t colour = (pcw >> 4) & 3;
    bool two = pcw & 0x40;
    sprite_ = volume_ = false;
    layout_ = vertex_layout(pcw);
    if (layout_ < 0) {  // two volumes with floating colour: not drawn
        polygon_ = -1;
        return;
    }
    // The colours are kept in members, so that later type 3 headers and all following vertices can
    // use them. A 64-byte header has them from word 8 on, a short one in words 4-7.
    if (colour == 2) {
        if (two) {
            argb_floats(p, 8, face_);
            argb_floats(p, 12, face1_);
        } else if ((pcw & 0x3C) == 0x2C) {
            argb_floats(p, 8, face_);
            argb_floats(p, 12, face_offset_);
        } else {
            argb_floats(p, 4, face_);
        }
    }
    Polygon poly = header_polygon(p, pcw, clip_, list_);
    if (two) {
        poly.tsp1 = word(p, 4);
        poly.tcw1 = word(p, 5);
    }
    poly.two = two;
    add_polygon(poly);
}

void SceneBuilder::add_polygon(const Polygon& poly) {
    if (!charge(3)) {
        // With no current polygon the vertices that follow are dropped as well, instead of joining
        // the previous one.
        polygon_ = -1;
        return;
    }
    polygon_ = int32_t(scene_.polygons.size());
    scene_.polygons.push_back(poly);
    ++polygon_count_;
}

void SceneBuilder::sprite_header(const uint8_t* p, uint32_t pcw) {
    Polygon poly = header_polygon(p, pcw, clip_, list_);
    poly.isp ^= 0x08000000u;
    add_polygon(poly);
    sprite_base_ = word(p, 4);
    sprite_offset_ = word(p, 5);
    sprite_ = true;
    volume_ = false;
}

void SceneBuilder::volume_header(const uint8_t* p, uint32_t pcw) {
    Volume v;
    v.isp = word(p, 1);
    v.toggle = (pcw >> 6) & 1;
    // A volume is a run of volume_triangles: it starts at the present end and volume_triangle()
    // raises count. With no triangles after the header it stays in the list with count 0.
    v.first = uint32_t(scene_.volume_triangles.size());
    std::vector<Volume>& list = list_ == kOpaqueVolume ? scene_.opaque_volumes : scene_.translucent_volumes;
    volume_index_ = int32_t(list.size());
    list.push_back(v);
    volume_ = true;
    sprite_ = false;
}

void SceneBuilder::vertex(const uint8_t* p, uint32_t pcw) {
    Vertex v;
    v.x = fword(p, 1);
    v.y = fword(p, 2);
    v.z = fword(p, 3);
    // Two-volume layouts take the first volume's colours and coordinates only. The offset colour
    // is stored whether or not the polygon's off flag is set.
    switch (layout_) {
    case 0: packed(word(p, 6), v.col); break;
    case 1: argb_floats(p, 4, v.col); break;
    case 2: intensity(fword(p, 6), face_, v.col); break;
    case 3:
    case 11:
        v.u = fword(p, 4);
        v.v = fword(p, 5);
        packed(word(p, 6), v.col);
        packed(word(p, 7), v.spc);
        break;
    case 4:
    case 12:
        uv16(word(p, 4), v);
        packed(word(p, 6), v.col);
        packed(word(p, 7), v.spc);
        break;
    case 5:
        v.u = fword(p, 4);
        v.v = fword(p, 5);
        argb_floats(p, 8, v.col);
        argb_floats(p, 12, v.spc);
        break;
    case 6:
        uv16(word(p, 4), v);
        argb_floats(p, 8, v.col);
        argb_floats(p, 12, v.spc);
        break;
    case 7:
    case 13:
        v.u = fword(p, 4);
        v.v = fword(p, 5);
        intensity(fword(p, 6), face_, v.col);
        intensity(fword(p, 7), face_offset_, v.spc);
        break;
    case 8:
    case 14:
        uv16(word(p, 4), v);
        intensity(fword(p, 6), face_, v.col);
        intensity(fword(p, 7), face_offset_, v.spc);
        break;
    case 9: packed(word(p, 4), v.col); break;
    case 10: intensity(fword(p, 4), face_, v.col); break;
    default: return;
    }
    // Three words are charged whatever the layout. A refused vertex returns before the
    // end-of-strip test.
    if (!charge(3)) return;
    strip_->push_back(uint32_t(scene_.vertices.size()));
    scene_.vertices.push_back(v);
    // Bit 28 marks the last vertex of a strip; the next vertex starts a new one under the same
    // polygon.
    if (pcw & 0x10000000u) emit_strip();
}

void SceneBuilder::sprite_vertex(const uint8_t* p) {
    if (polygon_ < 0) return;
    Vertex a, b, c, d;
    a.x = fword(p, 1), a.y = fword(p, 2), a.z = fword(p, 3);
    b.x = fword(p, 4), b.y = fword(p, 5), b.z = fword(p, 6);
    c.x = fword(p, 7), c.y = fword(p, 8), c.z = fword(p, 9);
    d.x = fword(p, 10), d.y = fword(p, 11);
    uv16(word(p, 13), a);
    uv16(word(p, 14), b);
    uv16(word(p, 15), c);
    // D's z, u and v follow the plane through A, B and C.
    float e1x = b.x - a.x, e1y = b.y - a.y, e2x = c.x - a.x, e2y = c.y - a.y;
    float dx = d.x - a.x, dy = d.y - a.y;
    // Solves D = A + t (B - A) + s (C - A) in x and y. For A (0,0), B (0,10), C (10,10), D (10,0):
    // k = 100, s = 1, t = -1, so z becomes a.z - b.z + c.z. When A, B and C lie on a line, k is 0
    // and s is taken as 0.
    float k = e1y * e2x - e2y * e1x;
    float s = k != 0 ? (dx * e1y - dy * e1x) / k : 0.0f;
    // Divides by whichever component of A to B is not zero; if both are, t is 0.
    float t = e1x != 0 ? (dx - e2x * s) / e1x : e1y != 0 ? (dy - e2y * s) / e1y : 0.0f;
    d.z = a.z + t * (b.z - a.z) + s * (c.z - a.z);
    d.u = a.u + t * (b.u - a.u) + s * (c.u - a.u);
    d.v = a.v + t * (b.v - a.v) + s * (c.v - a.v);
    for (Vertex* v : {&a, &b, &c, &d}) {
        packed(sprite_base_, v->col);
        packed(sprite_offset_, v->spc);
    }
    emit_strip();
    // Charged for all four corners at once, so a sprite is never added in part.
    if (!charge(12)) return;
    // In this order the strip gives D, C, A and A, C, B, two halves that share the diagonal from A
    // to C.
    for (const Vertex* v : {&d, &c, &a, &b}) {
        strip_->push_back(uint32_t(scene_.vertices.size()));
        scene_.vertices.push_back(*v);
    }
    emit_strip();
}

void SceneBuilder::volume_triangle(const uint8_t* p) {
    if (volume_index_ < 0 || list_ < 0) return;
    VolumeTriangle t;
    for (int i = 0; i < 3; ++i) {
        t.x[i] = fword(p, 1 + 3 * i);
        t.y[i] = fword(p, 2 + 3 * i);
        t.z[i] = fword(p, 3 + 3 * i);
    }
    std::vector<Volume>& list = list_ == kOpaqueVolume ? scene_.opaque_volumes : scene_.translucent_volumes;
    if (size_t(volume_index_) >= list.size()) return;
    // Nine coordinate words plus the tiles covered. The push and the count follow together, which
    // keeps first and count in step with the array.
    if (!charge(9, tiles_covered(t.x, t.y, 3))) return;
    scene_.volume_triangles.push_back(t);
    ++list[size_t(volume_index_)].count;
}

void SceneBuilder::emit_strip() {
    std::vector<uint32_t>& s = *strip_;
    // A strip that is too short or has no polygon gives no triangles, though its vertices stay in
    // the scene.
    if (s.size() >= 3 && polygon_ >= 0 && size_t(polygon_) < scene_.polygons.size()) {
        uint8_t list = scene_.polygons[size_t(polygon_)].list;
        if (list == kOpaque || list == kTranslucent || list == kPunchThrough) {
            std::vector<Triangle>& out = scene_.triangles[list];
            for (size_t i = 0; i + 2 < s.size(); ++i) {
                uint32_t a = s[i], b = s[i + 1], c = s[i + 2];
                // Each odd triangle of a strip runs the other way round; the swap evens this out.
                // Indices 0, 1, 2, 3 give (0, 1, 2) and (2, 1, 3).
                if (i & 1) std::swap(a, b);
                if (a == b || b == c || a == c) continue;
                const Vertex& va = scene_.vertices[a];
                const Vertex& vb = scene_.vertices[b];
                const Vertex& vc = scene_.vertices[c];
                const float xs[3] = {va.x, vb.x, vc.x}, ys[3] = {va.y, vb.y, vc.y};
                // The vertices are already paid for, so only tiles count here. On refusal the
                // triangles already added stay.
                if (!charge(0, tiles_covered(xs, ys, 3))) break;
                Triangle t;
                t.v[0] = a;
                t.v[1] = b;
                t.v[2] = c;
                t.polygon = polygon_;
                t.depth = depth_key(scene_.vertices[a], scene_.vertices[b], scene_.vertices[c]);
                out.push_back(t);
            }
        }
    }
    // Reached on every path, so no index leaks into the next strip.
    s.clear();
}

}  // namespace naomi2::rend
