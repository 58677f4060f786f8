// CPU raster speed, printed by build/bench/render: a 640 x 480 picture of
// 10,000 triangles of 4 to 64 pixels of area (bilinear mipmapped textures,
// 30 % translucent) with 10 modifier volumes, drawn on 1 and on 4 threads;
// a 1708 x 960 picture of the background plane alone (a flat colour, as
// 16:9 at scale 2 draws it) on one thread (plane_fill_ms_1);
// how much more four threads of plain arithmetic get done than one on this
// machine at this moment (machine_scaling_4), and how much more four
// one-thread pictures of the same scene drawn at once get done than one
// (raster_scaling_4: four raster threads that share nothing, with the
// raster's own memory traffic);
// the same picture on the Vulkan GPU raster, handed back at once
// (gpu_raster_ms) and with three pictures in flight (gpu_raster_ms_pipelined,
// per picture), or "none" without a device; and the texture decode rate of twiddled RGB565 and VQ textures, in
// megabytes of decoded texels per second. Each figure is the best of its
// runs; the raster's are the best of a second of pictures, taken after a
// quarter of a second of drawing.
#include <algorithm>
#include <barrier>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "bench/best_time.h"
#include "render/raster/cpu_raster.h"
#include "render/gpu/gpu_raster.h"
#include "render/renderer.h"
#include "render/scene/scene.h"
#include "render/texture/texture_cache.h"

namespace {

using namespace naomi2::rend;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

constexpr uint32_t kTextureCount = 16;

// 64 x 64 mipmapped twiddled RGB565 textures of random texels.
uint32_t texture_word(uint32_t i) { return 1u << 31 | 1u << 27 | (0x100000 + i * 0x4000) / 8; }

Scene make_scene(std::mt19937& rng) {
    Scene s;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 10000; ++i) {
        const bool translucent = unit(rng) < 0.3f;
        Polygon p;
        p.list = translucent ? kTranslucent : kOpaque;
        p.isp = (translucent ? 6u : 6u) << 29;
        p.tsp = (translucent ? (4u << 29 | 5u << 26) : (1u << 29)) | 2u << 22 | 1u << 20 | 1u << 13 | 1u << 6 |
                3u << 3 | 3u;
        // Models come in runs of polygons that share a texture.
        p.tcw = texture_word(static_cast<uint32_t>(i / 64) % kTextureCount);
        p.tex = 1;
        p.gouraud = 1;
        p.shadow = 1;
        s.polygons.push_back(p);
        // Area between 4 and 64 pixels, any shape and direction.
        const float area = (4.0f + 60.0f * unit(rng));
        const float base = 2.0f + 10.0f * unit(rng), height = 2.0f * area / base;
        const float angle = 6.2831853f * unit(rng), skew = unit(rng) - 0.5f;
        const float cx = 640.0f * unit(rng), cy = 480.0f * unit(rng), z = 0.02f + unit(rng);
        const float ca = std::cos(angle), sa = std::sin(angle);
        const float corner[3][2] = {{0, 0}, {base, 0}, {base * skew, height}};
        const float texel_scale = 0.01f + 0.2f * unit(rng);  // texture repeats per pixel
        Triangle t;
        for (int k = 0; k < 3; ++k) {
            Vertex v;
            v.x = cx + corner[k][0] * ca - corner[k][1] * sa;
            v.y = cy + corner[k][0] * sa + corner[k][1] * ca;
            v.z = z * (1.0f + 0.05f * static_cast<float>(k));
            v.u = corner[k][0] * texel_scale;
            v.v = corner[k][1] * texel_scale;
            for (float& c : v.col) c = unit(rng);
            t.v[k] = static_cast<uint32_t>(s.vertices.size());
            s.vertices.push_back(v);
        }
        t.polygon = i;
        t.depth = std::min({s.vertices[t.v[0]].z, s.vertices[t.v[1]].z, s.vertices[t.v[2]].z});
        s.triangles[p.list].push_back(t);
    }
    // Ten inclusion volumes of two triangles each, about 80 pixels wide.
    for (int i = 0; i < 10; ++i) {
        Volume v;
        v.isp = 1u << 29;
        v.toggle = 1;
        v.first = static_cast<uint32_t>(s.volume_triangles.size());
        v.count = 2;
        const float x = 560.0f * unit(rng), y = 400.0f * unit(rng);
        s.volume_triangles.push_back({{x, x + 80, x}, {y, y, y + 80}, {2, 2, 2}});
        s.volume_triangles.push_back({{x + 80, x + 80, x}, {y, y + 80, y + 80}, {2, 2, 2}});
        s.opaque_volumes.push_back(v);
    }
    return s;
}

// The picture's FNV-1a hash goes to `hash`: a faster raster must not move a pixel.
double raster_ms(const Scene& scene, const std::vector<uint8_t>& regs, const std::vector<uint8_t>& vram,
                 int threads, uint64_t& hash, uint32_t width = 640, uint32_t height = 480) {
    TextureCache cache;
    RasterParams params;
    params.threads = threads;
    std::vector<uint32_t> pixels(size_t{width} * height);
    keep_busy([&] { cpu_raster_picture(scene, regs.data(), vram.data(), cache, pixels.data(), width, height, params); });
    // The runs of one second, at least 30: a host that slows a core for a
    // while must not set the whole figure.
    double best = 1e30;
    const auto start = Clock::now();
    for (int run = 0; run < 30 || ms_since(start) < 1000; ++run) {
        std::fill(pixels.begin(), pixels.end(), 0xFF000000u);
        const auto t = Clock::now();
        cpu_raster_picture(scene, regs.data(), vram.data(), cache, pixels.data(), width, height, params);
        best = std::min(best, ms_since(t));
    }
    hash = 0xcbf29ce484222325ull;
    for (uint32_t p : pixels) hash = (hash ^ p) * 0x100000001b3ull;
    return best;
}

// The background plane alone, as the picture flow hands it to the raster
// for 16:9 at scale 2: two triangles 256 columns past either side of the
// 640-column picture, flat, one / zero, no fog, depth "always".
Scene make_plane_scene() {
    constexpr float kScale = 2, kSide = 107;
    Scene s;
    Polygon p;
    p.list = kOpaque;
    p.isp = 7u << 29;
    p.tsp = 1u << 29 | 2u << 22;
    s.polygons.push_back(p);
    const float xy[4][2] = {{-256, 0}, {896, 0}, {-256, 480}, {896, 480}};
    for (const auto& c : xy) {
        Vertex v;
        v.x = (c[0] + kSide) * kScale;
        v.y = c[1] * kScale;
        v.z = 1e-6f;
        v.col[0] = 0.25f;
        v.col[1] = 0.5f;
        v.col[2] = 0.75f;
        s.vertices.push_back(v);
    }
    s.triangles[kOpaque].push_back({{0, 1, 2}, 0, 1e-6f});
    s.triangles[kOpaque].push_back({{2, 1, 3}, 0, 1e-6f});
    return s;
}

// Work of four threads of integer arithmetic against one's, each the
// best of five: 4 on a machine with four free cores.
double machine_scaling_4() {
    auto spin = [] {
        uint64_t x = 1;
        for (int i = 0; i < 20000000; ++i) x = x * 6364136223846793005ull + 1442695040888963407ull;
        return x;
    };
    auto best_ms = [&](int threads) {
        double best = 1e30;
        for (int run = 0; run < 5; ++run) {
            std::vector<std::thread> pool;
            std::vector<uint64_t> out(static_cast<size_t>(threads));
            const auto t = Clock::now();
            for (int i = 0; i < threads; ++i) pool.emplace_back([&, i] { out[static_cast<size_t>(i)] = spin(); });
            for (std::thread& th : pool) th.join();
            best = std::min(best, ms_since(t));
            if (out[0] == 0) std::printf(" ");  // keeps the work
        }
        return best;
    };
    const double one = best_ms(1);
    return 4.0 * one / best_ms(4);
}

// Four one-thread pictures drawn at once, each with its own cache and
// pixels, against one drawn alone, alternated so that both see the same
// machine; each the best of 15: 4 when four raster threads do not slow
// each other. The four threads live through all runs, as the raster's
// own pool does, so that each keeps its warm buffers.
double raster_scaling_4(const Scene& scene, const std::vector<uint8_t>& regs, const std::vector<uint8_t>& vram) {
    constexpr uint32_t kWidth = 640, kHeight = 480;
    constexpr int kRuns = 15;
    std::vector<TextureCache> caches(4);
    std::vector<std::vector<uint32_t>> pixels(4, std::vector<uint32_t>(size_t{kWidth} * kHeight));
    RasterParams params;
    params.threads = 1;
    auto draw = [&](int i) {
        cpu_raster_picture(scene, regs.data(), vram.data(), caches[static_cast<size_t>(i)],
                           pixels[static_cast<size_t>(i)].data(), kWidth, kHeight, params);
    };
    // Round r: all five wait at the start barrier, thread 0 alone draws
    // (timed by the caller), then all four draw at once.
    std::barrier start(5), done(5);
    std::vector<std::thread> pool;
    for (int i = 0; i < 4; ++i)
        pool.emplace_back([&, i] {
            keep_busy([&] { draw(i); });  // every cache and buffer filled, the cores busy
            done.arrive_and_wait();
            for (int run = 0; run < kRuns; ++run) {
                start.arrive_and_wait();
                if (i == 0) draw(0);
                done.arrive_and_wait();
                start.arrive_and_wait();
                draw(i);
                done.arrive_and_wait();
            }
        });
    done.arrive_and_wait();
    double one = 1e30, four = 1e30;
    for (int run = 0; run < kRuns; ++run) {
        auto t = Clock::now();
        start.arrive_and_wait();
        done.arrive_and_wait();
        one = std::min(one, ms_since(t));
        t = Clock::now();
        start.arrive_and_wait();
        done.arrive_and_wait();
        four = std::min(four, ms_since(t));
    }
    for (std::thread& th : pool) th.join();
    return 4.0 * one / four;
}

// The GPU raster's best time for one picture handed back at once, and its
// mean time per picture over runs of 12 with three in flight. False
// without a device.
bool gpu_raster_ms(const Scene& scene, const std::vector<uint8_t>& regs, const std::vector<uint8_t>& vram,
                   double& sync_ms, double& pipelined_ms) {
    std::unique_ptr<GpuRaster> gpu = make_sdl_gpu_raster(nullptr);
    if (!gpu) return false;
    TextureCache cache;
    RasterParams params;
    params.border_colour = 0xFF000000u;
    std::vector<uint32_t> pixels(640 * 480);
    sync_ms = pipelined_ms = 1e30;
    for (int run = 0; run < 20; ++run) {
        const auto t = Clock::now();
        gpu->draw(scene, regs.data(), vram.data(), cache, pixels.data(), 640, 480, params);
        sync_ms = std::min(sync_ms, ms_since(t));
    }
    params.pipelined = 1;
    std::vector<std::vector<uint32_t>> out(3, pixels);
    for (int run = 0; run < 5; ++run) {
        const auto t = Clock::now();
        for (int i = 0; i < 12; ++i)
            gpu->draw(scene, regs.data(), vram.data(), cache, out[size_t(i % 3)].data(), 640, 480, params);
        gpu->drain();
        pipelined_ms = std::min(pipelined_ms, ms_since(t) / 12);
    }
    return true;
}

double decode_mb_s(uint32_t tcw, uint32_t tsp, std::vector<uint8_t>& vram, const std::vector<uint8_t>& regs) {
    TextureCache cache;
    double best = 1e30;
    size_t bytes = 0;
    for (int run = 0; run < 20; ++run) {
        vram[(tcw & 0x1FFFFF) * 8 + 2048 + run] ^= 1;  // new bytes: a new decode
        cache.begin_picture();
        const auto t = Clock::now();
        const DecodedTexture* d = cache.decode(tcw, tsp, vram.data(), regs.data());
        best = std::min(best, ms_since(t));
        bytes = d->texels.size() * 4;
    }
    return static_cast<double>(bytes) / 1e6 / (best / 1e3);
}

// The raster scene's inputs: the same bytes for every run of the bench.
struct RasterInputs {
    std::mt19937 rng{1234};
    std::vector<uint8_t> vram = std::vector<uint8_t>(0x1000000), regs = std::vector<uint8_t>(0x8000, 0);
    Scene scene;
    RasterInputs() {
        for (auto& b : vram) b = static_cast<uint8_t>(rng());
        regs[0x74] = 128;
        scene = make_scene(rng);
    }
};

}  // namespace

// The one-thread figure alone (bench/render --cpu-raster-1).
void print_cpu_raster_1_figures() {
    RasterInputs in;
    uint64_t hash1 = 0;
    std::printf("cpu_raster_ms_1=%.3f\n", raster_ms(in.scene, in.regs, in.vram, 1, hash1));
    std::printf("cpu_raster_hash_1=%016llx\n", static_cast<unsigned long long>(hash1));
}

// Called by the render bench's main after its own figures.
void print_raster_figures() {
    RasterInputs in;
    std::vector<uint8_t>& vram = in.vram;
    const std::vector<uint8_t>& regs = in.regs;
    const Scene& scene = in.scene;
    uint64_t hash1 = 0, hash4 = 0;
    std::printf("cpu_raster_ms_1=%.3f\n", raster_ms(scene, regs, vram, 1, hash1));
    std::printf("cpu_raster_ms_4=%.3f\n", raster_ms(scene, regs, vram, 4, hash4));
    uint64_t plane_hash = 0;
    std::printf("plane_fill_ms_1=%.3f\n", raster_ms(make_plane_scene(), regs, vram, 1, plane_hash, 1708, 960));
    std::printf("machine_scaling_4=%.2f\n", machine_scaling_4());
    std::printf("raster_scaling_4=%.2f\n", raster_scaling_4(scene, regs, vram));
    double sync_ms = 0, pipelined_ms = 0;
    if (gpu_raster_ms(scene, regs, vram, sync_ms, pipelined_ms)) {
        std::printf("gpu_raster_ms=%.3f\n", sync_ms);
        std::printf("gpu_raster_ms_pipelined=%.3f\n", pipelined_ms);
    } else {
        std::printf("gpu_raster_ms=none\n");
    }
    std::printf("cpu_raster_hash_1=%016llx\n", static_cast<unsigned long long>(hash1));
    std::printf("cpu_raster_hash_4=%016llx\n", static_cast<unsigned long long>(hash4));
    std::printf("plane_fill_hash=%016llx\n", static_cast<unsigned long long>(plane_hash));
    // 1024 x 1024 textures: twiddled 565, and VQ 565, both with mipmaps.
    const uint32_t tsp = 7u << 3 | 7u;
    std::printf("decode_mb_s_565=%.0f\n", decode_mb_s(1u << 31 | 1u << 27 | 0x200000 / 8, tsp, vram, regs));
    std::printf("decode_mb_s_vq=%.0f\n", decode_mb_s(1u << 31 | 1u << 30 | 1u << 27 | 0x600000 / 8, tsp, vram, regs));
}
