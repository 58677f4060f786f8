/*
 * Holds the owner's side of the preview: it starts and stops the worker thread and trades requests
 * and pictures with it through Impl, under one mutex. A changed look or stage raises the request
 * number and wakes the worker. The owner then asks for the picture by that number, and gets it
 * only while the number is still the newest.
 */
#include "ui/preview/preview.h"

#include "ui/preview/preview_impl.h"
#include "ui/profile/looks_store.h"

#include <cstdlib>
#include <system_error>

namespace vf4preview {

// Serial and GD-ROM flag must both match, as one serial can stand for two layouts with different
// addresses. Without a match, out is left as it was.
bool preview_version(const std::string& serial, bool gdrom, Version& out) {
    struct Row {
        const char* serial;
        bool gdrom;
        Version v;
    };
    static const Row rows[] = {
        {"BDM", false, {0x163674, 0x163828, 150, 0, -1, 0x41C4E4, false}},
        {"BDM", true, {0x16825C, 0x168410, 150, 0, -1, 0x40B924, false}},
        {"BFB", false, {0x241B78, 0x241D2C, 0, 0x1F3184, 0, 0x30EAF8, false}},
        {"BFB", true, {0x24CAD0, 0x24CC80, 0, 0x1FE184, 1, 0x30EAFC, false}},
        {"BHX", true, {0x292550, 0x2926DC, 0, 0x243148, 2, 0x370CE0, true}},
    };
    for (const Row& r : rows)
        if (serial == r.serial && gdrom == r.gdrom) {
            out = r.v;
            return true;
        }
    return false;
}

Preview::Preview() : impl(std::make_unique<Impl>()) {
    impl->owner = this;
    // Only the variable's presence counts, not its value.
    impl->test_log = std::getenv("OMBREL_TEST_LOG") != nullptr;
}

Preview::~Preview() {
    {
        // Setting stop under the mutex keeps a waiter from missing it between its test and its
        // sleep. The lock ends before the join, so the thread can still take the mutex on its way
        // out.
        std::lock_guard<std::mutex> lock(impl->mutex);
        impl->stop = 1;
    }
    impl->wake.notify_all();
    if (impl->thread.joinable())
        impl->thread.join();
}

void Preview::start(const std::string& zip, MachineMaker make) {
    state.exchange(1);
    try {
        // The thread owns its copies of zip and make, so the caller's may go away at once.
        impl->thread = std::thread([this, zip, make = std::move(make)]() mutable {
            impl->body(zip, std::move(make));
        });
    } catch (const std::system_error& e) {
        throw std::system_error(e.code(), "thread constructor failed");
    }
}

uint64_t Preview::set_look(int32_t fighter, int32_t costume, const naomi2::Vf4Look& look) {
    bool own = look.hair_rgb != 0 || look.eye_rgb != 0;
    for (uint32_t c : look.own_rgb)
        own = own || c != 0;
    uint64_t number;
    {
        std::lock_guard<std::mutex> lock(impl->mutex);
        const uint64_t generation = naomi2::swatch_generation.load();
        // Once a picture has been taken, asking for the same look again returns the current
        // number, say 7. A look with its own colours also needs the same swatch generation; if
        // that has moved on, the call returns 8 and the look is filmed anew.
        if (fighter == impl->fighter && costume == impl->costume && looks::look_equal(look, impl->look) &&
            impl->taken != 0 && (!own || generation == impl->mask_generation))
            return impl->request;
        impl->fighter = fighter;
        impl->costume = costume;
        impl->look = look;
        impl->mask_generation = generation;
        number = ++impl->request;
    }
    impl->wake.notify_all();
    return number;
}

void Preview::set_stage(int32_t stage) {
    {
        std::lock_guard<std::mutex> lock(impl->mutex);
        if (stage == impl->stage)
            return;
        impl->stage = stage;
        // The new number makes pictures of the old stage fail the test in ready_picture.
        ++impl->request;
    }
    impl->wake.notify_all();
}

void Preview::set_shown(bool idle) {
    {
        std::lock_guard<std::mutex> lock(impl->mutex);
        if (impl->idle == uint8_t{idle})
            return;
        // The request number stays, so a ready picture still matches.
        impl->idle = idle;
    }
    impl->wake.notify_all();
}

std::string Preview::error() {
    std::lock_guard<std::mutex> lock(impl->mutex);
    return impl->error;
}

std::vector<uint8_t> Preview::item_list(int fighter, int place) {
    std::lock_guard<std::mutex> lock(impl->mutex);
    // An empty list can also mean that the lists are not ready yet.
    if (!impl->item_lists_ready || fighter < 0 || fighter > 15 || place < 0 || place > 3)
        return {};
    return impl->item_lists[fighter][place];
}

bool Preview::ready_picture(uint64_t request, std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) {
    std::lock_guard<std::mutex> lock(impl->mutex);
    // Both numbers must match: after a newer request, 8 over 7, neither is served until the worker
    // has taken 8.
    if (impl->taken != request || impl->request != request || impl->pictures.ready_pixels.empty())
        return false;
    pixels = impl->pictures.ready_pixels;
    width = impl->pictures.ready_width;
    height = impl->pictures.ready_height;
    return true;
}

bool Preview::take_due_picture(int64_t now_ns) {
    std::lock_guard<std::mutex> lock(impl->mutex);
    // Only the front is tested, so a finished later picture waits for the one before it and the
    // order holds.
    if (impl->pictures.queue.empty() || impl->pictures.queue.front().due > now_ns ||
        !impl->pictures.queue.front().done)
        return false;
    take_picture(impl->pictures);
    return true;
}

bool Preview::shown_picture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) {
    std::lock_guard<std::mutex> lock(impl->mutex);
    if (impl->pictures.shown_pixels.empty())
        return false;
    pixels = impl->pictures.shown_pixels;
    width = impl->pictures.shown_width;
    height = impl->pictures.shown_height;
    return true;
}

uint64_t Preview::taken() {
    std::lock_guard<std::mutex> lock(impl->mutex);
    return impl->taken;
}

}  // namespace vf4preview
