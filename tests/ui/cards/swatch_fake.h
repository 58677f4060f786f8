#pragma once
// A preview port with scripted frames and texture tables, and a clock that
// runs only when slept on, for the swatch passes and the worker.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "ui/cards/swatches.h"

namespace qv {

// What the fake preview shows for one look from one camera.
struct SwatchScene {
    swatches::Frame frame;
    std::vector<swatches::TexRecord> textures;
};

struct SwatchView {
    int fighter = 0;
    int costume = 0;
    naomi2::Vf4Look look;
    float yaw = 70;
    int scale = 1;
};

inline swatches::TexRecord tex(uint64_t hash, uint32_t w, uint32_t h, std::vector<uint32_t> texels,
                               uint32_t tcw = 0x08000000) {
    return {hash, tcw, 0, w, h, std::make_shared<const std::vector<uint32_t>>(std::move(texels))};
}

inline swatches::TexRecord solid(uint64_t hash, uint32_t w, uint32_t h, uint32_t texel) {
    return tex(hash, w, h, std::vector<uint32_t>(size_t(w) * h, texel));
}

class FakePort : public swatches::PreviewPort {
public:
    std::function<SwatchScene(const SwatchView&)> script;
    // When set, a frame is handed over only once this says yes.
    std::function<bool(const SwatchView&)> hold;

    std::mutex m;
    bool shown = true;
    bool capture = false;
    int scale = 1;
    float yaw = 0, distance = 0, height = 0;
    bool fail = false;
    bool started = false;
    uint64_t request = 0;
    uint64_t pictures_done = 0;
    SwatchView view;
    SwatchScene scene;
    swatches::Snapshot recorded;
    std::vector<SwatchView> renders;  // every look handed over
    std::vector<float> yaws;          // every camera yaw set

    void start(const std::string&) override { std::lock_guard<std::mutex> l(m); started = true; }
    void set_shown(bool s) override { std::lock_guard<std::mutex> l(m); shown = s; }
    bool paused() override { std::lock_guard<std::mutex> l(m); return !shown; }
    void set_capture(bool on) override { std::lock_guard<std::mutex> l(m); capture = on; }
    void set_scale(int32_t s) override { std::lock_guard<std::mutex> l(m); scale = s; }
    void set_camera(float y, float d, float h) override {
        std::lock_guard<std::mutex> l(m);
        yaw = y, distance = d, height = h;
        yaws.push_back(y);
    }
    uint64_t set_look(int32_t fighter, int32_t costume, const naomi2::Vf4Look& look) override {
        std::lock_guard<std::mutex> l(m);
        view = {fighter, costume, look, yaw, scale};
        scene = script ? script(view) : SwatchScene{};
        renders.push_back(view);
        return ++request;
    }
    bool ready_frame(uint64_t r, swatches::Frame& out) override {
        std::unique_lock<std::mutex> l(m);
        if (fail || r != request || scene.frame.pixels.empty()) return false;
        if (hold) {
            const SwatchView v = view;
            l.unlock();
            if (!hold(v)) return false;
            l.lock();
            if (r != request) return false;
        }
        out = scene.frame;
        return true;
    }
    bool failed() override { std::lock_guard<std::mutex> l(m); return fail; }
    std::vector<swatches::TexRecord> textures() override {
        std::lock_guard<std::mutex> l(m);
        std::vector<swatches::TexRecord> out;
        for (const auto& [h, r] : recorded) out.push_back(r);
        return out;
    }
    void clear_textures() override { std::lock_guard<std::mutex> l(m); recorded.clear(); }
    // Each ask is one more picture of the current look.
    uint64_t pictures() override {
        std::lock_guard<std::mutex> l(m);
        if (capture && shown)
            for (const auto& t : scene.textures) recorded[t.hash] = t;
        return ++pictures_done;
    }
};

// Time moves only when slept on; a sleep also lets other threads run.
struct FakeClock {
    std::atomic<int64_t> now{0};
    swatches::Clock clock() {
        return {[this] { return now.load(); },
                [this](int64_t ms) {
                    now += ms;
                    std::this_thread::yield();
                }};
    }
};

// A frame of w x h in one colour; `paint` changes single pixels.
inline swatches::Frame flat(uint32_t w, uint32_t h, uint32_t colour) {
    return {std::vector<uint32_t>(size_t(w) * h, colour | 0xFF000000u), w, h};
}

}  // namespace qv
