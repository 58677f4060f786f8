// The hidden board as the preview thread sees it: one field at a time,
// snapshots, and the few memory reads and writes the preview makes. The
// real board stands behind it in the program; tests script a fake.
#pragma once

#include "game/looks.h"
#include "ui/preview/preview_camera.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vf4preview {

// The per-version places the preview relies on.
struct Version {
    uint32_t word_a = 0;
    uint32_t stage_word = 0;
    uint32_t boot_offset = 0;
    uint32_t scene_word = 0;  // 0: not written (Virtua Fighter 4)
    int camera_code = -1;     // index of the camera-code site; -1 none
    uint32_t camera_block = 0;
    bool final_tuned = false;
    // The players' selection entries and the byte that indexes them.
    uint32_t select_table = 0, select_index = 0;
};

// The table by serial and media; false for anything without a preview.
bool preview_version(const std::string& serial, bool gdrom, Version& out);

// A texture the renderer kept while the texture option was on: its source
// hash, its two words and its base level (bytes R, G, B, A in memory order).
struct KeptTexture {
    uint64_t hash = 0;
    uint32_t tcw = 0, tsp = 0;
    uint32_t width = 0, height = 0;
    std::shared_ptr<const std::vector<uint32_t>> texels;
};

struct Drawn {
    uint32_t width = 0, height = 0;
    bool in_flight = false;   // the GPU finishes it later, reporting its key
    bool to_texture = false;  // a render into texture memory: no picture
    double build_ms = 0, gpu_ms = 0;
};

class Machine {
public:
    virtual ~Machine() = default;
    // Runs one field with the two input words; frames captured inside it go
    // to the frame sink.
    virtual void run_field(uint32_t p1, uint32_t p2) = 0;
    virtual void set_frame_sink(std::function<void()> sink) = 0;
    // The renderer's picture-done hook (may be called on another thread).
    virtual void set_picture_done(std::function<void(uint64_t key)> hook) = 0;
    virtual void reset() = 0;
    virtual void save(std::vector<uint8_t>& snapshot) = 0;
    virtual bool load(const std::vector<uint8_t>& snapshot) = 0;
    virtual uint32_t scene() = 0;

    virtual std::span<const uint8_t> ram() = 0;
    // Sound, texture and area-10 RAM sizes, in the snapshot's order.
    virtual size_t sound_size() = 0;
    virtual size_t texture_size() = 0;
    virtual const uint8_t* texture() = 0;
    virtual size_t area10_size() = 0;
    virtual const uint8_t* area10() = 0;
    // A write into system RAM with the recompiler's write notice.
    virtual void poke(uint32_t offset, const void* bytes, uint32_t length) = 0;
    // Texture RAM writes stamp their pages; so do area-10 writes.
    virtual void write_texture(uint32_t offset, const uint8_t* bytes, uint32_t length) = 0;
    virtual void write_area10(uint32_t offset, const uint8_t* bytes, uint32_t length) = 0;

    virtual void apply_looks(const naomi2::Vf4Look (&looks)[16]) = 0;
    virtual std::vector<uint8_t> item_list(int fighter, int place) = 0;
    virtual bool position(int player, Vec3& out) = 0;
    virtual float custom_ratio() = 0;

    // The captured frame renders into texture memory (it gives no picture).
    virtual bool frame_to_texture() = 0;
    // Draws the last captured frame at in-between `fraction` with `key`
    // into `pixels`, sized to the picture.
    virtual Drawn draw(float fraction, uint64_t key, std::vector<uint32_t>& pixels) = 0;
    // The renderer's hiding record for the other fighter.
    virtual void hide(bool /*on*/, const CameraView& /*view*/) {}
    // Before every shown field: a wanted render scale (0 keeps it) and the
    // texture option.
    virtual void view_options(int32_t /*scale_request*/, uint8_t /*texture_option*/) {}
    // Before every shown field: the player's 3D renderer (0 CPU, 1 GPU, 2 a
    // graphics card only); a change makes the renderer again.
    virtual void raster_choice(uint8_t /*choice*/) {}
    // Pictures complete on return from draw (for the dump hook).
    virtual void draw_synchronously() {}

    // The kept textures, copied, and forgetting them; any thread.
    virtual std::vector<KeptTexture> kept_textures() { return {}; }
    virtual void forget_kept_textures() {}

    virtual int64_t now_ns() = 0;
    virtual void sleep_until(int64_t ns) = 0;
};

// Makes and loads the hidden board for a game's zip; on failure returns none
// with `error` set.
using MachineMaker = std::function<std::unique_ptr<Machine>(const std::string& zip, Version& version,
                                                             std::string& error)>;

}  // namespace vf4preview
