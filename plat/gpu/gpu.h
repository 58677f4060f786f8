#pragma once
// A small GPU layer over Vulkan 1.3, shaped like the handful of calls the GPU
// raster makes: a device, shaders and pipelines, buffers, textures, samplers,
// transfer buffers that cycle, copy and render passes, pushed uniforms, blits,
// downloads and fences. Handles are plain pointers released through the device.
//
// Clip space has y growing upwards (the viewport is flipped); framebuffer and
// texture rows start at the top.
//
// Resource sets follow one convention for every shader: set 0 holds the vertex
// stage's samplers then its storage buffers, set 1 its uniform slots; sets 2
// and 3 the same for the fragment stage.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace naomi2::gpu {

// The error text of the last failed call on this thread.
const char* get_error();

// VF4_GPU_DEBUG set to anything, even empty; read once per process.
bool debug_switch();

enum ShaderFormat : uint32_t { shader_spirv = 1, shader_msl = 2, shader_dxil = 4 };
// DXIL on a Direct3D 12 driver that takes it, Metal source where SPIR-V is not
// taken, SPIR-V otherwise.
ShaderFormat choose_shader_format(std::string_view driver, uint32_t accepted);
const char* shader_entry(ShaderFormat format);

enum class TextureFormat : uint8_t { rgba8_unorm, rgba8_uint, d32_float_s8_uint, d24_unorm_s8_uint };
enum TextureUsage : uint32_t { usage_sampler = 1, usage_color_target = 2, usage_depth_stencil_target = 4 };
enum BufferUsage : uint32_t { buffer_vertex = 1, buffer_index = 2, buffer_storage_read = 4 };
enum class TransferUsage : uint8_t { upload, download };
enum class ShaderStage : uint8_t { vertex, fragment };
enum class LoadOp : uint8_t { load, clear, dont_care };
enum class StoreOp : uint8_t { store, dont_care };
enum class CompareOp : uint8_t { never, less, equal, less_equal, greater, not_equal, greater_equal, always };
enum class StencilOp : uint8_t { keep, zero, replace, increment_clamp, decrement_clamp, invert, increment_wrap, decrement_wrap };
enum class BlendFactor : uint8_t {
  zero, one, src_color, one_minus_src_color, dst_color, one_minus_dst_color,
  src_alpha, one_minus_src_alpha, dst_alpha, one_minus_dst_alpha,
  constant_color, one_minus_constant_color,
};
enum class BlendOp : uint8_t { add, subtract, reverse_subtract, min, max };
enum class VertexFormat : uint8_t { float1, float2, float3, float4, uint1 };
enum class StepRate : uint8_t { vertex, instance };
enum class IndexSize : uint8_t { u16, u32 };

struct Buffer;
struct Texture;
struct Sampler;
struct TransferBuffer;
struct Shader;
struct Pipeline;
struct CommandBuffer;
struct CopyPass;
struct RenderPass;
struct Fence;

struct ShaderInfo {
  const void* code = nullptr;
  size_t size = 0;
  ShaderFormat format = shader_spirv;
  const char* entry = "main";
  ShaderStage stage = ShaderStage::vertex;
  uint32_t samplers = 0;
  uint32_t storage_buffers = 0;
  uint32_t uniform_buffers = 0;
};

struct TextureInfo {
  TextureFormat format = TextureFormat::rgba8_unorm;
  uint32_t usage = usage_sampler;
  uint32_t width = 1, height = 1, levels = 1;
};

struct SamplerInfo {
  bool linear = false;  // nearest otherwise; addressing is always clamp to edge
};

struct VertexBufferDesc { uint32_t slot = 0, pitch = 0; StepRate step = StepRate::vertex; };
struct VertexAttribute { uint32_t location = 0, buffer = 0; VertexFormat format = VertexFormat::float4; uint32_t offset = 0; };

struct StencilFace {
  StencilOp fail = StencilOp::keep, pass = StencilOp::keep, depth_fail = StencilOp::keep;
  CompareOp compare = CompareOp::always;
};

struct ColorTargetDesc {
  TextureFormat format = TextureFormat::rgba8_unorm;
  bool blend = false;
  BlendFactor src_color = BlendFactor::one, dst_color = BlendFactor::zero;
  BlendFactor src_alpha = BlendFactor::one, dst_alpha = BlendFactor::zero;
  BlendOp color_op = BlendOp::add, alpha_op = BlendOp::add;
  uint8_t write_mask = 0xF;  // r, g, b, a in bits 0-3
};

struct PipelineInfo {
  Shader* vertex = nullptr;
  Shader* fragment = nullptr;
  const VertexBufferDesc* buffers = nullptr;
  uint32_t buffer_count = 0;
  const VertexAttribute* attributes = nullptr;
  uint32_t attribute_count = 0;
  bool depth_clip = true;  // false: depth is clamped instead of clipped
  bool depth_test = false, depth_write = false;
  CompareOp depth_compare = CompareOp::always;
  bool stencil_test = false;
  StencilFace front, back;
  uint8_t stencil_compare_mask = 0xFF, stencil_write_mask = 0xFF;
  ColorTargetDesc color;
  bool has_depth_stencil = false;
  TextureFormat depth_format = TextureFormat::d32_float_s8_uint;
};

struct ColorTarget {
  Texture* texture = nullptr;
  float clear[4] = {0, 0, 0, 0};
  LoadOp load = LoadOp::load;
  StoreOp store = StoreOp::store;
  bool cycle = false;
};

struct DepthStencilTarget {
  Texture* texture = nullptr;
  float clear_depth = 0.0f;
  uint8_t clear_stencil = 0;
  LoadOp load = LoadOp::clear, stencil_load = LoadOp::clear;
  StoreOp store = StoreOp::dont_care, stencil_store = StoreOp::dont_care;
  bool cycle = false;
};

struct BufferBinding { Buffer* buffer = nullptr; uint32_t offset = 0; };
struct TextureSamplerBinding { Texture* texture = nullptr; Sampler* sampler = nullptr; };
struct TransferLocation { TransferBuffer* buffer = nullptr; uint32_t offset = 0; };
struct BufferRegion { Buffer* buffer = nullptr; uint32_t offset = 0, size = 0; };
struct TextureTransfer { TransferBuffer* buffer = nullptr; uint32_t offset = 0, pixels_per_row = 0, rows_per_layer = 0; };
struct TextureRegion { Texture* texture = nullptr; uint32_t level = 0, x = 0, y = 0, w = 0, h = 0; };
struct Rect { int32_t x = 0, y = 0, w = 0, h = 0; };

struct BlitInfo {
  TextureRegion source, destination;
  LoadOp load = LoadOp::load;
  float clear[4] = {0, 0, 0, 0};
  bool linear = false;
};

struct DeviceOptions {
  bool debug = false;  // the validation layer, when installed
  // Only an integrated, discrete or virtual GPU, never a software device
  // such as lavapipe.
  bool graphics_card_only = false;
};

class Device {
public:
  // Null with get_error() set when there is no usable Vulkan 1.3 device.
  static std::unique_ptr<Device> create(const DeviceOptions& options);
  virtual ~Device() = default;

  virtual const std::string& driver_name() const = 0;
  virtual uint32_t shader_formats() const = 0;
  virtual bool texture_supports_format(TextureFormat format, uint32_t usage) const = 0;
  // Warnings and errors the validation layer reported so far.
  virtual size_t validation_messages() const = 0;
  // Sends one message through the validation callback (to check it is heard).
  virtual void emit_test_message() = 0;

  virtual Shader* create_shader(const ShaderInfo& info) = 0;
  virtual void release_shader(Shader* shader) = 0;
  virtual Pipeline* create_pipeline(const PipelineInfo& info) = 0;
  virtual void release_pipeline(Pipeline* pipeline) = 0;
  virtual Sampler* create_sampler(const SamplerInfo& info) = 0;
  virtual void release_sampler(Sampler* sampler) = 0;
  virtual Texture* create_texture(const TextureInfo& info) = 0;
  virtual void release_texture(Texture* texture) = 0;
  virtual Buffer* create_buffer(uint32_t usage, uint32_t size) = 0;
  virtual void release_buffer(Buffer* buffer) = 0;
  virtual TransferBuffer* create_transfer_buffer(TransferUsage usage, uint32_t size) = 0;
  virtual void release_transfer_buffer(TransferBuffer* buffer) = 0;
  // With cycle set, memory still used by submitted work is left to it and
  // other memory is handed out; without, the current memory is mapped as is.
  virtual void* map_transfer_buffer(TransferBuffer* buffer, bool cycle) = 0;
  virtual void unmap_transfer_buffer(TransferBuffer* buffer) = 0;
  // Identifies the memory a transfer buffer maps now (changes when it cycles).
  virtual uint32_t transfer_buffer_generation(TransferBuffer* buffer) const = 0;

  virtual CommandBuffer* acquire_command_buffer() = 0;
  virtual bool submit(CommandBuffer* cb) = 0;
  virtual Fence* submit_and_acquire_fence(CommandBuffer* cb) = 0;
  // These three may be called from any thread.
  virtual bool query_fence(Fence* fence) = 0;
  virtual bool wait_for_fences(bool wait_all, Fence* const* fences, uint32_t count) = 0;
  virtual void release_fence(Fence* fence) = 0;
  virtual bool wait_idle() = 0;
};

// Passes and commands, recorded on one thread per command buffer.
CopyPass* begin_copy_pass(CommandBuffer* cb);
void upload_to_buffer(CopyPass* pass, const TransferLocation& src, const BufferRegion& dst, bool cycle);
void upload_to_texture(CopyPass* pass, const TextureTransfer& src, const TextureRegion& dst, bool cycle);
void download_from_texture(CopyPass* pass, const TextureRegion& src, const TextureTransfer& dst);
void download_from_buffer(CopyPass* pass, const BufferRegion& src, const TransferLocation& dst);
void end_copy_pass(CopyPass* pass);

RenderPass* begin_render_pass(CommandBuffer* cb, const ColorTarget* colors, uint32_t color_count,
                              const DepthStencilTarget* depth);
void set_viewport(RenderPass* pass, float x, float y, float w, float h);
void set_scissor(RenderPass* pass, const Rect& rect);
void bind_pipeline(RenderPass* pass, Pipeline* pipeline);
void bind_vertex_buffers(RenderPass* pass, uint32_t first, const BufferBinding* bindings, uint32_t count);
void bind_index_buffer(RenderPass* pass, const BufferBinding& binding, IndexSize size);
void bind_vertex_storage_buffers(RenderPass* pass, uint32_t first, Buffer* const* buffers, uint32_t count);
void bind_fragment_samplers(RenderPass* pass, uint32_t first, const TextureSamplerBinding* bindings, uint32_t count);
void set_stencil_reference(RenderPass* pass, uint8_t reference);
void set_blend_constants(RenderPass* pass, const float rgba[4]);
void draw_indexed(RenderPass* pass, uint32_t indices, uint32_t instances, uint32_t first_index,
                  int32_t vertex_offset, uint32_t first_instance);
void draw(RenderPass* pass, uint32_t vertices, uint32_t instances, uint32_t first_vertex, uint32_t first_instance);
void end_render_pass(RenderPass* pass);

// Uniform data for slot 0-3 of a stage, at most 16 KiB; kept until pushed again.
void push_vertex_uniform(CommandBuffer* cb, uint32_t slot, const void* data, uint32_t size);
void push_fragment_uniform(CommandBuffer* cb, uint32_t slot, const void* data, uint32_t size);

// Outside any pass.
void blit_texture(CommandBuffer* cb, const BlitInfo& info);

}  // namespace naomi2::gpu
