// Buffers, textures, samplers and transfer buffers, and their release once
// the work submitted before it has ended.
#include "plat/gpu/vk_device.h"

namespace naomi2::gpu {

// Static, so it needs no device. A value outside the listed cases ends as VK_FORMAT_UNDEFINED.
VkFormat VulkanDevice::vk_format(TextureFormat format) {
  switch (format) {
    case TextureFormat::rgba8_unorm: return VK_FORMAT_R8G8B8A8_UNORM;
    case TextureFormat::rgba8_uint: return VK_FORMAT_R8G8B8A8_UINT;
    case TextureFormat::d32_float_s8_uint: return VK_FORMAT_D32_SFLOAT_S8_UINT;
    case TextureFormat::d24_unorm_s8_uint: return VK_FORMAT_D24_UNORM_S8_UINT;
  }
  return VK_FORMAT_UNDEFINED;
}

namespace {
bool is_depth(TextureFormat f) {
  return f == TextureFormat::d32_float_s8_uint || f == TextureFormat::d24_unorm_s8_uint;
}

// Turns usage bits into the format features they need. Usage with none of these three bits gives
// 0, and texture_supports_format then accepts any format.
VkFormatFeatureFlags features_for(uint32_t usage) {
  VkFormatFeatureFlags need = 0;
  if (usage & usage_sampler) need |= VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT;
  if (usage & usage_color_target) need |= VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT;
  if (usage & usage_depth_stencil_target) need |= VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT;
  return need;
}
}  // namespace

bool VulkanDevice::texture_supports_format(TextureFormat format, uint32_t usage) const {
  VkFormatProperties p;
  vkGetPhysicalDeviceFormatProperties(physical_, vk_format(format), &p);
  VkFormatFeatureFlags need = features_for(usage);
  // Every needed feature must be there, not just one. If usage asks for sampling and colour target
  // but the format can only be sampled, the masked value has one bit of the two and the answer is
  // false.
  return (p.optimalTilingFeatures & need) == need;
}

// Creates the buffer, gets memory for it and binds the two at offset 0. On failure buffer is null
// again, so a caller can simply drop its holder.
bool VulkanDevice::make_buffer(VkDeviceSize size, VkBufferUsageFlags usage, bool host, bool cached, VkBuffer& buffer,
                               Allocation& mem) {
  VkBufferCreateInfo ci{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
  ci.size = size;
  ci.usage = usage;
  ci.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  if (vkCreateBuffer(device_, &ci, nullptr, &buffer) != VK_SUCCESS) {
    buffer = VK_NULL_HANDLE;
    set_error("buffer of %llu bytes cannot be made", (unsigned long long)size);
    return false;
  }
  VkMemoryRequirements req;
  vkGetBufferMemoryRequirements(device_, buffer, &req);
  // Host memory must be coherent, because unmap_transfer_buffer flushes nothing.
  VkMemoryPropertyFlags want = host ? VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT
                                    : VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
  VkMemoryPropertyFlags prefer = cached ? VK_MEMORY_PROPERTY_HOST_CACHED_BIT : 0;
  // One cleanup serves both a failed allocate and a failed bind. The buffer goes before the memory
  // it may be bound to.
  if (!allocate(req, want, prefer, mem) || vkBindBufferMemory(device_, buffer, mem.memory, 0) != VK_SUCCESS) {
    vkDestroyBuffer(device_, buffer, nullptr);
    buffer = VK_NULL_HANDLE;
    free_allocation(mem);
    return false;
  }
  return true;
}

// The buffer is device-local and not host-visible by request, so its contents come and go through
// copies; that is why both transfer bits are set whatever the usage. The caller owns the result
// until release_buffer.
Buffer* VulkanDevice::create_buffer(uint32_t usage, uint32_t size) {
  VkBufferUsageFlags vu = VK_BUFFER_USAGE_TRANSFER_DST_BIT | VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
  if (usage & buffer_vertex) vu |= VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
  if (usage & buffer_index) vu |= VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
  if (usage & buffer_storage_read) vu |= VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
  auto b = std::make_unique<Buffer>();
  b->size = size;
  // The zero test comes first and skips make_buffer, as Vulkan does not allow a buffer of size 0.
  if (size == 0 || !make_buffer(size, vu, false, false, b->buffer, b->mem)) {
    if (size == 0) set_error("buffer of 0 bytes");
    return nullptr;
  }
  return b.release();
}

void VulkanDevice::release_buffer(Buffer* b) {
  if (!b) return;
  // The lambda holds the raw pointer, so the struct and its handles stay alive until it runs. The
  // caller must not use b after the release.
  defer([this, b] {
    vkDestroyBuffer(device_, b->buffer, nullptr);
    free_allocation(b->mem);
    delete b;
  });
}

Texture* VulkanDevice::create_texture(const TextureInfo& info) {
  if (info.width == 0 || info.height == 0 || info.levels == 0) {
    set_error("texture of %ux%u with %u levels", info.width, info.height, info.levels);
    return nullptr;
  }
  if (info.width > max_texture_size_ || info.height > max_texture_size_) {
    set_error("texture of %ux%u is larger than the device's %u", info.width, info.height, max_texture_size_);
    return nullptr;
  }
  auto t = std::make_unique<Texture>();
  t->info = info;
  t->format = vk_format(info.format);
  bool depth = is_depth(info.format);
  // Depth formats here also hold stencil, so both aspects are set together.
  t->aspect = depth ? VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
  VkImageCreateInfo ci{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
  ci.imageType = VK_IMAGE_TYPE_2D;
  ci.format = t->format;
  ci.extent = {info.width, info.height, 1};
  ci.mipLevels = info.levels;
  ci.arrayLayers = 1;
  ci.samples = VK_SAMPLE_COUNT_1_BIT;
  ci.tiling = VK_IMAGE_TILING_OPTIMAL;
  ci.usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
  if (info.usage & usage_sampler) ci.usage |= VK_IMAGE_USAGE_SAMPLED_BIT;
  if (info.usage & usage_color_target) ci.usage |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
  if (info.usage & usage_depth_stencil_target) ci.usage |= VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
  ci.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  // Checked before vkCreateImage, so a refusal has no Vulkan object to undo.
  if (!texture_supports_format(info.format, info.usage)) {
    set_error("texture format %d not supported for usage %u", int(info.format), info.usage);
    return nullptr;
  }
  if (vkCreateImage(device_, &ci, nullptr, &t->image) != VK_SUCCESS) {
    set_error("texture of %ux%u cannot be made", info.width, info.height);
    return nullptr;
  }
  VkMemoryRequirements req;
  vkGetImageMemoryRequirements(device_, t->image, &req);
  if (!allocate(req, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, 0, t->mem) ||
      vkBindImageMemory(device_, t->image, t->mem.memory, 0) != VK_SUCCESS) {
    // Texture has no destructor that frees handles: the unique_ptr drops only the struct, and each
    // failure path must destroy what was made so far.
    vkDestroyImage(device_, t->image, nullptr);
    free_allocation(t->mem);
    return nullptr;
  }
  VkImageViewCreateInfo vi{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
  vi.image = t->image;
  vi.viewType = VK_IMAGE_VIEW_TYPE_2D;
  vi.format = t->format;
  // Sampling a depth-stencil view would need one aspect; targets use both.
  vi.subresourceRange = {t->aspect, 0, info.levels, 0, 1};
  if (vkCreateImageView(device_, &vi, nullptr, &t->view) != VK_SUCCESS) {
    vkDestroyImage(device_, t->image, nullptr);
    free_allocation(t->mem);
    set_error("texture view cannot be made");
    return nullptr;
  }
  // Noted only once nothing can fail any more, so the list never points at a texture that was
  // dropped. The image starts in the undefined layout and needs the move made by the next
  // prologue.
  note_new_image(t.get());
  return t.release();
}

void VulkanDevice::release_texture(Texture* t) {
  if (!t) return;
  // The list of new images holds this raw pointer and image. A texture released before the next
  // submission must leave it first, or the prologue could name an image already destroyed.
  forget_new_image(t);
  defer([this, t] {
    vkDestroyImageView(device_, t->view, nullptr);
    vkDestroyImage(device_, t->image, nullptr);
    free_allocation(t->mem);
    delete t;
  });
}

Sampler* VulkanDevice::create_sampler(const SamplerInfo& info) {
  VkSamplerCreateInfo ci{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
  ci.magFilter = ci.minFilter = info.linear ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
  ci.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
  ci.addressModeU = ci.addressModeV = ci.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
  // Left at zero, maxLod would hold sampling at level 0 and the smaller levels would go unused.
  ci.maxLod = VK_LOD_CLAMP_NONE;
  auto s = std::make_unique<Sampler>();
  if (vkCreateSampler(device_, &ci, nullptr, &s->sampler) != VK_SUCCESS) {
    set_error("sampler cannot be made");
    return nullptr;
  }
  return s.release();
}

void VulkanDevice::release_sampler(Sampler* s) {
  if (!s) return;
  defer([this, s] {
    vkDestroySampler(device_, s->sampler, nullptr);
    delete s;
  });
}

// The backing is owned by tb, and the returned pointer stays good when the vector grows, because
// the vector holds unique_ptrs. CommandBuffer::touched relies on this too.
TransferBacking* VulkanDevice::make_backing(TransferBuffer* tb) {
  auto b = std::make_unique<TransferBacking>();
  bool download = tb->usage == TransferUsage::download;
  if (!make_buffer(tb->size, VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT, true, download,
                   b->buffer, b->mem))
    return nullptr;
  tb->backings.push_back(std::move(b));
  return tb->backings.back().get();
}

TransferBuffer* VulkanDevice::create_transfer_buffer(TransferUsage usage, uint32_t size) {
  if (size == 0) {
    set_error("transfer buffer of 0 bytes");
    return nullptr;
  }
  auto tb = std::make_unique<TransferBuffer>();
  tb->usage = usage;
  tb->size = size;
  // A transfer buffer starts with one backing, so backings[current] is valid from the start with
  // current at 0.
  if (!make_backing(tb.get())) return nullptr;
  return tb.release();
}

void VulkanDevice::release_transfer_buffer(TransferBuffer* tb) {
  if (!tb) return;
  defer([this, tb] {
    for (auto& b : tb->backings) {
      vkDestroyBuffer(device_, b->buffer, nullptr);
      free_allocation(b->mem);
    }
    delete tb;
  });
}

// Without cycle the current piece is returned even if it is busy, and the caller must know that no
// work still uses it. With cycle a busy piece is swapped for an idle one, so the old contents are
// not carried over.
void* VulkanDevice::map_transfer_buffer(TransferBuffer* tb, bool cycle) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (cycle && tb->backings[tb->current]->busy()) {
    // found == n means no idle piece yet. The search starts after current and wraps: with 3 pieces
    // and current 1 it tries 2, then 0.
    uint32_t n = uint32_t(tb->backings.size()), found = n;
    for (uint32_t i = 1; i < n && found == n; i++)
      if (!tb->backings[(tb->current + i) % n]->busy()) found = (tb->current + i) % n;
    if (found == n) {
      // The new piece lands at index n, the old size: with 2 busy pieces it becomes index 2. If it
      // cannot be made, current stays as it was.
      if (!make_backing(tb)) return nullptr;
      found = n;
    }
    tb->current = found;
  }
  return tb->backings[tb->current]->mem.mapped;
}

void VulkanDevice::unmap_transfer_buffer(TransferBuffer*) {
  // Memory stays mapped and coherent; nothing to flush.
}

// Marks the current piece as used by cb, which keeps map_transfer_buffer from handing it out when
// cycling. A piece counts once per command buffer however many copies use it, so recording matches
// the entries in touched.
void VulkanDevice::touch(CommandBuffer* cb, TransferBuffer* tb) {
  std::lock_guard<std::mutex> lock(mutex_);
  TransferBacking* b = tb->backings[tb->current].get();
  for (TransferBacking* t : cb->touched)
    if (t == b) return;
  b->recording++;
  cb->touched.push_back(b);
}

}  // namespace naomi2::gpu
