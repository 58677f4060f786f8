#pragma once
// Pictures out of n2run: captured frames drawn through the renderer into
// PNG files, each written whole through the safe file replacement.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plat/png_file.h"
#include "board/ta/ta.h"
#include "render/renderer.h"

namespace n2run {

using ::write_png;

// Makes the folder (and its parents); false and a message when it cannot.
bool make_folder(const std::string& dir, std::string& error);

// The picture shape, scale and raster of --aspect, --scale and --raster.
struct PictureShape {
    int32_t aspect = 0;
    int32_t scale = 1;
    bool gpu = false;  // --raster gpu: the Vulkan raster (the CPU raster without a device)
};
// Parses --aspect N (0 to 4), --scale N (1 to 8) or --raster cpu|gpu; false
// with a message.
bool parse_shape_option(const char* name, const char* value, PictureShape& shape, std::string& error);
// Sets the renderer's shape, scale and raster choice.
void apply_shape(naomi2::rend::Renderer& r, const PictureShape& shape);

// --pictures DIR: draws every frame a unit delivers into DIR/picture-NNNNNN.png,
// numbered from 1. Keeps a sink installed before it (--dump-frames).
class PictureWriter {
public:
    PictureWriter(std::string dir, PictureShape shape);
    bool install(naomi2::Ta& ta, std::string& error);
    uint32_t written() const { return written_; }
    const std::string& error() const { return error_; }
    const naomi2::rend::Renderer& renderer() const { return *renderer_; }

private:
    std::string dir_;
    std::unique_ptr<naomi2::rend::Renderer> renderer_;
    std::vector<uint8_t> vram_;  // a unit with less than 16 MiB of texture RAM
    uint32_t written_ = 0;
    uint32_t frames_ = 0;  // delivered, pictures and renders to a texture
    std::string error_;
};

// Draws one frame with the renderer's current settings; vram may hold fewer
// than 16 MiB (the rest reads as zeros). blend below 1 draws an in-between
// picture towards the previous frame drawn. False for a render to a
// texture: the renderer drew it into its texture (for the frames after it)
// and its pixels are still the last picture's.
bool draw_frame(naomi2::rend::Renderer& r, const naomi2::Ta::Frame& frame, const uint8_t* vram, size_t vram_size,
                std::vector<uint8_t>& scratch, float blend = 1.0f);

}  // namespace n2run
