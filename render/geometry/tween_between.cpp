// In-between pictures: what the build leaves in the tween, and the scene
// moved part of the way back towards the previous picture.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/geometry/geometry_common.h"
#include "render/scene/scene_builder.h"
#include "render/worker_pool.h"

namespace naomi2::rend {

namespace {

constexpr size_t kPoolLightJobs = 4096;

void blend3(const float* from, const float* to, float t, float* out) {
    for (int k = 0; k < 3; ++k) out[k] = from[k] + t * (to[k] - from[k]);
}

}  // namespace

// Must run before the jobs are lit, because lighting overwrites the vertex colours in place and
// between() has to start again from the unlit ones. Colours stay at 8 times the job index even
// when a job is skipped.
void SceneBuilder::tween_snapshot() {
    if (!tween_) return;
    Tween& t = *tween_;
    t.light_sets.assign(light_set_records_->begin(), light_set_records_->end());
    t.light_jobs.assign(light_jobs_->begin(), light_jobs_->end());
    t.colours.resize(8 * t.light_jobs.size());
    for (size_t j = 0; j < t.light_jobs.size(); ++j) {
        uint32_t v = t.light_jobs[j].vertex;
        if (v >= scene_.vertices.size()) continue;
        std::memcpy(&t.colours[8 * j], scene_.vertices[v].col, 16);
        std::memcpy(&t.colours[8 * j + 4], scene_.vertices[v].spc, 16);
    }
    t.close_matches = close_;
    t.far_matches = far_matches_;
}

// Moves the built scene in place: t = 1 is the picture as built and returns at once, t = 0.5 lies
// halfway back to the previous one. Positions come first, since lighting and triangle depths are
// derived from them.
void SceneBuilder::between(Scene& scene, Tween& tween, float t, const Projection&) {
    if (t >= 1.0f) return;
    // Maps a scene vertex to its entry in moved; -1 marks a vertex that stays as built and so is
    // not lit again.
    std::vector<int32_t> slot(scene.vertices.size(), -1);
    std::vector<float> moved(6 * tween.vertices.size());
    for (size_t i = 0; i < tween.vertices.size(); ++i) {
        const TweenVertex& tv = tween.vertices[i];
        float* p = &moved[6 * i];
        float* n = p + 3;
        if (tv.has_previous) {
            blend3(tv.previous_position, tv.position, t, p);
            blend3(tv.previous_normal, tv.normal, t, n);
        } else {
            std::memcpy(p, tv.position, 12);
            std::memcpy(n, tv.normal, 12);
        }
        // Blending shortens normals: halfway between two perpendicular unit normals the length is
        // 0.71, which would dim the lighting and shift the environment coordinates.
        geo::normalise(n);
        if (!tv.has_previous || tv.vertex >= scene.vertices.size() || tv.projection >= tween.projections.size())
            continue;
        slot[tv.vertex] = int32_t(i);
        const Projection& pr = tween.projections[tv.projection];
        Vertex& v = scene.vertices[tv.vertex];
        // The clamp keeps the depth given to the projection negative, so a point that blends to or
        // past the eye plane neither divides by zero nor flips over.
        geo::project(pr, p, std::min(p[2], -0.0001f), v.x, v.y, v.z);
        if (tv.env) {
            v.u = std::clamp(0.5f * n[0] + tv.env_offset[0] + 0.5f, 0.0f, 1.0f);
            v.v = std::clamp(0.5f * n[1] + tv.env_offset[1] + 0.5f, 0.0f, 1.0f);
        }
    }
    for (const TweenVolume& tv : tween.volumes) {
        if (!tv.has_previous || tv.triangle >= scene.volume_triangles.size() ||
            tv.projection >= tween.projections.size())
            continue;
        const Projection& pr = tween.projections[tv.projection];
        VolumeTriangle& out = scene.volume_triangles[tv.triangle];
        for (int j = 0; j < 3; ++j) {
            float p[3];
            blend3(tv.previous + 3 * j, tv.corners + 3 * j, t, p);
            geo::project(pr, p, std::min(p[2], -0.001f), out.x[j], out.y[j], out.z[j]);
        }
    }
    size_t jobs = tween.light_jobs.size();
    if (!scene.lit_on_gpu) {
        auto relight = [&](uint64_t b, uint64_t e) {
            for (uint64_t j = b; j < e; ++j) {
                // The job is copied so that the tween keeps its own positions and can serve
                // another value of t.
                LightJob job = tween.light_jobs[j];
                if (job.vertex >= slot.size() || slot[job.vertex] < 0 || 8 * j + 8 > tween.colours.size()) continue;
                Vertex& v = scene.vertices[job.vertex];
                // Unlit colours go back first; lighting the already lit ones would add the lights
                // twice.
                std::memcpy(v.col, &tween.colours[8 * j], 16);
                std::memcpy(v.spc, &tween.colours[8 * j + 4], 16);
                const float* pn = &moved[6 * size_t(slot[job.vertex])];
                std::memcpy(job.position, pn, 12);
                std::memcpy(job.normal, pn + 3, 12);
                light_job_list(scene, &job, 0, 1, tween.light_sets.data(), tween.light_sets.size());
            }
        };
        // Small counts stay on this thread. 4096 jobs ask the pool for 2, and 8192 or more for 4.
        if (jobs >= kPoolLightJobs)
            WorkerPool::current().run(int32_t(std::min<size_t>(jobs / 2048, 4)), jobs, relight, 0);
        else
            relight(0, jobs);
    } else {
        // Here the raster does the lighting, so replacing its input positions and normals is
        // enough. Vertices without a light set are passed over.
        for (size_t i = 0; i < std::min(scene.vertices.size(), scene.vertex_lights.size()); ++i) {
            VertexLight& l = scene.vertex_lights[i];
            if (slot[i] < 0 || l.light_set == 0xFFFFFFFFu) continue;
            const float* pn = &moved[6 * size_t(slot[i])];
            l.x = pn[0], l.y = pn[1], l.z = pn[2];
            l.nx = pn[3], l.ny = pn[4], l.nz = pn[5];
        }
    }
    for (std::vector<Triangle>& list : scene.triangles)
        for (Triangle& tri : list) {
            // The depth is the smallest z of the moved corners. A NaN or a bad index gives -1e30
            // instead, since NaN compares false with everything and would upset both the minimum
            // and a sort.
            float z[3];
            bool nan = false;
            for (int k = 0; k < 3; ++k) {
                z[k] = tri.v[k] < scene.vertices.size() ? scene.vertices[tri.v[k]].z : NAN;
                nan = nan || std::isnan(z[k]);
            }
            tri.depth = nan ? -1e30f : std::min({z[0], z[1], z[2]});
        }
}

}  // namespace naomi2::rend
