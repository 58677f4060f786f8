// PNG files (see png_file.h).
#include "plat/png_file.h"

#include <png.h>

#include <csetjmp>
#include <vector>

#include "base/safe_file.h"

namespace {

void append_bytes(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

void no_flush(png_structp) {}

// libpng reports failures by longjmp; nothing with a destructor lives
// between the setjmp and the calls that may jump.
bool encode_png(const uint32_t* pixels, uint32_t width, uint32_t height, std::vector<uint8_t>& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, append_bytes, no_flush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    // The pixels' bytes are R, G, B, A in memory order: rows as they are.
    for (uint32_t y = 0; y < height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(pixels + size_t(y) * width));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool write_png(const std::string& path, const uint32_t* pixels, uint32_t width, uint32_t height,
               std::string& error, const SaveFileOps& ops) {
    std::vector<uint8_t> bytes;
    if (width == 0 || height == 0 || !encode_png(pixels, width, height, bytes)) {
        error = "cannot encode the picture for " + path;
        return false;
    }
    if (!replace_file(path, bytes.data(), bytes.size(), error, ops)) return false;
    return true;
}

