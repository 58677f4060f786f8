// n2run's pictures: captured frames drawn and written as PNG files.
#include "tools/n2run/pictures.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "base/safe_file.h"
#include "board/ta/ta_frame_file.h"

namespace n2run {

// Turns captured TA frames into PNG files. PictureWriter puts itself on a Ta's frame sink, so each
// delivered frame passes through draw_frame and then write_png, with the renderer, padding buffer
// and counts kept in the writer. The sink returns nothing, so the first write failure is held in
// error_ for the run loop to poll. The installed sink refers to both the writer and the Ta, so
// both must live as long as frames are delivered.
bool make_folder(const std::string& dir, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The last test of ec keeps the reason is_directory itself gives; only a clean "no" becomes
    // not_a_directory.
    if (!ec && !std::filesystem::is_directory(dir, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) {
        error = "cannot create the folder " + dir + ": " + ec.message();
        return false;
    }
    return true;
}

bool parse_shape_option(const char* name, const char* value, PictureShape& shape, std::string& error) {
    if (std::strcmp(name, "--raster") == 0) {
        const std::string v = value ? value : "";
        if (v != "cpu" && v != "gpu") {
            error = "--raster wants cpu or gpu, not '" + v + "'";
            return false;
        }
        shape.gpu = v == "gpu";
        return true;
    }
    bool aspect = std::strcmp(name, "--aspect") == 0;
    long lo = aspect ? 0 : 1, hi = aspect ? 4 : 8;
    char* end = nullptr;
    errno = 0;
    long v = value ? std::strtol(value, &end, 10) : 0;
    // The order matters: end is still null when value is null, so *end may be read only after that
    // test. "8x" fails on *end, and "9" for --scale fails on the range.
    if (!value || !*value || *end || errno || v < lo || v > hi) {
        error = std::string(name) + " wants a number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                ", not '" + (value ? value : "") + "'";
        return false;
    }
    (aspect ? shape.aspect : shape.scale) = int32_t(v);
    return true;
}

bool draw_frame(naomi2::rend::Renderer& r, const naomi2::Ta::Frame& frame, const uint8_t* vram, size_t vram_size,
                std::vector<uint8_t>& scratch, float blend) {
    if (!vram || vram_size < naomi2::kTaFrameVramBytes) {
        // Assigning zeros afresh for each frame keeps an earlier, larger frame's bytes out of the
        // part the copy does not reach.
        scratch.assign(naomi2::kTaFrameVramBytes, 0);
        if (vram) std::memcpy(scratch.data(), vram, vram_size);
        vram = scratch.data();
    }
    r.blend = blend;
    r.draw_picture(&frame, vram, 0);
    return r.is_rtt == 0;
}

PictureWriter::PictureWriter(std::string dir, PictureShape shape)
    : dir_(std::move(dir)), renderer_(std::make_unique<naomi2::rend::Renderer>()) {
    apply_shape(*renderer_, shape);
}

void apply_shape(naomi2::rend::Renderer& r, const PictureShape& shape) {
    r.aspect = shape.aspect;
    r.scale = shape.scale;
    r.gpu_allowed = shape.gpu;
    r.prefer_sdl_gpu = shape.gpu;
}

bool PictureWriter::install(naomi2::Ta& ta, std::string& error) {
    if (!make_folder(dir_, error)) return false;
    ta.capture = 1;
    // Copied before frame_sink is overwritten, then called first, so an earlier sink still gets
    // every frame, renders to a texture included.
    std::function<void(const naomi2::Ta::Frame&)> before = ta.frame_sink;
    ta.frame_sink = [this, &ta, before](const naomi2::Ta::Frame& frame) {
        if (before) before(frame);
        ++frames_;
        if (!draw_frame(*renderer_, frame, ta.texture_ram, ta.texture_ram ? ta.texture_ram_size : 0, vram_)) {
            std::fprintf(stderr, "n2run: frame %u is a render to a texture: drawn into its texture, no picture\n",
                         frames_);
            return;
        }
        char name[32];
        // The number moves on only after a successful write. With a picture, a texture render and
        // a picture, the files are picture-000001.png and picture-000002.png, while frames_
        // reaches 3.
        std::snprintf(name, sizeof name, "picture-%06u.png", written_ + 1);
        std::string message;
        if (write_png((std::filesystem::path(dir_) / name).string(), renderer_->pixels.data(), renderer_->width,
                      renderer_->height, message))
            ++written_;
        else if (error_.empty())
            error_ = message;
    };
    return true;
}

}  // namespace n2run
