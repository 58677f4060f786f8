#pragma once
// FreeType faces with a fallback face for the scripts the first lacks, and a
// cache of rendered glyphs by face, pixel size and code point.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/doc.h"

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

private:
    FT_Library lib_ = nullptr;
    FT_Face regular_ = nullptr, bold_ = nullptr;
    std::vector<FT_Face> fallback_;
    std::unordered_map<std::uint64_t, glyph> cache_;
};

// Next code point of UTF-8 text at i (moved past it); U+FFFD for bad bytes.
char32_t next_code_point(std::string_view s, std::size_t& i);

void blend(rgba_image& out, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, unsigned a);

}  // namespace ui
