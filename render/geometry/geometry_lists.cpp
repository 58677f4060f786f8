// Geometry-chip display lists: the chip's state (projection, matrices,
// lights, material) and each model command turned into batches.
#include <algorithm>
#include <cmath>

#include "render/geometry/geometry_common.h"
#include "render/scene/scene_builder.h"

namespace naomi2::rend {

using geo::flt;
using geo::word;

namespace {

// A model of 4096 vertices or fewer always stays one batch. A larger one is cut at the first strip
// end where the batch holds at least kCutAfter vertices.
constexpr size_t kCutFrom = 4097;   // models this large are cut into batches
constexpr uint32_t kCutAfter = 2048;

// a * b, both column-major.
void multiply(const float* a, const float* b, float* out) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a[4 * k + r] * b[4 * c + k];
            out[4 * c + r] = s;
        }
}

// Row-major 3 x 3 rotation of a column-major 4 x 4.
void rotation_of(const float* m, float* out) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[3 * r + c] = m[4 * c + r];
}

// Rotates v in place, so its three values are copied first; otherwise the second row would read an
// x already overwritten.
void turn(const float* rows, float* v) {
    float x = v[0], y = v[1], z = v[2];
    for (int r = 0; r < 3; ++r) v[r] = rows[3 * r] * x + rows[3 * r + 1] * y + rows[3 * r + 2] * z;
}

// A tiny float with 3 exponent bits and 5 fraction bits: 0x65 gives e = 3, m = 5 and 4 * (1 +
// 5/32) = 4.625. The range is 0.5 to 126. Higher bits are ignored, so a caller may pass a whole
// shifted word.
float specular_power(uint32_t bits) {
    uint32_t e = (bits >> 5) & 7, m = bits & 31;
    return std::ldexp(1.0f + float(m) / 32.0f, int(e) - 1);
}

// Shifting up by 20 puts bit 11 in the sign place and shifting back extends it. The divisor is
// negative, so the result is turned round: 0x7FF gives -1 and 0x800 slightly more than +1.
float signed12(uint32_t v) {
    int32_t s = int32_t(v << 20) >> 20;
    return float(s) / -2047.0f;
}

// The 16 bits are the top half of an IEEE float whose low mantissa bits are zero: 0x3F80 becomes
// 1.0.
float upper_half(uint32_t half) {
    uint32_t bits = half << 16;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

void unpack_rgb(uint32_t c, float* out) {
    out[0] = float((c >> 16) & 0xFF) / 255.0f;
    out[1] = float((c >> 8) & 0xFF) / 255.0f;
    out[2] = float(c & 0xFF) / 255.0f;
}

}  // namespace

// Updates the chip state or draws a model, by bits 8 to 11 of word 0. Lights and material are kept
// as pointers into the list and decoded only when a later model needs them, so that memory has to
// stay readable and unchanged until then. The 32-byte minimum covers words 0 to 7, which the
// projection case reads without a further check.
void SceneBuilder::geometry_list(const uint8_t* p, uint32_t length, bool outside) {
    if (length < 32) return;
    uint32_t type = (word(p, 0) >> 8) & 15;
    switch (type) {
    case 3:
        projection_->x_scale = flt(p, 2);
        projection_->x_centre = flt(p, 3);
        projection_->y_scale = flt(p, 4);
        projection_->y_centre = flt(p, 5);
        break;
    case 4:
        // Matrices and lights share type 4; only this exact pair of words means a matrix, and
        // everything else goes to the light slots.
        if (word(p, 1) == 15 && word(p, 2) == 0x7F)
            matrix_command(p, length, outside);
        else
            light_command(p, length, outside);
        break;
    case 5:
        // A short or outside record clears the material instead of keeping the old one, so the
        // models after it are built with no material bits set.
        material_ = length >= 64 && !outside ? p : nullptr;
        break;
    case 7:
        model_command(p, length);
        break;
    case 14: {
        uint32_t w3 = word(p, 3);
        bool size = w3 == 128 || w3 == 256 || w3 == 512 || w3 == 1024 || w3 == 0x200000;
        // Drops matrix, lights and material, but leaves projection and camera as they were. The
        // changed flag makes the next drawn model build a fresh, empty light set rather than reuse
        // the last index.
        if (word(p, 1) != 0xFFFFFFFFu && size) {
            matrix_valid_ = false;
            light_header_ = nullptr;
            material_ = nullptr;
            for (const uint8_t*& slot : light_slots_) slot = nullptr;
            light_set_changed_ = true;
        }
        break;
    }
    default:
        break;
    }
}

// Reads up to word 38, hence the 160-byte minimum. When the command can't be used the matrix is
// marked invalid, and model_command falls back to the camera matrix, if there is one.
void SceneBuilder::matrix_command(const uint8_t* p, uint32_t length, bool outside) {
    if (length < 160 || outside) {
        matrix_valid_ = false;
        return;
    }
    // Eye space looks down negative z: x and z are negated.
    float m[16];
    // The command holds four columns of three floats, words 26 to 37, with the translation last.
    // The missing bottom row is filled in as 0, 0, 0, 1.
    for (int c = 0; c < 4; ++c) {
        m[4 * c + 0] = -flt(p, 26 + 3 * c);
        m[4 * c + 1] = flt(p, 27 + 3 * c);
        m[4 * c + 2] = -flt(p, 28 + 3 * c);
        m[4 * c + 3] = c == 3 ? 1.0f : 0.0f;
    }
    // Nine floats in row-major order, unlike the position matrix, which is column-major.
    for (int i = 0; i < 9; ++i) normal_[i] = flt(p, 10 + i);
    near_ = flt(p, 25);
    far_ = flt(p, 38);
    fixed_[0] = flt(p, 9);
    fixed_[1] = flt(p, 19);
    if (has_camera_) {
        // The camera is the left factor, so a vertex goes through the model's matrix first and the
        // camera second.
        multiply(camera_, m, matrix_);
        float outer[9], n[9];
        rotation_of(camera_, outer);
        // Normals take only the camera's rotation, never its translation. The product is gathered
        // in n because normal_ is still being read.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                float s = 0;
                for (int k = 0; k < 3; ++k) s += outer[3 * r + k] * normal_[3 * k + c];
                n[3 * r + c] = s;
            }
        std::memcpy(normal_, n, sizeof n);
    } else {
        std::memcpy(matrix_, m, sizeof m);
    }
    matrix_valid_ = true;
}

// Only notes where the record lies; make_light_set decodes it later. An outside record empties its
// place, so a stale light can't linger. Bit 4 picks the header, otherwise the low four bits pick
// the slot: 0x13 is the header, 0x03 is slot 3.
void SceneBuilder::light_command(const uint8_t* p, uint32_t, bool outside) {
    light_set_changed_ = true;
    uint32_t w1 = word(p, 1);
    const uint8_t* record = outside ? nullptr : p;
    if (w1 & 0x10)
        light_header_ = record;
    else
        light_slots_[w1 & 15] = record;
}

// Called from model_command when a light command or reset came since the last set. It appends a
// record and never edits an old one, because batches already made refer to theirs by index. With
// no header the set is pushed as default-constructed.
void SceneBuilder::make_light_set() {
    LightSet set;
    if (const uint8_t* h = light_header_) {
        uint32_t w1 = word(h, 1), w2 = word(h, 2), w5 = word(h, 5);
        set.ambient_times_base = (w1 >> 5) & 1;
        set.ambient_times_offset = (w1 >> 6) & 1;
        set.bit7 = (w1 >> 7) & 1;
        set.bit8 = (w1 >> 8) & 1;
        set.overflow = (w1 >> 9) & 1;
        unpack_rgb(word(h, 3), set.ambient);
        unpack_rgb(word(h, 4), set.ambient_offset);
        unpack_rgb(word(h, 6), set.colour6);
        unpack_rgb(word(h, 7), set.colour7);
        // Joins four 16-bit masks, so a light is taken if at least one mask names it: w2 =
        // 0x00020001 with w5 = 0 takes slots 0 and 1.
        uint32_t any = (w2 & 0xFFFF) | (w2 >> 16) | (w5 & 0xFFFF) | (w5 >> 16);
        float outer[9];
        if (has_camera_) rotation_of(camera_, outer);
        int n = 0;
        for (int i = 0; i < 16; ++i) {
            const uint8_t* lp = light_slots_[i];
            if (!((any >> i) & 1) || !lp) continue;
            // Lights are packed without gaps: n is the place in the set, while i stays the slot
            // number that the mask bits below refer to.
            Light& l = set.lights[n++];
            uint32_t l0 = word(lp, 0), l1 = word(lp, 1), l2 = word(lp, 2);
            l.colour[0] = float(l1 >> 24) / 255.0f;
            l.colour[1] = float((l1 >> 16) & 0xFF) / 255.0f;
            l.colour[2] = float((l1 >> 8) & 0xFF) / 255.0f;
            // Each component is 12 bits, the upper eight from word 2 and the lower four from word
            // 0. A byte 0x7F with nibble 15 makes 0x7FF.
            float dir[3] = {signed12(((l2 >> 16) & 0xFF) << 4 | ((l0 >> 16) & 15)),
                            signed12(((l2 >> 8) & 0xFF) << 4 | ((l0 >> 4) & 15)),
                            signed12((l2 & 0xFF) << 4 | (l0 & 15))};
            if (has_camera_) turn(outer, dir);
            // The axis keeps the length it was decoded with, which the cone term in light_vertex
            // depends on; only the direction is made unit length.
            std::memcpy(l.axis, dir, sizeof dir);
            geo::normalise(dir);
            std::memcpy(l.direction, dir, sizeof dir);
            l.flags = int32_t((l2 >> 24) & 15);
            l.diffuse_on = (w2 >> i) & 1;
            l.specular_on = (w2 >> (16 + i)) & 1;
            l.second_low = (w5 >> i) & 1;
            l.second_high = (w5 >> (16 + i)) & 1;
            // Type 1 is lit by direction alone. It stands unless a position is found below, so
            // both early continues leave a complete light.
            l.type = 1;
            if ((l0 >> 20) & 1) {
                l.diffuse_mode = int32_t((l2 >> 28) & 3);
                l.specular_mode = 0;
                continue;
            }
            l.diffuse_mode = int32_t((l1 >> 5) & 7);
            l.specular_mode = int32_t((l2 >> 28) & 3);
            float pos[3] = {flt(lp, 3), flt(lp, 4), flt(lp, 5)};
            // Tested before the camera moves the point, since afterwards an all-zero position
            // could no longer be told apart.
            if (pos[0] == 0 && pos[1] == 0 && pos[2] == 0) continue;
            l.type = 0;
            if (has_camera_) {
                float moved[3];
                geo::transform_point(camera_, pos, moved);
                std::memcpy(pos, moved, sizeof pos);
            }
            std::memcpy(l.position, pos, sizeof pos);
            uint32_t w6 = word(lp, 6), w7 = word(lp, 7);
            l.a = upper_half(w6 & 0xFFFF);
            l.b = upper_half(w6 >> 16);
            l.c = upper_half(w7 & 0xFFFF);
            l.d = upper_half(w7 >> 16);
            l.distance_form = int32_t(l2 >> 31);
        }
        set.count = n;
    }
    // The index is taken before the push, so it names the record about to be added.
    light_set_ = uint32_t(light_set_records_->size());
    light_set_records_->push_back(set);
    light_set_changed_ = false;
}

// Gives the index of the current projection in the tween's list, adding an entry only when it
// differs bytewise from the last one. A run of models under one projection thus shares an index.
uint16_t SceneBuilder::tween_projection() {
    if (!tween_) return 0;
    std::vector<Projection>& list = tween_->projections;
    const Projection& p = *projection_;
    if (list.empty() || std::memcmp(&list.back(), &p, sizeof p) != 0) list.push_back(p);
    return uint16_t(list.size() - 1);
}

// The order of tests matters: malformed models are dropped before they are counted, then come the
// cut, the hand-over to volume_model and the depth culling. Lights, polygon and batches are made
// only for what survives. Batches point into the list's vertex data rather than copying it.
void SceneBuilder::model_command(const uint8_t* p, uint32_t length) {
    uint32_t format = word(p, 6), count = word(p, 7);
    uint32_t stride = geo::vertex_size(format);
    // Worked out in 64 bits, as count * stride could wrap in 32 and let a huge count pass.
    if (!stride || !count || uint64_t(length) < 32 + uint64_t(count) * stride) return;
    ++model_count_;
    const uint8_t* v = p + 32;
    uint32_t cmd = word(p, 0);
    // The matrix that takes this model's vertices to eye space.
    bool has_matrix = matrix_valid_ || has_camera_;
    const float* m = matrix_valid_ ? matrix_ : camera_;
    // The box starts inside out, so the first vertex sets both ends. It is measured in the model's
    // own space, before the matrix.
    float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (uint32_t i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k) {
            float c = flt(v + size_t(i) * stride, 1 + k);
            lo[k] = std::min(lo[k], c);
            hi[k] = std::max(hi[k], c);
        }
    float centre[3], half[3];
    for (int k = 0; k < 3; ++k) centre[k] = (lo[k] + hi[k]) / 2, half[k] = (hi[k] - lo[k]) / 2;
    // Leaves out small models close to the cut's centre, ignoring height. With radius 10, a model
    // 4 wide whose centre is 6 off in x and 8 off in z gives 36 + 64 = 100 and is dropped.
    if (cut_.on && matrix_valid_) {
        float extent = 2 * std::max({half[0], half[1], half[2]});
        float eye[3];
        geo::transform_point(matrix_, centre, eye);
        float dx = eye[0] - cut_.a_x, dz = eye[2] - cut_.a_z;
        if (extent < cut_.radius && dx * dx + dz * dz <= cut_.radius * cut_.radius) return;
    }
    bool volume_format = format == 2 || format == 10;
    // A negative list_ means none is chosen yet. The model's own type picks it, and the choice
    // stays for the models that follow.
    if (list_ < 0 && volume_format) {
        uint32_t type = (cmd >> 24) & 7;
        if (type > 4) return;
        list_ = int32_t(type);
    }
    // Odd list numbers are modifier lists: models in the two volume formats become shadow volumes
    // there, and other formats draw nothing.
    if (volume_format && (list_ & 1)) {
        volume_model(p, format, count, stride);
        return;
    }
    if (list_ < 0) list_ = 0;
    if (list_ & 1) return;
    // Culling by the box's depth range in eye space.
    float t = 0, r = 0;
    // Takes only the matrix row that yields z. Absolute values turn the half sizes into the
    // largest reach along z, so the whole box lies within t - r to t + r: t = -10 and r = 2 span
    // -12 to -8.
    if (has_matrix) {
        t = m[2] * centre[0] + m[6] * centre[1] + m[10] * centre[2] + m[14];
        r = std::fabs(m[2]) * half[0] + std::fabs(m[6]) * half[1] + std::fabs(m[10]) * half[2];
    } else {
        t = centre[2];
        r = half[2];
    }
    // Visible z is at or below -near_. If even the farthest end, t - r, is above that, nothing can
    // show. With a camera the far test is left out. A NaN depth fails ordinary comparisons, so it
    // is caught by name.
    if (t - r > -near_ || std::isnan(t) || (!has_camera_ && t + r < -far_)) {
        ++culled_count_;
        return;
    }
    // The box reaches past the near plane, so its triangles may need clipping.
    bool clip = t + r > -near_;
    if (light_set_changed_) make_light_set();

    // The polygon record.
    uint32_t w1 = word(p, 1), w2 = word(p, 2), w3 = word(p, 3), w4 = word(p, 4), w5 = word(p, 5);
    uint32_t mat2 = material_ ? word(material_, 2) : 0;
    Polygon poly;
    // Each negative scale mirrors the picture and so reverses the winding. An odd total toggles
    // bit 27; two mirrorings cancel out.
    int flips = (projection_->x_scale < 0) + (projection_->y_scale < 0) + global_.culling_off;
    poly.isp = w1 ^ (flips & 1 ? 1u << 27 : 0);
    poly.tsp = w2 ^ global_.word_c;
    poly.tcw = w3;
    // The inequality acts as an exclusive or: the global setting inverts the command's bit. The
    // second parameter set counts only when the result is on.
    poly.shadow = ((cmd >> 7) & 1) != global_.shadow;
    poly.two = ((cmd >> 6) & 1) && poly.shadow;
    poly.tsp1 = poly.two ? w4 ^ global_.word_c : 0xFFFFFFFFu;
    poly.tcw1 = poly.two ? w5 : 0xFFFFFFFFu;
    poly.tex = format == 266 || (((cmd >> 3) & 1) && geo::format_has_uv(format));
    poly.off = format == 266 || ((cmd >> 2) & 1);
    poly.gouraud = (cmd >> 1) & 1;
    // Environment map and fixed coordinates: texture alpha used, not ignored.
    auto env_bits = [](uint32_t tsp) { return (tsp & ~(3u << 19)) | (1u << 20); };
    if (mat2 & (1u << 11)) poly.tsp = env_bits(poly.tsp);
    if (mat2 & (1u << 12)) poly.tsp1 = env_bits(poly.tsp1);
    if (mat2 & (3u << 11)) poly.tex = 1, poly.off = 0;
    poly.clip = clip_;
    poly.list = uint8_t(list_);
    poly.elan = 1;
    // Taken before the push, so it is the new polygon's index, which every batch of this model
    // carries.
    int32_t polygon = int32_t(scene_.polygons.size());
    scene_.polygons.push_back(poly);

    BatchModel model;
    model.stride = stride;
    model.format = format;
    model.has_uv = geo::format_has_uv(format);
    model.has_colour = format == 66 || format == 74;
    model.clip = clip;
    model.no_jobs = poly.tex && ((w3 >> 27) & 7) == 4;
    model.fixed_uv = (mat2 >> 11) & 3 ? 1 : 0;
    model.env = (mat2 >> 11) & 1;
    model.unlit = (mat2 >> 9) & 1;
    model.bit10 = poly.two ? (mat2 >> 10) & 1 : 0;
    model.two = poly.two;
    model.textured = poly.tex;
    model.tween = tween_ != nullptr;
    model.has_matrix = has_matrix;
    if (has_matrix) std::memcpy(model.matrix, m, sizeof model.matrix);
    // Follows the same choice as the position matrix, so normals and positions end up in the same
    // space.
    if (matrix_valid_) {
        model.has_normal_matrix = 1;
        std::memcpy(model.normal, normal_, sizeof model.normal);
    } else if (has_camera_) {
        model.has_normal_matrix = 1;
        rotation_of(camera_, model.normal);
    }
    model.near = near_;
    model.projection = *projection_;
    model.projection_index = tween_projection();
    if (material_) {
        uint32_t mat1 = word(material_, 1);
        model.power = specular_power(mat1 >> 8);
        model.power2 = poly.two ? specular_power(mat1) : 0;
        model.base_from_material = mat2 & 1;
        model.offset_from_material = (mat2 >> 1) & 1;
        geo::unpack_argb(word(material_, 3), model.base);
        geo::unpack_argb(word(material_, 4), model.offset);
    }
    std::memcpy(model.fixed, fixed_, sizeof fixed_);
    model.light_set = light_set_;
    model.polygon = polygon;
    model.blend = blend;
    int64_t record = -1;
    // Matched once for the whole model, before it is cut; each batch then gets its own offset of
    // six floats per vertex.
    const float* previous = match_model(p, format, count, stride, has_matrix, m, &record);

    // Read once, so all batches of this model share the same insertion point in the list's
    // triangles.
    uint32_t insertion = uint32_t(scene_.triangles[list_].size());
    uint32_t first = 0;
    for (uint32_t n : model_batches(v, stride, count)) {
        Batch& b = new_batch();
        b.list = uint8_t(list_);
        b.insertion = insertion;
        b.model = model;
        b.model.data = v + size_t(first) * stride;
        b.model.first = first;
        b.model.count = n;
        if (previous) b.model.previous = previous + size_t(first) * 6;
        // -1 means no record and has to stay -1 rather than be shifted by the batch's offset.
        b.model.record = record >= 0 ? record + int64_t(first) * 6 : -1;
        first += n;
    }
}

// Returns batch sizes that add up to count. Cuts fall only after a vertex with the strip-end bit,
// so no strip is split. With 5000 vertices and strips ending at 2000, 2100 and 5000, the sizes are
// 2100 and 2900.
std::vector<uint32_t> SceneBuilder::model_batches(const uint8_t* v, uint32_t stride, uint32_t count) {
    std::vector<uint32_t> sizes;
    uint32_t first = 0;
    for (uint32_t i = 0; i < count; ++i) {
        bool last = i + 1 == count;
        bool strip_end = (word(v + size_t(i) * stride, 0) >> 31) & 1;
        if (last || (count >= kCutFrom && strip_end && i + 1 - first >= kCutAfter)) {
            sizes.push_back(i + 1 - first);
            first = i + 1;
        }
    }
    return sizes;
}

}  // namespace naomi2::rend
