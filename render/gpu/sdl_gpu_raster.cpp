// The Vulkan GPU raster: one picture is prepared on the CPU (gpu_prep),
// uploaded in one copy pass, drawn in one render pass (opaque, punch-through,
// modifier volumes and their shadow, translucent), reduced when supersampled
// and read back at once, later (pipelined) or on the read-back thread.
#include "render/gpu/sdl_gpu_raster.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <xmmintrin.h>

#include "plat/gpu/shader_code.h"
#include "render/geometry/lighting.h"
#include "render/gpu/sdl_gpu_key.h"
#include "render/texture/texture_cache.h"

// Draws a prepared scene with one command buffer per picture and hands the result back through the
// slots of the base class. The draw call sizes the buffers, takes a slot, packs one upload buffer,
// records copy, render and read-back work, then submits and calls hand_off. wait_and_read later
// waits on the slot's fence, on the drawing thread or on the reader thread. Entry i of gpu_slots_
// belongs to entry i of slots_. Vertex, index, target and upload objects are shared by pictures in
// flight, while the download buffer and the fence belong to a slot.
extern const naomi2::gpu::ShaderCode qv_shader_main_vert;
extern const naomi2::gpu::ShaderCode qv_shader_main_frag;
extern const naomi2::gpu::ShaderCode qv_shader_volume_vert;
extern const naomi2::gpu::ShaderCode qv_shader_volume_frag;
extern const naomi2::gpu::ShaderCode qv_shader_fullscreen_vert;
extern const naomi2::gpu::ShaderCode qv_shader_zero_frag;
extern const naomi2::gpu::ShaderCode qv_shader_downsample_frag;

namespace naomi2::rend {

namespace {

using namespace naomi2::gpu;

// The light_set value of a vertex without lights. A static_assert in draw ties it to the default
// VertexLight, which is what fills the records the scene gives no data for.
constexpr uint32_t kUnlit = 0xFFFFFFFFu;
// Lower bound of the light-set buffer, 1344 bytes. A scene without light sets still gets a zeroed
// buffer of this size to bind as vertex storage.
constexpr uint32_t kLightSetBytes = 84 * 16;

// The drawing thread runs with the emulated processor's rounding (toward
// zero, denormals flushed). A software Vulkan driver runs its shaders on
// threads it starts from ours, and on ours for some work: both must see the
// host's default mode, or every colour conversion rounds down.
class DefaultFloatMode {
public:
    // 0x1F80 is the power-on MXCSR value: round to nearest, denormals kept, exceptions masked. The
    // old register is saved whole, so instances may nest, as when draw reaches wait_and_read
    // through hand_off; each one puts back what it found.
    DefaultFloatMode() : saved_(_mm_getcsr()) { _mm_setcsr(0x1F80); }
    ~DefaultFloatMode() { _mm_setcsr(saved_); }
    DefaultFloatMode(const DefaultFloatMode&) = delete;
    DefaultFloatMode& operator=(const DefaultFloatMode&) = delete;

private:
    unsigned saved_;
};

// A steady clock, so the difference of two readings is not disturbed when the system time is
// changed. A single reading has no meaning as a date.
uint64_t now_ns() {
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// Capacity for a buffer that must hold `need` bytes: half as much again, but at least `floor`, so
// that slowly growing scenes do not reallocate at each step. With a floor of 4096, a need of 1000
// gives 4096 and a need of 10000 gives 15000. The sum is made in 64 bits because it can pass 32,
// and is then capped.
uint32_t grown(uint32_t need, uint32_t floor) {
    const uint64_t g = uint64_t(need) + need / 2;
    return uint32_t(std::min<uint64_t>(std::max<uint64_t>(g, floor), 0xFFFFFFF0u));
}

// Rounds up to a multiple of 16: 156 becomes 160, and 160 stays as it is.
uint32_t align16(uint64_t v) { return uint32_t((v + 15) & ~uint64_t(15)); }

// Takes the lowest byte as the first component, so 0xFF0000FF becomes 1, 0, 0, 1: opaque red in
// RGBA order.
void colour_of(uint32_t c, float out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = float((c >> (8 * i)) & 0xFF) / 255.0f;
}

struct StencilState {
    bool test;
    CompareOp compare;
    StencilOp pass;
    uint8_t read, write;
};

// The write mask confines each mode to its own bit. For example, a shadowable pixel starts at 128;
// one volume face inverts bit 1 and gives 130; an include draw whose reference has bits 1 and 0
// set passes the test on bit 1 and writes bit 0, giving 131; clear leaves 129. The shadow test
// wants bits 7 and 0 both set, so that pixel is darkened, while one outside the volume stays at
// 128 and is not.
StencilState stencil_state(StencilMode m) {
    switch (m) {
        case StencilMode::mark: return {true, CompareOp::always, StencilOp::replace, 255, 128};
        case StencilMode::none: return {false, CompareOp::always, StencilOp::keep, 255, 0};
        case StencilMode::toggle: return {true, CompareOp::always, StencilOp::invert, 255, 2};
        case StencilMode::set: return {true, CompareOp::always, StencilOp::replace, 255, 2};
        case StencilMode::include: return {true, CompareOp::equal, StencilOp::replace, 2, 1};
        case StencilMode::exclude: return {true, CompareOp::equal, StencilOp::zero, 2, 1};
        case StencilMode::clear: return {true, CompareOp::always, StencilOp::zero, 255, 2};
        case StencilMode::shadow: break;
    }
    return {true, CompareOp::equal, StencilOp::keep, 129, 0};
}

// Indexed by the 3-bit blend instruction. The two tables differ at 2 and 3 alone, where each side
// is multiplied by the colour of the other side: the source by the destination's colour here, the
// destination by the source's in the next table.
constexpr BlendFactor kSourceFactor[8] = {
    BlendFactor::zero,      BlendFactor::one,       BlendFactor::dst_color, BlendFactor::one_minus_dst_color,
    BlendFactor::src_alpha, BlendFactor::one_minus_src_alpha, BlendFactor::dst_alpha,
    BlendFactor::one_minus_dst_alpha};
constexpr BlendFactor kDestinationFactor[8] = {
    BlendFactor::zero,      BlendFactor::one,       BlendFactor::src_color, BlendFactor::one_minus_src_color,
    BlendFactor::src_alpha, BlendFactor::one_minus_src_alpha, BlendFactor::dst_alpha,
    BlendFactor::one_minus_dst_alpha};

// The three counts state how many resources of each sort the shader declares. They have to agree
// with the stored shader code, and with the slots that the encoding functions bind and push.
struct ShaderSpec {
    const ShaderCode* code;
    ShaderStage stage;
    uint32_t samplers, storage, uniforms;
};

}  // namespace

// open may stop half way. The destructor copes with that because release_all tests the handles
// that may still be null and returns at once when no device was set.
std::unique_ptr<SdlGpuRaster> SdlGpuRaster::create(void* shared, bool graphics_card_only) {
    DefaultFloatMode mode;
    std::unique_ptr<SdlGpuRaster> r(new SdlGpuRaster());
    if (!r->open(shared, graphics_card_only)) return nullptr;  // the destructor releases the partial raster
    return r;
}

bool SdlGpuRaster::open(void* shared, bool graphics_card_only) {
    // A shared device is borrowed: it is not destroyed here, and it has to outlive this raster,
    // whose destructor still waits on it and releases objects through it. owned_ stays empty in
    // that case.
    if (shared) {
        dev_ = static_cast<Device*>(shared);
    } else {
        owned_ = Device::create(DeviceOptions{.debug = debug_switch(), .graphics_card_only = graphics_card_only});
        if (!owned_) {
            std::fprintf(stderr, "sdl gpu: %s\n", get_error());
            return false;
        }
        dev_ = owned_.get();
        owns_device_ = true;
    }
    const ShaderFormat format = choose_shader_format(dev_->driver_name(), dev_->shader_formats());
    // The order is part of the contract: shaders_[i] is built from entry i and later read through
    // kMainVert, kMainFrag and the other indices, so a new shader must be added at the same place
    // in both.
    const ShaderSpec specs[kShaderCount] = {
        {&qv_shader_main_vert, ShaderStage::vertex, 0, 1, 1},
        {&qv_shader_main_frag, ShaderStage::fragment, 1, 0, 2},
        {&qv_shader_volume_vert, ShaderStage::vertex, 0, 0, 1},
        {&qv_shader_volume_frag, ShaderStage::fragment, 0, 0, 0},
        {&qv_shader_fullscreen_vert, ShaderStage::vertex, 0, 0, 0},
        {&qv_shader_zero_frag, ShaderStage::fragment, 0, 0, 0},
        {&qv_shader_downsample_frag, ShaderStage::fragment, 1, 0, 1},
    };
    // Only SPIR-V is stored in this build.
    if (format != shader_spirv) {
        std::fprintf(stderr, "sdl gpu: shader: the device takes no SPIR-V\n");
        return false;
    }
    // The loop goes on after a failure so that one run reports each shader that cannot be made.
    // Those that were made are released by the destructor.
    bool all = true;
    for (int i = 0; i < kShaderCount; ++i) {
        ShaderInfo si;
        si.code = specs[i].code->data;
        si.size = specs[i].code->size;
        si.format = format;
        si.entry = shader_entry(format);
        si.stage = specs[i].stage;
        si.samplers = specs[i].samplers;
        si.storage_buffers = specs[i].storage;
        si.uniform_buffers = specs[i].uniforms;
        shaders_[i] = dev_->create_shader(si);
        if (!shaders_[i]) {
            std::fprintf(stderr, "sdl gpu: shader: %s\n", get_error());
            all = false;
        }
    }
    if (!all) return false;
    // Both candidates carry 8 stencil bits, which the volume pass depends on: it uses bits 0, 1
    // and 7. The choice is made before any pipeline or target exists, because both are created
    // with depth_format_ and have to agree on it.
    if (dev_->texture_supports_format(TextureFormat::d32_float_s8_uint, usage_depth_stencil_target)) {
        depth_format_ = TextureFormat::d32_float_s8_uint;
    } else if (dev_->texture_supports_format(TextureFormat::d24_unorm_s8_uint, usage_depth_stencil_target)) {
        depth_format_ = TextureFormat::d24_unorm_s8_uint;
    } else {
        std::fprintf(stderr, "sdl gpu: no depth and stencil format\n");
        return false;
    }
    sampler_ = dev_->create_sampler({});
    placeholder_ = dev_->create_texture({.format = TextureFormat::rgba8_uint, .usage = usage_sampler});
    if (!sampler_ || !placeholder_) return false;
    // The placeholder is white, so that a polygon whose texture could not be
    // made keeps its colours.
    if (TransferBuffer* up = dev_->create_transfer_buffer(TransferUsage::upload, 16)) {
        if (void* p = dev_->map_transfer_buffer(up, true)) {
            std::memset(p, 0xFF, 16);
            dev_->unmap_transfer_buffer(up);
            if (CommandBuffer* cb = dev_->acquire_command_buffer()) {
                CopyPass* cp = begin_copy_pass(cb);
                upload_to_texture(cp, {up, 0, 1, 1}, {placeholder_, 0, 0, 0, 1, 1}, false);
                end_copy_pass(cp);
                dev_->submit(cb);
            }
        }
        dev_->release_transfer_buffer(up);
    }
    std::fprintf(stderr, "sdl gpu: %s\n", dev_->driver_name().c_str());
    return true;
}

std::unique_ptr<GpuRaster> make_sdl_gpu_raster(void* shared_device, bool graphics_card_only) {
    return SdlGpuRaster::create(shared_device, graphics_card_only);
}

// With a reader thread the order is fixed. Draining first lets the thread finish the asynchronous
// slots, then it is told to stop and joined, and only after that do the device objects it uses go
// away.
SdlGpuRaster::~SdlGpuRaster() {
    DefaultFloatMode mode;
    if (reader_.joinable()) {
        drain();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Set under the mutex, so the reader cannot test the flag, miss the change and then go
            // to sleep after the notification has passed.
            reader_stop_ = true;
        }
        reader_wake_.notify_all();
        reader_.join();
    }
    // The owner drains before it destroys; what is still queued is finished
    // here so that no fence or slot outlives the device.
    drain();
    release_all();
}

void SdlGpuRaster::release_all() {
    if (!dev_) return;
    // Submitted work may still use the objects below, so the device has to be idle before the
    // first release.
    dev_->wait_idle();
    // The map can hold null entries, because a pipeline that failed to build is remembered as
    // null.
    for (auto& [key, p] : pipelines_)
        if (p) dev_->release_pipeline(p);
    pipelines_.clear();
    if (down_pipeline_) dev_->release_pipeline(down_pipeline_);
    if (down_texture_) dev_->release_texture(down_texture_);
    for (auto& [serial, e] : textures_.entries) dev_->release_texture(e.texture);
    textures_.entries.clear();
    for (Shader* s : shaders_)
        if (s) dev_->release_shader(s);
    if (placeholder_) dev_->release_texture(placeholder_);
    if (sampler_) dev_->release_sampler(sampler_);
    for (Targets& t : targets_) {
        if (t.colour) dev_->release_texture(t.colour);
        if (t.depth) dev_->release_texture(t.depth);
    }
    for (Grown* b : {&vertex_, &index_, &volume_, &lighting_, &light_sets_})
        if (b->buffer) dev_->release_buffer(b->buffer);
    if (upload_) dev_->release_transfer_buffer(upload_);
    for (GpuSlot& s : gpu_slots_) {
        if (s.fence) dev_->release_fence(s.fence);
        if (s.download) dev_->release_transfer_buffer(s.download);
    }
    // An owned device goes last, since the handles above were released through it. Clearing dev_
    // afterwards turns a second call into a no-op.
    owned_.reset();
    dev_ = nullptr;
}

// Gives one entry for each place in targets_, including places that hold no textures at the
// moment.
std::vector<SdlGpuRaster::Size> SdlGpuRaster::target_sizes() const {
    std::vector<Size> out;
    for (const Targets& t : targets_) out.push_back({t.width, t.height});
    return out;
}

// Looks the key up and builds the pipeline on a miss. The key must cover whatever can vary in
// here, including lighting_data_, which is read from the object and not passed in: a state left
// out of the key would return a pipeline built for another state.
Pipeline* SdlGpuRaster::pipeline(uint64_t key, PipelineKind kind, uint32_t src, uint32_t dst, bool opaque_blend,
                                 uint32_t depth_mode, bool depth_write, StencilMode stencil) {
    auto it = pipelines_.find(key);
    if (it != pipelines_.end()) return it->second;
    PipelineInfo pi;
    // Buffer 1 holds the light records. For a lit scene it advances per vertex; otherwise it
    // advances per instance, so the single 32-byte record that draw uploads serves every vertex of
    // a one-instance draw.
    const VertexBufferDesc main_buffers[2] = {
        {0, 52, StepRate::vertex}, {1, 32, lighting_data_ ? StepRate::vertex : StepRate::instance}};
    // Offsets within the 52-byte Vertex and the 32-byte VertexLight: 12 + 8 + 16 + 16 = 52 and 12
    // + 12 + 4 + 4 = 32. Draw copies both structures as raw bytes, so a change to either must be
    // repeated here and in the strides above.
    const VertexAttribute main_attributes[8] = {
        {0, 0, VertexFormat::float3, 0},  {1, 0, VertexFormat::float2, 12}, {2, 0, VertexFormat::float4, 20},
        {3, 0, VertexFormat::float4, 36}, {4, 1, VertexFormat::float3, 0},  {5, 1, VertexFormat::float3, 12},
        {6, 1, VertexFormat::uint1, 24},  {7, 1, VertexFormat::float1, 28}};
    const VertexBufferDesc volume_buffer = {0, 12, StepRate::vertex};
    const VertexAttribute volume_attribute = {0, 0, VertexFormat::float3, 0};
    if (kind == PipelineKind::main) {
        pi.vertex = shaders_[kMainVert];
        pi.fragment = shaders_[kMainFrag];
        pi.buffers = main_buffers;
        pi.buffer_count = 2;
        pi.attributes = main_attributes;
        pi.attribute_count = 8;
        // An opaque_blend polygon leaves blending off, which gives the same result as source times
        // one plus destination times zero.
        if (!opaque_blend) {
            pi.color.blend = true;
            pi.color.src_color = pi.color.src_alpha = kSourceFactor[src & 7];
            pi.color.dst_color = pi.color.dst_alpha = kDestinationFactor[dst & 7];
        }
    } else if (kind == PipelineKind::volume) {
        pi.vertex = shaders_[kVolumeVert];
        pi.fragment = shaders_[kVolumeFrag];
        pi.buffers = &volume_buffer;
        pi.buffer_count = 1;
        pi.attributes = &volume_attribute;
        pi.attribute_count = 1;
        // Volume triangles must leave the picture as it is; their effect is on the stencil alone.
        pi.color.write_mask = 0;
    } else {
        pi.vertex = shaders_[kFullVert];
        pi.fragment = shaders_[kZeroFrag];
        // The shader's own colour is multiplied by zero and the stored colour by the blend
        // constant, so the pass scales what is already there. Alpha keeps its value through the
        // factors zero and one.
        pi.color.blend = true;
        pi.color.src_color = BlendFactor::zero;
        pi.color.dst_color = BlendFactor::constant_color;
        pi.color.src_alpha = BlendFactor::zero;
        pi.color.dst_alpha = BlendFactor::one;
    }
    // Geometry beyond the depth range is not cut away. For a volume a missing face would change
    // the count of inversions and so the inside parity.
    pi.depth_clip = false;
    pi.depth_test = true;
    pi.depth_write = depth_write;
    pi.depth_compare = CompareOp(depth_mode & 7);
    const StencilState s = stencil_state(stencil);
    pi.stencil_test = s.test;
    // The stencil changes only where the depth test passes too. Front and back faces get the same
    // operations, so the parity counts a crossing whichever way the triangle faces.
    pi.front = pi.back = {StencilOp::keep, s.pass, StencilOp::keep, s.compare};
    pi.stencil_compare_mask = s.read;
    pi.stencil_write_mask = s.write;
    pi.has_depth_stencil = true;
    pi.depth_format = depth_format_;
    Pipeline* p = dev_->create_pipeline(pi);
    if (!p) std::fprintf(stderr, "sdl gpu: pipeline: %s\n", get_error());
    // A null result is stored as well, so a failing state is reported once and not built again for
    // every polygon that asks for it.
    pipelines_[key] = p;
    return p;
}

// Replaces a buffer that is too small and drops its contents. That is enough here because draw
// uploads all five buffers again for each picture. After a failure the capacity is 0, so the next
// picture tries again.
bool SdlGpuRaster::grow(Grown& b, uint32_t usage, uint32_t need) {
    if (b.buffer && b.capacity >= need) return true;
    if (b.buffer) dev_->release_buffer(b.buffer);
    b.capacity = grown(need, 4096);
    b.buffer = dev_->create_buffer(usage, b.capacity);
    if (!b.buffer) b.capacity = 0;
    return b.buffer != nullptr;
}

// Returns a colour and depth pair of exactly this size: a matching pair if there is one, else an
// empty place, else the pair used longest ago, whose textures are released and made anew. Null
// means that creation failed.
SdlGpuRaster::Targets* SdlGpuRaster::targets_for(int32_t w, int32_t h) {
    Targets* pick = nullptr;
    for (Targets& t : targets_)
        if (t.colour && t.depth && t.width == w && t.height == h) pick = &t;
    if (!pick) {
        for (Targets& t : targets_)
            if (!t.colour || !t.depth) {
                pick = &t;
                break;
            }
        if (!pick) {
            // The clock value is raised on each use, so the smallest one is the oldest. Of pairs
            // stamped 5 and 9, the one stamped 5 is replaced.
            pick = &targets_[0];
            for (Targets& t : targets_)
                if (t.last_use < pick->last_use) pick = &t;
        }
        if (pick->colour) dev_->release_texture(pick->colour);
        if (pick->depth) dev_->release_texture(pick->depth);
        pick->colour = dev_->create_texture({.format = TextureFormat::rgba8_unorm,
                                             .usage = usage_sampler | usage_color_target,
                                             .width = uint32_t(w),
                                             .height = uint32_t(h)});
        pick->depth = pick->colour ? dev_->create_texture({.format = depth_format_,
                                                           .usage = usage_depth_stencil_target,
                                                           .width = uint32_t(w),
                                                           .height = uint32_t(h)})
                                   : nullptr;
        // The place is reset as a whole, since its old textures are already released and must not
        // be found or released again.
        if (!pick->colour || !pick->depth) {
            std::fprintf(stderr, "sdl gpu: targets: %s\n", get_error());
            if (pick->colour) dev_->release_texture(pick->colour);
            *pick = Targets{};
            return nullptr;
        }
        pick->width = w;
        pick->height = h;
    }
    pick->last_use = ++target_clock_;
    return pick;
}

// Finding a texture also stamps it with the current picture, which keeps it from ageing out. A new
// one is only created here; its texels are copied when draw works through new_textures_, so this
// has to run before the upload size is added up. Two polygons with the same serial share one
// upload, as the second finds the entry of the first.
Texture* SdlGpuRaster::texture_of(const Poly& p) {
    const DecodedTexture* d = p.texture;
    if (!d) return placeholder_;
    if (Texture** t = textures_.find(d->serial, prep_.picture_counter)) return *t ? *t : placeholder_;
    Texture* t = nullptr;
    if (d->width && d->height && d->level_count && !d->texels.empty())
        t = dev_->create_texture({.format = TextureFormat::rgba8_uint,
                                  .usage = usage_sampler,
                                  .width = d->width,
                                  .height = d->height,
                                  .levels = std::min<uint32_t>(d->level_count, kMaxTextureLevels)});
    // The failure is not stored, so a later lookup tries to make the texture again.
    if (!t) return placeholder_;
    textures_.add(d->serial, t, prep_.picture_counter);
    new_textures_.push_back({t, d});
    return t;
}

// Makes sure of the output-sized texture and the pipeline that a supersampled picture is reduced
// with. A new size replaces the texture, while the pipeline does not depend on the size and is
// kept. Whatever is still null is tried again on the next call.
bool SdlGpuRaster::downsample_ready(int32_t w, int32_t h) {
    if (down_texture_ && (down_width_ != w || down_height_ != h)) {
        dev_->release_texture(down_texture_);
        down_texture_ = nullptr;
    }
    if (!down_texture_) {
        down_texture_ = dev_->create_texture({.format = TextureFormat::rgba8_unorm,
                                              .usage = usage_sampler | usage_color_target,
                                              .width = uint32_t(w),
                                              .height = uint32_t(h)});
        down_width_ = down_texture_ ? w : 0;
        down_height_ = down_texture_ ? h : 0;
        if (!down_texture_) std::fprintf(stderr, "sdl gpu: antialiasing: %s\n", get_error());
    }
    if (!down_pipeline_) {
        PipelineInfo pi;
        pi.vertex = shaders_[kFullVert];
        pi.fragment = shaders_[kDownFrag];
        down_pipeline_ = dev_->create_pipeline(pi);
        if (!down_pipeline_) std::fprintf(stderr, "sdl gpu: antialiasing: %s\n", get_error());
    }
    return down_texture_ && down_pipeline_;
}

// Walks the ranges in order with one pending draw in first, count and next. A range that continues
// it is added to it; otherwise flush sends the pending draw and the new range takes its place.
// State is sent only when it differs from what the pass holds, except the texture, which is bound
// for each draw.
void SdlGpuRaster::encode_list(RenderPass* rp, CommandBuffer* cb, int which) {
    const BufferBinding vb[2] = {{vertex_.buffer, 0}, {lighting_.buffer, 0}};
    bind_vertex_buffers(rp, 0, vb, 2);
    bind_vertex_storage_buffers(rp, 0, &light_sets_.buffer, 1);
    bind_index_buffer(rp, {index_.buffer, 0}, IndexSize::u32);
    const Rect whole{0, 0, prep_.target_width, prep_.target_height};
    // The state of one draw. Neighbouring ranges whose state is the same
    // (models are runs of alike polygons) go out as one draw: the GPU keeps
    // the order of primitives within a draw, so the picture is the same.
    struct State {
        Pipeline* pipeline = nullptr;
        int32_t reference = -1;  // -1: no stencil reference
        Rect scissor;
        Texture* texture = nullptr;
        // Compared bit by bit, so two equal polygons that differ, say, in the sign of a zero cost
        // an extra draw but never a wrong one.
        uint32_t words[15] = {};  // the Poly's 14 words, then one zero word
        bool operator==(const State& o) const {
            return pipeline == o.pipeline && reference == o.reference && scissor.x == o.scissor.x &&
                   scissor.y == o.scissor.y && scissor.w == o.scissor.w && scissor.h == o.scissor.h &&
                   texture == o.texture && std::memcmp(words, o.words, sizeof words) == 0;
        }
    };
    // The pass is known to have the full scissor here, because draw sets it at the start and each
    // list restores it. The null pipeline and the reference -1 say that nothing else is known yet.
    State bound;  // what the pass holds now
    bound.scissor = whole;
    State next;
    uint32_t first = 0, count = 0;  // the pending draw
    auto flush = [&] {
        if (!count) return;
        if (next.pipeline != bound.pipeline) bind_pipeline(rp, next.pipeline);
        if (next.reference >= 0 && next.reference != bound.reference)
            set_stencil_reference(rp, uint8_t(next.reference));
        const Rect& r = next.scissor;
        if (r.x != bound.scissor.x || r.y != bound.scissor.y || r.w != bound.scissor.w || r.h != bound.scissor.h)
            set_scissor(rp, r);
        // The test for a null pipeline covers the first draw: words that are all zero would equal
        // the initial state and would otherwise not be pushed.
        if (std::memcmp(next.words, bound.words, sizeof next.words) != 0 || !bound.pipeline)
            push_fragment_uniform(cb, 0, next.words, sizeof next.words);
        const TextureSamplerBinding ts{next.texture, sampler_};
        bind_fragment_samplers(rp, 0, &ts, 1);
        draw_indexed(rp, count, 1, first, 0, 0);
        // A draw without a reference sends none, so the pass still holds the earlier one and that
        // has to be remembered.
        const int32_t kept_reference = next.reference >= 0 ? next.reference : bound.reference;
        bound = next;
        bound.reference = kept_reference;
        count = 0;
    };
    for (const DrawRange& r : prep_.ranges[which]) {
        Poly& p = prep_.polys[r.polygon];
        // These defaults are the punch-through case. Opaque polygons bring their own depth mode
        // and write flag; translucent ones keep this mode but write neither depth nor stencil.
        uint32_t depth_mode = 6;
        bool depth_write = true;
        StencilMode stencil = StencilMode::mark;
        if (which == kPrepOpaque) {
            depth_mode = uint32_t(p.depth_mode);
            depth_write = p.depth_write;
        } else if (which == kPrepTranslucent) {
            depth_write = false;
            stencil = StencilMode::none;
        }
        const uint32_t src = uint32_t(p.src_instr), dst = uint32_t(p.dst_instr);
        const uint64_t key = sdl_gpu_pipeline_key(PipelineKind::main, src, dst, p.opaque_blend, depth_mode,
                                                  depth_write, uint32_t(stencil), lighting_data_);
        State st;
        st.pipeline = pipeline(key, PipelineKind::main, src, dst, p.opaque_blend, depth_mode, depth_write, stencil);
        if (!st.pipeline) continue;  // its failure was reported once
        // Bit 7 says that the pixel may be shadowed. A polygon without shadow writes 0 there,
        // which also wipes the mark of a polygon it covers.
        st.reference = stencil == StencilMode::mark ? (p.shadow ? 128 : 0) : -1;
        st.scissor = whole;
        // Only the inside clip becomes a scissor. The lower bound for the right and bottom edges
        // is the clamped left and top, so a size cannot go negative: with a target 640 wide, left
        // 700 and right 800 both become 640 and the width is 0.
        if (p.clip_mode == 2) {
            const int32_t x0 = std::clamp(p.clip_left, 0, prep_.target_width);
            const int32_t y0 = std::clamp(p.clip_top, 0, prep_.target_height);
            const int32_t x1 = std::clamp(p.clip_right, x0, prep_.target_width);
            const int32_t y1 = std::clamp(p.clip_bottom, y0, prep_.target_height);
            st.scissor = {x0, y0, x1 - x0, y1 - y0};
        }
        st.texture = poly_textures_[r.polygon];
        // The pass number is one of the words copied next, so it must be set before the copy.
        p.pass = which;
        std::memcpy(st.words, &p, kPolyFragmentBytes);
        // Merging needs equal state and adjoining indices: a pending draw of 6 indices from 0
        // followed by a range of 3 from index 6 becomes one draw of 9.
        if (count && st == next && r.first == first + count) {
            count += r.count;
            continue;
        }
        flush();
        next = st;
        first = r.first;
        count = r.count;
    }
    flush();
    // The volume pass and the next list start from the full scissor and do not set it themselves.
    const Rect& r = bound.scissor;
    if (r.x != whole.x || r.y != whole.y || r.w != whole.w || r.h != whole.h) set_scissor(rp, whole);
}

// Runs the planned stencil draws in their order, then darkens the marked pixels in one full-screen
// step. It replaces the vertex buffer in binding 0; encode_list binds its own buffers again at its
// start, so the translucent list can follow.
void SdlGpuRaster::encode_volumes(RenderPass* rp) {
    const BufferBinding vb{volume_.buffer, 0};
    bind_vertex_buffers(rp, 0, &vb, 1);
    Pipeline* bound = nullptr;
    for (const VolumeDraw& d : prep_.volume_draws) {
        const uint32_t depth = uint32_t(d.depth_compare);
        const uint64_t key =
            sdl_gpu_pipeline_key(PipelineKind::volume, 0, 0, false, depth, false, uint32_t(d.mode), false);
        Pipeline* pl = pipeline(key, PipelineKind::volume, 0, 0, false, depth, false, d.mode);
        if (!pl) continue;
        if (pl != bound) {
            bind_pipeline(rp, pl);
            bound = pl;
        }
        // The reference is not part of the pipeline key, so it is set for each draw, also when the
        // pipeline stays the same.
        set_stencil_reference(rp, uint8_t(d.reference));
        gpu::draw(rp, d.vertex_count, 1, d.first_vertex, 0);
    }
    const uint64_t key =
        sdl_gpu_pipeline_key(PipelineKind::shadow, 0, 0, false, 7, false, uint32_t(StencilMode::shadow), false);
    // One triangle of three vertices covers the target. Depth mode 7 passes everywhere, which
    // leaves the choice of pixels to the stencil: 129 asks for both the shadowable bit and the
    // inside-a-volume bit.
    Pipeline* shadow = pipeline(key, PipelineKind::shadow, 0, 0, false, 7, false, StencilMode::shadow);
    if (!shadow) return;
    bind_pipeline(rp, shadow);
    set_stencil_reference(rp, 129);
    // A factor of 0.5 turns a stored colour of 0.8 into 0.4 in the three colour channels.
    const float f = prep_.shadow_factor;
    const float constants[4] = {f, f, f, 1.0f};
    set_blend_constants(rp, constants);
    gpu::draw(rp, 3, 1, 0, 0);
}

// Records and submits one picture. Once a slot is taken, each way out goes through hand_off, also
// after a failure, so the slot comes free again and a waiting caller gets its answer.
void SdlGpuRaster::draw(const Scene& scene, const uint8_t* regs, const uint8_t* vram, TextureCache& textures,
                        uint32_t* pixels, int32_t width, int32_t height, const RasterParams& params) {
    DefaultFloatMode mode;
    // The time comes from the latest finished picture. It is atomic because the reader thread may
    // be storing a new one.
    gpu_ms = last_gpu_ms_.load(std::memory_order_relaxed);
    if (width <= 0 || height <= 0) return;
    // The shared preparation, then the GPU textures of drawn polygons. A
    // supersampled picture needs its downsampling step; without it the
    // picture is drawn at the output size (and the step tried again next
    // time).
    int32_t e = supersample_factor(params.antialias, width, height);
    if (e > 1 && !downsample_ready(width, height)) e = 1;
    prep_.prepare(scene, regs, vram, textures, width, height, params, e);
    new_textures_.clear();
    poly_textures_.assign(prep_.polys.size(), placeholder_);
    // Only polygons with at least one kept range get a texture, so fully culled ones cost no
    // upload. A polygon with several ranges is normally looked up once, as its entry then no
    // longer equals the placeholder.
    for (const auto& list : prep_.ranges)
        for (const DrawRange& r : list) {
            Texture*& t = poly_textures_[r.polygon];
            if (t == placeholder_ && prep_.polys[r.polygon].texture) t = texture_of(prep_.polys[r.polygon]);
        }

    // Lighting and the vertex-stage values.
    lighting_data_ = scene.lit_on_gpu != 0;
    const size_t set_count = scene.light_sets.size() / kLightSetFloats;
    prep_.vuni = {2.0f / float(width), 2.0f / float(height), float(set_count),
                  soft_highlights_switch().load(std::memory_order_relaxed) ? 1.0f : 0.0f};

    // Buffer sizes.
    const size_t nv = scene.vertices.size();
    // The minimum of 16 bytes gives an empty scene buffers that can still be created, uploaded and
    // bound.
    const uint32_t vertex_bytes = std::max<uint32_t>(uint32_t(nv * sizeof(Vertex)), 16);
    const uint32_t index_bytes = std::max<uint32_t>(uint32_t(prep_.indices.size() * 4), 16);
    const uint32_t volume_bytes = std::max<uint32_t>(uint32_t(prep_.volume_vertices.size() * sizeof(VolumeVertex)), 16);
    const bool per_vertex_lights = lighting_data_ && nv > 0;
    // Without lights for each vertex this is one record, to match the per-instance step rate in
    // pipeline.
    const uint32_t lighting_bytes = per_vertex_lights ? uint32_t(nv * sizeof(VertexLight)) : 32;
    const uint32_t set_bytes = std::max<uint32_t>(uint32_t(scene.light_sets.size() * 4), kLightSetBytes);
    // The sections lie one after another in the upload buffer, each on a 16-byte boundary. One
    // unlit triangle without volumes or light sets has 156 vertex bytes and 12 index bytes raised
    // to 16: indices at 160, volumes at 176, lighting at 192, sets at 224, and texels from 224 +
    // 1344 = 1568.
    const uint32_t at_index = align16(vertex_bytes);
    const uint32_t at_volume = at_index + align16(index_bytes);
    const uint32_t at_lighting = at_volume + align16(volume_bytes);
    const uint32_t at_sets = at_lighting + align16(lighting_bytes);
    // Summed in 64 bits, since many new textures can pass the 32-bit range. Such a picture fails
    // the comparison below and is skipped.
    uint64_t upload_need = uint64_t(at_sets) + align16(set_bytes);
    for (const NewTexture& t : new_textures_) upload_need += align16(uint64_t(t.decoded->texels.size()) * 4);
    bool ok = grow(vertex_, buffer_vertex, vertex_bytes) && grow(index_, buffer_index, index_bytes) &&
              grow(volume_, buffer_vertex, volume_bytes) && grow(lighting_, buffer_vertex, lighting_bytes) &&
              grow(light_sets_, buffer_storage_read, set_bytes);
    if (ok && upload_need <= 0xFFFFFFF0u && (!upload_ || upload_capacity_ < upload_need)) {
        if (upload_) dev_->release_transfer_buffer(upload_);
        upload_capacity_ = grown(uint32_t(upload_need), 65536);
        upload_ = dev_->create_transfer_buffer(TransferUsage::upload, upload_capacity_);
        if (!upload_) upload_capacity_ = 0;
    }
    ok = ok && upload_ && upload_need <= upload_capacity_;

    // A free slot and its download buffer.
    const int i = take_slot_for(pixels, width, height, params);
    FlightSlot& s = slots_[i];
    GpuSlot& g = gpu_slots_[i];
    // Until submitted: a picture that fails on the way is handed back with
    // its output untouched (and its hook still called). Textures made for
    // it were never filled, so they go and are made again next time.
    s.failed = 1;
    auto abandon = [&] {
        for (const NewTexture& nt : new_textures_) {
            textures_.entries.erase(nt.decoded->serial);
            dev_->release_texture(nt.texture);
        }
        new_textures_.clear();
        hand_off(i);
    };
    // A picture that goes into a target texture needs no download buffer. The others have one per
    // slot, because several finished pictures can be waiting to be read at the same time; the slot
    // was free, so its old buffer may be replaced here.
    const uint32_t download_need = uint32_t(width) * uint32_t(height) * 4;
    if (ok && !params.target && (!g.download || g.capacity < download_need)) {
        if (g.download) dev_->release_transfer_buffer(g.download);
        g.capacity = grown(download_need, 65536);
        g.download = dev_->create_transfer_buffer(TransferUsage::download, g.capacity);
        if (!g.download) g.capacity = 0;
    }
    // Without its buffers the picture is skipped.
    if (!ok || (!params.target && !g.download)) {
        std::fprintf(stderr, "sdl gpu: buffers: %s\n", get_error());
        abandon();
        return;
    }
    // The target pair.
    Targets* t = targets_for(prep_.target_width, prep_.target_height);
    if (!t) {
        abandon();
        return;
    }
    // Packing the upload.
    auto* up = static_cast<uint8_t*>(dev_->map_transfer_buffer(upload_, true));
    if (!up) {
        abandon();
        return;
    }
    if (nv) std::memcpy(up, scene.vertices.data(), nv * sizeof(Vertex));
    if (!prep_.indices.empty()) std::memcpy(up + at_index, prep_.indices.data(), prep_.indices.size() * 4);
    if (!prep_.volume_vertices.empty())
        std::memcpy(up + at_volume, prep_.volume_vertices.data(), prep_.volume_vertices.size() * sizeof(VolumeVertex));
    {
        auto* lights = reinterpret_cast<VertexLight*>(up + at_lighting);
        // Records beyond the lights the scene supplies are filled with the unlit default. That
        // covers a short list as well as the single record of a scene without lights.
        const size_t records = lighting_bytes / sizeof(VertexLight);
        const size_t given = per_vertex_lights ? std::min(scene.vertex_lights.size(), records) : 0;
        if (given) std::memcpy(lights, scene.vertex_lights.data(), given * sizeof(VertexLight));
        for (size_t k = given; k < records; ++k) lights[k] = VertexLight{};  // unlit: light_set 0xFFFFFFFF
        static_assert(VertexLight{}.light_set == kUnlit);
    }
    // The section is cleared as a whole first, because the lower bound can make it longer than the
    // scene's data.
    std::memset(up + at_sets, 0, set_bytes);
    if (!scene.light_sets.empty()) std::memcpy(up + at_sets, scene.light_sets.data(), scene.light_sets.size() * 4);
    uint32_t at_texels = at_sets + align16(set_bytes);
    std::vector<uint32_t> texel_offsets;
    texel_offsets.reserve(new_textures_.size());
    // Same order and same rounding as in the size sum above, so the last texture ends within the
    // checked size.
    for (const NewTexture& nt : new_textures_) {
        texel_offsets.push_back(at_texels);
        std::memcpy(up + at_texels, nt.decoded->texels.data(), nt.decoded->texels.size() * 4);
        at_texels += align16(uint64_t(nt.decoded->texels.size()) * 4);
    }
    dev_->unmap_transfer_buffer(upload_);

    // The copy pass.
    CommandBuffer* cb = dev_->acquire_command_buffer();
    if (!cb) {
        abandon();
        return;
    }
    CopyPass* cp = begin_copy_pass(cb);
    upload_to_buffer(cp, {upload_, 0}, {vertex_.buffer, 0, vertex_bytes}, true);
    upload_to_buffer(cp, {upload_, at_index}, {index_.buffer, 0, index_bytes}, true);
    upload_to_buffer(cp, {upload_, at_volume}, {volume_.buffer, 0, volume_bytes}, true);
    upload_to_buffer(cp, {upload_, at_lighting}, {lighting_.buffer, 0, lighting_bytes}, true);
    upload_to_buffer(cp, {upload_, at_sets}, {light_sets_.buffer, 0, set_bytes}, true);
    for (size_t k = 0; k < new_textures_.size(); ++k) {
        const DecodedTexture& d = *new_textures_[k].decoded;
        const uint32_t levels = std::min<uint32_t>(d.level_count, kMaxTextureLevels);
        for (uint32_t j = 0; j < levels; ++j) {
            // The layer's level j is the base size halved j times.
            const uint32_t w = std::min(d.level_width[j], std::max(d.width >> j, 1u));
            // The copied size is the smaller of the stored level and the texture's own level: a
            // base of 8 at level 3 gives 1, so a stored level 2 wide is copied 1 wide. level_width
            // remains the row length, so that later rows start at the right texel.
            const uint32_t h = std::min(d.level_height[j], std::max(d.height >> j, 1u));
            // Skips a level that is empty or whose rows would run past the decoded texels.
            if (!w || !h || size_t(d.level_offset[j]) + size_t(d.level_width[j]) * h > d.texels.size()) continue;
            upload_to_texture(cp, {upload_, texel_offsets[k] + d.level_offset[j] * 4, d.level_width[j], h},
                              {new_textures_[k].texture, j, 0, 0, w, h}, true);
        }
    }
    end_copy_pass(cp);

    // The render pass.
    ColorTarget ct;
    ct.texture = t->colour;
    // The border colour remains wherever no polygon draws.
    colour_of(params.border_colour, ct.clear);
    ct.load = LoadOp::clear;
    ct.store = StoreOp::store;
    ct.cycle = true;
    DepthStencilTarget dt;
    dt.texture = t->depth;
    dt.cycle = true;
    RenderPass* rp = begin_render_pass(cb, &ct, 1, &dt);
    // Every encode step relies on this starting scissor.
    set_scissor(rp, {0, 0, prep_.target_width, prep_.target_height});
    push_vertex_uniform(cb, 0, &prep_.vuni, sizeof prep_.vuni);
    // Fragment slot 1 holds the values of the whole picture; slot 0 is left for the Poly words
    // that encode_list pushes as they change.
    push_fragment_uniform(cb, 1, &prep_.funi, sizeof prep_.funi);
    encode_list(rp, cb, kPrepOpaque);
    encode_list(rp, cb, kPrepPunchThrough);
    // The order matters: the stencil marks come from the two lists before, and translucent
    // polygons drawn afterwards are not darkened by the shadow step.
    if (params.volumes && !scene.opaque_volumes.empty()) encode_volumes(rp);
    encode_list(rp, cb, kPrepTranslucent);
    end_render_pass(rp);

    // Reduction of a supersampled picture.
    Texture* picture = t->colour;
    // From here on the picture has the output size in both cases: without supersampling the target
    // already has it, otherwise the full-screen triangle writes it into down_texture_. Since that
    // triangle covers the whole texture, the old contents need not be loaded.
    if (prep_.factor > 1) {
        ColorTarget dc;
        dc.texture = down_texture_;
        dc.load = LoadOp::dont_care;
        dc.store = StoreOp::store;
        dc.cycle = true;
        RenderPass* dp = begin_render_pass(cb, &dc, 1, nullptr);
        bind_pipeline(dp, down_pipeline_);
        const TextureSamplerBinding ts{t->colour, sampler_};
        bind_fragment_samplers(dp, 0, &ts, 1);
        const int32_t k[4] = {prep_.factor, 0, 0, 0};
        push_fragment_uniform(cb, 0, k, sizeof k);
        gpu::draw(dp, 3, 1, 0, 0);
        end_render_pass(dp);
        picture = down_texture_;
    }
    g.picture = picture;

    // Into the front end's target, or down to the slot.
    if (params.target) {
        BlitInfo bi;
        int64_t x0 = 0, x1 = width;
        // Leaves the side columns in the border colour that the blit clears to. With an offset of
        // 107, a scale of 1 and a width of 854, columns 107 to 746 are copied. Both edges are held
        // to the width, and an empty span copies nothing.
        if (params.fill_sides) {
            const int64_t sc = params.scale;
            x0 = std::min<int64_t>(int64_t(params.x_offset) * sc, width);
            x1 = std::min<int64_t>(sc * (int64_t(params.x_offset) + 640), width);
        }
        bi.load = LoadOp::clear;
        colour_of(params.border_colour, bi.clear);
        if (x1 > x0) {
            bi.source = {picture, 0, uint32_t(x0), 0, uint32_t(x1 - x0), uint32_t(height)};
            bi.destination = {static_cast<Texture*>(params.target), 0, uint32_t(x0), 0, uint32_t(x1 - x0),
                              uint32_t(height)};
            blit_texture(cb, bi);
        }
    } else {
        CopyPass* down = begin_copy_pass(cb);
        download_from_texture(down, {picture, 0, 0, 0, uint32_t(width), uint32_t(height)},
                              {g.download, 0, uint32_t(width), uint32_t(height)});
        end_copy_pass(down);
    }

    // Submission and hand-back.
    g.submitted_ns = now_ns();
    g.fence = dev_->submit_and_acquire_fence(cb);
    if (!g.fence) {
        std::fprintf(stderr, "sdl gpu: submit: %s\n", get_error());
        abandon();
        return;
    }
    // Cleared before hand_off, which may finish the picture at once. After that call the slot can
    // belong to the reader thread or be free again, so neither s nor g may be touched.
    s.failed = 0;
    hand_off(i);
    // A picture that was finished at once has just stored its own time, so it is reported without
    // waiting for the next draw.
    gpu_ms = last_gpu_ms_.load(std::memory_order_relaxed);

    // Texture ageing.
    textures_.age(prep_.picture_counter, [&](Texture* tex) { dev_->release_texture(tex); });
}

// Runs on the reader thread for asynchronous pictures and on the finishing caller's thread
// otherwise. The slot must be an element of slots_, because its position there selects the
// matching GpuSlot.
bool SdlGpuRaster::wait_and_read(FlightSlot& slot) {
    DefaultFloatMode mode;
    GpuSlot& g = gpu_slots_[&slot - slots_];
    if (!g.fence) return false;
    const bool done = dev_->wait_for_fences(true, &g.fence, 1);
    // The fence goes whether or not the wait succeeded, and the null keeps release_all from
    // releasing it again.
    dev_->release_fence(g.fence);
    g.fence = nullptr;
    last_gpu_ms_.store(double(now_ns() - g.submitted_ns) / 1e6, std::memory_order_relaxed);
    if (!done) return false;
    if (slot.target) return true;
    // Mapped without cycling, since the contents just downloaded are what is wanted. This is valid
    // only after the fence wait above.
    const void* p = dev_->map_transfer_buffer(g.download, false);
    if (!p) return false;
    slot.pixels.resize(size_t(slot.width) * size_t(slot.height));
    std::memcpy(slot.pixels.data(), p, slot.pixels.size() * 4);
    dev_->unmap_transfer_buffer(g.download);
    return true;
}

// Asks without waiting whether the queued pictures are done. Pictures with the reader thread are
// not in queue_ and so do not count; an empty queue is idle, and so is a failed picture that has
// no fence.
bool SdlGpuRaster::is_idle() {
    DefaultFloatMode mode;
    for (int i : queue_) {
        const GpuSlot& g = gpu_slots_[i];
        if (g.fence && !dev_->query_fence(g.fence)) return false;
    }
    return true;
}

void SdlGpuRaster::start_async(int i) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The thread is started with the first asynchronous picture, so a raster that has none
        // never starts it. It blocks on the mutex held here until the slot number is queued.
        if (!reader_.joinable()) reader_ = std::thread([this] { read_back_loop(); });
        reader_queue_.push_back(i);
    }
    reader_wake_.notify_all();
}

void SdlGpuRaster::read_back_loop() {
    for (;;) {
        int i;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            reader_wake_.wait(lock, [&] { return !reader_queue_.empty() || reader_stop_; });
            // The queue is tested and not the stop flag, so slots queued before the stop are still
            // completed and their hooks called.
            if (reader_queue_.empty()) return;
            i = reader_queue_.front();
            reader_queue_.pop_front();
        }
        // Called without the lock: release_slot takes the same mutex, and a long GPU wait must not
        // block the drawing thread.
        complete_async(i);
    }
}

}  // namespace naomi2::rend
