// The picture flow: one draw_picture call takes a captured frame through
// its ordered steps to one picture.
#include "render/renderer.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render/raster/cpu_raster.h"
#include "render/geometry/lighting.h"
#include "render/scene/picture_steps.h"
#include "render/renderer_impl.h"
#include "render/scene/scene_builder.h"
#include "render/widescreen/widescreen.h"

namespace naomi2::rend {

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The in-between time of the calling thread's current picture.
thread_local double tween_ms_accumulator = 0;

// VF4_HIDE_RTT, read once: the shadow cut also applies to renders to a
// texture unless it is set to 0.
bool hide_rtt_on() {
    // Unset counts as on. Text that atoi cannot read as a number gives 0 and so turns the cut off
    // for renders to a texture, just like "0". The static is filled at the first call, so changing
    // the variable later in the run has no effect.
    static const bool on = [] {
        const char* v = std::getenv("VF4_HIDE_RTT");
        return v == nullptr || std::atoi(v) != 0;
    }();
    return on;
}

// Feeds one builder the frame's lists; returns the volume-triangle count
// after the display lists.
uint64_t feed(SceneBuilder& b, Scene& scene, const Ta::Frame* frame) {
    if (!frame->fifo.empty()) b.add_polygons(frame->fifo.data(), frame->fifo.size());
    // Taken between the two kinds of input: the count covers the volumes the fifo lists produced
    // and none that the geometry commands add next. draw_picture hands it to narrow_wide_3d, so
    // moving this line past add_commands would change which volumes that step counts as early
    // ones.
    uint64_t volumes = scene.volume_triangles.size();
    if (!frame->geometry.empty()) b.add_commands(frame->geometry.data(), frame->geometry.size());
    b.finish();
    return volumes;
}

// Bit for bit: a projection that went to another value and back is the same.
bool same_projection(const Projection& a, const Projection& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The widescreen repair's remembered keys (its analysis count is only a count).
bool same_keys(const WideState& a, const WideState& b) {
    return a.oval_key == b.oval_key && a.no_oval_key == b.no_oval_key && a.have_oval_key == b.have_oval_key &&
           a.have_no_oval_key == b.have_no_oval_key;
}

}  // namespace

Projection initial_projection() {
    return {std::bit_cast<float>(0x4410DA51u), std::bit_cast<float>(0xC3A00000u),
            std::bit_cast<float>(0xC410DA51u), std::bit_cast<float>(0xC3700000u)};
}

std::atomic<float>& fit_aspect() {
    // One value for the whole process, shared by all renderers. It reads as 16:9 until the front
    // end stores its own shape.
    static std::atomic<float> value{16.0f / 9.0f};
    return value;
}

// The buffer has to match the default width and height from the start, because draw_picture
// reallocates it only when the wanted size differs from those two fields. A first picture at 640 x
// 480 draws straight into this allocation.
Renderer::Renderer() : pixels(640 * 480, 0), impl(std::make_unique<Impl>()) {}

// The GPU raster goes first (it finishes its work in flight): it is the
// last member of Impl, and impl the last member here.
Renderer::~Renderer() = default;

void Renderer::choose_raster() {
    // While the GPU is not allowed nothing is latched, so allowing it later still leads to a
    // choice. Once latched, a failed attempt is not repeated: raster stays null and draw_picture
    // takes its CPU branch.
    if (!gpu_allowed || impl->raster_chosen) return;
    impl->raster_chosen = 1;
    // A device shared by the front end forces the SDL GPU raster even when it is not preferred,
    // since that is the maker which accepts the device.
    if (shared_device || prefer_sdl_gpu) {
        impl->raster = make_sdl_gpu_raster(shared_device, graphics_card_only != 0);
        if (!impl->raster) std::fprintf(stderr, "No GPU (Vulkan) device: drawing on the CPU\n");
    } else {
        impl->raster = make_metal_raster();
        if (!impl->raster) std::fprintf(stderr, "Metal is not available: drawing on the CPU\n");
    }
    if (!impl->raster) fell_back_to_cpu = 1;
}

std::vector<SharedTexture> Renderer::shared_textures() {
    TextureCache& t = impl->textures;
    std::lock_guard<std::mutex> lock(t.shared_mutex);
    std::vector<SharedTexture> out;
    out.reserve(t.shared.size());
    for (const auto& [key, copy] : t.shared) out.push_back(copy);
    return out;
}

void Renderer::clear_shared_textures() { impl->textures.clear_shared(); }

void Renderer::clear_caches() {
    impl->projection = initial_projection();
    impl->built_projection = initial_projection();
    impl->match_previous.clear();
    impl->match_current.clear();
    impl->tween_ready = 0;
    // Frames are recognised by address alone, so a new record placed at an old address would
    // otherwise pass for the frame already built. Clearing tween_ready likewise keeps the next
    // in-between from being matched against the emptied table.
    impl->last_built = nullptr;
    impl->picture.clear();
    impl->built.clear();
}

void Renderer::build_scene(const Ta::Frame* frame, const uint8_t*, uint64_t builder_value) {
    Impl& m = *impl;
    // The builder works on the live projection, so what the frame sets there carries over to the
    // next one. build_inbetween uses a copy instead.
    SceneBuilder b(m.picture, &m.projection, builder_value);
    // A render to a texture also comes through here but records no matches. draw_picture skips the
    // table swap for it too, so matching between whole pictures continues across it.
    if (!is_rtt && blend >= 1.0f) {
        m.match_current.clear();
        b.set_matching(&m.match_current, nullptr);
    }
    if (has_camera) b.set_camera(camera);
    if (cut_shadows.on == 1 && (hide_rtt_on() || !is_rtt)) b.set_shadow_cut(cut_shadows);
    m.built_volume_triangles = feed(b, m.picture, frame);
    stats.built_polygons = b.polygon_count();
    stats.built_models = b.model_count();
}

void Renderer::build_inbetween(const Ta::Frame* frame, const uint8_t*, uint64_t builder_value,
                               uint8_t lighting_flag, bool tweening) {
    Impl& m = *impl;
    // The lists are read once per frame. Further in-betweens of the same frame skip this block and
    // differ only in the weight applied below, which is why the record must keep its address and
    // contents between calls.
    if (m.last_built != frame) {
        // The builder advances a copy. m.projection keeps the value from before this frame, which
        // is what between() receives below, and the advanced copy is adopted only when a whole
        // picture takes the scene over.
        m.built_projection = m.projection;
        m.built.clear();
        m.built.lit_on_gpu = lighting_flag;
        SceneBuilder b(m.built, &m.built_projection, builder_value);
        m.match_current.clear();
        m.tween.clear();
        // Without a ready table the builder gets null for the previous frame. It still fills
        // match_current, so the frame after this one has something to match against.
        b.set_matching(&m.match_current, m.tween_ready ? &m.match_previous : nullptr);
        b.set_tween(&m.tween);
        if (cut_shadows.on == 1) b.set_shadow_cut(cut_shadows);
        if (has_camera) b.set_camera(camera);
        m.built_volume_triangles = feed(b, m.built, frame);
        m.built_polygons = b.polygon_count();
        m.built_models = b.model_count();
        m.last_built = frame;
    }
    float weight = 1.0f;
    if (tweening) {
        uint64_t c = m.tween.close_matches, f = m.tween.far_matches;
        // Far matches making up a quarter or more of all matches switch blending off, and the
        // scene is shown at weight 1. With 1 far and 3 close, 4 >= 4 is off; with 1 far and 4
        // close, 4 >= 5 fails and blending stays. The test for zero keeps a frame with no matches
        // at all from counting as off.
        bool off = f != 0 && 4 * f >= f + c;
        if (!off) weight = std::max(blend, 0.0f);
    }
    // Blending alters the copy and leaves the built scene as it was, so the next in-between starts
    // from the frame's own positions and not from already blended ones.
    m.built.copy_to(m.picture);
    if (weight < 1.0f) {
        Clock::time_point t = Clock::now();
        SceneBuilder::between(m.picture, m.tween, weight, m.projection);
        tween_ms_accumulator += ms_since(t);
    }
    // Taken from the stored counts because the builder ran only for the frame's first in-between;
    // later ones would otherwise have nothing to report.
    stats.built_polygons = m.built_polygons;
    stats.built_models = m.built_models;
}

void Renderer::skip_frame(const Ta::Frame* frame, const uint8_t*, uint64_t builder_value) {
    Impl& m = *impl;
    if (m.last_built != frame) {
        m.built_projection = m.projection;
        m.built.clear();
        m.built.lit_on_gpu = 1;
        SceneBuilder b(m.built, &m.built_projection, builder_value);
        m.match_current.clear();
        // Nothing is drawn here, so no previous table is needed. The current one is still filled,
        // as it becomes the reference for the next frame.
        b.set_matching(&m.match_current, nullptr);
        if (has_camera) b.set_camera(camera);
        if (cut_shadows.on == 1) b.set_shadow_cut(cut_shadows);
        m.built_volume_triangles = feed(b, m.built, frame);
        m.built_polygons = b.polygon_count();
        m.built_models = b.model_count();
        m.projection = m.built_projection;
    }
    // Done whether the table was filled just above or by an earlier build_inbetween of this frame.
    // After the swap match_current holds old data, and with last_built cleared the next picture
    // has to build and refill it.
    std::swap(m.match_previous, m.match_current);
    m.tween_ready = 1;
    m.last_built = nullptr;
    age_rtt_images(*this);
}

void Renderer::draw_picture(const Ta::Frame* frame, const uint8_t* vram, uint64_t builder_value) {
    Impl& m = *impl;
    const uint8_t* regs = frame->regs.data();
    // 1
    Clock::time_point start = Clock::now();
    tween_ms_accumulator = 0;
    // Bit 24 of the write address marks a render to a texture. It is read before the other steps
    // because the scene reuse, matching, lighting and size decisions below depend on it.
    is_rtt = uint8_t((reg32(regs, reg::FB_W_SOF1) >> 24) & 1);
    edges_jumpy = 0;
    delivered_by_hook = 0;
    state_kept = 0;
    const Projection projection_before = m.projection;
    const WideState wide_before = m.wide;
    const uint8_t tween_ready_before = m.tween_ready;
    // 2: a whole picture of the frame whose scene is built takes it over.
    bool took_over = !is_rtt && blend >= 1.0f && m.last_built == frame;
    // A swap is enough, since this whole picture is the last use of the built scene: last_built is
    // cleared below, and the old picture left in built is cleared before the next build.
    if (took_over)
        std::swap(m.picture, m.built);
    else
        m.picture.clear();
    // 3, 4
    choose_raster();
    // The raster has to be chosen first, because only it can tell whether it lights vertices. A
    // scene taken over keeps the flag it was built with, as its vertices were prepared for that.
    uint8_t lighting = gpu_lighting == 1 && gpu_allowed == 1 && m.raster && m.raster->lights_vertices();
    if (!took_over) m.picture.lit_on_gpu = lighting;
    // 5, 6
    if (blend >= 1.0f || is_rtt) m.last_built = nullptr;
    rtt_log_on();
    // 7
    bool inbetween = blend < 1.0f && !is_rtt;
    bool tweening = inbetween && m.tween_ready;
    Projection saved = m.projection;
    // 8, 9
    if (inbetween) {
        build_inbetween(frame, vram, builder_value, lighting, tweening);
    } else if (took_over) {
        // The in-between build advanced only its own copy of the projection and left the match
        // tables unswapped. Both are caught up here, once per frame, so that the following frame
        // continues from this one.
        m.projection = m.built_projection;
        stats.built_polygons = m.built_polygons;
        stats.built_models = m.built_models;
        std::swap(m.match_previous, m.match_current);
        m.tween_ready = 1;
    } else {
        build_scene(frame, vram, builder_value);
        if (!is_rtt) {
            std::swap(m.match_previous, m.match_current);
            m.tween_ready = 1;
        }
    }
    // 10: an in-between never changes the projection.
    if (inbetween) m.projection = saved;
    // 11, 12
    Scene& scene = m.picture;
    add_background_plane(scene, regs, vram);
    if ((hide_hud || has_camera) && !is_rtt) hide_2d_layer(scene, has_camera);
    // 13
    if (is_rtt) {
        // The path ends here for a render to a texture: width, height and pixels stay as the last
        // picture left them, the triangle counts are not renewed, and state_kept remains 0.
        draw_rtt(*this, frame, vram);
        stats.prepare_ms = ms_since(start);
        return;
    }
    // 14: picture size.
    uint32_t W = aspect_width(aspect, fit_aspect().load(std::memory_order_relaxed));
    int32_t s = std::max(scale, 1);
    // The buffer is replaced only when the size changes; otherwise it still holds the previous
    // picture. A scale of 2 with W at 640 gives 1280 x 960.
    if (uint32_t(s) * W != width || uint32_t(s) * 480 != height) {
        width = uint32_t(s) * W;
        height = uint32_t(s) * 480;
        pixels.assign(size_t(width) * height, 0);
    }
    // Width of one side column in arcade pixels: 0 at W = 640, 107 at W = 854.
    uint32_t side = W / 2 - 320;
    // The limit lies slightly above 4/3 so that rounding in a plain 4:3 aspect does not trigger
    // it. A 16:9 game gives a factor of about 1.333.
    if (W == 640 && game_wide && game_aspect > 1.3334334f)
        narrow_wide_3d(scene, game_aspect / 1.3333334f, m.built_volume_triangles);
    // 15
    WideFlags wide;
    if (W > 640) wide = widescreen_repair(*this, scene, frame, vram, W, side, s);
    // 16
    float pick_x, pick_y;
    if (pick_point(pick_x, pick_y)) print_pick(scene, pick_x, pick_y, stderr);
    // 17
    if (s >= 2) {
        // Positions are in arcade pixels up to this point, so the steps above see unscaled
        // coordinates. Volumes must be scaled with the vertices or their shadows would no longer
        // line up with the polygons.
        float f = float(s);
        for (Vertex& v : scene.vertices) {
            v.x *= f;
            v.y *= f;
        }
        for (VolumeTriangle& t : scene.volume_triangles)
            for (int i = 0; i < 3; ++i) {
                t.x[i] *= f;
                t.y[i] *= f;
            }
    }
    // 18
    stats.prepare_ms = ms_since(start);
    Clock::time_point raster_start = Clock::now();
    // Has to come before the draw, since it finishes or keeps the pending render and renews the
    // overlays the texture cache reads. Its time, including any wait for the GPU, counts as raster
    // time.
    watch_rtt_memory(*this, frame, vram);
    // 19
    if (recolour_set != m.textures.recolour_list) {
        // The generation moves only on a real change of the list, so an unchanged set does not
        // look new to the cache on every picture.
        m.textures.recolour_list = recolour_set;
        ++m.textures.recolour_generation;
    }
    m.textures.keep_shared = keep_shared_textures != 0;
    uint64_t decoded_before = m.textures.decode_count;
    // 20
    RasterParams params;
    params.threads = raster_threads;
    params.volumes = draw_volumes;
    params.x_offset = int32_t(side);
    params.scale = s;
    params.antialias = antialiasing;
    uint32_t border = reg32(regs, reg::VO_BORDER_COL);
    // Swaps red and blue, since the register has red in bits 16 to 23 and the picture has it in
    // the low byte: 0x123456 becomes 0xFF563412.
    params.border_colour = 0xFF000000u | ((border >> 16) & 0xFF) | (border & 0xFF00) | ((border & 0xFF) << 16);
    params.opaque_output = 0;
    params.fill_sides = 0;
    params.pipelined = 0;
    params.deliver_async = 0;
    params.target = nullptr;
    side_repairs(*this, scene, params, frame, vram, wide);
    // 21
    uint8_t fill_sides = 0;
    if (W > 640) {
        uint32_t clip = reg32(regs, reg::FB_X_CLIP);
        // The sides are filled when the clip leaves out part of the 640 columns: a left edge above
        // 0 or a right edge below 639. A register value of 0x027F0000 is the full range 0 to 639
        // and asks for no fill by itself.
        fill_sides = (clip & 0x7FF) != 0 || (wide.full_cover && !wide.sides_shown) || ((clip >> 16) & 0x7FF) < 639;
    }
    // 22-24
    choose_raster();
    drawn_to_target = 0;
    if (gpu_allowed == 1 && m.raster) {
        GpuRaster& g = *m.raster;
        params.opaque_output = 1;
        params.fill_sides = fill_sides;
        params.pipelined = defer_rtt;
        // Delivery through the hook needs all three: the switch, a callback to call, and a raster
        // able to do it.
        params.deliver_async = use_hook == 1 && picture_done ? g.can_deliver_async() : 0;
        // The target is a texture of the front end's device, so it is requested only if the raster
        // draws on that same device.
        if (make_target && g.shares_device()) params.target = make_target(int(width), int(height));
        g.on_done = picture_done;
        g.picture_key = picture_key;
        g.draw(scene, regs, vram, m.textures, pixels.data(), int32_t(width), int32_t(height), params);
        // finish_rtt leaves this many pictures in flight when it collects the render in front of
        // them. Those delivered by the hook are not counted.
        if (params.pipelined && m.pending_rtt.pending && !params.deliver_async) ++m.pending_rtt.queued_after;
        delivered_by_hook = params.deliver_async;
        drawn_to_target = params.target != nullptr;
        stats.gpu_ms = g.gpu_ms;
    } else {
        // The border fill, the side columns and the opaque alpha are done
        // by the raster's bands, each over its own rows while they are in
        // its cache, not in three passes over the picture on this thread.
        params.fill_border = 1;
        params.opaque_output = 1;
        params.fill_sides = fill_sides;
        // The scene may have been built for GPU lighting, for example taken over after the GPU was
        // disallowed. Its vertices then still need their light before the CPU can draw them.
        if (scene.lit_on_gpu) light_scene_on_cpu(scene);
        cpu_raster_picture(scene, regs, vram, m.textures, pixels.data(), width, height, params);
    }
    // 25
    stats.polygons = scene.polygons.size();
    stats.opaque_triangles = scene.triangles[kOpaque].size();
    stats.punch_through_triangles = scene.triangles[kPunchThrough].size();
    stats.translucent_triangles = scene.triangles[kTranslucent].size();
    stats.vertices = scene.vertices.size();
    stats.volume_triangles = scene.volume_triangles.size();
    stats.textures_decoded = m.textures.decode_count - decoded_before;
    stats.raster_ms = ms_since(raster_start);
    stats.tween_ms = tween_ms_accumulator;
    // The first whole picture after clear_caches turns tween_ready from 0 to 1 and so reports 0
    // here, even if the projection came back the same. In-betweens report 0 as well.
    state_kept = blend >= 1.0f && !drawn_to_target && !delivered_by_hook && m.tween_ready == tween_ready_before &&
                 same_projection(m.projection, projection_before) && same_keys(m.wide, wide_before) &&
                 m.rtt_images.empty() && !m.pending_rtt.pending;
}

}  // namespace naomi2::rend
