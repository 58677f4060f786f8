// Render to texture: drawing a request, finishing it into a kept image,
// and watching the video memory under the kept images.
#include "render/rtt/rtt.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "render/raster/cpu_raster.h"
#include "render/geometry/lighting.h"
#include "render/scene/picture_steps.h"
#include "render/renderer.h"
#include "render/renderer_impl.h"

namespace naomi2::rend {

namespace {

constexpr uint32_t kFbWCtrl = 0x048;
constexpr uint32_t kFbWLineStride = 0x04C;
constexpr uint32_t kFbYClip = 0x06C;
constexpr uint32_t kTileClip = 0x13C;
constexpr uint64_t kVideoMemory = 0x1000000;

// Both ranges are half open, so neighbours do not overlap: 0 to 16 and 16 to 32 give false. The
// 64-bit sums cannot wrap for addresses and sizes within video memory.
bool overlaps(uint64_t a, uint64_t an, uint64_t b, uint64_t bn) { return a < b + bn && b < a + an; }

// The texture cache reads the kept images through pointers into the list,
// so the list is laid over again whenever it changes.
void lay_over(Renderer::Impl& m) {
    m.textures.overlays.clear();
    for (const RttImage& image : m.rtt_images) m.textures.overlays.push_back({image.address, &image.image});
}

}  // namespace

void age_rtt_images(Renderer& r) {
    for (RttImage& image : r.impl->rtt_images) ++image.age;
}

void draw_rtt(Renderer& r, const Ta::Frame* frame, const uint8_t* vram) {
    Renderer::Impl& m = *r.impl;
    const uint8_t* regs = frame->regs.data();
    // There is a single pending record and it is about to be overwritten. Passing false rules out
    // leaving the earlier render in flight, so it is finished and stored first.
    watch_rtt_memory(r, frame, vram, false);

    const uint32_t tiles = reg32(regs, kTileClip);
    // The smaller of the clip's right edge plus one and the tile area, at 32 pixels a tile, but at
    // least 1. A clip edge of 255 with a tile field of 7 gives 256 both ways. The height follows
    // the same rule with a 4-bit tile field.
    const int32_t width = std::max<int32_t>(
        1, std::min<int32_t>(int32_t((reg32(regs, reg::FB_X_CLIP) >> 16) & 0x7FF) + 1, 32 * int32_t((tiles & 0x3F) + 1)));
    const int32_t height = std::max<int32_t>(
        1, std::min<int32_t>(int32_t((reg32(regs, kFbYClip) >> 16) & 0x7FF) + 1, 32 * int32_t(((tiles >> 16) & 0xF) + 1)));
    const uint32_t address = reg32(regs, reg::FB_W_SOF1) & 0xFFFFFF;
    if (rtt_debug_on()) std::fprintf(stderr, "rtt %dx%d at %06X\n", width, height, address);

    const uint32_t line = reg32(regs, kFbWLineStride) & 0x1FF;
    // The register counts in units of 8 bytes, so 128 means 1024 bytes a row. Zero means rows
    // packed without a gap, at 2 bytes a pixel.
    const uint32_t stride = line ? line * 8 : uint32_t(width) * 2;
    // The last row counts only its pixels, not the gap after it: 256 x 256 with a stride of 1024
    // spans 512 + 255 * 1024 = 261632 bytes.
    const uint64_t span = uint64_t(width) * 2 + uint64_t(height - 1) * stride;
    // A render reaching past the end of video memory is dropped before the pending record is
    // touched, so the copy from vram below stays in bounds.
    if (address + span > kVideoMemory) return;

    PendingRtt& p = m.pending_rtt;
    p.target.assign(size_t(width) * size_t(height), 0xFF000000u);
    p.width = width;
    p.height = height;
    p.format = reg32(regs, kFbWCtrl);
    p.stride = stride;
    p.address = address;
    // The image starts as the memory it will cover, so the bytes between rows that packing does
    // not write still read as the game left them. The second copy stays unpacked, as the reference
    // watch_rtt_memory compares against.
    p.image.assign(vram + address, vram + address + span);
    p.prior = p.image;
    p.age = 0;

    RasterParams params;
    params.threads = r.raster_threads;
    params.volumes = r.draw_volumes;
    params.x_offset = 0;
    params.scale = 1;
    params.antialias = 1;
    params.border_colour = 0xFF000000u;
    Scene& scene = m.picture;
    if (r.gpu_allowed == 1 && m.raster) {
        params.pipelined = r.defer_rtt;
        // The raster is given the storage of p.target, and with defer_rtt the result is read only
        // in finish_rtt. The vector must therefore not be resized while the render is pending.
        m.raster->draw(scene, regs, vram, m.textures, p.target.data(), width, height, params);
        p.pending = 1;
        p.queued_after = 0;
        if (r.defer_rtt == 0) r.finish_rtt();
    } else {
        if (scene.lit_on_gpu) light_scene_on_cpu(scene);
        cpu_raster_picture(scene, regs, vram, m.textures, p.target.data(), uint32_t(width), uint32_t(height), params);
        p.pending = 1;
        r.finish_rtt();
    }
}

void Renderer::finish_rtt() {
    Impl& m = *impl;
    PendingRtt& p = m.pending_rtt;
    if (!p.pending) return;
    p.pending = 0;
    if (rtt_log_on() && m.raster && m.raster->in_flight() > 1)
        std::fprintf(stderr,
                     "rttlog: %d of the GPU's in flight as a render to a texture is finished: the oldest taken "
                     "may not be it\n",
                     int(m.raster->in_flight()));
    // Collects from the oldest until just the pictures queued behind the render are left: with 3
    // in flight and 2 queued after, one is finished.
    if (gpu_allowed == 1 && m.raster) {
        while (m.raster->in_flight() > uint32_t(std::max(p.queued_after, 0))) m.raster->finish_oldest();
        p.queued_after = 0;
    }
    if (rtt_debug_on())
        std::fprintf(stderr, "rtt image %016llx\n",
                     static_cast<unsigned long long>(
                         rtt_checksum(reinterpret_cast<const uint8_t*>(p.target.data()), p.target.size() * 4)));
    rtt_pack_rows(p.target.data(), p.width, p.height, p.format, p.stride, p.image);

    const uint64_t size = p.image.size();
    // The newer render replaces every kept image it touches, even partly, so no byte of video
    // memory is covered by two images.
    std::erase_if(m.rtt_images, [&](const RttImage& image) {
        return overlaps(image.address, image.image.size(), p.address, size);
    });
    // Both buffers are moved out, and clearing them afterwards puts the moved-from vectors into a
    // known empty state.
    m.rtt_images.push_back({p.address, std::move(p.image), std::move(p.prior), 0});
    p.image.clear();
    p.prior.clear();
    ++stats.rtt_finished;
    lay_over(m);
}

void watch_rtt_memory(Renderer& r, const Ta::Frame*, const uint8_t* vram, bool after_picture) {
    Renderer::Impl& m = *r.impl;
    PendingRtt& p = m.pending_rtt;
    const bool was_pending = p.pending != 0;
    bool stays = false;
    // The render may stay in flight only while a kept image of the same address and size can stand
    // in for it in this picture. Otherwise the picture would sample memory that the render has not
    // reached, so it is finished now.
    if (after_picture && p.pending && !rtt_wait_on() && r.gpu_allowed == 1 && m.raster && !m.raster->is_idle())
        stays = std::any_of(m.rtt_images.begin(), m.rtt_images.end(), [&](const RttImage& image) {
            return image.address == p.address && image.image.size() == p.image.size();
        });
    if (!stays) r.finish_rtt();

    std::erase_if(m.rtt_images, [&](const RttImage& image) {
        const size_t size = image.image.size();
        if (image.address + uint64_t(size) > kVideoMemory) return true;
        const uint8_t* now = vram + image.address;
        // Untouched memory keeps the image at any age; the costlier byte count below runs only
        // after a difference.
        if (image.prior.size() == size && std::memcmp(now, image.prior.data(), size) == 0) return false;
        const size_t n = std::min(size, image.prior.size());
        size_t changed = 0, first = 0;
        for (size_t i = 0; i < n; ++i)
            if (now[i] != image.prior[i]) {
                if (changed++ == 0) first = i;
            }
        // A changed image survives only while younger than 3 pictures and with less than a
        // sixteenth of its bytes altered: of 261632 bytes, 16351 may differ, and 16352 drops it.
        // The reference is not renewed, so small changes add up over time.
        const bool keep = image.age < 3 && changed * 16 < n;
        if (rtt_log_on())
            std::fprintf(stderr,
                         "rttlog: video RAM under the render to a texture at %06X changed: %zu of %zu bytes, first "
                         "at +%zX, %u frame(s) after it was drawn (blend %.2f): %s\n",
                         image.address, changed, n, first, unsigned(image.age), double(r.blend),
                         keep ? "kept" : "dropped");
        return !keep;
    });
    // In-betweens do not add to the age, so it counts game frames and not the pictures shown for
    // them. skip_frame does the same for frames that are not drawn.
    if (!r.is_rtt && r.blend >= 1.0f) age_rtt_images(r);
    // Needed even if no render was finished, because erasing shifts the remaining images and would
    // leave the cache's pointers aimed at the wrong entries.
    lay_over(m);
    if (!r.is_rtt) {
        const size_t kept = m.rtt_images.size();
        if (rtt_log_on() && kept < m.previous_rtt_count)
            std::fprintf(stderr,
                         "rttlog: a picture (blend %.2f) drawn with %zu render(s) to a texture laid over, the one "
                         "before with %zu%s\n",
                         double(r.blend), kept, size_t(m.previous_rtt_count),
                         was_pending ? "" : " (none was waiting to be finished)");
        m.previous_rtt_count = uint32_t(kept);
    }
}

}  // namespace naomi2::rend
