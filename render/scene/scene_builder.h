#pragma once
// Turns one captured frame's tile-accelerator parameter stream and command
// stream into a Scene. One builder per scene: construct over an empty
// scene, add_polygons, add_commands (which ends with run_batches), finish,
// destroy. The builder never fails: malformed input is skipped.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "render/geometry/lighting.h"
#include "render/renderer.h"
#include "render/scene/scene.h"
#include "render/geometry/tween.h"

namespace naomi2::rend {

// The part of a geometry-chip model's shadow volumes that the shadow cut
// may remove. Made by the geometry lists.
struct CutGroup {
    float sum_x = 0, sum_z = 0;  // eye-space sums; the centre once finish has run
    uint32_t count = 0;          // vertices summed
    int32_t volume_list = 0;     // 0 opaque_volumes, 1 translucent_volumes
    uint32_t first = 0, end = 0; // volumes [first, end)
};

// What a geometry-chip model's batch is built from.
struct BatchModel {
    const uint8_t* data = nullptr;  // first vertex; none: the batch is given whole
    uint32_t stride = 0, count = 0, format = 0;
    uint32_t first = 0;  // index of the first vertex within the model
    uint8_t has_uv = 0, has_colour = 0, clip = 0, no_jobs = 0, fixed_uv = 0, env = 0;
    uint8_t unlit = 0, bit10 = 0, two = 0, textured = 0, tween = 0;
    uint8_t has_matrix = 0, has_normal_matrix = 0;  // otherwise raw positions and normals
    float matrix[16] = {};  // column-major, the outer matrix already applied
    float normal[9] = {};   // row-major
    float near = 0.001f;
    Projection projection;
    uint16_t projection_index = 0;
    float base[4] = {1, 1, 1, 1}, offset[4] = {0, 0, 0, 0};
    uint8_t base_from_material = 0, offset_from_material = 0;
    float fixed[2] = {0, 0};
    float power = 0, power2 = 0;
    uint32_t light_set = 0;
    int32_t polygon = -1;
    float blend = 1.0f;
    const float* previous = nullptr;  // 6 floats a vertex, or none
    int64_t record = -1;              // first float of this batch in the current match table, or -1
};

// One geometry-chip model's output, built apart from the scene so that
// models can be built in parallel, then placed in submission order.
struct Batch {
    uint8_t list = 0;
    uint32_t insertion = 0;  // triangles[list].size() when the model's command was read
    BatchModel model;
    std::vector<Vertex> vertices;
    std::vector<Triangle> triangles;  // indices local to the batch
    std::vector<LightJob> light_jobs;
    std::vector<TweenVertex> tween_vertices;
    void clear();
};

class SceneBuilder {
public:
    // Parser values.
    static constexpr uint32_t kInitialClip = 0x001C09C0;  // columns 0..39, rows 0..14, mode 0
    static constexpr float kNear = 0.001f;
    static constexpr float kFar = 100000.0f;
    // A picture's parameters and object lists share the 16 MiB video memory
    // with its textures and frame buffers. Counted in 32-bit words (three a
    // header or a vertex at the least, in all at most the whole memory) and
    // in object-list entries (one for each 32-pixel tile a triangle's box
    // covers, at most a quarter of it), a stream that needs more is more
    // than the picture can hold: the rest is dropped with a log line.
    static constexpr uint64_t kMaxPictureWords = 0x1000000 / 4;
    static constexpr uint64_t kMaxTileEntries = 0x1000000 / 16;

    // scene must be empty; projection is the renderer's block, which
    // geometry lists may overwrite; value is the caller's builder value.
    SceneBuilder(Scene& scene, Projection* projection, uint64_t value);
    ~SceneBuilder();
    SceneBuilder(const SceneBuilder&) = delete;
    SceneBuilder& operator=(const SceneBuilder&) = delete;

    // A stream of 32-byte parameters; a trailing partial unit is ignored.
    // Parser state carries over between calls.
    void add_polygons(const uint8_t* bytes, size_t length);
    // Records of uint8 kind, uint32 length, payload; then run_batches().
    void add_commands(const uint8_t* bytes, size_t length);
    // Builds and places every batch the command stream produced.
    void run_batches();
    // Shadow cut, tween snapshot and vertex lighting; once, last.
    void finish();

    // Inputs from the picture flow.
    void set_matching(MatchTable* current, const MatchTable* previous);
    void set_tween(Tween* tween) { tween_ = tween; }
    void set_shadow_cut(const ShadowCut& cut) { cut_ = cut; }
    void set_camera(const float* matrix);
    float blend = 1.0f;

    // The builder's two counters: polygon and sprite headers read, and
    // geometry-chip models.
    uint64_t polygon_count() const { return polygon_count_; }
    // True once the parameter stream passed what a picture holds.
    bool over_capacity() const { return words_ > kMaxPictureWords || tiles_ > kMaxTileEntries; }
    uint64_t model_count() const { return model_count_; }
    uint64_t value() const { return value_; }

    // Shadow-cut groups (filled by the geometry lists) and the light jobs.
    std::vector<CutGroup>& cut_groups() { return *cut_groups_; }
    std::vector<LightJob>& light_jobs() { return *light_jobs_; }
    // The calling thread's waiting batches; the geometry lists append.
    static std::vector<Batch>& batches();
    // A cleared batch from the thread's spare list, appended to batches().
    static Batch& new_batch();

    // Global polygon state of geometry-chip lists (command kinds 2 and 3).
    struct GlobalState {
        uint8_t culling_off = 0;  // inverse of word B bit 27
        uint8_t b28 = 0;          // word B bit 28
        uint8_t shadow = 0;       // word A bit 7
        uint32_t word_c = 0;
    };
    const GlobalState& global_state() const { return global_; }
    uint32_t clip_word() const { return clip_; }

    // Storage a builder takes over from the thread's spare list.
    struct Spare;

    // Makes, in scene (a copy of the frame's build), the in-between scene
    // at weight t: 0 the previous picture, 1 the current one.
    static void between(Scene& scene, Tween& tween, float t, const Projection& projection);

    // Where a model of count vertices is cut into batches: the vertex
    // count of each batch, in order.
    static std::vector<uint32_t> model_batches(const uint8_t* vertices, uint32_t stride, uint32_t count);

    // Geometry-chip state, for tests and the picture flow.
    bool matrix_valid() const { return matrix_valid_; }
    uint64_t culled_count() const { return culled_count_; }
    const std::vector<LightSet>& light_sets() const { return *light_set_records_; }

private:
    enum Pending : uint8_t { kNone = 0, kHeader = 1, kVertex = 2, kSpriteVertex = 3, kVolumeTriangle = 4 };

    void unit(const uint8_t* p);
    void parameter(const uint8_t* p, Pending kind);  // p: 32 or 64 bytes
    void header(const uint8_t* p, uint32_t pcw);
    void polygon_header(const uint8_t* p, uint32_t pcw);
    void sprite_header(const uint8_t* p, uint32_t pcw);
    void volume_header(const uint8_t* p, uint32_t pcw);
    void add_polygon(const Polygon& poly);
    void vertex(const uint8_t* p, uint32_t pcw);
    void sprite_vertex(const uint8_t* p);
    void volume_triangle(const uint8_t* p);
    void emit_strip();
    // Charges words of video memory; false (the first time with a log line)
    // once the picture holds no more.
    bool charge(uint64_t words, uint64_t tiles = 0);

    void geometry_list(const uint8_t* bytes, uint32_t length, bool outside);
    void matrix_command(const uint8_t* p, uint32_t length, bool outside);
    void light_command(const uint8_t* p, uint32_t length, bool outside);
    void model_command(const uint8_t* p, uint32_t length);
    void volume_model(const uint8_t* p, uint32_t format, uint32_t count, uint32_t stride);
    void make_light_set();
    const float* match_model(const uint8_t* p, uint32_t format, uint32_t count, uint32_t stride,
                             bool has_matrix, const float* m, int64_t* record);
    uint16_t tween_projection();
    void build_batch(Batch& batch);
    void place_batches();
    void shadow_cut();
    void tween_snapshot();
    void light();
    void light_job_range(uint64_t begin, uint64_t end);
    void append_light_sets_for_gpu();

    Scene& scene_;
    Projection* projection_;
    uint64_t value_;

    int32_t list_ = -1;
    int32_t polygon_ = -1;
    int32_t layout_ = -1;
    bool sprite_ = false;
    bool volume_ = false;
    int32_t volume_index_ = -1;
    uint32_t clip_ = kInitialClip;
    float face_[4] = {1, 1, 1, 1};         // R, G, B, A
    float face_offset_[4] = {1, 1, 1, 1};
    float face1_[4] = {1, 1, 1, 1};
    uint32_t sprite_base_ = 0, sprite_offset_ = 0;
    uint8_t half_[64] = {};
    Pending pending_ = kNone;

    GlobalState global_;
    bool matrix_valid_ = false;
    bool light_set_changed_ = false;
    float matrix_[16] = {};  // column-major, eye space
    float normal_[9] = {};   // row-major
    float near_ = kNear, far_ = kFar;
    float fixed_[2] = {0, 0};
    const uint8_t* light_header_ = nullptr;
    const uint8_t* light_slots_[16] = {};
    const uint8_t* material_ = nullptr;
    uint32_t light_set_ = 0;
    uint64_t culled_count_ = 0;
    uint64_t close_ = 0, far_matches_ = 0;
    bool volume_group_open_ = false;
    std::unordered_map<uint64_t, uint32_t> volume_occurrences_;

    MatchTable* match_current_ = nullptr;
    const MatchTable* match_previous_ = nullptr;
    Tween* tween_ = nullptr;
    ShadowCut cut_;
    bool has_camera_ = false;
    float camera_[16] = {};

    uint64_t polygon_count_ = 0;
    uint64_t model_count_ = 0;
    uint64_t words_ = 0, tiles_ = 0;

    Spare* spare_;  // taken over from the thread's spare storage
    std::vector<uint32_t>* strip_;
    std::vector<LightJob>* light_jobs_;
    std::vector<LightSet>* light_set_records_;
    std::vector<CutGroup>* cut_groups_;
    std::unordered_map<uint64_t, const float*>* geometry_map_;
    std::unordered_map<uint64_t, uint32_t>* occurrences_;
};

}  // namespace naomi2::rend
