#pragma once
// Picture matching and in-betweens: the records the picture flow keeps
// between pictures. The matching itself comes later; these hold what the
// picture flow swaps, empties and counts.
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace naomi2::rend {

// One geometry-chip vertex of an in-between picture: its vertex index and
// the eye-space places to move between.
struct TweenVertex {
    uint32_t vertex = 0;
    float from[3] = {0, 0, 0};
    float to[3] = {0, 0, 0};
};

// The models of one whole picture, found again by the next.
struct MatchTable {
    std::vector<uint64_t> models;
    std::vector<float> places;
    std::unordered_map<uint64_t, uint32_t> by_key;
    std::unordered_map<uint64_t, uint32_t> by_geometry;
    // Lists cleared, maps cleared with a maximum load factor of 1.0.
    void clear();
};

// What an in-between picture needs of its frame's build.
struct Tween {
    uint32_t close_matches = 0;
    uint32_t far_matches = 0;
    std::vector<TweenVertex> vertices;
    std::vector<uint8_t> light_set_records;
    std::vector<uint8_t> light_jobs;  // the build's light jobs, raw
    std::vector<float> colours;       // base and offset colour of each job's vertex
    void clear();
};

}  // namespace naomi2::rend
