// The GPU layer on the machine's Vulkan device: textures up, a depth- and
// stencil-tested picture drawn and read back, transfer buffers that cycle,
// fences waited from another thread, blits, and a silent validation layer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/plat/gpu/gpu_test_kit.h"

// Declared outside the unnamed namespace, as inside it they would name objects private to this
// file and not the shaders defined elsewhere. The extern is needed too, since a const object is
// otherwise local to its file.
extern const naomi2::gpu::ShaderCode qv_shader_test_quad_vert;
extern const naomi2::gpu::ShaderCode qv_shader_test_texel_frag;

namespace {

using namespace naomi2::gpu;
using gpu_test::depth_format;

// Each case pairs a driver name with the set of forms it accepts. The pairs with two bits set show
// which one wins, and the single ones show that Direct3D 12 falls back to SPIR-V or MSL when DXIL
// isn't accepted.
TEST(GpuShaderFormat, PicksTheStoredFormByDriverAndAnswer) {
  struct Case {
    const char* driver;
    uint32_t accepted;
    ShaderFormat want;
  } cases[] = {
      {"vulkan", shader_spirv, shader_spirv},
      {"vulkan", shader_spirv | shader_msl, shader_spirv},
      {"metal", shader_msl, shader_msl},
      {"metal", shader_msl | shader_dxil, shader_msl},  // DXIL only on Direct3D 12
      {"direct3d12", shader_dxil | shader_spirv, shader_dxil},
      {"direct3d12", shader_spirv, shader_spirv},
      {"direct3d12", shader_msl, shader_msl},
  };
  for (const Case& c : cases)
    EXPECT_EQ(choose_shader_format(c.driver, c.accepted), c.want) << c.driver << " " << c.accepted;
  // Only MSL has a different entry name; a pipeline built with the wrong one would not find its
  // function.
  EXPECT_STREQ(shader_entry(shader_msl), "main0");
  EXPECT_STREQ(shader_entry(shader_spirv), "main");
  EXPECT_STREQ(shader_entry(shader_dxil), "main");
}

// The vertex uniform, copied byte for byte, so its layout must match the shader's. The padding
// brings its 20 bytes up to 32, a multiple of 16. A corner lands at corner * scale + offset.
struct Place {
  float scale[2], offset[2], depth, pad[3];
};
// The fragment uniform: texel[0] picks a column of the 4 x 1 texture and tint multiplies its
// colour. White with a tint of (1, 1, 0, 1) gives yellow.
struct Pick {
  float tint[4];
  int32_t texel[4];
};

constexpr uint32_t W = 64, H = 32;
// Pixels read back as little-endian words, so red is the lowest byte and alpha the highest:
// 0xFF0000FF is opaque red.
constexpr uint32_t red = 0xFF0000FF, green = 0xFF00FF00, white = 0xFFFFFFFF, blue = 0xFFFF0000;
constexpr uint32_t yellow = 0xFF00FFFF;
constexpr uint32_t grey = 0xFF404040;  // the clear colour, 64/255

class GpuLayer : public ::testing::Test {
public:
  void SetUp() override { open(debug_switch()); }

  // Kept apart from SetUp so that a test can choose the validation setting itself. The skip
  // returns from this function only, so a direct caller must check dev before using it.
  void open(bool debug) {
    dev = gpu_test::open_device(debug);
    if (!dev) GTEST_SKIP() << "no Vulkan device: " << get_error();
  }

  void TearDown() override {
    // After a skip dev is null and there are no messages to ask for. Otherwise each test of the
    // fixture also fails if the validation layer reported anything during it.
    if (dev) {
      EXPECT_EQ(dev->validation_messages(), 0u) << "validation layer spoke (see standard error)";
    }
  }

  Shader* shader(const ShaderCode& code, ShaderStage stage, uint32_t samplers, uint32_t uniforms) {
    return gpu_test::make_shader(*dev, code, stage, samplers, uniforms);
  }

  // Waits for the submission and returns what the transfer buffer holds.
  std::vector<uint32_t> finish(CommandBuffer* cb, TransferBuffer* tb, size_t words) {
    // The wait must come before the map, or the words could be copied while the device is still
    // writing them. An empty result means the submission failed, so callers check the size before
    // indexing.
    Fence* f = dev->submit_and_acquire_fence(cb);
    EXPECT_NE(f, nullptr) << get_error();
    if (!f) return {};
    EXPECT_TRUE(dev->wait_for_fences(true, &f, 1));
    EXPECT_TRUE(dev->query_fence(f));
    dev->release_fence(f);
    std::vector<uint32_t> out(words);
    // Mapped without cycling: a cycled map could hand out other memory than the copy wrote to.
    std::memcpy(out.data(), dev->map_transfer_buffer(tb, false), words * 4);
    dev->unmap_transfer_buffer(tb);
    return out;
  }

  // Draws the test picture into colour; returns false when a resource failed.
  // Left half: A (red, depth 0.5, stencil 7). Up to three quarters: B (green,
  // depth 0.25, stencil 3), hidden by A's depth on the left. Then C over the
  // top half where the stencil is 7, at depth 1.5 that only clamping keeps,
  // blended to the blend constants (blue). The last quarter stays clear but
  // for D, yellow in its top half.
  bool draw_picture(Texture* colour, TransferBuffer* readback) {
    TextureFormat df = depth_format(*dev);
    Texture* depth = dev->create_texture({.format = df, .usage = usage_depth_stencil_target, .width = W, .height = H});
    // An integer format, so the shader reads exact texel values and no filtering is involved.
    Texture* tex = dev->create_texture({.format = TextureFormat::rgba8_uint, .usage = usage_sampler, .width = 4, .height = 1});
    Sampler* sampler = dev->create_sampler({});
    Buffer* vbuf = dev->create_buffer(buffer_vertex, 4 * 8);
    Buffer* ibuf = dev->create_buffer(buffer_index, 6 * 4);
    // The 256 bytes are shared by three uploads: corners at 0 to 31, indices at 32 to 55 and
    // texels at 64 to 79.
    TransferBuffer* up = dev->create_transfer_buffer(TransferUsage::upload, 256);
    Shader* vs = shader(qv_shader_test_quad_vert, ShaderStage::vertex, 0, 1);
    Shader* fs = shader(qv_shader_test_texel_frag, ShaderStage::fragment, 1, 1);
    if (!depth || !tex || !sampler || !vbuf || !ibuf || !up || !vs || !fs) return false;

    VertexBufferDesc vb{.slot = 0, .pitch = 8};
    VertexAttribute va{.location = 0, .buffer = 0, .format = VertexFormat::float2, .offset = 0};
    PipelineInfo pi;
    pi.vertex = vs;
    pi.fragment = fs;
    pi.buffers = &vb;
    pi.buffer_count = 1;
    pi.attributes = &va;
    pi.attribute_count = 1;
    // With clipping on, C at depth 1.5 would be cut away whole and its blue quarter would be
    // missing.
    pi.depth_clip = false;
    pi.depth_test = pi.depth_write = true;
    pi.depth_compare = CompareOp::greater;  // cleared to 0, nearer is larger
    pi.stencil_test = true;
    // The reference value is written only where the depth test passes too. On the left B's 0.25 is
    // not greater than A's 0.5, so A's 7 survives there; right of A it is greater than the cleared
    // 0, so B leaves 3.
    pi.front = pi.back = {.pass = StencilOp::replace, .compare = CompareOp::always};
    pi.has_depth_stencil = true;
    pi.depth_format = df;
    Pipeline* mark = dev->create_pipeline(pi);
    // The same description is changed for the second pipeline, so fields not named here carry over
    // from the first. This one ignores the stored depth and leaves it alone, so the stencil alone
    // decides where C shows.
    pi.depth_write = false;
    pi.depth_compare = CompareOp::always;
    pi.front = pi.back = {.compare = CompareOp::equal};
    // The source colour is multiplied by the constants and the old colour dropped: white times (0,
    // 0, 1) is blue whatever lay below. Alpha is taken from the source unchanged.
    pi.color = {.blend = true, .src_color = BlendFactor::constant_color, .dst_color = BlendFactor::zero,
                .src_alpha = BlendFactor::one, .dst_alpha = BlendFactor::zero};
    Pipeline* cover = dev->create_pipeline(pi);
    EXPECT_TRUE(mark && cover) << get_error();
    if (!mark || !cover) return false;

    // Nothing has been recorded from this buffer yet, and the offsets below must agree with those
    // in the upload calls.
    auto* p = static_cast<uint8_t*>(dev->map_transfer_buffer(up, true));
    const float square[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    const uint32_t texels[4] = {red, green, white, 0};
    std::memcpy(p, square, sizeof square);
    std::memcpy(p + 32, indices, sizeof indices);
    std::memcpy(p + 64, texels, sizeof texels);
    dev->unmap_transfer_buffer(up);

    CommandBuffer* cb = dev->acquire_command_buffer();
    // The uploads get their own pass ahead of the drawing, because Vulkan doesn't allow copies
    // inside a render pass and the draws need the data in place.
    CopyPass* copy = begin_copy_pass(cb);
    upload_to_buffer(copy, {up, 0}, {vbuf, 0, 32}, true);
    upload_to_buffer(copy, {up, 32}, {ibuf, 0, 24}, true);
    upload_to_texture(copy, {up, 64, 4, 1}, {tex, 0, 0, 0, 4, 1}, true);
    end_copy_pass(copy);

    // 64 / 255 comes back as the byte 0x40 in each channel, so the clear can be compared exactly
    // with grey.
    ColorTarget ct{.texture = colour, .clear = {64 / 255.f, 64 / 255.f, 64 / 255.f, 1}, .load = LoadOp::clear};
    DepthStencilTarget dt{.texture = depth};
    RenderPass* rp = begin_render_pass(cb, &ct, 1, &dt);
    BufferBinding vbind{vbuf, 0};
    bind_vertex_buffers(rp, 0, &vbind, 1);
    bind_index_buffer(rp, {ibuf, 0}, IndexSize::u32);
    TextureSamplerBinding ts{tex, sampler};
    bind_fragment_samplers(rp, 0, &ts, 1);
    // One draw each of the same unit square. B's scale of 1.5 and offset of -1 span clip x from -1
    // to 0.5, which is columns 0 to 47 of 64. D spans 0.5 to 1, columns 48 to 63. C covers the
    // whole target, but its scissor keeps rows 0 to 15.
    struct Step {
      Pipeline* pipeline;
      Place place;
      Pick pick;
      uint8_t stencil;
      Rect scissor;
    } steps[] = {
        {mark, {{1, 2}, {-1, -1}, 0.5f, {}}, {{1, 1, 1, 1}, {0, 0, 0, 0}}, 7, {0, 0, W, H}},
        {mark, {{1.5f, 2}, {-1, -1}, 0.25f, {}}, {{1, 1, 1, 1}, {1, 0, 0, 0}}, 3, {0, 0, W, H}},
        {cover, {{2, 2}, {-1, -1}, 1.5f, {}}, {{1, 1, 1, 1}, {2, 0, 0, 0}}, 7, {0, 0, W, H / 2}},
        // Clip-space y grows upwards: y from 0 to 1 is the top half.
        {mark, {{0.5f, 1}, {0.5f, 0}, 0.5f, {}}, {{1, 1, 0, 1}, {2, 0, 0, 0}}, 1, {0, 0, W, H}},
    };
    const float constants[4] = {0, 0, 1, 1};
    set_blend_constants(rp, constants);
    // The order matters: A must lay down its depth before B and its stencil before C. Uniforms are
    // pushed before each draw, so one command buffer carries four different sets.
    for (const Step& s : steps) {
      bind_pipeline(rp, s.pipeline);
      set_stencil_reference(rp, s.stencil);
      set_scissor(rp, s.scissor);
      push_vertex_uniform(cb, 0, &s.place, sizeof s.place);
      push_fragment_uniform(cb, 0, &s.pick, sizeof s.pick);
      draw_indexed(rp, 6, 1, 0, 0, 0);
    }
    end_render_pass(rp);
    // Without a readback buffer the picture just stays in the texture, for a caller that goes on
    // to use it on the device.
    if (readback) {
      CopyPass* down = begin_copy_pass(cb);
      download_from_texture(down, {colour, 0, 0, 0, W, H}, {readback, 0, W, H});
      end_copy_pass(down);
    }
    // No fence is taken here, so a caller that maps the readback buffer must wait for the device
    // to be idle first.
    bool ok = dev->submit(cb);
    EXPECT_TRUE(ok) << get_error();
    // Released while the work may still run: the layer keeps them until it ends.
    dev->release_pipeline(mark);
    dev->release_pipeline(cover);
    dev->release_shader(vs);
    dev->release_shader(fs);
    dev->release_transfer_buffer(up);
    dev->release_buffer(vbuf);
    dev->release_buffer(ibuf);
    dev->release_sampler(sampler);
    dev->release_texture(tex);
    dev->release_texture(depth);
    return ok;
  }

  void expect_picture(const std::vector<uint32_t>& px) {
    // Guards the indexing below. A failed ASSERT leaves only this function, which is also why it
    // returns void.
    ASSERT_EQ(px.size(), size_t(W * H));
    // The probes sit on both sides of each edge, so a picture that is off by one pixel fails:
    // column 31 is still A's and 32 is B's, column 47 is B's last and 48 is clear or D's.
    struct Probe {
      uint32_t x, y, want;
      const char* what;
    } probes[] = {
        {5, 3, blue, "top left: stencil 7 from A, depth clamped"},
        {31, 15, blue, "last pixel of the top-left quarter"},
        {5, 20, red, "bottom left: A, B behind it"},
        {31, 31, red, "bottom-right corner of A"},
        {32, 3, green, "B where A is not, C held off by the stencil"},
        {47, 28, green, "last column of B"},
        {48, 20, grey, "clear colour"},
        {63, 31, grey, "far corner"},
        {48, 0, yellow, "D: clip-space y up is the top row"},
        {63, 15, yellow, "D's bottom-right pixel"},
    };
    for (const Probe& p : probes)
      EXPECT_EQ(px[p.y * W + p.x], p.want) << p.what << " at " << p.x << "," << p.y << std::hex << " got 0x"
                                          << px[p.y * W + p.x];
  }

  std::unique_ptr<Device> dev;
};

// Asked for a graphics card, the layer turns a software device down.
TEST(GpuLayerChoice, AGraphicsCardOnlyDeviceRefusesLavapipe) {
  // Both names are set because older Vulkan loaders know only VK_ICD_FILENAMES. With them the
  // loader sees just the software driver, so no real card can satisfy the request below.
  for (const char* name : {"VK_DRIVER_FILES", "VK_ICD_FILENAMES"})
    setenv(name, "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 1);
  std::unique_ptr<Device> any = gpu_test::open_device(false);  // keeps the driver loaded
  if (!any) {
    // Undone on each way out, as the environment belongs to the whole process and later tests must
    // find the machine's own driver again.
    for (const char* name : {"VK_DRIVER_FILES", "VK_ICD_FILENAMES"}) unsetenv(name);
    GTEST_SKIP() << "no lavapipe: " << get_error();
  }
  // The plain device opened above shows that the driver works, so a null here comes from the
  // choice and not from a missing driver.
  EXPECT_EQ(Device::create(DeviceOptions{.graphics_card_only = true}), nullptr);
  EXPECT_STREQ(get_error(), "no graphics card with Vulkan 1.3");
  for (const char* name : {"VK_DRIVER_FILES", "VK_ICD_FILENAMES"}) unsetenv(name);
}

TEST_F(GpuLayer, ReportsTheVulkanDriverAndADepthStencilFormat) {
  EXPECT_FALSE(dev->driver_name().empty());
  EXPECT_EQ(dev->shader_formats(), uint32_t(shader_spirv));
  // Either format will do, since Vulkan promises only that one of the two can be used as a depth
  // and stencil target.
  EXPECT_TRUE(dev->texture_supports_format(TextureFormat::d32_float_s8_uint, usage_depth_stencil_target) ||
              dev->texture_supports_format(TextureFormat::d24_unorm_s8_uint, usage_depth_stencil_target));
  EXPECT_TRUE(dev->texture_supports_format(TextureFormat::rgba8_unorm, usage_sampler | usage_color_target));
  EXPECT_TRUE(dev->texture_supports_format(TextureFormat::rgba8_uint, usage_sampler));
}

TEST_F(GpuLayer, DrawsADepthAndStencilTestedPictureAndReadsItBack) {
  Texture* colour = dev->create_texture({.usage = usage_sampler | usage_color_target, .width = W, .height = H});
  TransferBuffer* down = dev->create_transfer_buffer(TransferUsage::download, W * H * 4);
  ASSERT_TRUE(colour && down) << get_error();
  CommandBuffer* dummy = dev->acquire_command_buffer();  // an empty submission first
  ASSERT_TRUE(dev->submit(dummy));
  ASSERT_TRUE(draw_picture(colour, down));
  // The picture was submitted without a fence, so this wait is what makes the copied pixels
  // complete before they are mapped.
  ASSERT_TRUE(dev->wait_idle());
  std::vector<uint32_t> px(W * H);
  std::memcpy(px.data(), dev->map_transfer_buffer(down, false), px.size() * 4);
  expect_picture(px);
  dev->release_texture(colour);
  dev->release_transfer_buffer(down);
}

TEST_F(GpuLayer, BlitsIntoAClearedTargetOverAColumnSpan) {
  Texture* colour = dev->create_texture({.usage = usage_sampler | usage_color_target, .width = W, .height = H});
  Texture* target = dev->create_texture({.usage = usage_sampler | usage_color_target, .width = W, .height = H});
  TransferBuffer* down = dev->create_transfer_buffer(TransferUsage::download, W * H * 4);
  ASSERT_TRUE(colour && target && down) << get_error();
  ASSERT_TRUE(draw_picture(colour, nullptr));
  CommandBuffer* cb = dev->acquire_command_buffer();
  BlitInfo bi;
  // Source and destination use the same rectangle, so each pixel keeps its place and the picture's
  // own colours can be probed at unchanged coordinates.
  bi.source = {colour, 0, 16, 0, 24, H};  // columns 16-39 only
  bi.destination = {target, 0, 16, 0, 24, H};
  // The clear covers the whole target and not just the blitted columns, which is why columns 15
  // and 40 are expected in magenta.
  bi.load = LoadOp::clear;
  bi.clear[0] = bi.clear[2] = bi.clear[3] = 1;  // magenta
  blit_texture(cb, bi);
  CopyPass* cp = begin_copy_pass(cb);
  download_from_texture(cp, {target, 0, 0, 0, W, H}, {down, 0, W, H});
  end_copy_pass(cp);
  auto px = finish(cb, down, W * H);
  ASSERT_EQ(px.size(), size_t(W * H));
  EXPECT_EQ(px[20 * W + 15], 0xFFFF00FFu) << "left of the span: cleared";
  // The span crosses all three shapes: column 16 in the top half is C's blue, column 20 in the
  // bottom half is A's red, and column 39 is B's green.
  EXPECT_EQ(px[3 * W + 16], blue);
  EXPECT_EQ(px[20 * W + 20], red);
  EXPECT_EQ(px[3 * W + 39], green);
  EXPECT_EQ(px[3 * W + 40], 0xFFFF00FFu) << "right of the span: cleared";
  dev->release_texture(colour);
  dev->release_texture(target);
  dev->release_transfer_buffer(down);
}

TEST_F(GpuLayer, CyclingLeavesMemoryToTheWorkThatUsesIt) {
  Buffer* a = dev->create_buffer(buffer_vertex, 64);
  Buffer* b = dev->create_buffer(buffer_vertex, 64);
  TransferBuffer* up = dev->create_transfer_buffer(TransferUsage::upload, 64);
  TransferBuffer* down = dev->create_transfer_buffer(TransferUsage::download, 128);
  ASSERT_TRUE(a && b && up && down) << get_error();

  CommandBuffer* cb = dev->acquire_command_buffer();
  std::memset(dev->map_transfer_buffer(up, true), 0x11, 64);
  // The generation tells which memory the buffer currently stands on, so the test can see a switch
  // without comparing addresses.
  uint32_t first = dev->transfer_buffer_generation(up);
  CopyPass* cp = begin_copy_pass(cb);
  // Recorded but not run: the bytes are read only after finish() submits. The 0x11 pattern must
  // stay untouched until then.
  upload_to_buffer(cp, {up, 0}, {a, 0, 64}, false);
  // The recorded copy still needs the first memory: cycling must hand out other memory.
  std::memset(dev->map_transfer_buffer(up, true), 0x22, 64);
  uint32_t second = dev->transfer_buffer_generation(up);
  EXPECT_NE(first, second);
  upload_to_buffer(cp, {up, 0}, {b, 0, 64}, false);
  end_copy_pass(cp);
  // Without cycling the same memory is mapped again.
  dev->map_transfer_buffer(up, false);
  EXPECT_EQ(dev->transfer_buffer_generation(up), second);
  // Recorded after the uploads have ended, so it reads what they wrote. Each buffer fills one half
  // of the 128 bytes.
  CopyPass* back = begin_copy_pass(cb);
  download_from_buffer(back, {a, 0, 64}, {down, 0});
  download_from_buffer(back, {b, 0, 64}, {down, 64});
  end_copy_pass(back);
  auto words = finish(cb, down, 32);
  ASSERT_EQ(words.size(), 32u);
  // Had the second map reused the first memory, its 0x22 would have overwritten the pattern before
  // the copy ran, and these 16 words would be wrong as well.
  for (int i = 0; i < 16; i++) EXPECT_EQ(words[i], 0x11111111u) << i;
  for (int i = 16; i < 32; i++) EXPECT_EQ(words[i], 0x22222222u) << i;
  // Once the work has ended nothing is busy: cycling keeps the memory it has.
  dev->map_transfer_buffer(up, true);
  EXPECT_EQ(dev->transfer_buffer_generation(up), second);
  dev->release_buffer(a);
  dev->release_buffer(b);
  dev->release_transfer_buffer(up);
  dev->release_transfer_buffer(down);
}

TEST_F(GpuLayer, AFenceCanBeWaitedForOnAnotherThread) {
  Texture* colour = dev->create_texture({.usage = usage_sampler | usage_color_target, .width = W, .height = H});
  TransferBuffer* down = dev->create_transfer_buffer(TransferUsage::download, W * H * 4);
  ASSERT_TRUE(colour && down) << get_error();
  // The same fence steps and readback buffer are used three times over, so state left behind by an
  // earlier round would show in a later one.
  for (int round = 0; round < 3; round++) {  // command buffers are recycled between rounds
    CommandBuffer* cb = dev->acquire_command_buffer();
    ASSERT_NE(cb, nullptr);
    ColorTarget ct{.texture = colour, .clear = {0, 1, 0, 1}, .load = LoadOp::clear};
    // A pass without draws is enough, because the clear happens as the pass loads its target.
    end_render_pass(begin_render_pass(cb, &ct, 1, nullptr));
    CopyPass* cp = begin_copy_pass(cb);
    download_from_texture(cp, {colour, 0, 0, 0, W, H}, {down, 0, W, H});
    end_copy_pass(cp);
    Fence* fence = dev->submit_and_acquire_fence(cb);
    ASSERT_NE(fence, nullptr) << get_error();
    bool waited = false, seen = false;
    // The results are written on the other thread and read only after join(), so they need no
    // lock. The fence too is released only after the join, since the waiter still uses it.
    std::thread waiter([&] {
      waited = dev->wait_for_fences(true, &fence, 1);
      seen = dev->query_fence(fence);
    });
    waiter.join();
    EXPECT_TRUE(waited);
    EXPECT_TRUE(seen);
    dev->release_fence(fence);
    auto* px = static_cast<const uint32_t*>(dev->map_transfer_buffer(down, false));
    EXPECT_EQ(px[0], green);
    EXPECT_EQ(px[W * H - 1], green);
  }
  dev->release_texture(colour);
  dev->release_transfer_buffer(down);
}

TEST(GpuValidation, TheLayerIsHeardAndStaysSilentOverAPicture) {
  auto probe = gpu_test::open_device(true);
  if (!probe) GTEST_SKIP() << "no Vulkan device: " << get_error();
  // A deliberate message tells a layer that is silent because all is well from one that isn't
  // installed. Without this probe the zero at the end would prove nothing.
  probe->emit_test_message();
  if (probe->validation_messages() == 0) GTEST_SKIP() << "no validation layer installed";
  EXPECT_EQ(probe->validation_messages(), 1u);
  // The probe has already counted one message, so the picture is drawn on a fresh device whose
  // count starts at zero.
  probe.reset();

  // Borrows the fixture's helpers inside a plain test. TestBody is pure virtual in the base and
  // must be defined for the object to exist, though nobody calls it.
  struct Run : GpuLayer {
    void TestBody() override {}
  } run;
  // GoogleTest doesn't run this object, so SetUp and TearDown don't happen by themselves. The
  // device is opened by hand here and the message count checked by hand at the end.
  run.open(true);
  if (!run.dev) GTEST_SKIP() << get_error();
  Texture* colour = run.dev->create_texture({.usage = usage_sampler | usage_color_target, .width = W, .height = H});
  TransferBuffer* down = run.dev->create_transfer_buffer(TransferUsage::download, W * H * 4);
  ASSERT_TRUE(colour && down);
  ASSERT_TRUE(run.draw_picture(colour, down));
  ASSERT_TRUE(run.dev->wait_idle());
  run.dev->release_texture(colour);
  run.dev->release_transfer_buffer(down);
  // Read after the device is idle and the resources are released, so messages from the drawing and
  // from the releases are both counted.
  EXPECT_EQ(run.dev->validation_messages(), 0u);
}

}  // namespace
