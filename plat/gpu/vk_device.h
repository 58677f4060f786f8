#pragma once
// The Vulkan side of the GPU layer: what the handles hold and the device that
// owns them. Internal to render/gpu.
#include <vulkan/vulkan.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plat/gpu/gpu.h"

namespace naomi2::gpu {

void set_error(const char* fmt, ...);

// One submission's fence; shared by the user's Fence, the command buffer and
// every piece of memory the submission touched.
struct FenceState {
  VkDevice device = VK_NULL_HANDLE;
  VkFence fence = VK_NULL_HANDLE;
  std::atomic<bool> signalled{false};
  bool done();
  ~FenceState();
};

struct Allocation {
  VkDeviceMemory memory = VK_NULL_HANDLE;
  void* mapped = nullptr;
};

struct Buffer {
  VkBuffer buffer = VK_NULL_HANDLE;
  Allocation mem;
  uint32_t size = 0;
};

struct Texture {
  VkImage image = VK_NULL_HANDLE;
  VkImageView view = VK_NULL_HANDLE;
  Allocation mem;
  TextureInfo info;
  VkFormat format = VK_FORMAT_UNDEFINED;
  VkImageAspectFlags aspect = 0;
  // Every use here takes the general layout; a new texture is moved to it by
  // the prologue of the next submission.
};

struct Sampler {
  VkSampler sampler = VK_NULL_HANDLE;
};

// One piece of a transfer buffer's memory; cycling hands out another piece
// while submitted work still reads or writes this one.
struct TransferBacking {
  VkBuffer buffer = VK_NULL_HANDLE;
  Allocation mem;
  std::shared_ptr<FenceState> last_use;
  uint32_t recording = 0;  // command buffers being recorded that use it
  bool busy() { return recording > 0 || (last_use && !last_use->done()); }
};

struct TransferBuffer {
  TransferUsage usage = TransferUsage::upload;
  uint32_t size = 0;
  std::vector<std::unique_ptr<TransferBacking>> backings;
  uint32_t current = 0;
};

struct Shader {
  VkShaderModule module = VK_NULL_HANDLE;
  ShaderInfo info;
  std::string entry;
};

struct Pipeline {
  VkPipeline pipeline = VK_NULL_HANDLE;
  VkPipelineLayout layout = VK_NULL_HANDLE;
  VkDescriptorSetLayout vertex_resources = VK_NULL_HANDLE, fragment_resources = VK_NULL_HANDLE;
  uint32_t vertex_samplers = 0, vertex_storage = 0, fragment_samplers = 0, fragment_storage = 0;
};

struct Fence {
  std::shared_ptr<FenceState> state;
};

class VulkanDevice;

struct CopyPass { CommandBuffer* cb = nullptr; };
struct RenderPass { CommandBuffer* cb = nullptr; };

constexpr uint32_t uniform_slots = 4;
constexpr uint32_t uniform_range = 16384;
constexpr uint32_t uniform_block_size = 1u << 20;

struct UniformBlock {
  VkBuffer buffer = VK_NULL_HANDLE;
  Allocation mem;
  VkDescriptorPool pool = VK_NULL_HANDLE;  // its own, never reset with the command buffer's
  VkDescriptorSet sets[2] = {};            // vertex, fragment
};

struct CommandBuffer {
  VulkanDevice* dev = nullptr;
  VkCommandBuffer cb = VK_NULL_HANDLE;
  std::shared_ptr<FenceState> fence;
  std::vector<TransferBacking*> touched;
  std::vector<VkDescriptorPool> pools;
  uint32_t pool_used = 0;
  std::vector<UniformBlock> blocks;
  uint32_t block = 0, block_offset = 0;
  uint32_t uniform_block[2] = {};
  VkCommandBuffer prologue = VK_NULL_HANDLE;  // layout changes of textures made since the last submission
  CopyPass copy_pass;
  RenderPass render_pass;
  bool in_pass = false;
  // Render pass state.
  Pipeline* pipeline = nullptr;
  std::array<std::vector<uint8_t>, uniform_slots> uniforms[2];
  std::array<uint32_t, uniform_slots> uniform_offsets[2] = {};
  bool uniforms_dirty[2] = {true, true};
  // Slots pushed since their last write into the ring (bit per slot); the
  // others still hold their data at uniform_offsets in uniform_block.
  uint8_t uniform_stale[2] = {0xF, 0xF};
  std::array<TextureSamplerBinding, 8> samplers[2] = {};
  std::array<Buffer*, 8> storage[2] = {};
  bool resources_dirty[2] = {true, true};
};

class VulkanDevice final : public Device {
public:
  ~VulkanDevice() override;
  bool init(const DeviceOptions& options);

  const std::string& driver_name() const override { return driver_; }
  uint32_t shader_formats() const override { return shader_spirv; }
  bool texture_supports_format(TextureFormat format, uint32_t usage) const override;
  size_t validation_messages() const override { return messages_.load(); }
  void emit_test_message() override;

  Shader* create_shader(const ShaderInfo& info) override;
  void release_shader(Shader* shader) override;
  Pipeline* create_pipeline(const PipelineInfo& info) override;
  void release_pipeline(Pipeline* pipeline) override;
  Sampler* create_sampler(const SamplerInfo& info) override;
  void release_sampler(Sampler* sampler) override;
  Texture* create_texture(const TextureInfo& info) override;
  void release_texture(Texture* texture) override;
  Buffer* create_buffer(uint32_t usage, uint32_t size) override;
  void release_buffer(Buffer* buffer) override;
  TransferBuffer* create_transfer_buffer(TransferUsage usage, uint32_t size) override;
  void release_transfer_buffer(TransferBuffer* buffer) override;
  void* map_transfer_buffer(TransferBuffer* buffer, bool cycle) override;
  void unmap_transfer_buffer(TransferBuffer* buffer) override;
  uint32_t transfer_buffer_generation(TransferBuffer* buffer) const override { return buffer->current; }

  CommandBuffer* acquire_command_buffer() override;
  bool submit(CommandBuffer* cb) override;
  Fence* submit_and_acquire_fence(CommandBuffer* cb) override;
  bool query_fence(Fence* fence) override;
  bool wait_for_fences(bool wait_all, Fence* const* fences, uint32_t count) override;
  void release_fence(Fence* fence) override;
  bool wait_idle() override;

  // For the command recording.
  VkDevice vk() const { return device_; }
  static VkFormat vk_format(TextureFormat format);
  void touch(CommandBuffer* cb, TransferBuffer* buffer);
  void note_new_image(Texture* t);
  void forget_new_image(Texture* t);
  VkDescriptorSet allocate_set(CommandBuffer* cb, VkDescriptorSetLayout layout);
  bool uniform_space(CommandBuffer* cb, uint32_t size, uint32_t& block, uint32_t& offset);
  uint32_t uniform_alignment() const { return uniform_alignment_; }

  std::atomic<size_t> messages_{0};

private:
  bool allocate(const VkMemoryRequirements& req, VkMemoryPropertyFlags want, VkMemoryPropertyFlags prefer,
                Allocation& out);
  void free_allocation(Allocation& a);
  bool make_buffer(VkDeviceSize size, VkBufferUsageFlags usage, bool host, bool cached, VkBuffer& buffer,
                   Allocation& mem);
  TransferBacking* make_backing(TransferBuffer* tb);
  void recycle_locked();
  void reset_command_buffer(CommandBuffer* cb);
  void destroy_command_buffer(CommandBuffer* cb);
  // Released objects wait here until the work submitted before their release ends.
  void defer(std::function<void()> destroy);
  void collect_graveyard_locked(bool all);
  std::shared_ptr<FenceState> finish_submit(CommandBuffer* cb);
  bool record_prologue(CommandBuffer* cb);

  VkInstance instance_ = VK_NULL_HANDLE;
  VkDebugUtilsMessengerEXT messenger_ = VK_NULL_HANDLE;
  VkPhysicalDevice physical_ = VK_NULL_HANDLE;
  VkDevice device_ = VK_NULL_HANDLE;
  VkQueue queue_ = VK_NULL_HANDLE;
  uint32_t queue_family_ = 0;
  VkCommandPool pool_ = VK_NULL_HANDLE;
  VkPhysicalDeviceMemoryProperties memory_{};
  VkDescriptorSetLayout uniform_layouts_[2] = {};
  uint32_t uniform_alignment_ = 256;
  uint32_t max_texture_size_ = 4096;  // the device's largest 2D image side
  bool depth_clamp_ = false;
  std::string driver_;

  std::mutex mutex_;  // command pool, recycling, graveyard
  std::mutex queue_mutex_;
  std::vector<std::unique_ptr<CommandBuffer>> free_, in_flight_;
  std::shared_ptr<FenceState> last_submitted_;
  struct Grave { std::shared_ptr<FenceState> after; std::function<void()> destroy; };
  std::vector<Grave> graveyard_;
  struct NewImage { Texture* texture; VkImage image; VkImageAspectFlags aspect; uint32_t levels; };
  std::vector<NewImage> new_images_;
};

}  // namespace naomi2::gpu
