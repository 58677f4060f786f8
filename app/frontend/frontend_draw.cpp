// The drawing thread and the pictures in key order (see frontend_draw.h).
#include "app/frontend/frontend_draw.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/frontend/frontend_window.h"
#include "board/board.h"
#include "plat/files.h"
#include "render/renderer.h"

namespace frontend {

void PictureBox::open(uint64_t key) {
    std::lock_guard<std::mutex> lock(m_);
    pending_[key] = nullptr;
    finished_[key] = false;
}

void PictureBox::finish(uint64_t key, std::unique_ptr<Picture> p) {
    {
        std::lock_guard<std::mutex> lock(m_);
        if (!finished_.count(key)) return;
        pending_[key] = std::move(p);
        finished_[key] = true;
        // Hand on the finished run at the front, keeping the newest picture.
        while (!finished_.empty() && finished_.begin()->second) {
            const uint64_t k = finished_.begin()->first;
            if (pending_[k]) {
                // A picture passed over before it was taken: its buffers go spare.
                if (ready_ && spare_.size() < 2) spare_.push_back(std::move(ready_));
                ready_ = std::move(pending_[k]);
                handed_ = k;
            }
            pending_.erase(k);
            finished_.erase(finished_.begin());
        }
    }
    cv_.notify_all();
}

std::unique_ptr<Picture> PictureBox::take(uint64_t after, int wait_ms) {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait_for(lock, std::chrono::milliseconds(wait_ms), [&] { return ready_ && ready_->key > after; });
    if (ready_ && ready_->key > after) return std::move(ready_);
    return nullptr;
}

void PictureBox::give_back(std::unique_ptr<Picture> p) {
    if (!p) return;
    std::lock_guard<std::mutex> lock(m_);
    if (spare_.size() < 2) spare_.push_back(std::move(p));
}

std::unique_ptr<Picture> PictureBox::spare() {
    std::lock_guard<std::mutex> lock(m_);
    if (spare_.empty()) return nullptr;
    std::unique_ptr<Picture> p = std::move(spare_.back());
    spare_.pop_back();
    return p;
}

DrawingThread::DrawingThread(FrameQueue& frames, PictureBox& pictures, DrawSettings& settings)
    : frames_(frames), pictures_(pictures), settings_(settings) {
    make_renderer();
    if (const char* g = std::getenv("OMBREL_GOVERNOR"); g && *g && *g != '0') {
        settings_.lower_busy = 1;
        governor_.force(1);
        governor_level_ = 1;
    }
}

// A renderer for the 3D choice now; the old one, if any, finishes first.
void DrawingThread::make_renderer() {
    if (renderer_) renderer_->finish_rtt();
    renderer_.reset();
    renderer_ = std::make_unique<naomi2::rend::Renderer>();
    renderer_->raster_threads = 4;
    renderer_->defer_rtt = 1;
    renderer_->use_hook = 1;
    // The CPU raster hands pictures back at once; a GPU raster would call this
    // from its read-back thread.
    renderer_->picture_done = [](unsigned long long) {};
    renderer_->gpu_allowed = settings_.gpu.load();
    renderer_->prefer_sdl_gpu = 1;
    renderer_->graphics_card_only = settings_.graphics_card_only.load();
    gpu_fell_back_ = false;
    made_gpu_ = renderer_->gpu_allowed;
    made_card_only_ = renderer_->graphics_card_only;
    last_valid_ = false;
}

bool DrawingThread::follow_memory(const DrawRecord& r) {
    const size_t page = naomi2::Board::kPageBytes, bytes = r.vram.size();
    bool same = memory_.size() == bytes;
    if (!same) memory_.assign(bytes, 0);
    // Stamps only grow; every page is looked at when they are not known or
    // went back.
    const bool known = r.stamps.size() * page >= bytes && same && r.copied_stamp >= memory_stamp_;
    for (size_t p = 0; p * page < bytes; ++p) {
        if (known && r.stamps[p] <= memory_stamp_) continue;
        const size_t at = p * page, n = std::min(page, bytes - at);
        if (std::memcmp(memory_.data() + at, r.vram.data() + at, n) != 0) {
            std::memcpy(memory_.data() + at, r.vram.data() + at, n);
            same = false;
        }
    }
    memory_stamp_ = r.copied_stamp;
    return same;
}

DrawingThread::~DrawingThread() {
    stop(4000);
    if (thread_.joinable()) thread_.detach();
}

void DrawingThread::start() {
    thread_ = std::thread([this] { run(); });
}

bool DrawingThread::stop(int limit_ms) { return join_within(thread_, ended_, limit_ms); }

void DrawingThread::run() {
    // Named for per-thread figures; the raster's band threads made from
    // here take the same name.
    pthread_setname_np(pthread_self(), "qv-draw");
    while (std::unique_ptr<DrawRecord> r = frames_.pop()) {
        draw(*r);
        frames_.give_back(std::move(r));
    }
    renderer_->finish_rtt();
    std::fprintf(stderr, "quitting: the drawing thread drew %llu pictures\n",
                 static_cast<unsigned long long>(drawn_.load()));
    ended_ = true;
}

void DrawSettings::set_camera(bool on, const float* matrix) {
    std::lock_guard<std::mutex> lock(camera_mutex);
    has_camera = on;
    if (on) std::memcpy(camera_matrix, matrix, sizeof camera_matrix);
}

bool DrawSettings::camera(float* matrix) {
    std::lock_guard<std::mutex> lock(camera_mutex);
    if (has_camera) std::memcpy(matrix, camera_matrix, sizeof camera_matrix);
    return has_camera;
}

void DrawingThread::draw(DrawRecord& r) {
    // The menu's 3D renderer row: the raster is made again for the new choice.
    if (renderer_->gpu_allowed != settings_.gpu.load() ||
        renderer_->graphics_card_only != settings_.graphics_card_only.load()) {
        make_renderer();
        ++rasters_made_;
        std::fprintf(stderr, "3D renderer: %s, the raster made again\n",
                     !settings_.gpu ? "CPU" : settings_.graphics_card_only ? "Auto" : "GPU");
    }
    naomi2::rend::Renderer& rd = *renderer_;
    if (r.generation != generation_) {
        rd.finish_rtt();
        rd.clear_caches();
        generation_ = r.generation;
        last_valid_ = false;
    }
    if (!settings_.lower_busy && governor_.level() != 0) {
        // Turned off: the cuts end, and it starts afresh when turned on again.
        governor_ = Governor();
        governor_level_ = 0;
    }
    const int level = settings_.lower_busy ? governor_.level() : 0;
    const Quality q = governed_quality(level, settings_.scale.load(), settings_.antialiasing.load());
    rd.aspect = settings_.aspect.load();
    rd.scale = q.scale;
    rd.antialiasing = q.antialiasing;
    rd.game_wide = r.game_wide;
    rd.game_aspect = r.game_aspect;
    rd.hide_hud = settings_.hide_hud.load();
    rd.gpu_lighting = settings_.gpu_lighting.load();
    rd.has_camera = settings_.camera(rd.camera) ? 1 : 0;
    // Pictures are taken from the renderer as soon as it returns, so a GPU
    // raster hands each back at once: no picture left in flight, none
    // delivered later through the hook.
    const bool gpu = rd.gpu_allowed && !rd.fell_back_to_cpu;
    if (r.boot && !settings_.show_boot) {
        // The boot frame warms the caches and is never shown.
        rd.defer_rtt = 0;
        rd.use_hook = 0;
        for (int i = 0; i < 6; ++i) rd.draw_picture(&r.frame, r.vram.data(), 0);
        rd.defer_rtt = !gpu;
        rd.use_hook = !gpu;
        rd.clear_caches();
        last_valid_ = false;
        return;
    }
    naomi2::rend::InBetweenAsk ask;
    ask.count = q.inbetweens ? settings_.inbetweens.load() : 0;
    ask.field_hz = 59.94;
    ask.refresh_hz = q.inbetweens ? settings_.refresh_hz.load() : 0;
    const std::vector<float> weights = naomi2::rend::inbetween_weights(ask);
    const naomi2::Ta::Frame* frame = &r.frame;
    const uint8_t* vram = r.vram.data();
    if (draw_instead) draw_instead(frame, vram);
    Inputs in;
    in.aspect = rd.aspect;
    in.scale = rd.scale;
    in.antialiasing = rd.antialiasing;
    in.threads = rd.raster_threads;
    in.game_wide = rd.game_wide;
    in.hide_hud = rd.hide_hud;
    in.gpu_lighting = rd.gpu_lighting;
    in.has_camera = rd.has_camera;
    in.volumes = rd.draw_volumes;
    in.game_aspect = rd.game_aspect;
    in.fit = naomi2::rend::fit_aspect().load(std::memory_order_relaxed);
    std::memcpy(in.camera, rd.camera, sizeof in.camera);
    in.recolour = rd.recolour_set.get();
    // A frame that repeats the last drawn one, with the same video memory
    // and inputs, on a renderer that the last drawing left as it found it,
    // gives the same pixels: they are not drawn again. Only whole pictures
    // drawn on the CPU; never the benchmark's stand-in frame.
    const bool single = weights.size() == 1 && weights[0] >= 1.0f;
    const bool eligible = single && !draw_instead && !gpu;
    const bool same_frame = eligible && last_valid_ && in == last_inputs_ && r.frame.regs == last_frame_.regs &&
                            r.frame.fifo == last_frame_.fifo && r.frame.geometry == last_frame_.geometry;
    bool repeat = false;
    if (same_frame) {
        const bool same_memory = follow_memory(r);
        repeat = same_memory && memory_is_last_ && last_kept_;
        memory_is_last_ = true;
    }
    const int64_t t0 = plat::current_time_ns();
    bool redrawn = false;
    for (float w : weights) {
        const uint64_t key = ++next_key_;
        pictures_.open(key);
        // A shown picture's buffers again: a fresh one of this size would
        // be new pages to fault in for every picture.
        std::unique_ptr<Picture> p = pictures_.spare();
        if (!p) p = std::make_unique<Picture>();
        // A repeat is drawn again only when no buffer at hand holds the
        // drawing (the others are shown or waiting); the pixels come out
        // the same, so it keeps its number.
        const bool held = repeat && p->content == content_ && p->width == rd.width && p->height == rd.height;
        if (held) repeated_.fetch_add(1);  // before it is handed on, so a taker sees the count
        if (!held) {
            rd.blend = w;
            rd.picture_key = key;
            rd.defer_rtt = !gpu;
            rd.use_hook = !gpu;
            rd.draw_picture(frame, vram, 0);
            gpu_fell_back_ = rd.gpu_allowed && rd.fell_back_to_cpu;
            redrawn = true;
            if (rd.is_rtt) {
                // Drawn into video memory, not a picture to show.
                pictures_.give_back(std::move(p));
                pictures_.finish(key, nullptr);
                continue;
            }
            if (!repeat) ++content_;
            // The picture takes the renderer's pixels; the renderer keeps
            // the buffer the picture had, which every drawing fills whole.
            const size_t n = rd.pixels.size();
            std::swap(p->pixels, rd.pixels);
            rd.pixels.resize(n);
            p->width = rd.width;
            p->height = rd.height;
            p->colours = kNeutralColours;
            p->drawn.clear();
            p->content = content_;
        }
        p->key = key;
        // On the raster's band threads, idle once the picture is drawn.
        recolour(*p, {settings_.crt_colours.load(), settings_.brightness.load(), settings_.gamma.load()},
                 rd.raster_threads);
        pictures_.finish(key, std::move(p));
        drawn_.fetch_add(1);
    }
    if (!repeat) {
        last_valid_ = eligible;
        last_inputs_ = in;
        if (!same_frame) {
            last_frame_ = r.frame;
            memory_is_last_ = false;
        }
    }
    if (redrawn) last_kept_ = rd.state_kept != 0;
    const double ms = double(plat::current_time_ns() - t0) / 1e6;
    if (settings_.lower_busy && governor_.add(ms, 1000.0 / 59.94)) {
        governor_level_ = governor_.level();
        const Quality now = governed_quality(governor_.level(), settings_.scale.load(), settings_.antialiasing.load());
        std::fprintf(stderr, "quorvane: %s\n", governor_line(governor_, level, now).c_str());
    }
}

}  // namespace frontend
