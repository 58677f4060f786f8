// Swatch speed: compare_us (one comparison of 256 x 256 textures, the
// slower of the unique pairing and the likeness search; both printed),
// render_set_ms (one set job on an instant preview with frames of the real
// sizes, 640 x 480 and 3200 x 2400 at scale 5, hair and eyes seen from 90
// degrees, no waits), file_write_ms and file_read_ms (32 sets), and
// set_job_s (one set job on the preview's stand-in set, when it is built).
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <mutex>

#include "bench/best_time.h"
#include "ui/cards/swatches.h"

namespace {

using swatches::Frame;
using swatches::Snapshot;
using swatches::TexRecord;

// Times texture comparison, a swatch render job and the swatch file's write and read on generated
// data, then a job on a real board where its files exist. InstantPort takes the preview's place
// inside a Book: set_look picks a ready frame and texture list, ready_frame hands the frame out,
// and pictures records the textures while capture is on. The file part writes 32 sets to a
// temporary folder and reads them back. If the count differs, main returns 1 before printing a
// figure.
TexRecord tex(uint64_t hash, uint32_t side, uint32_t seed, uint32_t changed) {
    std::vector<uint32_t> t(size_t(side) * side);
    for (uint32_t i = 0; i < t.size(); ++i) {
        const uint32_t v = ((i % side) + (i / side) + seed) & 0xFF;
        t[i] = 0xFF000000u | v | v << 8 | v << 16;
    }
    for (uint32_t y = 20; y < 20 + changed && changed; ++y)
        for (uint32_t x = 20; x < 120; ++x) t[y * side + x] = 0xFF0000F0u;
    return {hash, 0x08000000, 0, side, side, std::make_shared<const std::vector<uint32_t>>(std::move(t))};
}

// A preview that answers at once from frames made beforehand.
class InstantPort : public swatches::PreviewPort {
public:
    Frame small, big[4];  // big[0] the job look, big[k] hair or eyes k
    std::vector<TexRecord> body, hair[4];
    int scale = 1;
    naomi2::Vf4Look look;
    // Points into this object's own frames and is null until set_look runs, so ready_frame must
    // not be called before it.
    const Frame* shown = nullptr;
    const std::vector<TexRecord>* textures_now = nullptr;
    bool capture = false;
    Snapshot recorded;
    uint64_t request = 0, pictures_done = 0;

    void start(const std::string&) override {}
    void set_shown(bool) override {}
    bool paused() override { return false; }
    void set_capture(bool on) override { capture = on; }
    void set_scale(int32_t s) override { scale = s; }
    void set_camera(float, float, float) override {}
    uint64_t set_look(int32_t, int32_t, const naomi2::Vf4Look& l) override {
        look = l;
        // One index serves for both hair and eyes: hair 0 with eyes 2 shows big[2]. The textures
        // below follow the hair alone.
        const int k = std::max(l.hair, l.eyes);
        shown = scale == 5 ? &big[k] : &small;
        textures_now = scale == 5 ? &hair[l.hair] : &body;
        return ++request;
    }
    bool ready_frame(uint64_t, Frame& out) override {
        out = *shown;
        return true;
    }
    bool failed() override { return false; }
    std::vector<TexRecord> textures() override {
        std::vector<TexRecord> out;
        for (const auto& [h, r] : recorded) out.push_back(r);
        return out;
    }
    void clear_textures() override { recorded.clear(); }
    uint64_t pictures() override {
        // Keyed by hash, so a texture seen in several pictures is kept once; clear_textures starts
        // a new collection.
        if (capture)
            for (const auto& t : *textures_now) recorded[t.hash] = t;
        return ++pictures_done;
    }
};

swatches::Set sample_set() {
    swatches::Set s;
    // The largest value, 19 * 0x0A0B0C = 0xBED1E4, has no carry between its bytes.
    for (auto& slot : s.slots)
        for (int c = 0; c < 20; ++c) slot[c] = c * 0x0A0B0C;
    for (int list = 0; list < 6; ++list)
        for (int m = 0; m < 2; ++m) {
            // list * 16 + m + 1 gives each mask its own nonzero hash, such as 17 and 18 for list
            // 1.
            naomi2::TexMask mask{uint64_t(list * 16 + m + 1), 256, 256, std::vector<uint8_t>(65536, 0)};
            // 13 does not divide 256, so the column pattern shifts from row to row and the masks
            // are not simple vertical stripes.
            for (size_t i = 0; i < mask.mask.size(); ++i) mask.mask[i] = ((i / 256) % 7 < 3) && (i % 13 < 9);
            s.masks[list].push_back(std::move(mask));
        }
    return s;
}

}  // namespace

// Defined in swatches_job.cpp. Returns seconds, or -1 when the zip is not there and -2 when the
// job stayed idle too long.
double bench_set_job_s(const std::string& roms);

int main() {
    // One comparison each way.
    const TexRecord t = tex(1, 256, 0, 40), twin = tex(4, 256, 99, 0);
    // The three textures share one gradient and differ only in their painted block: 40 rows in t,
    // none in s0 and 10 in s2. The twin has the same size but a shifted gradient, which gives
    // v1_twins a second candidate.
    const Snapshot v1{{1, t}}, s0{{2, tex(2, 256, 0, 0)}}, s2{{3, tex(3, 256, 0, 10)}};
    const Snapshot v1_twins{{1, t}, {4, twin}};
    std::vector<naomi2::TexMask> list;
    const double unique_us = best_us(20, [&] {
        list.clear();
        swatches::compare_texture(t, v1, {&s0, &s2}, list);
    });
    const double likeness_us = best_us(20, [&] {
        list.clear();
        swatches::compare_texture(t, v1_twins, {&s0, &s2}, list);
    });

    // One set job.
    swatches::Book book;
    auto port = std::make_unique<InstantPort>();
    port->small = {std::vector<uint32_t>(640 * 480, 0xFF204060u), 640, 480};
    for (int k = 0; k < 4; ++k) {
        port->big[k] = {std::vector<uint32_t>(3200 * 2400, 0xFF808080u), 3200, 2400};
        // Look 0 stays plain; the others get a 100 x 100 patch brightened by 40 per step. The most
        // is 0x80 + 120 = 248, so the low byte never carries into the next.
        for (uint32_t y = 1000; y < 1100 && k; ++y)
            for (uint32_t x = 1500; x < 1600; ++x) port->big[k].pixels[y * 3200 + x] += uint32_t(k) * 40;
    }
    for (uint64_t i = 0; i < 6; ++i) port->body.push_back(tex(100 + i, 256, uint32_t(i), 0));
    for (int k = 0; k < 4; ++k) {
        // Copies share the pixel buffers through shared_ptr, so only the one extra texture of each
        // list costs memory.
        port->hair[k] = port->body;
        port->hair[k].push_back(tex(200 + uint64_t(k), 256, 7, k ? 30 : 0));
    }
    book.preview = std::move(port);
    // The clock stands at 0 and the second function returns without sleeping, so the figure holds
    // work and no waiting.
    book.clock = {[] { return int64_t(0); }, [](int64_t) {}};
    book.has_hair_eyes = true;
    book.choices = 20;
    const double set_ms = best_us(5, [&] {
                              swatches::Set out;
                              swatches::render_swatch_set(book, 0, 0, out, nullptr);
                          }) / 1000.0;

    // The file, 32 sets.
    const auto dir = std::filesystem::temp_directory_path() / ("qv_bench_swatches_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    swatches::Book writer;
    writer.file_path = (dir / "swatches.txt").string();
    writer.choices = 20;
    const swatches::Set s = sample_set();
    for (int key = 0; key < 32; ++key) writer.sets[key] = s;
    const double write_ms = best_us(5, [&] { swatches::write_swatch_file(writer); }) / 1000.0;
    std::unique_ptr<swatches::Book> owner;
    std::string made_for;
    uint64_t seen = 0;
    const double read_ms = best_us(5, [&] {
                               // Emptied so that no run starts with the name left by the one
                               // before.
                               made_for.clear();
                               swatches::FileRequest q;
                               q.facts = {true, 20, true};
                               q.owner = &owner;
                               q.made_for = &made_for;
                               q.game_path = "bench";
                               q.game_folder = dir.string();
                               q.last_seen = &seen;
                               swatches::read_swatch_file(q);
                           }) / 1000.0;
    const size_t read_sets = owner ? owner->sets.size() : 0;
    // Removed before the count is checked, so a failed run leaves no folder behind either.
    std::filesystem::remove_all(dir);
    if (read_sets != 32) {
        std::fprintf(stderr, "swatches: the file read back %zu sets\n", read_sets);
        return 1;
    }
    std::printf("compare_us=%.1f\ncompare_unique_us=%.1f\ncompare_likeness_us=%.1f\nrender_set_ms=%.2f\n"
                "file_write_ms=%.2f\nfile_read_ms=%.2f\n",
                std::max(unique_us, likeness_us), unique_us, likeness_us, set_ms, write_ms, read_ms);
    // The job below can take long; flushing shows the earlier figures first.
    std::fflush(stdout);
    const double job_s = bench_set_job_s(QV_PREVIEW_ROMS_DIR);
    if (job_s == -1)
        std::printf("set_job_s=none (no stand-in set: build qv_preview_fixture)\n");
    else if (job_s < 0)
        std::printf("set_job_s=none (the job was dropped)\n");
    else
        std::printf("set_job_s=%.1f\n", job_s);
    return 0;
}
