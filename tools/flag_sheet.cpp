// flag_sheet SPRITES FLAGS_DIR OUT: packs the flag sheet that SPRITES
// declares. Each cell "flag-xx" gets FLAGS_DIR/xx.png scaled to it by box
// filter; a code without a picture gets a neutral plate. Run by the build.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plat/png_file.h"
#include "ui/doc/doc_images.h"

namespace {

// The target rectangle in sheet pixels, and the letters that name the picture file.
struct cell {
    std::string code;
    int x, y, w, h;
};

// The cells of the sheet, from lines "flag-xx: X px Y px W px H px;".
std::vector<cell> read_cells(const std::string& text) {
    std::vector<cell> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::size_t at = line.find("flag-");
        cell c{};
        // Two letters and the terminator, matching the %2[a-z] below; widen both together.
        char code[3] = {};
        // Five conversions mean the code and all four numbers were read. A line that breaks off
        // before the height gives 4 and is skipped without a message.
        if (at != std::string::npos &&
            std::sscanf(line.c_str() + at, "flag-%2[a-z]: %dpx %dpx %dpx %dpx", code, &c.x, &c.y, &c.w, &c.h) == 5) {
            c.code = code;
            out.push_back(c);
        }
    }
    return out;
}

void plate(std::vector<std::uint32_t>& sheet, int sw, const cell& c) {
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            // The border is two pixels wide, so a cell under five pixels in either direction is
            // all border.
            bool edge = x < 2 || y < 2 || x >= c.w - 2 || y >= c.h - 2;
            sheet[static_cast<std::size_t>(c.y + y) * sw + c.x + x] = edge ? 0xFF8A8A8Au : 0xFFC8C8C8u;
        }
}

void scaled(std::vector<std::uint32_t>& sheet, int sw, const cell& c, const ui::picture& p) {
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            // Output pixel x averages source columns x0 up to but not including x1: from 320 to 64
            // wide, x = 3 covers 15 to 19. When enlarging, both ends can fall on the same column,
            // so x1 is raised to keep at least one.
            int x0 = x * p.w / c.w, x1 = std::max(x0 + 1, (x + 1) * p.w / c.w);
            int y0 = y * p.h / c.h, y1 = std::max(y0 + 1, (y + 1) * p.h / c.h);
            std::uint64_t sum[4] = {};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const std::uint8_t* s = &p.px[(static_cast<std::size_t>(sy) * p.w + sx) * 4];
                    // Colour weighted by alpha: clear edges keep no dark fringe.
                    for (int k = 0; k < 3; ++k)
                        sum[k] += std::uint64_t(s[k]) * s[3];
                    sum[3] += s[3];
                }
            std::uint32_t n = static_cast<std::uint32_t>((x1 - x0) * (y1 - y0)), v = 0;
            // Dividing by the alpha sum undoes the weighting: one opaque red and one clear pixel
            // give full red. A box with no alpha stays 0, which also avoids a division by zero.
            if (sum[3] > 0)
                for (int k = 0; k < 3; ++k)
                    v |= static_cast<std::uint32_t>(sum[k] / sum[3]) << (8 * k);
            // Alpha is averaged over the whole box, clear pixels included, so the same pair gives
            // 255 / 2 = 127.
            v |= static_cast<std::uint32_t>(sum[3] / n) << 24;
            sheet[static_cast<std::size_t>(c.y + y) * sw + c.x + x] = v;
        }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: flag_sheet SPRITES FLAGS_DIR OUT\n");
        return 2;
    }
    std::ifstream f(argv[1]);
    std::stringstream text;
    // A file that cannot be opened leaves the text empty and so ends in the "no flag cells" error
    // below.
    text << f.rdbuf();
    std::vector<cell> cells = read_cells(text.str());
    if (cells.empty()) {
        std::fprintf(stderr, "flag_sheet: no flag cells in %s\n", argv[1]);
        return 1;
    }
    // The sheet is just large enough for the furthest right and bottom edges, so plate and scaled
    // stay inside it without clipping.
    int w = 0, h = 0;
    for (const cell& c : cells) {
        w = std::max(w, c.x + c.w);
        h = std::max(h, c.y + c.h);
    }
    // Zero is fully transparent, which is what gaps between cells keep.
    std::vector<std::uint32_t> sheet(static_cast<std::size_t>(w) * h, 0);
    int missing = 0;
    for (const cell& c : cells) {
        ui::picture p;
        if (ui::read_png_picture(std::string(argv[2]) + "/" + c.code + ".png", p)) {
            scaled(sheet, w, c, p);
        } else {
            plate(sheet, w, c);
            ++missing;
        }
    }
    std::string error;
    if (!write_png(argv[3], sheet.data(), static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), error)) {
        std::fprintf(stderr, "flag_sheet: %s\n", error.c_str());
        return 1;
    }
    // A missing picture does not fail the build: its plate stands in, and a message comes only
    // when not one picture was found.
    if (missing == static_cast<int>(cells.size()))
        std::fprintf(stderr, "flag_sheet: no flags in %s (iso-flags-png-320x240): plates only\n", argv[2]);
    return 0;
}
