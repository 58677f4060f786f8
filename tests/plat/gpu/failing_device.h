/*
 * Wraps a real GPU device so that a test can make chosen texture creations fail while the rest
 * goes on working. Calls go straight to the inner device, and the objects handed back are the
 * inner device's own, so they can be passed on to it without any translation. Only texture
 * creation looks at its arguments first: it compares them with the size last set and returns null
 * on a match, counting each refusal. The size can be changed between calls, so a test can let a
 * first set of images through and refuse a later one.
 */
#pragma once
// A device that passes every call to a real one, except the creation of
// colour-target textures of one size, which it refuses: how a raster meets a
// device that runs out of memory for one image.
#include <string>

#include "plat/gpu/gpu.h"

namespace gpu_test {

class FailingDevice final : public naomi2::gpu::Device {
public:
    // Keeps a reference and takes no ownership, so the inner device must outlive this one.
    explicit FailingDevice(naomi2::gpu::Device& inner) : inner_(inner) {}

    // Colour targets of width x height are refused from now on (0 x 0: none).
    void refuse_colour_targets(uint32_t width, uint32_t height) {
        // Replaces the earlier size, so one size at most is refused at a time. Textures that
        // already exist are not touched, and the count of refusals carries on.
        refuse_w_ = width;
        refuse_h_ = height;
    }
    // Lets a test prove that the refusal was really met, and not that the size was never asked
    // for.
    size_t refused() const { return refused_; }

    const std::string& driver_name() const override { return inner_.driver_name(); }
    uint32_t shader_formats() const override { return inner_.shader_formats(); }
    bool texture_supports_format(naomi2::gpu::TextureFormat f, uint32_t usage) const override {
        return inner_.texture_supports_format(f, usage);
    }
    size_t validation_messages() const override { return inner_.validation_messages(); }
    void emit_test_message() override { inner_.emit_test_message(); }

    naomi2::gpu::Shader* create_shader(const naomi2::gpu::ShaderInfo& i) override { return inner_.create_shader(i); }
    void release_shader(naomi2::gpu::Shader* s) override { inner_.release_shader(s); }
    naomi2::gpu::Pipeline* create_pipeline(const naomi2::gpu::PipelineInfo& i) override {
        return inner_.create_pipeline(i);
    }
    void release_pipeline(naomi2::gpu::Pipeline* p) override { inner_.release_pipeline(p); }
    naomi2::gpu::Sampler* create_sampler(const naomi2::gpu::SamplerInfo& i) override {
        return inner_.create_sampler(i);
    }
    void release_sampler(naomi2::gpu::Sampler* s) override { inner_.release_sampler(s); }
    naomi2::gpu::Texture* create_texture(const naomi2::gpu::TextureInfo& i) override {
        // The usage is a set of bits, so a texture that is both sampled and drawn to is caught
        // too. After refuse_colour_targets(64, 32), a 64 x 32 colour target is refused, but a 64 x
        // 32 depth target and a 32 x 64 colour target go through.
        if ((i.usage & naomi2::gpu::usage_color_target) && i.width == refuse_w_ && i.height == refuse_h_) {
            ++refused_;
            // The inner device isn't called, so nothing is allocated and there is nothing for the
            // caller to release.
            return nullptr;
        }
        return inner_.create_texture(i);
    }
    void release_texture(naomi2::gpu::Texture* t) override { inner_.release_texture(t); }
    naomi2::gpu::Buffer* create_buffer(uint32_t usage, uint32_t size) override {
        return inner_.create_buffer(usage, size);
    }
    void release_buffer(naomi2::gpu::Buffer* b) override { inner_.release_buffer(b); }
    naomi2::gpu::TransferBuffer* create_transfer_buffer(naomi2::gpu::TransferUsage u, uint32_t size) override {
        return inner_.create_transfer_buffer(u, size);
    }
    void release_transfer_buffer(naomi2::gpu::TransferBuffer* b) override { inner_.release_transfer_buffer(b); }
    void* map_transfer_buffer(naomi2::gpu::TransferBuffer* b, bool cycle) override {
        return inner_.map_transfer_buffer(b, cycle);
    }
    void unmap_transfer_buffer(naomi2::gpu::TransferBuffer* b) override { inner_.unmap_transfer_buffer(b); }
    uint32_t transfer_buffer_generation(naomi2::gpu::TransferBuffer* b) const override {
        return inner_.transfer_buffer_generation(b);
    }

    naomi2::gpu::CommandBuffer* acquire_command_buffer() override { return inner_.acquire_command_buffer(); }
    bool submit(naomi2::gpu::CommandBuffer* cb) override { return inner_.submit(cb); }
    naomi2::gpu::Fence* submit_and_acquire_fence(naomi2::gpu::CommandBuffer* cb) override {
        return inner_.submit_and_acquire_fence(cb);
    }
    bool query_fence(naomi2::gpu::Fence* f) override { return inner_.query_fence(f); }
    bool wait_for_fences(bool all, naomi2::gpu::Fence* const* f, uint32_t n) override {
        return inner_.wait_for_fences(all, f, n);
    }
    void release_fence(naomi2::gpu::Fence* f) override { inner_.release_fence(f); }
    bool wait_idle() override { return inner_.wait_idle(); }

private:
    naomi2::gpu::Device& inner_;
    // Zero by default, so a new wrapper refuses no texture of a real size until it is told to.
    uint32_t refuse_w_ = 0, refuse_h_ = 0;
    size_t refused_ = 0;
};

}  // namespace gpu_test
