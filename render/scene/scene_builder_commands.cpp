// The scene builder's life, its command stream, the placing of geometry
// batches in submission order, and finish (shadow cut, tween snapshot,
// vertex lighting).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>

#include "render/scene/scene_builder.h"
#include "render/worker_pool.h"

namespace naomi2::rend {

// Storage one builder hands the next on the same thread.
struct SceneBuilder::Spare {
    // The destructor clears these containers but keeps the struct, so the next builder on the
    // thread starts with their capacity already allocated.
    std::vector<uint32_t> strip;
    std::vector<LightJob> light_jobs;
    std::vector<LightSet> light_set_records;
    std::vector<CutGroup> cut_groups;
    std::unordered_map<uint64_t, const float*> geometry_map;
    std::unordered_map<uint64_t, uint32_t> occurrences;
};

namespace {

// A builder destroyed while four spares already wait on its thread frees its storage instead.
constexpr size_t kMaxSpares = 4;
constexpr size_t kPoolBatches = 16;      // batches from which the pool builds and copies
constexpr size_t kPoolLightJobs = 4096;  // light jobs from which the pool lights

struct SpareList {
    std::vector<std::unique_ptr<SceneBuilder::Spare>> list;
};

thread_local double lighting_ms_total = 0;

// Copies through memcpy because command records are byte-packed: after a 5-byte record head a word
// may start at any address.
uint32_t word(const uint8_t* p, int i) {
    uint32_t v;
    std::memcpy(&v, p + 4 * i, 4);
    return v;
}

// Batches that run_batches has already placed. They keep the capacity of their vectors, and
// new_batch clears them before reuse.
std::vector<Batch>& spare_batches() {
    thread_local std::vector<Batch> list;
    return list;
}

}  // namespace

static SpareList& spares() {
    thread_local SpareList s;
    return s;
}

void Batch::clear() {
    list = 0;
    insertion = 0;
    model = BatchModel{};
    vertices.clear();
    triangles.clear();
    light_jobs.clear();
    tween_vertices.clear();
}

// Takes the most recently returned spare, or allocates one. release() makes spare_ the owning raw
// pointer until the destructor hands it back; the other pointers only point into it.
SceneBuilder::SceneBuilder(Scene& scene, Projection* projection, uint64_t value)
    : scene_(scene), projection_(projection), value_(value) {
    SpareList& s = spares();
    if (!s.list.empty()) {
        spare_ = s.list.back().release();
        s.list.pop_back();
    } else {
        spare_ = new Spare;
    }
    strip_ = &spare_->strip;
    light_jobs_ = &spare_->light_jobs;
    light_set_records_ = &spare_->light_set_records;
    cut_groups_ = &spare_->cut_groups;
    geometry_map_ = &spare_->geometry_map;
    occurrences_ = &spare_->occurrences;
}

// Clears on the way out, so a waiting spare is always empty. For geometry_map this also means that
// no pointer recorded for one scene reaches the next builder.
SceneBuilder::~SceneBuilder() {
    strip_->clear();
    light_jobs_->clear();
    light_set_records_->clear();
    cut_groups_->clear();
    geometry_map_->clear();
    occurrences_->clear();
    SpareList& s = spares();
    if (s.list.size() < kMaxSpares)
        s.list.emplace_back(spare_);
    else
        delete spare_;
}

void SceneBuilder::set_matching(MatchTable* current, const MatchTable* previous) {
    match_current_ = current;
    match_previous_ = previous;
}

void SceneBuilder::set_camera(const float* matrix) {
    has_camera_ = true;
    std::memcpy(camera_, matrix, sizeof camera_);
}

// The list belongs to the thread and not to the builder, so waiting batches are placed into the
// scene of whichever builder next calls run_batches on that thread.
std::vector<Batch>& SceneBuilder::batches() {
    thread_local std::vector<Batch> list;
    return list;
}

// The returned reference points into the vector and lasts only until the next call, which may
// reallocate it.
Batch& SceneBuilder::new_batch() {
    std::vector<Batch>& spare = spare_batches();
    std::vector<Batch>& list = batches();
    if (!spare.empty()) {
        list.push_back(std::move(spare.back()));
        spare.pop_back();
        list.back().clear();
    } else {
        list.emplace_back();
    }
    return list.back();
}

// Matrix, light and material state starts afresh with each call, whereas clip_ and global_ carry
// over from the previous one.
void SceneBuilder::add_commands(const uint8_t* bytes, size_t length) {
    matrix_valid_ = false;
    light_header_ = nullptr;
    material_ = nullptr;
    for (const uint8_t*& slot : light_slots_) slot = nullptr;
    light_set_changed_ = true;
    size_t at = 0;
    // A record takes 5 bytes plus its payload, so 12 payload bytes advance by 17. Since at never
    // passes length, the unsigned subtraction cannot wrap.
    while (length - at >= 5) {
        uint8_t kind = bytes[at];
        uint32_t n = word(bytes + at + 1, 0);
        // A payload that runs past the end stops the walk, but the batches from earlier records
        // are still built below.
        if (length - at - 5 < n) break;
        const uint8_t* payload = bytes + at + 5;
        at += 5 + size_t(n);
        // Bit 7 is not part of the kind and matters only to geometry lists: 0x81 is kind 1 with
        // outside set.
        switch (kind & 0x7F) {
        case 0:
            add_polygons(payload, n);
            break;
        case 1:
            geometry_list(payload, n, (kind & 0x80) != 0);
            break;
        case 2: {
            // The call packet: words A, B, C lead it.
            if (n < 12) break;
            uint32_t a = word(payload, 0), b = word(payload, 1);
            global_.culling_off = ((b >> 27) & 1) ^ 1;
            global_.b28 = (b >> 28) & 1;
            global_.shadow = (a >> 7) & 1;
            global_.word_c = word(payload, 2);
            // Replaces only the mode in bits 28-29 and keeps the tile columns and rows: with a =
            // 0x00020000, 0x001C09C0 becomes 0x201C09C0.
            clip_ = (clip_ & ~0x30000000u) | ((a >> 16) & 3) << 28;
            break;
        }
        case 3:
            // Restores the defaults of the global state only; the clip mode set by a kind 2 record
            // stays in clip_.
            global_ = {};
            break;
        default:
            break;
        }
    }
    run_batches();
}

void SceneBuilder::run_batches() {
    std::vector<Batch>& list = batches();
    if (list.empty()) return;
    size_t n = list.size();
    bool pool = n >= kPoolBatches;
    // A quarter of the batch count, capped: 16 batches give 4 and 256 or more give 64.
    int32_t pieces = int32_t(std::min<size_t>(n / 4, 64));
    if (pool)
        WorkerPool::current().run(4, n, [&](uint64_t b, uint64_t e) {
            for (uint64_t i = b; i < e; ++i) build_batch(list[i]);
        }, pieces);
    else
        for (Batch& b : list) build_batch(b);
    // Placing needs the final size of each batch, so all builds must be complete by here.
    place_batches();
    std::vector<Batch>& spare = spare_batches();
    for (Batch& b : list) spare.push_back(std::move(b));
    list.clear();
}

// Works in two passes: the first gives each batch its offsets by running sums in submission order,
// the second copies. With the offsets fixed beforehand, the copies can run in any order with the
// same result.
void SceneBuilder::place_batches() {
    std::vector<Batch>& list = batches();
    size_t n = list.size();
    struct Place {
        size_t vertex, job, tween, triangle;
    };
    std::vector<Place> at(n);
    size_t vertices = scene_.vertices.size();
    size_t jobs = light_jobs_->size();
    std::vector<TweenVertex>* tween = tween_ ? &tween_->vertices : nullptr;
    size_t tweens = tween ? tween->size() : 0;
    size_t added[5] = {};
    size_t present[5];
    for (int l = 0; l < 5; ++l) present[l] = scene_.triangles[l].size();
    for (size_t i = 0; i < n; ++i) {
        Batch& b = list[i];
        if (b.list > 4) b.list = 0;
        // An insertion point beyond the triangles present is clamped, which turns it into an
        // append.
        b.insertion = uint32_t(std::min<size_t>(b.insertion, present[b.list]));
        // Batches placed earlier in the same list push this one back. With 10 triangles present, A
        // (insertion 4, 3 triangles) starts at 4 and B (insertion 6, 2 triangles) starts at 6 + 3
        // = 9.
        at[i] = {vertices, jobs, tweens, b.insertion + added[b.list]};
        vertices += b.vertices.size();
        jobs += b.light_jobs.size();
        tweens += b.tween_vertices.size();
        added[b.list] += b.triangles.size();
    }
    // All growth happens before the copying, because a reallocation would pull the storage from
    // under the parallel copies.
    scene_.vertices.resize(vertices);
    light_jobs_->resize(jobs);
    if (tween) tween->resize(tweens);
    // Triangles already present move up past the batches inserted at or
    // before them, from the last to the first.
    for (int l = 0; l < 5; ++l) {
        if (!added[l]) continue;
        std::vector<Triangle>& tri = scene_.triangles[l];
        tri.resize(present[l] + added[l]);
        size_t shift = added[l];
        size_t b = n;
        // Going upwards would overwrite triangles not yet moved. In the example above, 9 to 6 move
        // by 5, then B drops out of shift and 5 and 4 move by 3. This relies on insertion points
        // within a list never decreasing from batch to batch.
        for (size_t k = present[l]; k-- > 0;) {
            while (b > 0 && (list[b - 1].list != l || list[b - 1].insertion > k)) {
                if (list[b - 1].list == l) shift -= list[b - 1].triangles.size();
                --b;
            }
            // What remains lies before the first insertion point and stays where it is.
            if (shift == 0) break;
            tri[k + shift] = tri[k];
        }
    }
    // Each batch writes only its own ranges. Vertex indices are local to the batch and are rebased
    // here: index 2 of a batch placed at vertex 100 becomes 102.
    auto copy = [&](uint64_t begin, uint64_t end) {
        for (uint64_t i = begin; i < end; ++i) {
            const Batch& b = list[i];
            const Place& p = at[i];
            std::copy(b.vertices.begin(), b.vertices.end(), scene_.vertices.begin() + long(p.vertex));
            for (size_t j = 0; j < b.light_jobs.size(); ++j) {
                LightJob job = b.light_jobs[j];
                job.vertex += uint32_t(p.vertex);
                (*light_jobs_)[p.job + j] = job;
            }
            if (tween)
                for (size_t j = 0; j < b.tween_vertices.size(); ++j) {
                    TweenVertex tv = b.tween_vertices[j];
                    tv.vertex += uint32_t(p.vertex);
                    (*tween)[p.tween + j] = tv;
                }
            std::vector<Triangle>& tri = scene_.triangles[b.list];
            for (size_t j = 0; j < b.triangles.size(); ++j) {
                Triangle t = b.triangles[j];
                for (uint32_t& v : t.v) v += uint32_t(p.vertex);
                tri[p.triangle + j] = t;
            }
        }
    };
    if (n >= kPoolBatches)
        WorkerPool::current().run(4, n, copy, int32_t(std::min<size_t>(n / 4, 64)));
    else
        copy(0, n);
}

// light() empties the job list and can change vertex colours, so the snapshot has to come before
// it.
void SceneBuilder::finish() {
    shadow_cut();
    tween_snapshot();
    light();
}

// Hides shadow volumes near point a, or lying along a direction estimated from the groups around a
// and b. Distances are measured in the x-z plane.
void SceneBuilder::shadow_cut() {
    std::vector<CutGroup>& groups = *cut_groups_;
    if (!cut_.on || groups.empty()) return;
    float ax = cut_.a_x, az = cut_.a_z, bx = cut_.b_x, bz = cut_.b_z, r = cut_.radius;
    auto d2 = [](float x0, float z0, float x1, float z1) { return (x0 - x1) * (x0 - x1) + (z0 - z1) * (z0 - z1); };
    float sx = 0, sz = 0;
    uint32_t near = 0;
    for (CutGroup& g : groups) {
        // A group without vertices divides by 1 and keeps its sums as its centre.
        float count = float(std::max<uint32_t>(g.count, 1));
        g.sum_x /= count;
        g.sum_z /= count;
        // Only groups within 5 units of a or b (25 squared) contribute to the direction, which
        // runs from the midpoint of a and b to the mean of their centres.
        if (d2(g.sum_x, g.sum_z, ax, az) < 25 || d2(g.sum_x, g.sum_z, bx, bz) < 25) {
            sx += g.sum_x;
            sz += g.sum_z;
            ++near;
        }
    }
    float cx = 0, cz = 0;
    if (near) {
        cx = sx / float(near) - (ax + bx) / 2;
        cz = sz / float(near) - (az + bz) / 2;
    }
    float length = std::sqrt(cx * cx + cz * cz);
    for (const CutGroup& g : groups) {
        float x = g.sum_x, z = g.sum_z;
        bool remove = d2(x, z, ax, az) < r * r;
        // An offset of 0.25 or less is too short to give a direction; the test also keeps the
        // division away from zero.
        if (!remove && length > 0.25f) {
            float gx = cx / length, gz = cz / length;
            // The cross product with a unit vector is the distance from the line through a. With a
            // (0,0), b (2,0), direction (0,1) and r = 1, a group at (0.5,4) has from_a 0.5, from_b
            // 1.5 and along 4, so it is removed.
            float from_a = std::fabs((x - ax) * gz - (z - az) * gx);
            float from_b = std::fabs((x - bx) * gz - (z - bz) * gx);
            float along = (x - ax) * gx + (z - az) * gz;
            remove = from_a < from_b && from_a < r && along > -r;
        }
        if (!remove) continue;
        std::vector<Volume>& volumes = g.volume_list == 0 ? scene_.opaque_volumes : scene_.translucent_volumes;
        // Emptied volumes keep their slots, because the other groups refer to volumes by index.
        for (uint32_t v = g.first; v < g.end && v < volumes.size(); ++v) volumes[v].count = 0;
    }
    groups.clear();
}

void SceneBuilder::light() {
    std::vector<LightJob>& jobs = *light_jobs_;
    auto start = std::chrono::steady_clock::now();
    if (scene_.lit_on_gpu) {
        // Must be read before the append: the jobs number their light sets from this builder's
        // first one. With 672 entries already there, set 1 of a job becomes set 3.
        uint32_t sets_before = uint32_t(scene_.light_sets.size() / 336);
        append_light_sets_for_gpu();
        // Vertices without a lit job keep a default entry, so the array stays parallel to the
        // vertices.
        scene_.vertex_lights.assign(scene_.vertices.size(), VertexLight{});
        for (const LightJob& job : jobs) {
            if (job.vertex >= scene_.vertices.size()) continue;
            if (!job.unlit) {
                VertexLight& l = scene_.vertex_lights[job.vertex];
                l.x = job.position[0], l.y = job.position[1], l.z = job.position[2];
                l.nx = job.normal[0], l.ny = job.normal[1], l.nz = job.normal[2];
                // The top bit carries the textured flag, leaving 31 bits for the set index.
                l.light_set = (job.light_set + sets_before) | (job.textured ? 0x80000000u : 0);
                l.power = job.power;
            } else if (!job.textured) {
                Vertex& v = scene_.vertices[job.vertex];
                // Unlit, untextured vertices get their offset colour folded into the base colour
                // here; unlit textured ones keep the two apart.
                for (int c = 0; c < 4; ++c) v.col[c] += v.spc[c];
            }
        }
    } else if (jobs.size() >= kPoolLightJobs) {
        // One participant for each 2048 jobs, at most four: 4096 jobs give 2, and 8192 or more
        // give 4.
        int32_t participants = int32_t(std::min<size_t>(jobs.size() / 2048, 4));
        WorkerPool::current().run(participants, jobs.size(),
                                  [this](uint64_t b, uint64_t e) { light_job_range(b, e); }, 0);
    } else {
        light_job_range(0, jobs.size());
    }
    jobs.clear();
    lighting_ms_total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace naomi2::rend
