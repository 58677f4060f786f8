// The GPU raster's pipeline key and its small shader programs on the
// machine's Vulkan device: the shadow pass's blend, the downsampling mean.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "render/gpu/sdl_gpu_key.h"
#include "tests/plat/gpu/gpu_test_kit.h"

// Declared outside the unnamed namespace below, where the names would get internal linkage and
// could not resolve to definitions in another source file.
extern const naomi2::gpu::ShaderCode qv_shader_fullscreen_vert;
extern const naomi2::gpu::ShaderCode qv_shader_zero_frag;
extern const naomi2::gpu::ShaderCode qv_shader_downsample_frag;
extern const naomi2::gpu::ShaderCode qv_shader_volume_vert;
extern const naomi2::gpu::ShaderCode qv_shader_volume_frag;

namespace {

using namespace naomi2::gpu;
using naomi2::rend::PipelineKind;
using naomi2::rend::sdl_gpu_pipeline_key;

// Walks the whole product of states and collects the keys in a set; two states sharing a key would
// leave the set smaller than the count. Kind 0 gives 8 x 8 x 2 x 8 x 2 x 8 x 2 = 32768 states, the
// other two kinds half of that each, 65536 in all.
TEST(SdlGpuKey, EveryStateHasItsOwnKeyAndLightingOnlyCountsForMainPipelines) {
  std::set<uint64_t> seen;
  size_t states = 0;
  for (uint32_t kind = 0; kind < 3; kind++)
    for (uint32_t src = 0; src < 8; src++)
      for (uint32_t dst = 0; dst < 8; dst++)
        for (int opaque = 0; opaque < 2; opaque++)
          for (uint32_t depth = 0; depth < 8; depth++)
            for (int write = 0; write < 2; write++)
              for (uint32_t stencil = 0; stencil < 8; stencil++)
                for (int light = 0; light < (kind == 0 ? 2 : 1); light++) {
                  // Light takes both values for kind 0 alone: a kind that ignores it would yield
                  // the same key twice and break the equality below.
                  seen.insert(sdl_gpu_pipeline_key(PipelineKind(kind), src, dst, opaque, depth, write, stencil, light));
                  states++;
                }
  EXPECT_EQ(seen.size(), states);
  EXPECT_EQ(sdl_gpu_pipeline_key(PipelineKind::volume, 1, 0, true, 4, false, 2, true),
            sdl_gpu_pipeline_key(PipelineKind::volume, 1, 0, true, 4, false, 2, false));
  // Fixes the bit position too: with every other field zero, light alone sets bit 24.
  EXPECT_EQ(sdl_gpu_pipeline_key(PipelineKind::main, 0, 0, false, 0, false, 0, true), 1ull << 24);
}

// Each test gets a device of its own, so its message count can be compared with zero. TearDown
// runs even after a skip in SetUp, hence its null check.
struct Gpu : ::testing::Test {
  void SetUp() override {
    dev = gpu_test::open_device(debug_switch());
    if (!dev) GTEST_SKIP() << "no Vulkan device: " << get_error();
  }
  void TearDown() override {
    if (dev) {
      EXPECT_EQ(dev->validation_messages(), 0u);
    }
  }
  // The two counts must match what the program declares: the downsampling shader takes 1 and 1,
  // for one texture with its sampler and one pushed uniform.
  Shader* shader(const ShaderCode& code, ShaderStage stage, uint32_t samplers, uint32_t uniforms) {
    return gpu_test::make_shader(*dev, code, stage, samplers, uniforms);
  }
  // Submits, waits and reads w x h pixels of `from`.
  std::vector<uint32_t> read(CommandBuffer* cb, Texture* from, uint32_t w, uint32_t h) {
    // The copy is recorded into the caller's command buffer, so it follows the drawing already
    // there. The caller must have ended its render pass, and cannot record into `cb` afterwards
    // because it is submitted here. The size assumes 4 bytes a pixel.
    TransferBuffer* down = dev->create_transfer_buffer(TransferUsage::download, w * h * 4);
    CopyPass* cp = begin_copy_pass(cb);
    download_from_texture(cp, {from, 0, 0, 0, w, h}, {down, 0, w, h});
    end_copy_pass(cp);
    Fence* f = dev->submit_and_acquire_fence(cb);
    // EXPECT, because ASSERT returns without a value and would not compile in a function returning
    // a vector.
    EXPECT_TRUE(f && dev->wait_for_fences(true, &f, 1));
    dev->release_fence(f);
    std::vector<uint32_t> px(w * h);
    // The bytes are complete only once the fence has signalled, so the wait must come before this
    // copy.
    std::memcpy(px.data(), dev->map_transfer_buffer(down, false), px.size() * 4);
    dev->release_transfer_buffer(down);
    return px;
  }
  std::unique_ptr<Device> dev;
};

// Channel 0 is red in the lowest byte, channel 3 alpha in the highest: 0xFF0000FF gives 255, 0, 0,
// 255.
uint32_t channel(uint32_t px, int c) { return (px >> (8 * c)) & 0xFF; }

TEST_F(Gpu, TheShadowPassMultipliesColourByTheBlendConstantAndKeepsAlpha) {
  Texture* colour = dev->create_texture({.usage = usage_sampler | usage_color_target, .width = 8, .height = 8});
  Shader* vs = shader(qv_shader_fullscreen_vert, ShaderStage::vertex, 0, 0);
  Shader* fs = shader(qv_shader_zero_frag, ShaderStage::fragment, 0, 0);
  ASSERT_TRUE(colour && vs && fs);
  PipelineInfo pi;
  pi.vertex = vs;
  pi.fragment = fs;
  // Colour becomes source x 0 + destination x constant, alpha source x 0 + destination x 1. The
  // fragment's own output therefore drops out, and so does the constant's alpha.
  pi.color = {.blend = true, .src_color = BlendFactor::zero, .dst_color = BlendFactor::constant_color,
              .src_alpha = BlendFactor::zero, .dst_alpha = BlendFactor::one};
  Pipeline* p = dev->create_pipeline(pi);
  ASSERT_NE(p, nullptr) << get_error();
  CommandBuffer* cb = dev->acquire_command_buffer();
  // The clear supplies the destination that the blend reads.
  ColorTarget ct{.texture = colour, .clear = {0.8f, 0.4f, 1.0f, 0.5f}, .load = LoadOp::clear};
  RenderPass* rp = begin_render_pass(cb, &ct, 1, nullptr);
  bind_pipeline(rp, p);
  const float factor[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  set_blend_constants(rp, factor);
  // No vertex buffer is bound: the vertex program has to place the three corners itself.
  draw(rp, 3, 1, 0, 0);
  end_render_pass(rp);
  auto px = read(cb, colour, 8, 8);
  // 0.8 is stored as 204 and halves to 102. 1.0 halves to 127.5, which may round either way, hence
  // the tolerance of 1.
  const uint32_t want[4] = {102, 51, 128, 128};  // 0.4, 0.2, 0.5 and the kept 0.5
  // The four corners of the 8 x 8 picture, which shows that the one triangle covers it all.
  for (uint32_t i : {0u, 7u, 56u, 63u})
    for (int c = 0; c < 4; c++) EXPECT_NEAR(int(channel(px[i], c)), int(want[c]), 1) << "pixel " << i << " channel " << c;
  dev->release_pipeline(p);
  dev->release_shader(vs);
  dev->release_shader(fs);
  dev->release_texture(colour);
}

TEST_F(Gpu, DownsamplingAveragesEachBlockOfTheSupersampledPicture) {
  // W and H must be multiples of k, or the small picture's size would be cut by the integer
  // division.
  constexpr uint32_t k = 2, W = 4, H = 2;  // a 4 x 2 picture to 2 x 1
  Texture* big = dev->create_texture({.usage = usage_sampler | usage_color_target, .width = W, .height = H});
  Texture* small = dev->create_texture({.usage = usage_sampler | usage_color_target, .width = W / k, .height = H / k});
  Sampler* sampler = dev->create_sampler({});
  TransferBuffer* up = dev->create_transfer_buffer(TransferUsage::upload, W * H * 4);
  Shader* vs = shader(qv_shader_fullscreen_vert, ShaderStage::vertex, 0, 0);
  Shader* fs = shader(qv_shader_downsample_frag, ShaderStage::fragment, 1, 1);
  ASSERT_TRUE(big && small && sampler && up && vs && fs);
  PipelineInfo pi;
  pi.vertex = vs;
  pi.fragment = fs;
  Pipeline* p = dev->create_pipeline(pi);
  ASSERT_NE(p, nullptr) << get_error();
  // Each block takes two neighbouring columns from both rows: columns 0-1 form the left one, 2-3
  // the right.
  const uint32_t texels[W * H] = {
      0xFF000000, 0xFF0000FF, 0x00FFFFFF, 0x00FFFFFF,  // row 0
      0xFF00FF00, 0xFFFF0000, 0x00FFFFFF, 0x80000000,  // row 1
  };
  std::memcpy(dev->map_transfer_buffer(up, true), texels, sizeof texels);
  CommandBuffer* cb = dev->acquire_command_buffer();
  CopyPass* cp = begin_copy_pass(cb);
  upload_to_texture(cp, {up, 0, W, H}, {big, 0, 0, 0, W, H}, false);
  end_copy_pass(cp);
  // Old contents need no loading, since the triangle overwrites every pixel without blending.
  ColorTarget ct{.texture = small, .load = LoadOp::dont_care};
  RenderPass* rp = begin_render_pass(cb, &ct, 1, nullptr);
  bind_pipeline(rp, p);
  TextureSamplerBinding ts{big, sampler};
  bind_fragment_samplers(rp, 0, &ts, 1);
  // Copied to a signed 4-byte integer, the form in which the block's edge length is pushed.
  int32_t kk = k;
  push_fragment_uniform(cb, 0, &kk, sizeof kk);
  draw(rp, 3, 1, 0, 0);
  end_render_pass(rp);
  auto px = read(cb, small, W / k, H / k);
  // Left block: one each of black, red, green, blue, all opaque.
  const int left[4] = {64, 64, 64, 255};
  // Right block: three white transparent texels and one half-opaque black.
  const int right[4] = {191, 191, 191, 32};
  // Each channel is a plain mean: 255 / 4 = 63.75 gives 64, 3 x 255 / 4 = 191.25 gives 191, and
  // alpha 128 / 4 = 32. Weighting by alpha would instead turn the right block black, as its white
  // texels have alpha 0.
  for (int c = 0; c < 4; c++) {
    EXPECT_NEAR(int(channel(px[0], c)), left[c], 1) << "channel " << c;
    EXPECT_NEAR(int(channel(px[1], c)), right[c], 1) << "channel " << c;
  }
  dev->release_pipeline(p);
  dev->release_shader(vs);
  dev->release_shader(fs);
  dev->release_transfer_buffer(up);
  dev->release_sampler(sampler);
  dev->release_texture(big);
  dev->release_texture(small);
}

// Draws nothing: the check is that the device accepts this combination of shaders, vertex layout
// and depth-stencil state.
TEST_F(Gpu, TheVolumeProgramsMakeAClampedDepthPipeline) {
  Shader* vs = shader(qv_shader_volume_vert, ShaderStage::vertex, 0, 1);
  Shader* fs = shader(qv_shader_volume_frag, ShaderStage::fragment, 0, 0);
  ASSERT_TRUE(vs && fs);
  TextureFormat df = gpu_test::depth_format(*dev);
  // One position per vertex: three 4-byte floats make the pitch of 12.
  VertexBufferDesc vb{.slot = 0, .pitch = 12};
  VertexAttribute va{.format = VertexFormat::float3};
  PipelineInfo pi;
  pi.vertex = vs;
  pi.fragment = fs;
  // The description holds pointers to `vb` and `va`, so both must live until the pipeline is
  // created.
  pi.buffers = &vb;
  pi.buffer_count = 1;
  pi.attributes = &va;
  pi.attribute_count = 1;
  // Without depth clipping, geometry beyond the depth range is clamped to it and not cut away.
  pi.depth_clip = false;
  pi.depth_test = true;
  pi.depth_compare = CompareOp::greater;
  pi.stencil_test = true;
  // No colour channel is written, so drawing with this pipeline could affect only depth and
  // stencil.
  pi.color.write_mask = 0;
  pi.has_depth_stencil = true;
  pi.depth_format = df;
  Pipeline* p = dev->create_pipeline(pi);
  EXPECT_NE(p, nullptr) << get_error();
  dev->release_pipeline(p);
  dev->release_shader(vs);
  dev->release_shader(fs);
}

}  // namespace
