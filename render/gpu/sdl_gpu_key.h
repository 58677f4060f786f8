#pragma once
// The pipeline state key of the Vulkan GPU raster: one pipeline per key.
#include <cstdint>

namespace naomi2::rend {

enum class PipelineKind : uint32_t { main = 0, volume = 1, shadow = 2 };

// src and dst are blend instructions 0-7, depth_mode 0-7, stencil_mode the
// StencilMode number 0-7; lighting counts for main pipelines only.
constexpr uint64_t sdl_gpu_pipeline_key(PipelineKind kind, uint32_t src, uint32_t dst, bool opaque_blend,
                                        uint32_t depth_mode, bool depth_write, uint32_t stencil_mode,
                                        bool lighting) {
  uint64_t key = uint64_t(kind) + 4ull * src + 32ull * dst + 256ull * opaque_blend + 512ull * depth_mode +
                 4096ull * depth_write + 8192ull * stencil_mode;
  if (kind == PipelineKind::main && lighting) key += 1ull << 24;
  return key;
}

}  // namespace naomi2::rend
