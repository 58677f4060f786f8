#pragma once
// Helpers of the GPU layer's tests: opening the device (skipping without one),
// shaders from embedded code, the depth format.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <memory>
#include <string>
#include <vector>

#include "plat/gpu/gpu.h"
#include "plat/gpu/shader_code.h"

namespace gpu_test {

using namespace naomi2::gpu;

// The driver and layer libraries keep one-time allocations in their globals;
// unloaded at the end of each device they would look leaked to the leak
// checker. Holding one more reference keeps them loaded to the end.
inline void pin_vulkan_libraries() {
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (name.find("libvulkan_") != std::string::npos || name.find("VkLayer") != std::string::npos)
          static_cast<std::vector<std::string>*>(out)->push_back(name);
        return 0;
      },
      &names);
  for (const std::string& n : names) dlopen(n.c_str(), RTLD_LAZY | RTLD_NOLOAD);
}

inline std::unique_ptr<Device> open_device(bool debug) {
  auto dev = Device::create(DeviceOptions{.debug = debug});
  if (dev) pin_vulkan_libraries();
  return dev;
}

inline Shader* make_shader(Device& dev, const ShaderCode& code, ShaderStage stage, uint32_t samplers,
                           uint32_t uniforms) {
  ShaderInfo si;
  si.code = code.data;
  si.size = code.size;
  si.stage = stage;
  si.samplers = samplers;
  si.uniform_buffers = uniforms;
  Shader* s = dev.create_shader(si);
  EXPECT_NE(s, nullptr) << get_error();
  return s;
}

inline TextureFormat depth_format(const Device& dev) {
  return dev.texture_supports_format(TextureFormat::d32_float_s8_uint, usage_depth_stencil_target)
             ? TextureFormat::d32_float_s8_uint
             : TextureFormat::d24_unorm_s8_uint;
}

}  // namespace gpu_test
