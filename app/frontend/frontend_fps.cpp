// The Show FPS counter (see frontend_fps.h).
#include "app/frontend/frontend_fps.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace frontend {

// The rates come from the difference between the current totals and those at the window's start. A
// start time of -1 means no window yet. Totals that fall below the start open a new window, since
// the unsigned subtraction would wrap; the old rates stay on show meanwhile.
void FpsCounter::add(int64_t now_ns, uint64_t pictures, uint64_t fields) {
    if (start_ns_ < 0 || pictures < start_pictures_ || fields < start_fields_) {
        start_ns_ = now_ns;
        start_pictures_ = pictures;
        start_fields_ = fields;
        return;
    }
    const int64_t span = now_ns - start_ns_;
    // Two calls at the same time would divide by zero below.
    if (span <= 0) return;
    // Until the first whole second the rates so far, so the counter shows at once.
    if (span < 1000000000 && whole_second_) return;
    const double seconds = double(span) / 1e9;
    pictures_rate_ = int(std::lround(double(pictures - start_pictures_) / seconds));
    fields_rate_ = int(std::lround(double(fields - start_fields_) / seconds));
    // The window closes at the time of this call, not at exactly one second, so the division uses
    // the real span: 61 pictures in 1.02 s give 59.8, shown as 60.
    if (span >= 1000000000) {
        whole_second_ = true;
        start_ns_ = now_ns;
        start_pictures_ = pictures;
        start_fields_ = fields;
    }
}

std::string FpsCounter::text() const {
    return "FPS " + std::to_string(pictures_rate_) + " FIELDS " + std::to_string(fields_rate_);
}

namespace {

// 5 x 7 glyphs, a row a byte, the top row first, bit 4 the left column.
struct Glyph {
    char c;
    std::array<uint8_t, 7> rows;
};
constexpr Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}}, {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
};

// Null for a character without a glyph, such as the space; the caller then leaves its cell blank.
const Glyph* glyph(char c) {
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return &g;
    return nullptr;
}

}  // namespace

int draw_corner_text(SDL_Renderer* r, const std::string& text, int x, int y, int dot) {
    if (!r || text.empty()) return 0;
    dot = std::max(dot, 1);
    const int advance = 6 * dot, pad = 2 * dot;
    // The last glyph has no gap after it, hence the one dot taken off: 6 characters at dot 2 give
    // 72 - 2 + 8 = 78 wide and 14 + 8 = 22 high.
    const int w = int(text.size()) * advance - dot + 2 * pad, h = 7 * dot + 2 * pad;
    SDL_BlendMode mode;
    // The blend mode is put back at the end; the draw colour is not, and stays white.
    SDL_GetRenderDrawBlendMode(r, &mode);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 160);
    const SDL_Rect box{x, y, w, h};
    SDL_RenderFillRect(r, &box);
    std::vector<SDL_Rect> dots;
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph* g = glyph(text[i]);
        if (!g) continue;
        // A row of 0x11 sets columns 0 and 4.
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (g->rows[size_t(row)] & (0x10 >> col))
                    dots.push_back({x + pad + int(i) * advance + col * dot, y + pad + row * dot, dot, dot});
    }
    SDL_SetRenderDrawColor(r, 255, 255, 255, 255);
    if (!dots.empty()) SDL_RenderFillRects(r, dots.data(), int(dots.size()));
    SDL_SetRenderDrawBlendMode(r, mode);
    return w;
}

}  // namespace frontend
