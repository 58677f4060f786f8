// The preview's state. Fields marked (mutex) are guarded by `mutex`; the
// camera values are single atomics; the rest belong to the preview thread.
#pragma once

#include "ui/preview/preview.h"
#include "ui/preview/preview_ram.h"

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace vf4preview {

struct Preview::Impl {
    Preview* owner = nullptr;
    std::unique_ptr<Machine> machine;
    Version version;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    uint8_t stop = 0;                     // (mutex)
    uint8_t idle = 0;                     // (mutex)
    int32_t fighter = 0;                  // (mutex)
    int32_t costume = 0;                  // (mutex)
    uint64_t mask_generation = 0;         // (mutex)
    naomi2::Vf4Look look{};               // (mutex)
    int32_t stage = -1;                   // (mutex)
    uint64_t request = 1;                 // (mutex)
    uint64_t taken = 0;                   // (mutex)
    Pictures pictures;                    // (mutex)
    std::atomic<int32_t> pictures_per_field{1};
    int32_t drawn_field = 0;
    int32_t drawn_run = -1;
    std::vector<uint8_t> item_lists[16][4];  // (mutex)
    uint8_t item_lists_ready = 0;            // (mutex)
    uint32_t idle_waits = 0;                 // (mutex) times the showing went idle
    uint32_t field_count = 0;
    uint8_t drawing = 0;
    uint32_t first_drawn_field = 0;
    int32_t scene5_count = 0;
    int32_t stage_now = -1;
    std::vector<uint8_t> title_snapshot, ready_snapshot, loading_snapshot;
    ShortWay short_way[2];
    std::vector<uint8_t> select_ram;
    uint32_t loading_field = 0;
    uint32_t settle_fields = 160;
    std::vector<uint8_t> settled_snapshot;
    naomi2::Vf4Look settled_look{}, worn_look{};
    int32_t settled_stage = -1, worn_stage = -1;
    uint32_t ready_field = 0;
    std::set<int32_t> slow_parts;
    int32_t loading_fighter = -1, loading_costume = -1;
    uint8_t loading_vf1 = 0;
    // Camera and view.
    std::atomic<float> yaw{0.0f}, distance{2.8f}, height{0.0f}, visible_fraction{1.0f};
    std::atomic<int32_t> scale_request{0};
    std::atomic<uint8_t> texture_option{0};
    std::atomic<float> aim{0.0f};
    std::atomic<int32_t> shape{0};
    uint8_t test_log = 0;
    double draw_seconds = 0, gpu_ms = 0, build_ms = 0;  // since the last test line
    uint64_t next_key = 1;
    int64_t field_start = 0;
    std::string error;  // (mutex)

    // The thread's copies of the request it works on.
    int32_t req_fighter = 0, req_costume = 0;
    naomi2::Vf4Look req_look{};
    naomi2::Vf4Look looks[16]{};
    int load_failures = 0;
    int64_t t0 = 0;

    void body(std::string zip, MachineMaker make);
    void run();
    // Thread steps; each returns false when the preview is to stop.
    bool boot();
    bool take_request();
    enum class Way { kStop, kNext, kShown };
    Way work();
    bool colour_shortcut();
    void short_way_bookkeeping();
    Way show();
    void read_item_lists();

    void run_field(uint32_t p1);
    void write_choice();
    void write_stage();
    void set_looks(const naomi2::Vf4Look& l);
    void apply_looks() { machine->apply_looks(looks); }
    void aim_camera();
    void load(const std::vector<uint8_t>& snapshot);
    void forget_snapshots();
    bool stopping();
    // Throws Stopped when the owner stopped the preview.
    void check_stop();
    bool newer();
    void frame_sink();
    void fail(const std::string& why);
};

// A snapshot did not load: the run starts again from a reset board.
struct LoadFailed {};
// The owner stopped the preview in the middle of a run of fields.
struct Stopped {};

}  // namespace vf4preview
