#pragma once
// The pictures the documents draw: PNG and BMP files under the image
// folders, and sprites, cells of a sheet that a style sheet declares with
//   @spritesheet name { src: file.png; cell-name: x y w h; ... }
// (pixels of the sheet). Files are read once and kept; one that cannot be
// read draws nothing.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ui/doc/doc.h"

namespace ui {

// Straight-alpha RGBA bytes.
struct picture {
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
};

// False, leaving `out` empty, for a file that is not a PNG or a BMP that
// can be read (BMP: 24 or 32 bits, uncompressed or with bit fields).
bool read_picture(const std::string& path, picture& out);
bool read_png_picture(const std::string& path, picture& out);
bool read_bmp_picture(const std::string& path, picture& out);

class images {
public:
    // Files are looked up in these folders, in order.
    explicit images(std::vector<std::string> folders);
    // Takes the @spritesheet blocks of a style text.
    void declare(std::string_view css);
    // The picture and its cell for an img's src: "sprite:<name>" or a file
    // name (no "..", no absolute path). Null when there is none.
    const picture* find(std::string_view src, box& cell);
    std::size_t sprite_count() const { return sprites_.size(); }

private:
    struct sprite {
        std::string file;
        box cell;
    };
    std::vector<std::string> folders_;
    std::map<std::string, picture, std::less<>> files_;
    std::map<std::string, sprite, std::less<>> sprites_;
    const picture* file(const std::string& name);
};

// Every <img ... sprite="name" ...> also gets src="sprite:name".
std::string sprite_sources(std::string_view markup);

}  // namespace ui
