// Vertex lighting: the chip's function on the CPU, the raster's form of a
// light set, and lighting a scene prepared for a raster that lights.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/geometry/lighting.h"

namespace naomi2 {
// One switch for the whole process, created on first use and off until set. light_vertex reads it
// for each vertex, so a change may take effect partway through a scene.
std::atomic<bool>& soft_highlights_switch() {
    static std::atomic<bool> on{false};
    return on;
}
}  // namespace naomi2

namespace naomi2::rend {

namespace {

float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

// Mode 0 lights only surfaces facing the light, mode 1 both sides alike, and other modes ignore
// the angle.
float angle_factor(int32_t mode, float w, float k) {
    if (mode == 0) return k * std::max(w, 0.0f);
    if (mode == 1) return k * std::fabs(w);
    return k;
}

float highlight_factor(int32_t mode, float w, float power, float k) {
    // The negative part is removed before pow, which would give NaN for a negative base with a
    // fractional power.
    if (mode == 0) return k * clamp01(std::pow(std::max(w, 0.0f), power));
    if (mode == 1) return k * clamp01(std::pow(std::fabs(w), power));
    return k;
}

}  // namespace

// base and offset come in as the material's colours and leave as the lit result. Light is gathered
// apart from them, since each light multiplies the unlit colours. The position is in eye space
// with the eye at the origin, and the normal should have unit length for the reflection to hold.
void light_vertex(const LightSet& set, float* base, float* offset, const float* position,
                  const float* normal, float power) {
    bool soft = soft_highlights_switch().load(std::memory_order_relaxed);
    float e = soft ? 0.5f : 1.0f;
    float v[3] = {position[0], position[1], position[2]};
    float len = std::sqrt(dot3(v, v));
    if (len > 0)
        for (float& c : v) c /= len;
    float vn = dot3(v, normal);
    float r[3];
    // The line of sight mirrored about the normal; highlights compare it with the direction to the
    // light.
    for (int i = 0; i < 3; ++i) r[i] = v[i] - 2 * vn * normal[i];
    float acc_base[3] = {0, 0, 0}, acc_off[3] = {0, 0, 0};
    float acc_base_a = 0, acc_off_a = 0;
    int32_t count = std::clamp(set.count, 0, 16);
    for (int32_t n = 0; n < count; ++n) {
        const Light& l = set.lights[n];
        if (!l.diffuse_on && !l.specular_on) continue;
        float dir[3];
        float c[3] = {l.colour[0], l.colour[1], l.colour[2]};
        if (l.type == 1) {
            std::memcpy(dir, l.direction, sizeof dir);
        } else {
            for (int i = 0; i < 3; ++i) dir[i] = l.position[i] - position[i];
            float d = std::sqrt(dot3(dir, dir));
            if (d > 0)
                for (float& x : dir) x /= d;
            // a = 1 with b = 0 means no falloff. Otherwise the distance or its inverse scales b: a
            // = 0, b = 10 and d = 20 in the inverse form give 0.5.
            if (l.a != 1 || l.b != 0) {
                float a = clamp01(l.a + l.b * (l.distance_form == 1 ? d : 1 / d));
                for (float& x : c) x *= a;
            }
            // The cone term grows with the angle off the axis: c = 1, d = -2 and a dot product of
            // 0.75 give 1 - 0.5 = 0.5.
            if (l.c != 1 || l.d != 0) {
                float s = clamp01(l.c + l.d * (1 - std::max(dot3(l.axis, dir), 0.0f)));
                for (float& x : c) x *= s;
            }
        }
        // Flag 8 makes the light subtract. The sums may go negative; the final clamps deal with
        // that.
        float k = (l.flags & 8) ? -2.0f : 2.0f;
        if (l.diffuse_on) {
            float f = angle_factor(l.diffuse_mode, dot3(normal, dir), k);
            // With flag 4 the light changes alpha alone, using just its red value as the strength.
            if (l.flags & 4)
                acc_base_a += f * c[0];
            else
                for (int i = 0; i < 3; ++i) ((l.flags & 2) ? acc_off : acc_base)[i] += f * c[i] * base[i];
        }
        if (l.specular_on) {
            float f = highlight_factor(l.specular_mode, dot3(r, dir), power, k);
            // Flag 1 keeps the highlight in the offset; without it the highlight joins the base
            // and is not halved by the soft switch.
            if (l.flags & 4)
                acc_off_a += f * c[0];
            else if (l.flags & 1)
                for (int i = 0; i < 3; ++i) acc_off[i] += e * f * c[i] * offset[i];
            else
                for (int i = 0; i < 3; ++i) acc_base[i] += f * c[i] * offset[i];
        }
    }
    for (int i = 0; i < 3; ++i) {
        base[i] = (set.ambient_times_base ? set.ambient[i] * base[i] : set.ambient[i]) + acc_base[i];
        offset[i] = (set.ambient_times_offset ? set.ambient_offset[i] * offset[i] : set.ambient_offset[i]) +
                    acc_off[i];
    }
    base[3] += acc_base_a;
    offset[3] += acc_off_a;
    // Has to come before base is clamped, or the excess would be lost: a base of 1.3 adds 0.3 to
    // the offset, or 0.15 when soft.
    if (set.overflow) {
        for (int i = 0; i < 3; ++i) offset[i] += e * std::max(base[i] - 1, 0.0f);
        offset[3] += std::max(base[3] - 1, 0.0f);
    }
    for (int i = 0; i < 3; ++i) {
        float x = base[i];
        // Above 0.8 the curve bends smoothly towards 1 instead of cutting off: 1.0 becomes about
        // 0.926. Its slope at 0.8 is 1, so no edge shows.
        if (soft)
            base[i] = x > 0.8f ? 0.8f + 0.2f * (1 - std::exp(-(x - 0.8f) / 0.2f)) : (x < 0 ? 0.0f : x);
        else
            base[i] = clamp01(x);
    }
    base[3] = clamp01(base[3]);
    for (int i = 0; i < 4; ++i) offset[i] = clamp01(offset[i]);
}

// Writes 16 header floats, then 20 per light, so the third light starts at 56. out needs room for
// kLightSetFloats; what isn't used stays zero.
void light_set_floats(const LightSet& set, float* out) {
    std::fill(out, out + kLightSetFloats, 0.0f);
    float* light = out + 16;
    int32_t written = 0;
    for (int32_t n = 0; n < std::clamp(set.count, 0, 16); ++n) {
        const Light& l = set.lights[n];
        // Lights with neither part on are skipped as in light_vertex, so out[0] holds the number
        // written, which may be less than set.count.
        if (!l.diffuse_on && !l.specular_on) continue;
        float* o = light + 20 * written++;
        o[0] = l.colour[0], o[1] = l.colour[1], o[2] = l.colour[2];
        o[3] = float(l.flags);
        o[4] = l.direction[0], o[5] = l.direction[1], o[6] = l.direction[2];
        o[7] = float(l.diffuse_mode);
        o[8] = l.position[0], o[9] = l.position[1], o[10] = l.position[2];
        o[11] = float(l.specular_mode);
        o[12] = l.axis[0], o[13] = l.axis[1], o[14] = l.axis[2];
        // Four small fields in one float: a positional light with diffuse, highlight and distance
        // form 1 is 0 + 2 + 4 + 8 = 14.
        o[15] = float(l.type + 2 * (l.diffuse_on ? 1 : 0) + 4 * (l.specular_on ? 1 : 0) + 8 * l.distance_form);
        o[16] = l.a, o[17] = l.b, o[18] = l.c, o[19] = l.d;
    }
    out[0] = float(written);
    out[1] = set.overflow ? 1.0f : 0.0f;
    out[2] = set.ambient_times_base ? 1.0f : 0.0f;
    out[3] = set.ambient_times_offset ? 1.0f : 0.0f;
    out[4] = set.ambient[0], out[5] = set.ambient[1], out[6] = set.ambient[2];
    out[8] = set.ambient_offset[0], out[9] = set.ambient_offset[1], out[10] = set.ambient_offset[2];
}

// The offset joins the base in all four channels, as the GPU raster's
// vertex stage adds it; the rasters' per-pixel offset add stays RGB.
static void add_offset(Vertex& v) {
    for (int c = 0; c < 4; ++c) v.col[c] += v.spc[c];
}

// Handles jobs from begin up to but not including end. Vertices are changed in place, so running a
// job twice would light its vertex twice.
void light_job_list(Scene& scene, const LightJob* jobs, uint64_t begin, uint64_t end, const LightSet* sets,
                size_t set_count) {
    for (uint64_t j = begin; j < end; ++j) {
        const LightJob& job = jobs[j];
        if (job.vertex >= scene.vertices.size()) continue;
        Vertex& v = scene.vertices[job.vertex];
        if (!job.unlit && job.light_set < set_count)
            light_vertex(sets[job.light_set], v.col, v.spc, job.position, job.normal, job.power);
        // Textured vertices keep the offset separate, to be added per pixel after the texture.
        if (!job.textured) add_offset(v);
    }
}

// Does the lighting here for a scene that was prepared to be lit by the GPU. Clearing the mark and
// the per-vertex records at the end keeps a second call from lighting the colours again.
void light_scene_on_cpu(Scene& scene) {
    if (scene.lit_on_gpu == 1) {
        size_t sets = scene.light_set_records.size() / sizeof(LightSet);
        std::vector<LightSet> records(sets);
        if (sets) std::memcpy(records.data(), scene.light_set_records.data(), sets * sizeof(LightSet));
        size_t n = std::min(scene.vertices.size(), scene.vertex_lights.size());
        for (size_t i = 0; i < n; ++i) {
            const VertexLight& l = scene.vertex_lights[i];
            // All ones marks a vertex with no lighting to do; its offset isn't joined either.
            if (l.light_set == 0xFFFFFFFFu) continue;
            // The low 31 bits are the set's index and the top bit means textured: 0x80000003 is
            // set 3 with the offset kept apart. An index beyond the records skips the lighting but
            // not the offset step.
            uint32_t index = l.light_set & 0x7FFFFFFFu;
            Vertex& v = scene.vertices[i];
            if (index < sets) {
                float p[3] = {l.x, l.y, l.z}, nrm[3] = {l.nx, l.ny, l.nz};
                light_vertex(records[index], v.col, v.spc, p, nrm, l.power);
            }
            if (!(l.light_set & 0x80000000u)) add_offset(v);
        }
    }
    scene.lit_on_gpu = 0;
    scene.vertex_lights.clear();
}

}  // namespace naomi2::rend
