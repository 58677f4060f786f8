// The preview thread: load, boot to the title, then take requests, drive
// each to the fight (or patch its colours in), and show it.
#include "ui/preview/preview_impl.h"
#include "ui/profile/looks_store.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vf4preview {

namespace {

// Each input is a separate bit, so boot can add them together as if by OR.
constexpr uint32_t kCoin = 0x80000, kStart = 0x8000, kRight = 0x400, kUp = 0x2000;

}  // namespace

// The reason is stored before the state becomes 4, so whoever sees 4 finds `error` already filled.
void Preview::Impl::fail(const std::string& why) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        error = why;
    }
    std::fprintf(stderr, "preview: none (%s)\n", why.c_str());
    owner->state.exchange(4);
}

void Preview::Impl::body(std::string zip, MachineMaker make) {
    try {
        std::string why;
        machine = make(zip, version, why);
        if (!machine) {
            fail(why);
            return;
        }
        shape.store(owner->shape);
        if (std::getenv("VF4PREVIEW_DUMP"))
            machine->draw_synchronously();
        machine->set_frame_sink([this] { frame_sink(); });
        // The hook may come from another thread, so it takes the mutex for both the queue and
        // `taken`. The mutex is not recursive: this thread must not hold it while calling anything
        // that can fire the hook.
        machine->set_picture_done([this](uint64_t key) {
            std::lock_guard<std::mutex> lock(mutex);
            picture_done(pictures, key, taken, owner->state);
        });
        run();
    } catch (const std::bad_alloc&) {
        fail("out of memory");
    }
}

bool Preview::Impl::stopping() {
    std::lock_guard<std::mutex> lock(mutex);
    return stop != 0;
}

// Leaves a deep run of fields by exception; run() catches Stopped and ends the thread's loop.
void Preview::Impl::check_stop() {
    if (stopping())
        throw Stopped{};
}

bool Preview::Impl::newer() {
    std::lock_guard<std::mutex> lock(mutex);
    return request != taken;
}

// Fields are to be run through here, because boot times its inputs by field_count.
void Preview::Impl::run_field(uint32_t p1) {
    machine->run_field(p1, 0);
    ++field_count;
}

void Preview::Impl::write_choice() {
    const uint8_t index = machine->ram()[version.select_index];
    const uint8_t f = static_cast<uint8_t>(req_fighter);
    // Entries are 12 bytes apart with the fighter in byte 1, so index 2 writes at select_table +
    // 25.
    machine->poke(version.select_table + 1 + 12 * index, &f, 1);
}

void Preview::Impl::write_stage() {
    // A negative stage leaves the game's own choice alone, and so does a version without a stage
    // word.
    if (stage_now >= 0 && version.stage_word) {
        const uint32_t v = static_cast<uint32_t>(stage_now);
        machine->poke(version.stage_word, &v, 4);
    }
}

void Preview::Impl::set_looks(const naomi2::Vf4Look& l) {
    // All 16 slots are cleared first, so the look of the previous request's fighter does not
    // linger. A fighter outside 0 to 15 leaves every slot at its default.
    for (auto& x : looks)
        x = naomi2::Vf4Look{};
    if (req_fighter >= 0 && req_fighter <= 15)
        looks[req_fighter] = l;
}

void Preview::Impl::load(const std::vector<uint8_t>& snapshot) {
    if (!machine->load(snapshot))
        throw LoadFailed{};
}

// Drops everything taken from the earlier run of the board, including the short ways and the
// learned settling time. The empty title_snapshot is what makes run() boot again.
void Preview::Impl::forget_snapshots() {
    title_snapshot.clear();
    ready_snapshot.clear();
    loading_snapshot.clear();
    settled_snapshot.clear();
    select_ram.clear();
    for (ShortWay& s : short_way)
        s = ShortWay{};
    loading_fighter = loading_costume = -1;
    loading_vf1 = 0;
    settle_fields = 160;
    settled_stage = worn_stage = -1;
}

void Preview::Impl::run() {
    // take_request has already set `taken`, so calling it again would wait for a new request. The
    // flag skips it, and the req_ copies, stage_now and looks still hold the failed one.
    bool again = false;  // retake the same request after a failed load
    for (;;) {
        try {
            if (title_snapshot.empty() && !boot())
                return;
            if (!again && !take_request())
                return;
            again = false;
            if (work() == Way::kStop)
                return;
        } catch (const Stopped&) {
            return;
        } catch (const LoadFailed&) {
            // A failed load leaves the board half restored: start it afresh.
            if (++load_failures >= 2) {
                fail("a snapshot didn't load");
                return;
            }
            drawing = 0;
            machine->reset();
            // boot counts from zero; with the old count it could pass its limit at once and save a
            // title snapshot of a board that has run no fields.
            field_count = 0;
            forget_snapshots();
            again = true;
        }
    }
}

bool Preview::Impl::boot() {
    const uint32_t b = version.boot_offset;
    // Inputs are timed from boot_offset and held for several fields: coin for 700 to 705, start
    // for 800 to 806, then right and up. The snapshot is taken after field 929, 14 fields after
    // the last input. Stop is checked before each field, so a long boot can be ended.
    while (field_count < b + 930) {
        if (stopping())
            return false;
        uint32_t in = 0;
        if (field_count >= b) {
            const uint32_t d = field_count - b;
            if (d >= 700 && d <= 705)
                in += kCoin;
            if (d >= 800 && d <= 806)
                in += kStart;
            if (d >= 900 && d <= 903)
                in += kRight;
            if (d >= 912 && d <= 915)
                in += kUp;
        }
        run_field(in);
    }
    machine->save(title_snapshot);
    return true;
}

bool Preview::Impl::take_request() {
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The condition is tested before sleeping, so a request made during boot is not missed.
        // `request` starts at 1 and `taken` at 0, which lets the first one through without a wake.
        wake.wait(lock, [this] { return stop || request != taken; });
        if (stop)
            return false;
        req_fighter = fighter;
        req_costume = costume;
        req_look = look;
        stage_now = stage;
        // Takes the newest number, so several requests made while the thread was busy become one
        // run with the latest values.
        taken = request;
        // An empty ready_pixels is what lets the first finished capture of this request become the
        // ready picture.
        pictures.ready_pixels.clear();
        pictures.ready_width = pictures.ready_height = 0;
        // Inside the lock: a reader never sees the new `taken` with the
        // last request's state 3.
        owner->state.exchange(2);
    }
    set_looks(req_look);
    drawing = 0;
    return true;
}

}  // namespace vf4preview
