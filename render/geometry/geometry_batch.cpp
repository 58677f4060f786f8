// Building one geometry-chip batch: vertices to eye space, the index strip
// walk, near clipping and the screen-space vertices, light jobs and tween
// vertices. Runs on pool threads; touches only its own batch.
#include <algorithm>
#include <cmath>

#include "render/geometry/geometry_common.h"
#include "render/scene/scene_builder.h"

namespace naomi2::rend {

using geo::flt;
using geo::word;

namespace {

// One vertex in eye space, not yet projected, so that clipping can mix two of them. A field added
// here also needs a line in lerp.
struct Work {
    float p[3], n[3], uv[2], col[4], spc[4];
    float pp[3], pn[3];  // previous picture's, when matched
};

// Scratch kept per thread so its capacity is reused. Old contents remain between batches, so
// build_batch must reset all three vectors.
struct ThreadWork {
    std::vector<Work> work;
    std::vector<int32_t> emitted;  // work vertex -> batch vertex, or -1
    std::vector<uint32_t> strip;
};

ThreadWork& thread_work() {
    thread_local ThreadWork w;
    return w;
}

float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// t = 0 gives a and t = 1 gives b. Mixing shortens normals, so both are normalised again.
Work lerp(const Work& a, const Work& b, float t) {
    Work o;
    auto mix = [t](const float* x, const float* y, float* out, int n) {
        for (int i = 0; i < n; ++i) out[i] = x[i] + t * (y[i] - x[i]);
    };
    mix(a.p, b.p, o.p, 3);
    mix(a.n, b.n, o.n, 3);
    mix(a.uv, b.uv, o.uv, 2);
    mix(a.col, b.col, o.col, 4);
    mix(a.spc, b.spc, o.spc, 4);
    mix(a.pp, b.pp, o.pp, 3);
    mix(a.pn, b.pn, o.pn, 3);
    geo::normalise(o.n);
    geo::normalise(o.pn);
    return o;
}

void prepare(const BatchModel& m, const float* record_base, Work* out) {
    for (uint32_t i = 0; i < m.count; ++i) {
        const uint8_t* v = m.data + size_t(i) * m.stride;
        Work& w = out[i];
        uint32_t ctrl = word(v, 0);
        geo::eye_position(v, m.has_matrix, m.matrix, w.p);
        // The low three bytes are signed: 0x7F gives 1, 0x81 gives -1, and 0x80 gives about
        // -1.008.
        float n[3] = {float(int8_t(ctrl & 0xFF)) / 127.0f, float(int8_t((ctrl >> 8) & 0xFF)) / 127.0f,
                      float(int8_t((ctrl >> 16) & 0xFF)) / 127.0f};
        if (m.has_normal_matrix)
            for (int r = 0; r < 3; ++r) w.n[r] = dot3(m.normal + 3 * r, n);
        else
            std::memcpy(w.n, n, sizeof n);
        geo::normalise(w.n);
        // Writes six floats per vertex, position then normal, the layout m.previous is read in.
        // This comes before the blend, so the record holds this picture's own values.
        if (record_base) {
            float* r = const_cast<float*>(record_base) + 6 * size_t(i);
            std::memcpy(r, w.p, 12);
            std::memcpy(r + 3, w.n, 12);
        }
        if (m.previous) {
            const float* pr = m.previous + 6 * size_t(i);
            std::memcpy(w.pp, pr, 12);
            std::memcpy(w.pn, pr + 3, 12);
            // Tested before w.n is blended. Normals that point apart could mix to almost nothing,
            // so then the current normal is kept and also stands in for the previous one.
            bool same_way = dot3(w.pn, w.n) > 0;
            if (m.blend < 1.0f) {
                // With blend 0.25, a previous 0 and a current 8 give 2. At 1 or more the current
                // position stays.
                for (int k = 0; k < 3; ++k) w.p[k] = w.pp[k] + m.blend * (w.p[k] - w.pp[k]);
                if (same_way) {
                    for (int k = 0; k < 3; ++k) w.n[k] = w.pn[k] + m.blend * (w.n[k] - w.pn[k]);
                    geo::normalise(w.n);
                }
            }
            if (!same_way) std::memcpy(w.pn, w.n, 12);
        } else {
            std::memcpy(w.pp, w.p, 12);
            std::memcpy(w.pn, w.n, 12);
        }
        if (m.fixed_uv) {
            w.uv[0] = m.fixed[0], w.uv[1] = m.fixed[1];
        } else if (m.has_uv) {
            w.uv[0] = flt(v, 4), w.uv[1] = flt(v, 5);
        } else {
            w.uv[0] = w.uv[1] = 0;
        }
        // Replaces the coordinates chosen above: with no offset, a normal component of -1 gives 0,
        // 0 gives 0.5 and 1 gives 1. Here m.fixed is an offset.
        if (m.env)
            for (int k = 0; k < 2; ++k) w.uv[k] = std::clamp(0.5f * w.n[k] + m.fixed[k] + 0.5f, 0.0f, 1.0f);
        for (int k = 0; k < 4; ++k) w.col[k] = 1, w.spc[k] = 0;
        if (m.format == 66) geo::unpack_argb(word(v, 4), w.col);
        if (m.format == 74) geo::unpack_argb(word(v, 6), w.col);
        // Material colours come last and win over the vertex's own.
        if (m.base_from_material) std::memcpy(w.col, m.base, 16);
        if (m.offset_from_material) std::memcpy(w.spc, m.offset, 16);
    }
}

// One index strip for the whole batch: strips joined by degenerate
// triangles, each starting on an even position; fan vertices turn back
// to the strip's first vertex.
void walk(const BatchModel& m, std::vector<uint32_t>& s) {
    s.clear();
    uint32_t prev = 0, first = 0;
    bool starts = true;
    for (uint32_t i = 0; i < m.count; ++i) {
        uint32_t ctrl = word(m.data + size_t(i) * m.stride, 0);
        // Vertices 0, 1, 2 and then a new strip 3, 4, 5 give 0 1 2 2 3 3 3 4 5. The second strip
        // starts at position 6, so its winding is not flipped.
        if (starts) {
            if (!s.empty()) {
                s.push_back(prev);
                s.push_back(i);
                if (s.size() & 1) s.push_back(i);
            }
            first = i;
        } else if (((ctrl >> 29) & 3) == 2) {
            // Vertices 0, 1, 2 and then fan vertex 3 give 0 1 2 2 0 0 0 2 3: the only new triangle
            // is 0 2 3, at an even position.
            s.push_back(prev);
            s.push_back(first);
            if (s.size() & 1) s.push_back(first);
            s.push_back(first);
            s.push_back(prev);
        }
        s.push_back(i);
        prev = i;
        starts = (ctrl >> 31) & 1;
    }
}

}  // namespace

// Prepares all vertices, builds the strip, then walks it and emits only the vertices that kept
// triangles use.
void SceneBuilder::build_batch(Batch& batch) {
    const BatchModel& m = batch.model;
    if (!m.data) return;  // given whole
    ThreadWork& tw = thread_work();
    std::vector<Work>& work = tw.work;
    work.resize(m.count);
    const float* record = nullptr;
    // The whole range must fit: 100 vertices from offset 600 need 1200 floats. Otherwise nothing
    // is recorded.
    if (m.record >= 0 && match_current_ && size_t(m.record) + 6 * size_t(m.count) <= match_current_->data.size())
        record = match_current_->data.data() + m.record;
    prepare(m, record, work.data());
    tw.emitted.assign(m.count, -1);
    walk(m, tw.strip);

    // Projects a work vertex on first use and returns the same batch index afterwards, so shared
    // corners get one vertex, one light job and one tween entry. It must not grow work, because w
    // refers into it.
    auto emit = [&](uint32_t k) -> uint32_t {
        if (tw.emitted[k] >= 0) return uint32_t(tw.emitted[k]);
        const Work& w = work[k];
        Vertex out;
        geo::project(m.projection, w.p, w.p[2], out.x, out.y, out.z);
        out.u = w.uv[0], out.v = w.uv[1];
        std::memcpy(out.col, w.col, 16);
        std::memcpy(out.spc, w.spc, 16);
        uint32_t index = uint32_t(batch.vertices.size());
        batch.vertices.push_back(out);
        tw.emitted[k] = int32_t(index);
        if (!m.no_jobs) {
            LightJob job;
            job.vertex = index;
            job.light_set = m.light_set;
            std::memcpy(job.position, w.p, 12);
            std::memcpy(job.normal, w.n, 12);
            job.power = m.power;
            job.power2 = m.power2;
            job.two = m.two;
            job.unlit = m.unlit;
            job.bit10 = m.bit10;
            job.textured = m.textured;
            batch.light_jobs.push_back(job);
        }
        if (m.tween) {
            TweenVertex t;
            t.vertex = index;
            t.projection = m.projection_index;
            t.has_previous = m.previous != nullptr;
            t.env = m.env;
            std::memcpy(t.position, w.p, 12);
            std::memcpy(t.normal, w.n, 12);
            std::memcpy(t.previous_position, w.pp, 12);
            std::memcpy(t.previous_normal, w.pn, 12);
            std::memcpy(t.env_offset, m.fixed, 8);
            batch.tween_vertices.push_back(t);
        }
        return index;
    };
    auto triangle = [&](uint32_t a, uint32_t b, uint32_t c) {
        Triangle t;
        t.v[0] = emit(a);
        t.v[1] = emit(b);
        t.v[2] = emit(c);
        t.polygon = m.polygon;
        // Taken after the three emits, since each may move the vertex array.
        const Vertex* v = batch.vertices.data();
        float z0 = v[t.v[0]].z, z1 = v[t.v[1]].z, z2 = v[t.v[2]].z;
        // Comparisons with NaN are false, so std::min would depend on the argument order; such a
        // triangle gets a fixed depth instead.
        t.depth = std::isnan(z0) || std::isnan(z1) || std::isnan(z2) ? -1e30f : std::min({z0, z1, z2});
        batch.triangles.push_back(t);
    };
    // Visible points have negative z: with near 1, z = -5 gives 4 and is inside. A point on the
    // plane counts as inside.
    auto inside = [&](uint32_t k) { return -work[k].p[2] - m.near >= 0; };

    const std::vector<uint32_t>& s = tw.strip;
    for (size_t i = 0; i + 2 < s.size(); ++i) {
        uint32_t a = s[i], b = s[i + 1], c = s[i + 2];
        // Every second strip triangle runs the other way round; the swap restores its winding.
        if (i & 1) std::swap(a, b);
        // Drops the joining triangles that walk put in.
        if (a == b || b == c || a == c) continue;
        if (!m.clip) {
            triangle(a, b, c);
            continue;
        }
        uint32_t tri[3] = {a, b, c};
        int in = inside(a) + inside(b) + inside(c);
        if (in == 3) {
            triangle(a, b, c);
            continue;
        }
        if (in == 0) continue;
        // Sutherland-Hodgman against the near plane; new work vertices
        // for the cuts.
        uint32_t poly[4];
        // Four corners are enough: two inside vertices plus two cuts make 4, one inside plus two
        // cuts makes 3.
        int n = 0;
        for (int e = 0; e < 3; ++e) {
            uint32_t cur = tri[e], next = tri[(e + 1) % 3];
            bool ci = inside(cur), ni = inside(next);
            if (ci) poly[n++] = cur;
            if (ci != ni) {
                // Always from the inside vertex to the outside one: the
                // neighbour sharing this edge walks it the other way and
                // must get the same bits, or pixels along the cut are drawn
                // twice or not at all.
                const uint32_t from = ci ? cur : next, to = ci ? next : cur;
                float df = -work[from].p[2] - m.near, dt = -work[to].p[2] - m.near;
                // With near 1, from z = -4 and to z = 0, df is 3 and dt is -1, so t is 0.75 and
                // the cut lies at z = -1, on the plane.
                Work cut = lerp(work[from], work[to], df / (df - dt));
                work.push_back(cut);
                // emitted must grow along with work, or emit would read past its end for the cut.
                tw.emitted.push_back(-1);
                poly[n++] = uint32_t(work.size() - 1);
            }
        }
        // Fans out from the first corner in order, which keeps the triangle's winding.
        for (int k = 1; k + 1 < n; ++k) triangle(poly[0], poly[k], poly[k + 1]);
    }
}

}  // namespace naomi2::rend
