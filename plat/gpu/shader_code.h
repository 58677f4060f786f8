#pragma once
// A shader program compiled at build time and embedded in the binary:
//   extern const naomi2::gpu::ShaderCode qv_shader_<name>;
#include <cstddef>

namespace naomi2::gpu {

struct ShaderCode {
  const unsigned char* data;
  size_t size;
};

}  // namespace naomi2::gpu
