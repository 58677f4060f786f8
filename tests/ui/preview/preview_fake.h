// A scripted stand-in for the hidden board: a tiny "game" that walks from
// its title through a loading to a fight when it sees P, kept wholly in its
// memories so snapshots capture it.
#pragma once

#include "ui/preview/preview_machine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <new>
#include <cstring>
#include <functional>
#include <mutex>

namespace vf4test {

constexpr uint32_t kScene = 0x108, kWordA = 0x100, kStage = 0x104, kGameField = 0x10, kLoadLeft = 0x14,
                   kFightLeft = 0x18, kTable = 0x200, kIndex = 0x300, kBlock = 0x400;
constexpr uint32_t kTitle = 20, kOver = 10;

class FakeMachine : public vf4preview::Machine {
public:
    std::vector<uint8_t> ram_ = std::vector<uint8_t>(64 * 1024);
    std::vector<uint8_t> sound_ = std::vector<uint8_t>(4096);
    std::vector<uint8_t> tex_ = std::vector<uint8_t>(512 * 1024);
    std::vector<uint8_t> a10_ = std::vector<uint8_t>(64 * 1024);
    naomi2::Vf4Look shown{};
    std::atomic<uint32_t> fields_run{0}, fight_fields_working{0};
    std::function<bool()> working;  // read on the preview thread: not drawing yet
    bool leak_in_loading = false;   // the loading keeps the fighter in a page too
    bool throw_on_save = false;
    std::atomic<int> resets{0};
    uint32_t paint_bytes = 1024;  // texture bytes painted from the look's first colour
    uint32_t fight_length = 400;
    bool versus_screen = true;  // false: the loading ends straight in the fight
    int fail_loads = 0;  // the next loads that fail
    std::atomic<int64_t> now{0};  // the injected clock; tests may move it on
    std::atomic<int> loads{0};
    std::vector<int64_t> field_starts;
    std::function<void(FakeMachine&)> on_field;
    std::function<void()> sink;
    std::function<void(uint64_t)> done;
    std::mutex m;
    std::condition_variable cv;

    FakeMachine() { put32(kScene, kTitle); }

    uint32_t get32(uint32_t o) {
        uint32_t v;
        std::memcpy(&v, &ram_[o], 4);
        return v;
    }
    void put32(uint32_t o, uint32_t v) { std::memcpy(&ram_[o], &v, 4); }

    void run_field(uint32_t p1, uint32_t) override {
        field_starts.push_back(now.load());
        uint32_t scene = get32(kScene);
        if (scene == 9 && working && working())
            ++fight_fields_working;
        if (scene == kTitle && (p1 & 0x200)) {
            // The selection: the chosen fighter lands in a few pages.
            const uint8_t f = ram_[kTable + 1 + 12 * ram_[kIndex]];
            ram_[0x1003] = f;
            ram_[0x5000] = f;
            put32(kScene, 0);
            put32(kLoadLeft, 170);
        } else if (scene == 0) {
            const uint32_t left = get32(kLoadLeft) - 1;
            put32(kLoadLeft, left);
            if (leak_in_loading && left == 163)
                ram_[0x7000] = ram_[0x5000];
            if (left == 0 && versus_screen)
                put32(kScene, 7);  // the versus screen, left with START
            if (left == 0 && !versus_screen) {
                put32(kScene, 9);
                put32(kFightLeft, fight_length);
            }
        } else if (scene == 7 && (p1 & 0x8000)) {
            put32(kScene, 9);
            put32(kFightLeft, fight_length);
        } else if (scene == 9) {
            const uint32_t left = get32(kFightLeft) - 1;
            put32(kFightLeft, left);
            if (left == 0)
                put32(kScene, kOver);
        }
        put32(kGameField, get32(kGameField) + 1);
        if (get32(kScene) == 0 || get32(kScene) == 9)
            std::memset(tex_.data(), shown.colours[0] + 1, paint_bytes);
        if (get32(kScene) == 9 && sink)
            sink();
        now.fetch_add(1000000);
        {
            std::lock_guard<std::mutex> lock(m);
            fields_run.fetch_add(1);
        }
        if (on_field)
            on_field(*this);
        cv.notify_all();
    }
    void set_frame_sink(std::function<void()> s) override { sink = std::move(s); }
    void set_picture_done(std::function<void(uint64_t)> h) override { done = std::move(h); }
    void reset() override {
        resets.fetch_add(1);
        std::fill(ram_.begin(), ram_.end(), 0);
        std::fill(tex_.begin(), tex_.end(), 0);
        std::fill(a10_.begin(), a10_.end(), 0);
        put32(kScene, kTitle);
    }
    void save(std::vector<uint8_t>& s) override {
        if (throw_on_save)
            throw std::bad_alloc();
        s.assign(24, 'S');
        for (auto* v : {&ram_, &sound_, &tex_, &a10_})
            s.insert(s.end(), v->begin(), v->end());
    }
    bool load(const std::vector<uint8_t>& s) override {
        loads.fetch_add(1);
        if (fail_loads > 0) {
            --fail_loads;
            // Half restored, as a failing load leaves a board.
            std::memcpy(ram_.data(), s.data() + 24, ram_.size() / 2);
            return false;
        }
        size_t at = 24;
        for (auto* v : {&ram_, &sound_, &tex_, &a10_}) {
            std::memcpy(v->data(), s.data() + at, v->size());
            at += v->size();
        }
        return true;
    }
    uint32_t scene() override { return get32(kScene); }
    std::span<const uint8_t> ram() override { return ram_; }
    size_t sound_size() override { return sound_.size(); }
    size_t texture_size() override { return tex_.size(); }
    const uint8_t* texture() override { return tex_.data(); }
    size_t area10_size() override { return a10_.size(); }
    const uint8_t* area10() override { return a10_.data(); }
    void poke(uint32_t o, const void* b, uint32_t n) override { std::memcpy(&ram_[o], b, n); }
    void write_texture(uint32_t o, const uint8_t* b, uint32_t n) override { std::memcpy(&tex_[o], b, n); }
    void write_area10(uint32_t o, const uint8_t* b, uint32_t n) override { std::memcpy(&a10_[o], b, n); }
    void apply_looks(const naomi2::Vf4Look (&looks)[16]) override {
        const uint8_t f = ram_[kTable + 1 + 12 * ram_[kIndex]];
        shown = f < 16 ? looks[f] : naomi2::Vf4Look{};
    }
    std::vector<uint8_t> item_list(int fighter, int place) override {
        return {static_cast<uint8_t>(fighter), static_cast<uint8_t>(place)};
    }
    bool position(int player, vf4preview::Vec3& out) override {
        out = {player ? 1.0f : -1.0f, 0, 0};
        return true;
    }
    float custom_ratio() override { return 1.7777778f; }
    bool frame_to_texture() override { return false; }
    vf4preview::Drawn draw(float, uint64_t, std::vector<uint32_t>& px) override {
        px.assign(4, tex_[0]);
        vf4preview::Drawn d;
        d.width = d.height = 2;
        return d;
    }
    void hide(bool on, const vf4preview::CameraView&) override { hiding = on ? 1 : 0; }
    std::atomic<int> hiding{-1};
    void raster_choice(uint8_t choice) override { raster = choice; }
    std::atomic<int> raster{-1};  // the last 3D renderer asked for
    int64_t now_ns() override { return now.load(); }
    void sleep_until(int64_t ns) override {
        int64_t was = now.load();
        while (was < ns && !now.compare_exchange_weak(was, ns)) {
        }
    }

    // Blocks the test until `pred` holds. Fields wake it; a change made
    // after the last field (the thread then waits) is seen on a re-check.
    // Bounded, so that a wait that can never end fails instead of hanging.
    template <class F>
    void wait(F pred) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        std::unique_lock<std::mutex> lock(m);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > give_up) {
                ADD_FAILURE() << "waited 120 s for a preview state that never came";
                return;
            }
            cv.wait_for(lock, std::chrono::milliseconds(2));
        }
    }
};

}  // namespace vf4test
