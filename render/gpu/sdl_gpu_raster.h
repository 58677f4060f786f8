#pragma once
// The GPU raster on the Vulkan layer of render/gpu: the shared preparation
// of gpu_prep.h, the slots of gpu_slots.h, seven shaders, pipelines cached
// by state key, three cached target pairs, supersampling with a downsample
// pass, and a read-back thread for pictures handed back through on_done.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "plat/gpu/gpu.h"
#include "render/gpu/gpu_prep.h"
#include "render/gpu/gpu_slots.h"
#include "render/gpu/sdl_gpu_key.h"

namespace naomi2::rend {

class SdlGpuRaster final : public SlotRaster {
public:
    // Null when no device, shader, depth format or sampler could be made
    // (the reason is on standard error). `shared` is the front end's device
    // (a gpu::Device*) or null for a device of the raster's own.
    static std::unique_ptr<SdlGpuRaster> create(void* shared, bool graphics_card_only = false);
    ~SdlGpuRaster() override;

    void draw(const Scene& scene, const uint8_t* regs, const uint8_t* vram, TextureCache& textures,
              uint32_t* pixels, int32_t width, int32_t height, const RasterParams& params) override;
    bool is_idle() override;
    bool lights_vertices() override { return true; }
    bool shares_device() override { return !owns_device_; }

    // For tests: the sizes of the three cached target pairs (0 x 0 when
    // empty), the number of cached pipelines, the validation layer's
    // message count and the supersampling factor of the last picture.
    struct Size {
        int32_t width, height;
    };
    std::vector<Size> target_sizes() const;
    size_t pipeline_count() const { return pipelines_.size(); }
    size_t validation_messages() const { return dev_ ? dev_->validation_messages() : 0; }
    int32_t last_factor() const { return prep_.factor; }

private:
    struct Targets {
        gpu::Texture* colour = nullptr;
        gpu::Texture* depth = nullptr;
        int32_t width = 0, height = 0;
        uint64_t last_use = 0;
    };
    struct Grown {
        gpu::Buffer* buffer = nullptr;
        uint32_t capacity = 0;
    };
    struct GpuSlot {
        gpu::TransferBuffer* download = nullptr;
        uint32_t capacity = 0;
        gpu::Fence* fence = nullptr;
        uint64_t submitted_ns = 0;
        gpu::Texture* picture = nullptr;  // what was drawn, for a target blit
    };
    struct NewTexture {
        gpu::Texture* texture;
        const DecodedTexture* decoded;
    };
    enum Shaders { kMainVert, kMainFrag, kVolumeVert, kVolumeFrag, kFullVert, kZeroFrag, kDownFrag, kShaderCount };

    SdlGpuRaster() = default;
    bool open(void* shared, bool graphics_card_only);
    gpu::Pipeline* pipeline(uint64_t key, PipelineKind kind, uint32_t src, uint32_t dst, bool opaque_blend,
                            uint32_t depth_mode, bool depth_write, StencilMode stencil);
    bool grow(Grown& b, uint32_t usage, uint32_t need);
    Targets* targets_for(int32_t w, int32_t h);
    gpu::Texture* texture_of(const Poly& p);
    bool downsample_ready(int32_t w, int32_t h);
    void encode_list(gpu::RenderPass* rp, gpu::CommandBuffer* cb, int which);
    void encode_volumes(gpu::RenderPass* rp);
    void release_all();

    bool wait_and_read(FlightSlot& slot) override;
    void start_async(int i) override;
    void read_back_loop();

    std::unique_ptr<gpu::Device> owned_;
    gpu::Device* dev_ = nullptr;
    bool owns_device_ = false;
    gpu::Shader* shaders_[kShaderCount] = {};
    gpu::TextureFormat depth_format_ = gpu::TextureFormat::d32_float_s8_uint;
    gpu::Sampler* sampler_ = nullptr;
    gpu::Texture* placeholder_ = nullptr;
    Targets targets_[3];
    uint64_t target_clock_ = 0;
    gpu::Texture* down_texture_ = nullptr;
    int32_t down_width_ = 0, down_height_ = 0;
    gpu::Pipeline* down_pipeline_ = nullptr;
    Grown vertex_, index_, volume_, lighting_, light_sets_;
    gpu::TransferBuffer* upload_ = nullptr;
    uint32_t upload_capacity_ = 0;
    bool lighting_data_ = false;
    GpuSlot gpu_slots_[kSlots];
    std::unordered_map<uint64_t, gpu::Pipeline*> pipelines_;
    GpuTextureMap<gpu::Texture*> textures_;
    GpuPrep prep_;
    std::vector<gpu::Texture*> poly_textures_;  // per polygon, this picture
    std::vector<NewTexture> new_textures_;
    std::atomic<double> last_gpu_ms_{0};

    // The read-back thread; its queue and stop flag are under mutex_.
    std::thread reader_;
    std::condition_variable reader_wake_;
    std::deque<int> reader_queue_;
    bool reader_stop_ = false;
};

}  // namespace naomi2::rend
