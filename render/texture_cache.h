#pragma once
// The renderer's texture cache. This is the part the picture flow uses;
// decoding and the cache proper come with the texture cache's own work,
// which replaces this file and texture_cache_stub.cpp and keeps these
// members.
#include <cstdint>

#include "render/recolour_set.h"

namespace naomi2::rend {

class TextureCache {
public:
    // The frame's recolour list; the picture drawer replaces it when the
    // renderer holds another object, and counts a new generation.
    RecolourSet recolour_list;
    uint64_t recolour_generation = 0;
    bool keep_shared = false;   // keep shared copies of base levels
    uint64_t decode_count = 0;  // decodes so far (for the statistics)

    // Once per picture before its first decode.
    void begin_picture();
};

}  // namespace naomi2::rend
