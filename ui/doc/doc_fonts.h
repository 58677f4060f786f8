#pragma once
// FreeType faces with a fallback face for the scripts the first lacks, and a
// cache of rendered glyphs by face, pixel size and code point.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/doc/doc.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace ui {

struct glyph {
    int advance = 0;  // pixels
    int left = 0, top = 0, w = 0, h = 0;
    std::vector<std::uint8_t> cover;
};

struct font_metrics_px {
    int ascent = 0, descent = 0, height = 0, x_height = 0;
};

class fonts {
public:
    ~fonts();
    // Regular and bold faces, then fallbacks; false when no regular face loads.
    bool open(const std::vector<std::string>& regular, const std::vector<std::string>& bold,
              const std::vector<std::string>& fallback);
    font_metrics_px metrics(int size, bool bold);
    int text_width(std::string_view utf8, int size, bool bold);
    // Straight-alpha blend of the text's glyphs at the pen (x, baseline).
    void draw(rgba_image& out, const box& clip, std::string_view utf8, int size, bool bold, int x, int baseline,
              std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
    const glyph& get(char32_t cp, int size, bool bold);
    // The box of the pixels draw() may cover, before any clip.
    box ink_box(std::string_view utf8, int size, bool bold, int x, int baseline);

private:
    FT_Library lib_ = nullptr;
    FT_Face regular_ = nullptr, bold_ = nullptr;
    std::vector<FT_Face> fallback_;
    std::unordered_map<std::uint64_t, glyph> cache_;
    std::unordered_map<int, font_metrics_px> metrics_;
};

// Next code point of UTF-8 text at i (moved past it); U+FFFD for bad bytes.
char32_t next_code_point(std::string_view s, std::size_t& i);

// Straight-alpha "over" of one colour onto the pixel at d.
inline void blend_px(std::uint8_t* d, std::uint8_t r, std::uint8_t g, std::uint8_t b, unsigned a) {
    if (a == 0)
        return;
    if (a == 255 || d[3] == 0) {  // nothing under it shows through
        d[0] = r;
        d[1] = g;
        d[2] = b;
        d[3] = static_cast<std::uint8_t>(a);
        return;
    }
    // Fixed point in place of divisions: this runs for every covered pixel.
    static const std::array<unsigned, 511> recip = [] {
        std::array<unsigned, 511> t{};
        for (unsigned i = 1; i < t.size(); ++i)
            t[i] = (1u << 16) / i;
        return t;
    }();
    unsigned da = ((d[3] * (255 - a) + 128) * 257) >> 16;
    unsigned oa = std::min(a + da, 255u);
    unsigned k = recip[a + da];
    d[0] = static_cast<std::uint8_t>(std::min(((r * a + d[0] * da) * k) >> 16, 255u));
    d[1] = static_cast<std::uint8_t>(std::min(((g * a + d[1] * da) * k) >> 16, 255u));
    d[2] = static_cast<std::uint8_t>(std::min(((b * a + d[2] * da) * k) >> 16, 255u));
    d[3] = static_cast<std::uint8_t>(oa);
}

inline void blend(rgba_image& out, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, unsigned a) {
    if (a == 0 || x < 0 || y < 0 || x >= out.w || y >= out.h)
        return;
    blend_px(&out.px[(static_cast<std::size_t>(y) * out.w + x) * 4], r, g, b, a);
}

// blend_px over n pixels from d with one colour. The result depends only on
// the pixel under it, and a span mostly lies over pixels of one value (a
// cleared image, a shade, a panel): each is worked out once per run of them.
void blend_span(std::uint8_t* d, int n, std::uint8_t r, std::uint8_t g, std::uint8_t b, unsigned a);

}  // namespace ui
