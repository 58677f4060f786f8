#pragma once
// The renderer: turns one captured render of the board (a Ta::Frame and the
// 16 MiB video memory image) into one picture. One thread at a time uses a
// renderer; it keeps the scene of the last frame, the match tables, the
// texture cache, the renders to a texture and the GPU raster it chose.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "board/ta/ta.h"
#include "render/texture/recolour_set.h"

namespace naomi2::rend {

// The per-picture parameters handed to whichever raster draws.
struct RasterParams {
    int32_t threads = 1;        // CPU raster band threads
    uint8_t volumes = 1;        // draw modifier volumes and their shadow
    int32_t x_offset = 0;       // left edge of the 640-column picture, arcade pixels
    int32_t scale = 1;          // output pixels per arcade pixel
    int32_t antialias = 1;      // supersampling asked for (GPU rasters)
    uint32_t border_colour = 0; // bytes R, G, B, A in memory order
    uint8_t opaque_output = 0;  // read-back forces alpha to 255
    uint8_t fill_sides = 0;     // side columns get the border colour
    uint8_t fill_border = 0;    // CPU raster: every pixel starts as the border colour
    uint8_t pipelined = 0;      // leave the picture in flight
    uint8_t deliver_async = 0;  // hand the picture back through on_done
    void* target = nullptr;     // GPU texture to draw into, or none
};

// Counts and times of the last draw_picture call.
struct RenderStats {
    uint64_t polygons = 0;
    uint64_t opaque_triangles = 0;
    uint64_t punch_through_triangles = 0;
    uint64_t translucent_triangles = 0;
    uint64_t vertices = 0;
    uint64_t volume_triangles = 0;
    uint64_t built_polygons = 0;  // the scene builder's two counters
    uint64_t built_models = 0;
    uint64_t textures_decoded = 0;
    uint64_t rtt_finished = 0;  // running count
    double prepare_ms = 0;
    double raster_ms = 0;
    double gpu_ms = 0;
    double tween_ms = 0;
};

// The scene builder's shadow cut, in eye-space x and z (the ground plane).
struct ShadowCut {
    uint8_t on = 0;
    float a_x = 0, a_z = 0;
    float radius = 0;
    float b_x = 0, b_z = 0;
};

// Picture shapes of Renderer::aspect.
enum Aspect : int32_t { kAspect4x3 = 0, kAspect16x10 = 1, kAspect16x9 = 2, kAspect21x9 = 3, kAspectFit = 4 };

// The front end's window width / height, kept within 4/3 .. 3.6; read for
// the "fit" shape. Written atomically by the front end.
std::atomic<float>& fit_aspect();

struct SharedTexture;  // render/texture/texture_cache.h

class Renderer {
public:
    struct Impl;

    uint32_t width = 640;
    uint32_t height = 480;
    std::vector<uint32_t> pixels;  // width x height, R in the low byte
    int32_t raster_threads = 1;
    uint8_t draw_volumes = 1;
    int32_t scale = 1;
    int32_t antialiasing = 1;
    int32_t aspect = kAspect4x3;
    uint8_t gpu_allowed = 0;
    uint8_t prefer_sdl_gpu = 0;
    // Auto's rule: a GPU raster only on a graphics card, since the CPU
    // raster draws faster than a software device.
    uint8_t graphics_card_only = 0;
    uint8_t gpu_lighting = 1;
    void* shared_device = nullptr;
    std::function<void*(int, int)> make_target;
    uint8_t drawn_to_target = 0;
    uint8_t fell_back_to_cpu = 0;
    uint8_t game_wide = 0;
    float game_aspect = 0;
    uint8_t hide_hud = 0;
    ShadowCut cut_shadows;
    float blend = 1.0f;
    uint8_t has_camera = 0;
    float camera[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    RecolourSet recolour_set;
    uint8_t keep_shared_textures = 0;
    uint8_t edges_jumpy = 0;
    uint8_t is_rtt = 0;
    uint8_t defer_rtt = 0;
    uint8_t use_hook = 0;
    std::function<void(unsigned long long)> picture_done;
    uint64_t picture_key = 0;
    uint8_t delivered_by_hook = 0;
    // Out: the last call drew a whole picture and left what a later picture
    // depends on as it found it (projection, widescreen keys, match-table
    // readiness, no render to a texture kept or pending): the same frame,
    // video memory and inputs drawn again give the same pixels.
    uint8_t state_kept = 0;
    RenderStats stats;
    std::unique_ptr<Impl> impl;

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws one picture or one render to a texture. The frame's address is
    // its identity for scene reuse: a caller drawing in-betweens of one
    // frame passes the same, unchanged record. vram is the 16 MiB video
    // memory image of that moment. builder_value reaches the scene
    // builder's constructor.
    void draw_picture(const Ta::Frame* frame, const uint8_t* vram, uint64_t builder_value);
    // Acts once, when gpu_allowed is 1: makes the GPU raster or falls back.
    void choose_raster();
    // Finishes a render to a texture still in flight; before a game change
    // or quit.
    void finish_rtt();
    // Forgets all scene state; textures, renders to a texture and the GPU
    // raster stay.
    void clear_caches();
    // For a frame the drawing thread does not draw (or whose last picture
    // was an in-between): brings the built scene up to date, swaps the
    // match tables and clears last_built, so matching continues; then ages
    // the renders to a texture.
    void skip_frame(const Ta::Frame* frame, const uint8_t* vram, uint64_t builder_value);
    // The base levels kept while keep_shared_textures is set, copied under
    // their mutex (the texels stay shared), and dropping them; any thread.
    std::vector<SharedTexture> shared_textures();
    void clear_shared_textures();

private:
    // A whole picture or a render to a texture, into the picture scene.
    void build_scene(const Ta::Frame* frame, const uint8_t* vram, uint64_t builder_value);
    void build_inbetween(const Ta::Frame* frame, const uint8_t* vram, uint64_t builder_value,
                         uint8_t lighting_flag, bool tweening);
};

// The in-between weights of one frame's pictures: with n in-betweens (2 to
// 4) 1/n, 2/n, ..., 1.0; with a known display refresh, one picture per
// refresh inside the field (at most 16), so the last may be below 1.0.
// Repeated and jump frames, renders to a texture and frames with
// in-betweens off get one picture of weight 1.0.
struct InBetweenAsk {
    int32_t count = 0;            // fixed in-between count; 0 or 1: off
    double refresh_hz = 0;        // display refresh when known (display-locked), else 0
    double field_hz = 0;          // the board's field rate
    // Time from the field's start to its first display refresh, as a
    // fraction of the field; 0 counts as one refresh interval.
    double first_refresh = 0;
    bool single = false;          // repeated frame, jump frame or render to a texture
};
std::vector<float> inbetween_weights(const InBetweenAsk& ask);

}  // namespace naomi2::rend
