#pragma once
// Picture matching and in-betweens: the records that let a geometry-chip
// model be found again in the next picture, and what an in-between picture
// needs of its frame's build.
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "render/geometry/lighting.h"
#include "render/scene/scene.h"

namespace naomi2::rend {

// One geometry-chip vertex that can move between pictures (eye space).
struct TweenVertex {
    uint32_t vertex = 0;  // scene vertex (batch-local until placed)
    uint16_t projection = 0;
    uint8_t has_previous = 0;
    uint8_t env = 0;  // environment-mapped
    float position[3] = {0, 0, 0};
    float normal[3] = {0, 0, 0};
    float previous_position[3] = {0, 0, 0};
    float previous_normal[3] = {0, 0, 0};
    float env_offset[2] = {0, 0};
};

// One shadow-volume triangle made from a model.
struct TweenVolume {
    uint32_t triangle = 0;  // into Scene::volume_triangles
    uint16_t projection = 0;
    uint8_t has_previous = 0;
    float corners[9] = {};
    float previous[9] = {};
};

// The models of one whole picture, found again by the next.
struct MatchTable {
    struct Entry {
        uint64_t key = 0;
        uint32_t first = 0;  // first vertex in data
        uint32_t count = 0;
    };
    std::vector<Entry> entries;
    std::vector<float> data;  // 6 floats a vertex: eye-space position, normal
    std::unordered_map<uint64_t, uint32_t> by_key;          // own and second keys
    std::unordered_multimap<uint64_t, uint32_t> alike;      // identity hash
    // Shadow volumes from models: key -> first corner in volume_data.
    std::unordered_map<uint64_t, std::pair<uint32_t, uint32_t>> volumes;  // first, vertex count
    std::vector<float> volume_data;  // 3 floats a vertex
    // Lists cleared, maps cleared with a maximum load factor of 1.0.
    void clear();
};

// What an in-between picture needs of its frame's build.
struct Tween {
    std::vector<TweenVertex> vertices;
    std::vector<TweenVolume> volumes;
    std::vector<Projection> projections;
    std::vector<LightJob> light_jobs;
    std::vector<float> colours;  // 8 a job: base and offset colour before lighting
    std::vector<LightSet> light_sets;
    uint64_t close_matches = 0;
    uint64_t far_matches = 0;
    void clear();
};

}  // namespace naomi2::rend
