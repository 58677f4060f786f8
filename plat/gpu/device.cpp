// The Vulkan instance and device, memory, and the command buffers' life:
// acquire, submit, fences and recycling.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "plat/gpu/vk_device.h"

namespace naomi2::gpu {

namespace {
// One text per thread, so a failure on one thread does not overwrite the message another is about
// to read; get_error must be called on the thread that failed.
thread_local std::string last_error;

const char* const validation_layer = "VK_LAYER_KHRONOS_validation";

// user is the device that init stored in pUserData. Warnings and errors are counted in messages_
// as well as printed, so a caller can tell that validation complained.
VKAPI_ATTR VkBool32 VKAPI_CALL on_message(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                          VkDebugUtilsMessageTypeFlagsEXT,
                                          const VkDebugUtilsMessengerCallbackDataEXT* data, void* user) {
  if (severity & (VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT)) {
    static_cast<VulkanDevice*>(user)->messages_++;
    std::fprintf(stderr, "sdl gpu: validation: %s\n", data && data->pMessage ? data->pMessage : "");
  }
  // False lets the Vulkan call that was reported go on.
  return VK_FALSE;
}

bool has_layer(const char* name) {
  uint32_t n = 0;
  vkEnumerateInstanceLayerProperties(&n, nullptr);
  std::vector<VkLayerProperties> layers(n);
  vkEnumerateInstanceLayerProperties(&n, layers.data());
  for (auto& l : layers)
    if (std::strcmp(l.layerName, name) == 0) return true;
  return false;
}

// Lower is better. init takes the lowest rank and refuses ranks above 2 when a graphics card is
// demanded, so the numbers and that limit must change together.
int type_rank(VkPhysicalDeviceType t) {
  switch (t) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return 0;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return 1;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return 2;
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return 3;
    default: return 4;
  }
}
}  // namespace

const char* get_error() { return last_error.c_str(); }

// Formats into a local buffer first, so an argument may point into the old message. Longer texts
// are cut to 511 characters.
void set_error(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  last_error = buf;
}

// Remembers the signal, so Vulkan is not asked again once the fence was seen signalled. Any result
// other than success, an error too, reads as not done.
bool FenceState::done() {
  if (signalled.load(std::memory_order_acquire)) return true;
  if (vkGetFenceStatus(device, fence) != VK_SUCCESS) return false;
  signalled.store(true, std::memory_order_release);
  return true;
}

// Runs when the last holder lets go. The command buffer, last_submitted_, a graveyard entry, a
// transfer backing and a caller's Fence can each hold the state, and the device must still exist
// at that point.
FenceState::~FenceState() {
  if (fence) vkDestroyFence(device, fence, nullptr);
}

std::unique_ptr<Device> Device::create(const DeviceOptions& options) {
  auto dev = std::make_unique<VulkanDevice>();
  // After a failed init the destructor runs here on a partly built device and frees what was made,
  // so init must leave handles it did not make null.
  if (!dev->init(options)) return nullptr;
  return dev;
}

bool VulkanDevice::init(const DeviceOptions& options) {
  VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
  app.pApplicationName = "quorvane";
  app.apiVersion = VK_API_VERSION_1_3;
  std::vector<const char*> layers, extensions;
  bool debug = options.debug && has_layer(validation_layer);
  if (options.debug && !debug) std::fprintf(stderr, "sdl gpu: no validation layer installed\n");
  if (debug) {
    layers.push_back(validation_layer);
    extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
  }
  VkDebugUtilsMessengerCreateInfoEXT mci{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
  mci.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
  // Performance advice is left out: it asks for per-use image layouts, which
  // the general layout used everywhere here gives up on purpose.
  mci.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT;
  mci.pfnUserCallback = on_message;
  // Messages reach the device through this pointer, so the object must stay at one address as long
  // as the messenger lives.
  mci.pUserData = this;
  VkInstanceCreateInfo ici{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
  ici.pApplicationInfo = &app;
  ici.enabledLayerCount = uint32_t(layers.size());
  ici.ppEnabledLayerNames = layers.data();
  ici.enabledExtensionCount = uint32_t(extensions.size());
  ici.ppEnabledExtensionNames = extensions.data();
  if (debug) ici.pNext = &mci;  // also hears instance creation and destruction
  if (VkResult r = vkCreateInstance(&ici, nullptr, &instance_); r != VK_SUCCESS) {
    // Cleared so that the destructor does not act on a handle left by the failed call.
    instance_ = VK_NULL_HANDLE;
    set_error("no Vulkan instance (error %d)", int(r));
    return false;
  }
  if (debug) {
    auto make = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(instance_, "vkCreateDebugUtilsMessengerEXT"));
    if (make) make(instance_, &mci, nullptr, &messenger_);
  }

  uint32_t n = 0;
  vkEnumeratePhysicalDevices(instance_, &n, nullptr);
  std::vector<VkPhysicalDevice> all(n);
  vkEnumeratePhysicalDevices(instance_, &n, all.data());
  // 99 is above each rank, so the first usable device is taken and later ones replace it only with
  // a strictly lower rank. A CPU device (3) listed first gives way to a discrete card (0), but a
  // second discrete card does not replace the first.
  int best_rank = 99;
  for (VkPhysicalDevice pd : all) {
    VkPhysicalDeviceProperties p;
    vkGetPhysicalDeviceProperties(pd, &p);
    if (p.apiVersion < VK_API_VERSION_1_3) continue;
    uint32_t qn = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(pd, &qn, nullptr);
    std::vector<VkQueueFamilyProperties> qs(qn);
    vkGetPhysicalDeviceQueueFamilyProperties(pd, &qn, qs.data());
    for (uint32_t i = 0; i < qn; i++) {
      if (!(qs[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) || type_rank(p.deviceType) >= best_rank) continue;
      // Refuses software devices and unknown types; a virtual GPU, rank 2, still passes.
      if (options.graphics_card_only && type_rank(p.deviceType) > 2) continue;
      best_rank = type_rank(p.deviceType);
      physical_ = pd;
      queue_family_ = i;
    }
  }
  if (!physical_) {
    set_error(options.graphics_card_only ? "no graphics card with Vulkan 1.3" : "no Vulkan 1.3 device with graphics");
    return false;
  }

  VkPhysicalDeviceDriverProperties driver{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DRIVER_PROPERTIES};
  VkPhysicalDeviceProperties2 props{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2, &driver};
  vkGetPhysicalDeviceProperties2(physical_, &props);
  driver_ = driver.driverName[0] ? driver.driverName : props.properties.deviceName;
  // uniform_space rounds offsets up to this value, at least 16 even where the device allows less.
  uniform_alignment_ = uint32_t(std::max<VkDeviceSize>(props.properties.limits.minUniformBufferOffsetAlignment, 16));
  max_texture_size_ = props.properties.limits.maxImageDimension2D;
  vkGetPhysicalDeviceMemoryProperties(physical_, &memory_);
  VkPhysicalDeviceFeatures have{};
  vkGetPhysicalDeviceFeatures(physical_, &have);
  depth_clamp_ = have.depthClamp;

  VkPhysicalDeviceVulkan13Features f13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
  f13.dynamicRendering = VK_TRUE;
  f13.synchronization2 = VK_TRUE;
  VkPhysicalDeviceFeatures2 features{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2, &f13};
  // Requested only where supported, as asking for a missing feature makes vkCreateDevice fail.
  features.features.depthClamp = have.depthClamp;
  float priority = 1.0f;
  VkDeviceQueueCreateInfo qci{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
  qci.queueFamilyIndex = queue_family_;
  qci.queueCount = 1;
  qci.pQueuePriorities = &priority;
  VkDeviceCreateInfo dci{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO, &features};
  dci.queueCreateInfoCount = 1;
  dci.pQueueCreateInfos = &qci;
  if (VkResult r = vkCreateDevice(physical_, &dci, nullptr, &device_); r != VK_SUCCESS) {
    device_ = VK_NULL_HANDLE;
    set_error("no Vulkan device on %s (error %d)", driver_.c_str(), int(r));
    return false;
  }
  vkGetDeviceQueue(device_, queue_family_, 0, &queue_);
  VkCommandPoolCreateInfo pci{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
  // Lets reset_command_buffer reset a single buffer and record_prologue begin its buffer again;
  // without the flag only the whole pool could be reset.
  pci.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
  pci.queueFamilyIndex = queue_family_;
  if (vkCreateCommandPool(device_, &pci, nullptr, &pool_) != VK_SUCCESS) {
    set_error("no command pool");
    return false;
  }
  // One layout per stage, index 0 for vertex and 1 for fragment. The dynamic type lets one
  // descriptor set serve many draws, with the offsets given at bind time.
  for (int stage = 0; stage < 2; stage++) {
    VkDescriptorSetLayoutBinding b[uniform_slots]{};
    for (uint32_t i = 0; i < uniform_slots; i++) {
      b[i].binding = i;
      b[i].descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC;
      b[i].descriptorCount = 1;
      b[i].stageFlags = stage == 0 ? VK_SHADER_STAGE_VERTEX_BIT : VK_SHADER_STAGE_FRAGMENT_BIT;
    }
    VkDescriptorSetLayoutCreateInfo lci{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    lci.bindingCount = uniform_slots;
    lci.pBindings = b;
    if (vkCreateDescriptorSetLayout(device_, &lci, nullptr, &uniform_layouts_[stage]) != VK_SUCCESS) {
      set_error("no uniform layout");
      return false;
    }
  }
  return true;
}

VulkanDevice::~VulkanDevice() {
  // The order matters: wait for the GPU, run the deferred destroys, free the command buffers with
  // their fences, then the layouts and the pool, and the device after its children. The null
  // checks cover an init that stopped half way.
  if (device_) {
    vkDeviceWaitIdle(device_);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      collect_graveyard_locked(true);
      for (auto& cb : in_flight_) destroy_command_buffer(cb.get());
      for (auto& cb : free_) destroy_command_buffer(cb.get());
      in_flight_.clear();
      free_.clear();
    }
    // Lets go of this fence reference while the device still exists, because ~FenceState calls
    // vkDestroyFence with it.
    last_submitted_.reset();
    for (auto l : uniform_layouts_)
      if (l) vkDestroyDescriptorSetLayout(device_, l, nullptr);
    if (pool_) vkDestroyCommandPool(device_, pool_, nullptr);
    vkDestroyDevice(device_, nullptr);
  }
  if (messenger_) {
    auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(instance_, "vkDestroyDebugUtilsMessengerEXT"));
    if (destroy) destroy(instance_, messenger_, nullptr);
  }
  if (instance_) vkDestroyInstance(instance_, nullptr);
}

void VulkanDevice::emit_test_message() {
  if (!messenger_) return;
  auto submit = reinterpret_cast<PFN_vkSubmitDebugUtilsMessageEXT>(
      vkGetInstanceProcAddr(instance_, "vkSubmitDebugUtilsMessageEXT"));
  VkDebugUtilsMessengerCallbackDataEXT data{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CALLBACK_DATA_EXT};
  data.pMessage = "test message";
  if (submit)
    submit(instance_, VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT, VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT,
           &data);
}

bool VulkanDevice::allocate(const VkMemoryRequirements& req, VkMemoryPropertyFlags want,
                            VkMemoryPropertyFlags prefer, Allocation& out) {
  int chosen = -1;
  // The first pass asks for want and prefer together, the second settles for want. With want host
  // visible and prefer device local, a type with both wins; failing that, the first host visible
  // type the resource accepts is used.
  for (int pass = 0; pass < 2 && chosen < 0; pass++) {
    VkMemoryPropertyFlags need = pass == 0 ? want | prefer : want;
    for (uint32_t i = 0; i < memory_.memoryTypeCount; i++)
      if ((req.memoryTypeBits & (1u << i)) && (memory_.memoryTypes[i].propertyFlags & need) == need) {
        chosen = int(i);
        break;
      }
  }
  if (chosen < 0) {
    set_error("no memory type for %llu bytes", (unsigned long long)req.size);
    return false;
  }
  VkMemoryAllocateInfo ai{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
  ai.allocationSize = req.size;
  ai.memoryTypeIndex = uint32_t(chosen);
  if (VkResult r = vkAllocateMemory(device_, &ai, nullptr, &out.memory); r != VK_SUCCESS) {
    out.memory = VK_NULL_HANDLE;
    set_error("out of device memory (%llu bytes, error %d)", (unsigned long long)req.size, int(r));
    return false;
  }
  // Depends on want, not on the flags of the chosen type. The memory stays mapped until
  // free_allocation, as vkFreeMemory unmaps it implicitly.
  if (want & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) {
    if (vkMapMemory(device_, out.memory, 0, VK_WHOLE_SIZE, 0, &out.mapped) != VK_SUCCESS) {
      free_allocation(out);
      set_error("memory cannot be mapped");
      return false;
    }
  }
  return true;
}

void VulkanDevice::free_allocation(Allocation& a) {
  if (a.memory) vkFreeMemory(device_, a.memory, nullptr);
  a = {};
}

void VulkanDevice::defer(std::function<void()> destroy) {
  std::lock_guard<std::mutex> lock(mutex_);
  // There is one queue and a fence covers everything submitted before it, so when the newest
  // submission is done the older ones are too. destroy runs with mutex_ held, here or later, so it
  // must not call defer, note_new_image or forget_new_image, which would lock it again.
  if (!last_submitted_ || last_submitted_->done()) {
    destroy();
    return;
  }
  graveyard_.push_back({last_submitted_, std::move(destroy)});
}

void VulkanDevice::collect_graveyard_locked(bool all) {
  // Compacts in place: survivors move down to index kept and the tail is cut. With all set the
  // fences are not asked, so the caller must have waited for the device first.
  size_t kept = 0;
  for (auto& g : graveyard_) {
    if (all || g.after->done())
      g.destroy();
    else
      graveyard_[kept++] = std::move(g);
  }
  graveyard_.resize(kept);
}

CommandBuffer* VulkanDevice::acquire_command_buffer() {
  std::lock_guard<std::mutex> lock(mutex_);
  recycle_locked();
  std::unique_ptr<CommandBuffer> cb;
  if (!free_.empty()) {
    cb = std::move(free_.back());
    free_.pop_back();
  } else {
    cb = std::make_unique<CommandBuffer>();
    cb->dev = this;
    VkCommandBufferAllocateInfo ai{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    ai.commandPool = pool_;
    ai.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    ai.commandBufferCount = 1;
    if (vkAllocateCommandBuffers(device_, &ai, &cb->cb) != VK_SUCCESS) {
      set_error("no command buffer");
      return nullptr;
    }
  }
  VkCommandBufferBeginInfo bi{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
  bi.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  if (vkBeginCommandBuffer(cb->cb, &bi) != VK_SUCCESS) {
    set_error("command buffer cannot begin");
    free_.push_back(std::move(cb));
    return nullptr;
  }
  // The caller owns the buffer until finish_submit takes it back. Meanwhile it is in neither list
  // and the destructor would not find it, so an acquired buffer must be submitted.
  CommandBuffer* raw = cb.release();
  return raw;
}

void VulkanDevice::recycle_locked() {
  collect_graveyard_locked(false);
  size_t kept = 0;
  for (auto& cb : in_flight_) {
    if (cb->fence->done()) {
      reset_command_buffer(cb.get());
      free_.push_back(std::move(cb));
    } else {
      in_flight_[kept++] = std::move(cb);
    }
  }
  in_flight_.resize(kept);
}

// Valid only once the GPU is done with the buffer. Resetting the pools frees their sets at once;
// the pools and uniform blocks themselves are kept, so a recycled buffer needs no new memory until
// it outgrows them.
void VulkanDevice::reset_command_buffer(CommandBuffer* cb) {
  vkResetCommandBuffer(cb->cb, 0);
  cb->fence.reset();
  for (auto p : cb->pools) vkResetDescriptorPool(device_, p, 0);
  cb->pool_used = 0;
  cb->block = 0;
  cb->block_offset = 0;
  cb->uniform_block[0] = cb->uniform_block[1] = 0;
  cb->pipeline = nullptr;
  for (int s = 0; s < 2; s++) {
    for (auto& u : cb->uniforms[s]) u.clear();
    cb->uniform_offsets[s] = {};
    cb->uniforms_dirty[s] = cb->resources_dirty[s] = true;
    // Marks the slots stale, so the first flush writes them afresh and does not rely on offsets
    // from the previous use.
    cb->uniform_stale[s] = 0xF;
    cb->samplers[s] = {};
    cb->storage[s] = {};
  }
}

void VulkanDevice::destroy_command_buffer(CommandBuffer* cb) {
  for (auto p : cb->pools) vkDestroyDescriptorPool(device_, p, nullptr);
  if (cb->prologue) vkFreeCommandBuffers(device_, pool_, 1, &cb->prologue);
  vkFreeCommandBuffers(device_, pool_, 1, &cb->cb);
  for (auto& b : cb->blocks) {
    vkDestroyDescriptorPool(device_, b.pool, nullptr);
    vkDestroyBuffer(device_, b.buffer, nullptr);
    free_allocation(b.mem);
  }
  cb->pools.clear();
  cb->blocks.clear();
}

// Takes ownership of cb whether or not the submission succeeds, so the caller must not touch it
// afterwards. On success the buffer waits in in_flight_ for its fence; on failure it goes straight
// back to free_ and null is returned.
std::shared_ptr<FenceState> VulkanDevice::finish_submit(CommandBuffer* cb) {
  // Downloads are read by the host after the fence.
  VkMemoryBarrier2 mb{VK_STRUCTURE_TYPE_MEMORY_BARRIER_2};
  mb.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
  mb.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
  mb.dstStageMask = VK_PIPELINE_STAGE_2_HOST_BIT;
  mb.dstAccessMask = VK_ACCESS_2_HOST_READ_BIT;
  VkDependencyInfo di{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
  di.memoryBarrierCount = 1;
  di.pMemoryBarriers = &mb;
  vkCmdPipelineBarrier2(cb->cb, &di);
  std::unique_ptr<CommandBuffer> owned(cb);
  auto state = std::make_shared<FenceState>();
  state->device = device_;
  VkFenceCreateInfo fci{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
  bool ok = vkEndCommandBuffer(cb->cb) == VK_SUCCESS && vkCreateFence(device_, &fci, nullptr, &state->fence) == VK_SUCCESS;
  // Held to the end, so that new_images_, last_submitted_ and in_flight_ change in the order of
  // the submissions. queue_mutex_ is taken inside it, and that order must be kept.
  std::lock_guard<std::mutex> lock(mutex_);
  VkCommandBuffer list[2] = {VK_NULL_HANDLE, cb->cb};
  if (ok && !new_images_.empty()) {
    ok = record_prologue(cb);
    list[0] = cb->prologue;
  }
  if (ok) {
    VkSubmitInfo si{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    // The prologue, when there is one, runs before the main buffer in the same submission, so new
    // images are in the general layout before a command uses them. Without it the list starts at
    // its second entry.
    si.commandBufferCount = list[0] ? 2 : 1;
    si.pCommandBuffers = list[0] ? list : list + 1;
    std::lock_guard<std::mutex> qlock(queue_mutex_);
    ok = vkQueueSubmit(queue_, 1, &si, state->fence) == VK_SUCCESS;
  }
  for (TransferBacking* b : cb->touched) {
    b->recording--;
    // The recording count drops either way, but a failed submission never signals its fence, so
    // last_use must not refer to it.
    if (ok) b->last_use = state;
  }
  cb->touched.clear();
  if (!ok) {
    set_error("submission failed");
    reset_command_buffer(cb);
    free_.push_back(std::move(owned));
    return nullptr;
  }
  cb->fence = state;
  last_submitted_ = state;
  in_flight_.push_back(std::move(owned));
  return state;
}

// Needs mutex_ held, as it reads and empties new_images_. The layout changes go to a buffer of
// their own because images may be created while cb is already being recorded.
bool VulkanDevice::record_prologue(CommandBuffer* cb) {
  if (!cb->prologue) {
    VkCommandBufferAllocateInfo ai{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    ai.commandPool = pool_;
    ai.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    ai.commandBufferCount = 1;
    if (vkAllocateCommandBuffers(device_, &ai, &cb->prologue) != VK_SUCCESS) {
      cb->prologue = VK_NULL_HANDLE;
      return false;
    }
  }
  VkCommandBufferBeginInfo bi{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
  bi.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  // Beginning drops the earlier recording implicitly. The GPU is done with it by then, since cb is
  // reused only after its fence.
  if (vkBeginCommandBuffer(cb->prologue, &bi) != VK_SUCCESS) return false;
  std::vector<VkImageMemoryBarrier2> barriers;
  for (const NewImage& n : new_images_) {
    VkImageMemoryBarrier2 b{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
    b.srcStageMask = VK_PIPELINE_STAGE_2_NONE;
    b.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    b.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
    // An undefined old layout lets the driver discard the contents, so this change must come
    // before anything is written to the image.
    b.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    b.newLayout = VK_IMAGE_LAYOUT_GENERAL;
    b.srcQueueFamilyIndex = b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    b.image = n.image;
    b.subresourceRange = {n.aspect, 0, n.levels, 0, 1};
    barriers.push_back(b);
  }
  new_images_.clear();
  VkDependencyInfo di{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
  di.imageMemoryBarrierCount = uint32_t(barriers.size());
  di.pImageMemoryBarriers = barriers.data();
  vkCmdPipelineBarrier2(cb->prologue, &di);
  return vkEndCommandBuffer(cb->prologue) == VK_SUCCESS;
}

void VulkanDevice::forget_new_image(Texture* t) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An image destroyed before its first submission must leave the list, or the next prologue would
  // name a dead handle. One that was already handled is not found, and nothing happens.
  for (size_t i = 0; i < new_images_.size(); i++)
    if (new_images_[i].texture == t) {
      new_images_.erase(new_images_.begin() + long(i));
      return;
    }
}

void VulkanDevice::note_new_image(Texture* t) {
  std::lock_guard<std::mutex> lock(mutex_);
  new_images_.push_back({t, t->image, t->aspect, t->info.levels});
}

bool VulkanDevice::uniform_space(CommandBuffer* cb, uint32_t size, uint32_t& block, uint32_t& offset) {
  uint32_t a = uniform_alignment_;
  // Rounds up to the alignment: offset 100 with alignment 64 gives (100 + 63) / 64 * 64 = 128. The
  // check below uses uniform_range, not size, because the descriptor spans uniform_range bytes
  // from the offset and must end inside the buffer.
  uint32_t at = (cb->block_offset + a - 1) / a * a;
  if (cb->blocks.empty() || at + uniform_range > uniform_block_size) {
    if (!cb->blocks.empty()) cb->block++;
    at = 0;
  }
  // Blocks survive a reset, so a new one is made only when the existing ones are used up.
  while (cb->blocks.size() <= cb->block) {
    UniformBlock b;
    if (!make_buffer(uniform_block_size, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, true, false, b.buffer, b.mem)) return false;
    VkDescriptorPoolSize ps{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, 2 * uniform_slots};
    VkDescriptorPoolCreateInfo pci{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
    pci.maxSets = 2;
    pci.poolSizeCount = 1;
    pci.pPoolSizes = &ps;
    VkDescriptorSetAllocateInfo ai{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
    ai.descriptorSetCount = 2;
    ai.pSetLayouts = uniform_layouts_;
    if (vkCreateDescriptorPool(device_, &pci, nullptr, &b.pool) != VK_SUCCESS) b.pool = VK_NULL_HANDLE;
    ai.descriptorPool = b.pool;
    if (!b.pool || vkAllocateDescriptorSets(device_, &ai, b.sets) != VK_SUCCESS) {
      if (b.pool) vkDestroyDescriptorPool(device_, b.pool, nullptr);
      vkDestroyBuffer(device_, b.buffer, nullptr);
      free_allocation(b.mem);
      set_error("no uniform memory");
      return false;
    }
    VkDescriptorBufferInfo bi[uniform_slots];
    VkWriteDescriptorSet w[2 * uniform_slots]{};
    // Each slot's descriptor starts at offset 0 and is written just once; the dynamic offset given
    // at bind time moves it to the slot's data.
    for (uint32_t i = 0; i < uniform_slots; i++) bi[i] = {b.buffer, 0, uniform_range};
    for (uint32_t s = 0; s < 2; s++)
      for (uint32_t i = 0; i < uniform_slots; i++) {
        VkWriteDescriptorSet& x = w[s * uniform_slots + i];
        x.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
        x.dstSet = b.sets[s];
        x.dstBinding = i;
        x.descriptorCount = 1;
        x.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC;
        x.pBufferInfo = &bi[i];
      }
    vkUpdateDescriptorSets(device_, 2 * uniform_slots, w, 0, nullptr);
    cb->blocks.push_back(b);
  }
  block = cb->block;
  offset = at;
  cb->block_offset = at + size;
  return true;
}

VkDescriptorSet VulkanDevice::allocate_set(CommandBuffer* cb, VkDescriptorSetLayout layout) {
  // pool_used is the index of the pool in use. When that pool refuses a set the loop moves to the
  // next, creating one past the end. Descriptors can run out before sets do: sets of 8 samplers
  // use up 1024 after 128 sets.
  for (;; cb->pool_used++) {
    if (cb->pool_used == cb->pools.size()) {
      VkDescriptorPoolSize ps[2] = {{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1024},
                                    {VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 256}};
      VkDescriptorPoolCreateInfo pci{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
      pci.maxSets = 1024;
      pci.poolSizeCount = 2;
      pci.pPoolSizes = ps;
      VkDescriptorPool pool;
      if (vkCreateDescriptorPool(device_, &pci, nullptr, &pool) != VK_SUCCESS) {
        set_error("no descriptor pool");
        return VK_NULL_HANDLE;
      }
      cb->pools.push_back(pool);
    }
    VkDescriptorSetAllocateInfo ai{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
    ai.descriptorPool = cb->pools[cb->pool_used];
    ai.descriptorSetCount = 1;
    ai.pSetLayouts = &layout;
    VkDescriptorSet set;
    if (vkAllocateDescriptorSets(device_, &ai, &set) == VK_SUCCESS) return set;
  }
}

bool VulkanDevice::submit(CommandBuffer* cb) { return finish_submit(cb) != nullptr; }

Fence* VulkanDevice::submit_and_acquire_fence(CommandBuffer* cb) {
  auto state = finish_submit(cb);
  // The Fence shares the state, so it stays valid after the command buffer is recycled. The caller
  // frees it with release_fence.
  return state ? new Fence{std::move(state)} : nullptr;
}

bool VulkanDevice::query_fence(Fence* fence) { return fence && fence->state->done(); }

bool VulkanDevice::wait_for_fences(bool wait_all, Fence* const* fences, uint32_t count) {
  std::vector<VkFence> vk;
  for (uint32_t i = 0; i < count; i++) vk.push_back(fences[i]->state->fence);
  // Vulkan requires at least one fence, so an empty list counts as already waited for.
  if (vk.empty()) return true;
  // Waits without a practical time limit; with wait_all false one signalled fence is enough.
  VkResult r = vkWaitForFences(device_, count, vk.data(), wait_all, UINT64_MAX);
  if (r != VK_SUCCESS) set_error("fence wait failed (error %d)", int(r));
  return r == VK_SUCCESS;
}

void VulkanDevice::release_fence(Fence* fence) { delete fence; }

bool VulkanDevice::wait_idle() {
  VkResult r;
  {
    // Released before mutex_ is taken: finish_submit locks mutex_ first and queue_mutex_ second,
    // so holding this one while asking for mutex_ could deadlock.
    std::lock_guard<std::mutex> qlock(queue_mutex_);
    r = vkQueueWaitIdle(queue_);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (last_submitted_) last_submitted_->done();
  // After a successful wait this runs the outstanding deferred destroys and returns the submitted
  // command buffers to free_.
  recycle_locked();
  if (r != VK_SUCCESS) set_error("device lost (error %d)", int(r));
  return r == VK_SUCCESS;
}

}  // namespace naomi2::gpu
