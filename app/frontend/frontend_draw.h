#pragma once
// The drawing thread: owns the game's renderer, draws each drawing record
// the frame sink hands on and files the pictures by key; the main thread
// takes the newest finished one, in key order.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/frontend/frontend_game.h"
#include "app/frontend/frontend_rules.h"

namespace naomi2::rend {
class Renderer;
}

namespace frontend {

// CRT colours, brightness and gamma, as the settings hold them.
using ColourSet = std::array<int32_t, 3>;
inline constexpr ColourSet kNeutralColours{0, 100, 100};

struct Picture {
    uint64_t key = 0;
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;  // bytes R, G, B, A in memory order
    // The colour pass the pixels went through, and the pixels as drawn
    // when it changed them (else empty), so that a change of colours made
    // while the game stands shows on the picture already there.
    ColourSet colours = kNeutralColours;
    std::vector<uint32_t> drawn;
    // Which drawing the pixels hold before the colour pass: equal numbers,
    // equal pixels (0: not known). A picture drawn again from an unchanged
    // frame keeps the number, so a buffer or texture holding it is not
    // filled again.
    uint64_t content = 0;
};

// Finished pictures handed on in key order: a picture is passed on only
// when every earlier key has finished, so a slow one never shows after a
// newer one.
class PictureBox {
public:
    // A key is opened before its picture is drawn.
    void open(uint64_t key);
    // Marks a key finished with its picture (null when it was never drawn).
    void finish(uint64_t key, std::unique_ptr<Picture> p);
    // Waits up to `wait_ms` for a picture newer than `after`; the newest
    // ready one, else null.
    std::unique_ptr<Picture> take(uint64_t after, int wait_ms);
    uint64_t handed() const { return handed_; }
    // A shown picture whose buffers the drawing thread may fill again
    // (a few are kept), and one to fill (null when none is spare).
    void give_back(std::unique_ptr<Picture> p);
    std::unique_ptr<Picture> spare();

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::map<uint64_t, std::unique_ptr<Picture>> pending_;  // opened keys; null until finished
    std::map<uint64_t, bool> finished_;
    std::unique_ptr<Picture> ready_;
    std::vector<std::unique_ptr<Picture>> spare_;
    uint64_t handed_ = 0;
};

// What the drawing thread reads for every record (main thread writes).
struct DrawSettings {
    std::atomic<int32_t> aspect{2};
    std::atomic<int32_t> scale{2};
    std::atomic<int32_t> antialiasing{1};
    std::atomic<int32_t> inbetweens{0};  // fixed count; 0 off
    std::atomic<double> refresh_hz{0};    // the display's, when known and smooth motion is on
    std::atomic<uint8_t> lower_busy{0};
    std::atomic<uint8_t> gpu_lighting{1};  // lighting on the GPU raster when it can
    std::atomic<uint8_t> hide_hud{0};
    std::atomic<uint8_t> show_boot{0};
    // renderer3d GPU or Auto: the Vulkan raster (chosen at the first picture;
    // the CPU raster when there is no device).
    std::atomic<uint8_t> gpu{0};
    // Auto: the Vulkan raster only on a graphics card, never on a software
    // device, which draws slower than the CPU raster.
    std::atomic<uint8_t> graphics_card_only{0};
    // The colour pass, run here so that the main loop never waits for it.
    std::atomic<int32_t> crt_colours{0};
    std::atomic<int32_t> brightness{100};
    std::atomic<int32_t> gamma{100};
    // The free camera's view, under its own lock (sixteen floats).
    void set_camera(bool on, const float* matrix);
    bool camera(float* matrix);  // false, matrix untouched, when it is off
    std::mutex camera_mutex;
    bool has_camera = false;
    float camera_matrix[16] = {};
};

class DrawingThread {
public:
    DrawingThread(FrameQueue& frames, PictureBox& pictures, DrawSettings& settings);
    ~DrawingThread();
    DrawingThread(const DrawingThread&) = delete;
    DrawingThread& operator=(const DrawingThread&) = delete;

    void start();
    // Ends the thread (the frame queue must be stopped first); waits up to
    // limit_ms; false when it did not end.
    bool stop(int limit_ms);
    uint64_t drawn() const { return drawn_.load(); }
    // The governor's level and whether it turned the in-betweens off; 0 and
    // false while lower_busy is off.
    int busy_level() const { return settings_.lower_busy.load() ? governor_level_.load() : 0; }
    bool inbetweens_off() const { return !governed_quality(busy_level(), 1, 1).inbetweens; }
    // The GPU raster was asked for but could not be made, for the 3D choice
    // in force: a new choice reads as not fallen back until its raster has
    // been made (at the next picture) and has failed.
    bool gpu_fell_back() const {
        return gpu_fell_back_.load() && made_gpu_.load() == settings_.gpu.load() &&
               made_card_only_.load() == settings_.graphics_card_only.load();
    }
    // How often a change of the 3D choice made the raster again.
    int rasters_remade() const { return rasters_made_.load(); }
    // Pictures given the last drawing's pixels, their frame, video memory
    // and settings being the same as its.
    uint64_t repeated() const { return repeated_.load(); }
    // Set before start: may point each picture's frame and video memory
    // elsewhere (the program benchmark's heavier scene).
    std::function<void(const naomi2::Ta::Frame*& frame, const uint8_t*& vram)> draw_instead;

private:
    // What a picture depends on besides its frame and video memory.
    struct Inputs {
        int32_t aspect = -1, scale = 0, antialiasing = 0, threads = 0;
        uint8_t game_wide = 0, hide_hud = 0, gpu_lighting = 0, has_camera = 0, volumes = 0;
        float game_aspect = 0, fit = 0;
        float camera[16] = {};
        const void* recolour = nullptr;
        bool operator==(const Inputs&) const = default;
    };
    void run();
    void draw(DrawRecord& r);
    void make_renderer();
    // Brings the copy of the video memory up to the record's (the pages
    // stamped since its last copy, or every page when the stamps are not
    // known); true when no byte differed.
    bool follow_memory(const DrawRecord& r);

    FrameQueue& frames_;
    PictureBox& pictures_;
    DrawSettings& settings_;
    std::unique_ptr<naomi2::rend::Renderer> renderer_;
    Governor governor_;
    uint64_t generation_ = 0, next_key_ = 0;
    std::atomic<uint64_t> drawn_{0};
    std::atomic<int> governor_level_{0};
    std::atomic<bool> gpu_fell_back_{false};
    // The 3D choice the raster was made for.
    std::atomic<uint8_t> made_gpu_{0}, made_card_only_{0};
    std::atomic<int> rasters_made_{0};
    std::atomic<bool> ended_{false};
    // The last drawing: its frame and inputs, whether it left the renderer
    // as it found it, and the video memory copy (which is the last
    // drawing's when memory_is_last_).
    bool last_valid_ = false, last_kept_ = false, memory_is_last_ = false;
    Inputs last_inputs_;
    naomi2::Ta::Frame last_frame_;
    std::vector<uint8_t> memory_;
    uint32_t memory_stamp_ = 0;
    uint64_t content_ = 0;
    std::atomic<uint64_t> repeated_{0};
    std::thread thread_;
};

}  // namespace frontend
