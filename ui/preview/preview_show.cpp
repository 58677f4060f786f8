// Showing the fight: pacing at the field rate, the camera written into the
// game each field, and the frame sink that queues timed pictures.
#include "ui/preview/preview_impl.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vf4preview {

namespace {

// A show loop that falls more than 100 ms behind its schedule gives up the debt and starts again
// from the present moment.
constexpr int64_t kCatchUpNs = 100000000;

// Read once, at the first call, and added to the yaw before each shown field. An unset variable or
// text that is not a number gives 0, which turns the spin off.
float spin_rate() {
    static const float rate = [] {
        const char* v = std::getenv("VF4PREVIEW_SPIN");
        return v ? static_cast<float>(std::atof(v)) : 0.0f;
    }();
    return rate;
}

// VF4PREVIEW_DUMP: a folder every shown picture is also written into.
const char* dump_folder() {
    static const char* folder = std::getenv("VF4PREVIEW_DUMP");
    return folder;
}

// Numbers the files over the whole run, so a later picture does not overwrite an earlier one.
std::atomic<uint32_t> dump_count{0};

// Writes a binary PPM. Each pixel's lowest byte goes out first and the top byte is dropped, so
// 0xFF112233 becomes 33 22 11. A file that cannot be opened is skipped silently.
void dump_picture(const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height, int i, int n) {
    char path[4096];
    std::snprintf(path, sizeof path, "%s/p%06u_%dof%d.ppm", dump_folder(), dump_count.fetch_add(1), i, n);
    std::FILE* f = std::fopen(path, "wb");
    if (!f)
        return;
    std::fprintf(f, "P6\n%d %d\n255\n", int(width), int(height));
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t{width} * height * 3);
    // Both bounds matter: a buffer shorter than width times height gives a short file instead of a
    // read past its end.
    for (size_t k = 0; k < size_t{width} * height && k < pixels.size(); ++k) {
        const uint32_t px = pixels[k];
        rgb.insert(rgb.end(), {uint8_t(px), uint8_t(px >> 8), uint8_t(px >> 16)});
    }
    std::fwrite(rgb.data(), 1, rgb.size(), f);
    std::fclose(f);
}

double seconds_since(int64_t from, int64_t to) { return double(to - from) / 1e9; }

bool hiding() {
    static const bool on = std::getenv("VF4PREVIEW_NOHIDE") == nullptr;
    return on;
}

}  // namespace

// Has to run before the field it is meant for, because the view is worked out from the fighters'
// present positions and then written into the machine's memory.
void Preview::Impl::aim_camera() {
    CameraInput in;
    // One unreadable position is enough to clear the flag, and a failure on the first leaves the
    // second unread.
    in.positions_ok = machine->position(0, in.p0) && machine->position(1, in.p1);
    in.yaw = yaw.load();
    in.distance = distance.load();
    in.height = height.load();
    in.aim = aim.load();
    in.shape = shape.load();
    in.custom_ratio = machine->custom_ratio();
    in.final_tuned = version.final_tuned;
    const CameraView v = camera_view(in);
    // Kept for frame_sink, which stamps it on each picture it queues.
    visible_fraction.exchange(v.visible_fraction);
    machine->hide(hiding(), v);
    // Offset 0 counts as a real place here and only a negative one means no patch, while the
    // camera block below uses 0 for none.
    if (version.camera_code >= 0) {
        const std::span<const uint8_t> ram = machine->ram();
        patch_camera_code(ram.data(), ram.size(), version.camera_code,
                          [&](uint32_t off, uint16_t word) { machine->poke(off, &word, 2); });
    }
    if (version.camera_block) {
        float block[12];
        camera_block(v, block);
        // The poke writes only what differs, so the notice follows changes.
        machine->poke(version.camera_block, block, sizeof block);
        // The block above covers bytes 0 to 47; the field of view lies beyond it and is written
        // twice, at 76 and 84.
        machine->poke(version.camera_block + 76, &v.fov, 4);
        machine->poke(version.camera_block + 84, &v.fov, 4);
    }
}

// Runs the fight until a stop or a newer request, and returns which it was. The machine must
// already stand at the ready snapshot's state with field_count to match, since that count is where
// every restart returns to.
Preview::Impl::Way Preview::Impl::show() {
    drawing = 1;
    const uint32_t f0 = field_count;
    // With f0 at 1000, frame_sink drops everything below field 1006, and the loop runs unpaced
    // until the count has passed 1006.
    first_drawn_field = f0 + 6;
    int64_t t = machine->now_ns();
    // The test line's counts: fields and their time since the last line.
    int64_t line_from = t, field_ns = 0;
    uint32_t fields = 0;
    draw_seconds = gpu_ms = build_ms = 0;
    for (;;) {
        {
            // Held for the checks only, because frame_sink locks the same mutex.
            std::unique_lock<std::mutex> lock(mutex);
            if (idle && !stop && request == taken) {
                // What the last fields queued before the thread saw the
                // flag goes too: nobody looks.
                vf4preview::drop_done_pictures(pictures);
                pictures.pixel_pool.clear();
                ++idle_waits;
                wake.wait(lock, [this] { return !idle || request != taken || stop; });
                // Time spent asleep is not owed as fields, so the schedule restarts here.
                t = machine->now_ns();
            }
            if (stop)
                return Way::kStop;
            if (request != taken) {
                // With drawing off, frame_sink returns at once while the next request is worked
                // on.
                drawing = 0;
                return Way::kShown;
            }
        }
        const uint32_t scene = machine->scene();
        if (version.word_a && scene == 9) {
            const uint32_t sixty = 60;
            machine->poke(version.word_a, &sixty, 4);
        }
        // The fight has ended or been left, so it starts over from Ready with the same field
        // numbers, and the first six fields go undrawn again.
        if (scene != 9) {
            load(ready_snapshot);
            field_count = f0;
            first_drawn_field = f0 + 6;
        }
        // Looks, stage and camera are written after a possible reload, which would otherwise put
        // the snapshot's old memory over them.
        apply_looks();
        write_stage();
        if (const float r = spin_rate(); r != 0)
            yaw.exchange(yaw.load() + r);
        aim_camera();
        machine->view_options(scale_request.load(), texture_option.load());
        // A negative value leaves the machine's raster choice alone.
        if (const int32_t r = raster.load(); r >= 0)
            machine->raster_choice(uint8_t(r));
        // This is the planned time, not the measured one; frame_sink derives the due time of each
        // picture from it, so jitter in the loop does not reach the pictures.
        field_start = t;
        const int64_t before = machine->now_ns();
        run_field(0);
        if (test_log) {
            const int64_t after = machine->now_ns();
            field_ns += after - before;
            ++fields;
            if (seconds_since(line_from, after) >= 2.0) {
                const double secs = seconds_since(line_from, after);
                std::fprintf(stderr,
                             "(test) preview: %.1f fields a second, %.1f ms a field, drawing %.1f (build %.1f, gpu "
                             "%.1f)\n",
                             fields / secs, double(field_ns) / 1e6 / fields, draw_seconds * 1e3 / fields,
                             build_ms / fields, gpu_ms / fields);
                line_from = after;
                field_ns = 0;
                fields = 0;
                draw_seconds = gpu_ms = build_ms = 0;
            }
        }
        // The undrawn fields run as fast as they can, and the schedule follows the clock until
        // they are over.
        if (field_count <= first_drawn_field) {
            t = machine->now_ns();
            continue;
        }
        // Adding to the planned time keeps small oversleeps from piling up.
        t += kFieldNs;
        machine->sleep_until(t);
        // At 60 ms late the plan stands and the next fields run without sleeping until they have
        // caught up; at 150 ms late the plan moves to now.
        if (machine->now_ns() - t > kCatchUpNs)
            t = machine->now_ns();
    }
}

void Preview::Impl::frame_sink() {
    if (!drawing || machine->scene() != 9 || field_count < first_drawn_field)
        return;
    const bool to_texture = machine->frame_to_texture();
    const int n = pictures_for_frame(drawn_run, first_drawn_field, to_texture, drawn_field, field_count,
                                     pictures_per_field.load());
    std::vector<uint32_t> buffer;
    {
        // The lock covers taking the buffer but not the drawing, so other users of the queue do
        // not wait for a draw.
        std::lock_guard<std::mutex> lock(mutex);
        buffer = spare_pixels(pictures, 0);
    }
    for (int i = 1; i <= n; ++i) {
        // Three pictures get 1/3, 2/3 and exactly 1; the last is set outright so rounding cannot
        // leave it short of the whole frame.
        const float fraction = i == n ? 1.0f : static_cast<float>(i) / static_cast<float>(n);
        const uint64_t key = next_key++;
        const int64_t drawn_from = machine->now_ns();
        const Drawn d = machine->draw(fraction, key, buffer);
        draw_seconds += seconds_since(drawn_from, machine->now_ns());
        gpu_ms += d.gpu_ms;
        build_ms += d.build_ms;
        // A frame drawn to a texture yields no picture to queue, so one draw is enough.
        if (to_texture || d.to_texture)
            break;
        if (dump_folder())
            dump_picture(buffer, d.width, d.height, i, n);
        Picture pic;
        pic.width = d.width;
        pic.height = d.height;
        pic.due = picture_due(field_start, i, n);
        pic.key = key;
        pic.fraction = visible_fraction.load();
        std::lock_guard<std::mutex> lock(mutex);
        pic.pixels = std::move(buffer);
        // The pixels have just moved into the picture, so the next pass needs another buffer,
        // asked for at the same size.
        buffer = spare_pixels(pictures, pic.pixels.size());
        pic.request = taken;
        pic.capture = i == n && pictures.ready_pixels.empty();
        queue_picture(pictures, std::move(pic), d.in_flight, taken, owner->state);
    }
    // Recorded even when nothing was queued; the next frame's picture count is worked out from
    // both values.
    drawn_field = static_cast<int32_t>(field_count);
    drawn_run = static_cast<int32_t>(first_drawn_field);
}

}  // namespace vf4preview
