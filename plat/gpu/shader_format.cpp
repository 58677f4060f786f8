// Which of the stored shader forms a device gets.
#include <cstdlib>

#include "plat/gpu/gpu.h"

namespace naomi2::gpu {

ShaderFormat choose_shader_format(std::string_view driver, uint32_t accepted) {
  if (driver == "direct3d12" && (accepted & shader_dxil)) return shader_dxil;
  if (!(accepted & shader_spirv)) return shader_msl;
  return shader_spirv;
}

bool debug_switch() {
  static const bool on = std::getenv("VF4_GPU_DEBUG") != nullptr;
  return on;
}

const char* shader_entry(ShaderFormat format) { return format == shader_msl ? "main0" : "main"; }

}  // namespace naomi2::gpu
