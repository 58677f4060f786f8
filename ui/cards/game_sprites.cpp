// Finding, decoding and cutting the game's card artwork.
#include "ui/cards/game_sprites.h"

#include <algorithm>
#include <cstring>

namespace cards {

namespace {

// Goes from raw image bytes to glyph records in one pass led by cut_game_sprites.
// find_sprite_sheets turns file names into offsets and checks the sizes, and decode_sheet then
// unpacks each sheet without further checks, so that order matters. The name font stays in its own
// sheet and only gets rectangles, while rank and card glyphs are copied into the shared atlas,
// whose cursor moves on with each cut. A missing required file stops everything; a missing
// optional one only leaves its slot empty.
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Decoded alpha comes in steps of 17, so a source alpha of 4 (68) is solid and 3 (51) counts as
// soft edge.
bool solid(std::uint32_t p) { return pixel_alpha(p) >= 65; }

// One connected blob of a rank sheet; cx and cy are the mean of its pixel positions and decide
// which cell it falls in.
struct Component {
    std::vector<std::uint32_t> at;  // y * 256 + x
    double cx = 0, cy = 0;
};

// 8-connected groups of solid pixels, rows from the top, each from the left.
std::vector<Component> components(const std::uint32_t* sheet, int rows) {
    constexpr int w = 256;
    std::vector<std::uint8_t> seen(std::size_t(w) * std::size_t(rows), 0);
    std::vector<Component> out;
    std::vector<std::uint32_t> stack;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t i = std::uint32_t(y * w + x);
            if (seen[i] || !solid(sheet[i]))
                continue;
            Component c;
            seen[i] = 1;
            stack.assign(1, i);
            while (!stack.empty()) {
                const std::uint32_t p = stack.back();
                stack.pop_back();
                c.at.push_back(p);
                const int px = int(p % w), py = int(p / w);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx, ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= rows)
                            continue;
                        const std::uint32_t n = std::uint32_t(ny * w + nx);
                        if (!seen[n] && solid(sheet[n])) {
                            // Marked when pushed, not when popped, so a pixel reached from several
                            // neighbours enters the stack once.
                            seen[n] = 1;
                            stack.push_back(n);
                        }
                    }
            }
            // Specks of one to three pixels are dropped here, so they can neither seed a cell nor
            // stretch a glyph's box.
            if (c.at.size() < 4)
                continue;
            double sx = 0, sy = 0;
            for (std::uint32_t p : c.at)
                sx += p % w, sy += p / w;
            c.cx = sx / double(c.at.size());
            c.cy = sy / double(c.at.size());
            out.push_back(std::move(c));
        }
    return out;
}

}  // namespace

bool find_game_file(const std::uint8_t* image, std::size_t length, const char* name, std::size_t bound,
                    std::size_t& data_at, std::size_t& size) {
    // Counts the terminating zero, so a longer name that merely starts with this one does not
    // match.
    const std::size_t name_len = std::strlen(name) + 1;
    // With at least this many bytes left at every step, both the name compare and the size read
    // stay inside the image.
    if (!image || bound < 128 + name_len)
        return false;
    // length >= bound is tested first because length - bound is unsigned and would wrap to a huge
    // limit.
    for (std::size_t p = 0; length >= bound && p <= length - bound; p += 256) {
        if (std::memcmp(image + p + 128, name, name_len) != 0)
            continue;
        // 64 bits: a huge size must not wrap into a pass.
        const std::uint64_t n = le32(image + p + 12);
        // Data ending exactly at the image's end passes. The first matching name decides: if its
        // data does not fit, no later header is tried.
        if (std::uint64_t(p) + 256 + n > length)
            return false;
        data_at = p + 256;
        size = static_cast<std::size_t>(n);
        return true;
    }
    return false;
}

// Bit i of y goes to bit 2i and bit i of x to bit 2i + 1. For x = 3, y = 1 that gives 1 + 2 + 8 =
// 11.
std::uint32_t twiddled_index(std::uint32_t x, std::uint32_t y) {
    std::uint32_t out = 0;
    for (int i = 0; i < 16; ++i)
        out |= ((y >> i) & 1u) << (2 * i) | ((x >> i) & 1u) << (2 * i + 1);
    return out;
}

// Times 17 spreads 0-15 over 0-255 exactly. 0xF80F has a 15, r 8, g 0, b 15 and becomes
// 0xFFFF0088, with red in the lowest byte.
std::uint32_t argb4444_pixel(std::uint16_t v) {
    const std::uint32_t a = (v >> 12 & 15) * 17, r = (v >> 8 & 15) * 17, g = (v >> 4 & 15) * 17, b = (v & 15) * 17;
    return a << 24 | b << 16 | g << 8 | r;
}

std::vector<std::uint32_t> decode_sheet(const std::uint8_t* image, const SpriteSheet& s) {
    if (s.width <= 0 || s.height <= 0)
        return {};
    const std::uint32_t w = std::uint32_t(s.width), h = std::uint32_t(s.height);
    std::vector<std::uint32_t> out(std::size_t(w) * h, 0);
    const std::uint8_t* data = image + s.offset;
    auto texel = [data](std::size_t i) { return std::uint16_t(data[2 * i] | data[2 * i + 1] << 8); };
    if (!s.vq) {
        const std::uint32_t m = std::min(w, h);
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                // Twiddling only covers a square, so an oblong sheet is a run of m x m squares
                // along its longer side. At 512 x 128, pixel (300, 5) lies in square 2: the index
                // is 2 * 16384 plus the twiddled (44, 5).
                const std::uint32_t q = w > h ? x / m : y / m;
                const std::size_t i = std::size_t(q) * m * m + twiddled_index(x % m, y % m);
                out[std::size_t(h - 1 - y) * w + x] = argb4444_pixel(texel(i));
            }
        return out;
    }
    // A codebook of 256 entries of four texels, then one index per 2 x 2 block.
    const std::uint32_t bw = w / 2, bh = h / 2, m = std::min(bw, bh);
    const std::uint8_t* index = data + 2048;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            // The same split into squares, but counted in blocks. A 256 x 256 sheet has 128 x 128
            // index bytes after the 2048 of the codebook, 0x4800 in all.
            const std::uint32_t bx = x / 2, by = y / 2, q = bw > bh ? bx / m : by / m;
            const std::uint8_t e = index[std::size_t(q) * m * m + twiddled_index(bx % m, by % m)];
            // The four texels of an entry run down before across. Entry 3 at odd x and even y
            // reads texel 3 * 4 + 2 = 14.
            out[std::size_t(h - 1 - y) * w + x] = argb4444_pixel(texel(std::size_t(e) * 4 + (x % 2) * 2 + (y % 2)));
        }
    return out;
}

// Fills a shelf from left to right and opens the next below the tallest glyph so far. After a 30 x
// 40 glyph at (1, 1) the next starts at x = 33, and a new shelf would start at y = 43. The gap
// keeps linear filtering from drawing in a neighbour's pixels.
bool GlyphAtlas::place(int w, int h, int& at_x, int& at_y) {
    if (x + w >= kSize) {
        x = 1;
        shelf_y += shelf_h + 2;
        shelf_h = 0;
    }
    if (shelf_y + h > kSize - 1)
        return false;
    at_x = x, at_y = shelf_y;
    x += w + 2;
    shelf_h = std::max(shelf_h, h);
    return true;
}

// Finds the glyphs by their shapes instead of cutting along the grid, because a stroke may reach
// over a cell's border. Blobs are sorted into cells, the biggest in each becomes its seed, the
// rest join a seed, and each group is copied to the atlas with its soft edge.
void cut_sheet_glyphs(GlyphAtlas& atlas, const std::uint32_t* sheet, int rows, int count, SpriteGlyph* table,
                      float cell_w, float cell_h) {
    constexpr int w = 256;
    // Entries keep this record when their cell has no seed or the atlas has no room, so the table
    // is filled even on an early return.
    const SpriteGlyph empty{-1, 0, 0, 20.48f, 0, 0, 51.2f};
    for (int i = 0; i < count; ++i)
        table[i] = empty;
    // Written as negations so that a NaN size is refused too; cell_h of at least 1 keeps
    // int(cell_h) below from dividing by zero.
    if (rows <= 0 || count <= 0 || !(cell_w > 0) || !(cell_h >= 1))
        return;
    std::vector<Component> parts = components(sheet, rows);
    // Cells of 51.2 on 256 rows give 5 columns and last row 4, so 25 cells; cells of 48 on 128
    // rows give 5 columns and last row 1, so 10.
    const int columns = int(256 / cell_w + 0.5f), last_row = rows / int(cell_h) - 1;
    if (columns <= 0 || last_row < 0)
        return;
    std::vector<int> cell_of(parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The clamp takes in the strip right of the last full column: with cells of 48, a centre
        // at x = 250 would be column 5 and is put in column 4.
        const int col = std::min(columns - 1, int(parts[i].cx / cell_w));
        const int row = std::min(last_row, int(parts[i].cy / cell_h));
        cell_of[i] = col + columns * row;
    }
    // The largest component of each cell is its seed; the first on a tie.
    std::vector<int> seed(std::size_t(count), -1);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const int c = cell_of[i];
        if (c < count && (seed[std::size_t(c)] < 0 || parts[i].at.size() > parts[std::size_t(seed[std::size_t(c)])].at.size()))
            seed[std::size_t(c)] = int(i);
    }
    // Every component joins the nearest seed; the lower cell on a tie.
    std::vector<std::vector<std::size_t>> members(static_cast<std::size_t>(count));
    // Distance to the seed's centre counts here, not the blob's own cell, so a loose part whose
    // centre lies over the border still goes to the nearer glyph.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        int best = -1;
        double best_d = 0;
        for (int c = 0; c < count; ++c) {
            if (seed[std::size_t(c)] < 0)
                continue;
            const Component& s = parts[std::size_t(seed[std::size_t(c)])];
            const double dx = parts[i].cx - s.cx, dy = parts[i].cy - s.cy, d = dx * dx + dy * dy;
            if (best < 0 || d < best_d)
                best = c, best_d = d;
        }
        if (best >= 0)
            members[std::size_t(best)].push_back(i);
    }
    std::vector<std::uint8_t> mask(std::size_t(w) * std::size_t(rows));
    for (int c = 0; c < count; ++c) {
        if (seed[std::size_t(c)] < 0)
            continue;
        int x0 = w, y0 = rows, x1 = -1, y1 = -1;
        std::fill(mask.begin(), mask.end(), 0);
        for (std::size_t i : members[std::size_t(c)])
            for (std::uint32_t p : parts[i].at) {
                const int px = int(p % w), py = int(p / w);
                x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px), y1 = std::max(y1, py);
                // The glyph's own pixels and the soft edge around them.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx, ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= rows)
                            continue;
                        const std::size_t n = std::size_t(ny) * w + std::size_t(nx);
                        // Solid pixels of another blob are left out even when they touch the box,
                        // so a neighbour's strokes don't show up in this glyph.
                        if ((dx == 0 && dy == 0) || !solid(sheet[n]))
                            mask[n] = 1;
                    }
            }
        // Widened by one pixel for the soft edge the mask took in, and held inside the sheet.
        x0 = std::max(0, x0 - 1), y0 = std::max(0, y0 - 1);
        x1 = std::min(w - 1, x1 + 1), y1 = std::min(rows - 1, y1 + 1);
        const int bw = x1 - x0 + 1, bh = y1 - y0 + 1;
        int ax = 0, ay = 0;
        if (!atlas.place(bw, bh, ax, ay))
            continue;
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x) {
                const std::size_t src = std::size_t(y0 + y) * w + std::size_t(x0 + x);
                if (mask[src])
                    atlas.px[std::size_t(ay + y) * GlyphAtlas::kSize + std::size_t(ax + x)] = sheet[src];
            }
        const int row = c / columns;
        // top is measured from the cell's own upper edge: cell 7 is in row 1, so y0 = 60 gives 60
        // - 51.2 = 8.8. It is negative when a glyph reaches above its cell.
        table[c] = {kAtlasSlot, float(ax), float(ay), float(bw), float(bh), float(y0) - float(row) * cell_h, 51.2f};
    }
}

// Shrinks the given rectangle to its bright, opaque pixels, so darker surroundings don't count
// towards the glyph's size, then copies that box whole.
SpriteGlyph cut_card_glyph(GlyphAtlas& atlas, const std::uint32_t* sheet, int x0, int y0, int x1, int y1) {
    constexpr int w = 128;
    x0 = std::clamp(x0, 0, w - 1), x1 = std::clamp(x1, x0, w - 1);
    y0 = std::clamp(y0, 0, w - 1), y1 = std::clamp(y1, y0, w - 1);
    int bx0 = w, by0 = w, bx1 = -1, by1 = -1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const std::uint32_t p = sheet[std::size_t(y) * w + std::size_t(x)];
            const int bright = std::max({int(p & 255), int(p >> 8 & 255), int(p >> 16 & 255)});
            if (pixel_alpha(p) >= 129 && bright >= 161)
                bx0 = std::min(bx0, x), by0 = std::min(by0, y), bx1 = std::max(bx1, x), by1 = std::max(by1, y);
        }
    // Nothing bright enough was found, so the whole clamped rectangle is taken.
    if (bx1 < 0)
        bx0 = x0, by0 = y0, bx1 = x1, by1 = y1;
    const int bw = bx1 - bx0 + 1, bh = by1 - by0 + 1;
    int ax = 0, ay = 0;
    if (!atlas.place(bw, bh, ax, ay))
        return {-1, 0, 0, 6.0f, 0, 0, 15.0f};
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x)
            atlas.px[std::size_t(ay + y) * GlyphAtlas::kSize + std::size_t(ax + x)] =
                sheet[std::size_t(by0 + y) * w + std::size_t(bx0 + x)];
    // The top is chosen so that glyphs of different heights share a bottom edge at 14: a height of
    // 12 gives 2, a height of 15 gives -1.
    return {kAtlasSlot, float(ax), float(ay), float(bw), float(bh), 14.0f - float(bh), 15.0f};
}

bool find_sprite_sheets(const std::uint8_t* image, std::size_t length, std::array<SpriteSheet, kSheetSlots>& out) {
    out = {};
    // Headers are walked while 269 bytes remain (274 for the longest name).
    std::size_t name_at = 0, name_size = 0, game_at = 0, game_size = 0;
    // The minimum sizes are the ends of the last sheets read: 512 * 128 * 2 = 0x20000, and
    // 0x191800 + 0x10000 = 0x1A1800. decode_sheet relies on them.
    if (length < 269 || !find_game_file(image, length, "spr_name.bin", 269, name_at, name_size) ||
        !find_game_file(image, length, "spr_game.bin", 269, game_at, game_size) || name_size < 0x20000 ||
        game_size < 0x1A1800)
        return false;
    out[0] = {name_at, 512, 128, false, 0x20000};
    out[2] = {game_at + 0x188800, 256, 256, true, 0x4800};
    out[3] = {game_at + 0x18D000, 256, 256, true, 0x4800};
    out[4] = {game_at + 0x191800, 256, 128, false, 0x10000};
    // The remaining two sheets are optional; when the file is absent or short the slot keeps width
    // 0 and decodes to no pixels.
    std::size_t at = 0, size = 0;
    if (find_game_file(image, length, "spr_nick_comm.bin", 274, at, size) && size >= 0x6000)
        out[5] = {at + 0x4000, 64, 64, false, 0x2000};
    if (find_game_file(image, length, "spr_card.bin", 269, at, size) && size >= 0x8000)
        out[1] = {at, 128, 128, false, 0x8000};
    return true;
}

namespace {

// Cells are 32 pixels square, 16 to a row, so glyph 17 starts at (32, 32). A cell without solid
// pixels gets zero height but keeps a width of 12.8.
void cut_name_font(const std::vector<std::uint32_t>& sheet, std::array<SpriteGlyph, kNameGlyphs>& font) {
    constexpr int w = 512, h = 128;
    for (int c = 0; c < kNameGlyphs; ++c) {
        const int left = (c % 16) * 32, top = (c / 16) * 32;
        int x0 = w, y0 = h, x1 = -1, y1 = -1;
        for (int y = top; y < top + 32 && y < h; ++y)
            for (int x = left; x < left + 32; ++x)
                if (solid(sheet[std::size_t(y) * w + std::size_t(x)]))
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        font[std::size_t(c)] = x1 < 0 ? SpriteGlyph{0, float(left), float(top), 12.8f, 0, 0, 32}
                                      : SpriteGlyph{0, float(x0), float(y0), float(x1 - x0 + 1), float(y1 - y0 + 1),
                                                    float(y0 - top), 32};
    }
}

struct CardBox {
    int x0, y0, x1, y1;
};
// Entry i is cut into card_font[i], so the order must stay that of kCardLetters.
constexpr CardBox kCardBoxes[kCardGlyphs] = {
    {89, 48, 103, 62}, {105, 48, 118, 62}, {93, 16, 123, 30}, {120, 1, 127, 14}, {41, 32, 87, 46},
    {121, 49, 127, 62}, {114, 66, 117, 78}, {121, 65, 127, 78}, {49, 89, 55, 102}, {57, 89, 63, 102},
    {65, 89, 71, 101}, {73, 81, 79, 94}, {81, 81, 87, 94}, {89, 81, 95, 94}, {97, 81, 103, 94},
};

}  // namespace

bool cut_game_sprites(const std::uint8_t* image, std::size_t length, SpriteCut& out) {
    out = SpriteCut{};
    if (!find_sprite_sheets(image, length, out.sheets))
        return false;
    for (int i = 0; i < kSheetSlots; ++i)
        out.pixels[std::size_t(i)] = decode_sheet(image, out.sheets[std::size_t(i)]);
    cut_name_font(out.pixels[0], out.name_font);
    cut_sheet_glyphs(out.atlas, out.pixels[2].data(), 256, 25, out.rank_tables[0].data(), 51.2f, 51.2f);
    cut_sheet_glyphs(out.atlas, out.pixels[3].data(), 256, 25, out.rank_tables[1].data(), 51.2f, 51.2f);
    // Table 2 fills only its first ten.
    cut_sheet_glyphs(out.atlas, out.pixels[4].data(), 128, 10, out.rank_tables[2].data(), 48.0f, 48.0f);
    // Without the card sheet its pixel vector is empty, and cut_card_glyph would read from it.
    if (out.sheets[1].width > 0) {
        for (int i = 0; i < kCardGlyphs; ++i) {
            const CardBox& b = kCardBoxes[i];
            out.card_font[std::size_t(i)] = cut_card_glyph(out.atlas, out.pixels[1].data(), b.x0, b.y0, b.x1, b.y1);
        }
        out.card_glyphs = true;
    }
    return true;
}

}  // namespace cards
