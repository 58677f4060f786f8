/*
 * Turns UTF-8 text into pixels: text is decoded one code point at a time, FreeType renders each as
 * a coverage bitmap, and the coverage is blended into an RGBA image. open() must succeed first,
 * since measuring and drawing use the regular face without testing it. Width, drawing and ink box
 * advance the pen by the same cached glyph advances, so they agree with each other.
 */
#include "ui/doc/doc_fonts.h"

#include "ui/doc/doc_ops.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace ui {

// The lead byte tells how many bytes follow: 0xE2 gives 2 and keeps its low four bits. i must be
// below s.size(). A bad lead byte, or a sequence cut off by the end of the text, uses up one byte,
// so a caller's loop always moves on.
char32_t next_code_point(std::string_view s, std::size_t& i) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned c = b(i);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return extra == 0 ? c : 0xFFFD;
    }
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) {
            // Stops at the offending byte without consuming it, so a letter right after a broken
            // sequence is still decoded.
            i += k;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    i += extra + 1;
    return cp;
}

fonts::~fonts() {
    // Faces go before the library, because FT_Done_FreeType also destroys the faces it still
    // holds.
    for (FT_Face f : fallback_)
        FT_Done_Face(f);
    if (bold_)
        FT_Done_Face(bold_);
    if (regular_)
        FT_Done_Face(regular_);
    if (lib_)
        FT_Done_FreeType(lib_);
}

namespace {

FT_Face first_face(FT_Library lib, const std::vector<std::string>& paths) {
    for (const std::string& p : paths) {
        FT_Face f = nullptr;
        if (FT_New_Face(lib, p.c_str(), 0, &f) == 0)
            return f;
    }
    return nullptr;
}

}  // namespace

bool fonts::open(const std::vector<std::string>& regular, const std::vector<std::string>& bold,
                 const std::vector<std::string>& fallback) {
    if (!lib_ && FT_Init_FreeType(&lib_) != 0)
        return false;
    regular_ = first_face(lib_, regular);
    bold_ = first_face(lib_, bold);
    // At most one fallback is added per call, the first path that loads. A missing bold or
    // fallback face is no failure: lookups then stay with the regular face.
    if (FT_Face f = first_face(lib_, fallback))
        fallback_.push_back(f);
    return regular_ != nullptr;
}

font_metrics_px fonts::metrics(int size, bool bold) {
    int key = size * 2 + (bold ? 1 : 0);
    if (auto it = metrics_.find(key); it != metrics_.end())
        return it->second;
    FT_Face f = bold && bold_ ? bold_ : regular_;
    FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(std::max(size, 1)));
    font_metrics_px m;
    m.ascent = static_cast<int>(f->size->metrics.ascender >> 6);
    // FreeType's descender is negative and in 1/64 pixel. Shifting before the sign change rounds
    // the depth up: -250 becomes -4, then 4.
    m.descent = static_cast<int>(-(f->size->metrics.descender >> 6));
    m.height = static_cast<int>(f->size->metrics.height >> 6);
    m.x_height = get('x', size, bold).h;
    metrics_[key] = m;
    return m;
}

const glyph& fonts::get(char32_t cp, int size, bool bold) {
    // Bit 0 is the weight, bits 1 to 19 the size, the code point starts at bit 20: 'A' at 16 bold
    // is 0x4100021.
    std::uint64_t key = (static_cast<std::uint64_t>(cp) << 20) | (static_cast<std::uint64_t>(size & 0x7FFFF) << 1) |
                        (bold ? 1 : 0);
    auto it = cache_.find(key);
    if (it != cache_.end())
        return it->second;
    FT_Face f = bold && bold_ ? bold_ : regular_;
    // Glyph index 0 means the face lacks the character. If no fallback has it either, f stays as
    // it was and its missing-glyph shape is drawn.
    if (FT_Get_Char_Index(f, cp) == 0)
        for (FT_Face fb : fallback_)
            if (FT_Get_Char_Index(fb, cp) != 0) {
                f = fb;
                break;
            }
    glyph g;
    FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(std::max(size, 1)));
    if (FT_Load_Char(f, cp, FT_LOAD_RENDER) == 0) {
        FT_GlyphSlot s = f->glyph;
        // Advances come in 1/64 pixel and are rounded to the nearest: 600 gives 9.
        g.advance = static_cast<int>((s->advance.x + 32) >> 6);
        g.left = s->bitmap_left;
        g.top = s->bitmap_top;
        g.w = static_cast<int>(s->bitmap.width);
        g.h = static_cast<int>(s->bitmap.rows);
        g.cover.resize(static_cast<std::size_t>(g.w) * g.h);
        // Copied row by row because the pitch may be wider than the glyph; cover has no padding.
        for (int y = 0; y < g.h; ++y)
            std::copy_n(s->bitmap.buffer + static_cast<std::ptrdiff_t>(y) * s->bitmap.pitch, g.w,
                        g.cover.begin() + static_cast<std::ptrdiff_t>(y) * g.w);
    }
    // A glyph that failed to load is kept too, empty and with no advance, so it is not tried
    // again. References into an unordered_map survive later insertions.
    return cache_.emplace(key, std::move(g)).first->second;
}

int fonts::text_width(std::string_view utf8, int size, bool bold) {
    int w = 0;
    for (std::size_t i = 0; i < utf8.size();)
        w += get(next_code_point(utf8, i), size, bold).advance;
    return w;
}

void fonts::draw(rgba_image& out, const box& clip, std::string_view utf8, int size, bool bold, int x, int baseline,
                 std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    const box inside = intersect(clip, box{0, 0, out.w, out.h});
    for (std::size_t i = 0; i < utf8.size();) {
        const glyph& gl = get(next_code_point(utf8, i), size, bold);
        const int gx = x + gl.left, gy = baseline - gl.top;
        const box shown = intersect(box{gx, gy, gl.w, gl.h}, inside);
        for (int py = shown.y; py < shown.y + shown.h; ++py) {
            // Skips the coverage that the clip cut off: a glyph at -2 clipped at 0 starts with its
            // third column.
            const std::uint8_t* c = &gl.cover[static_cast<std::size_t>(py - gy) * gl.w + (shown.x - gx)];
            std::uint8_t* d = &out.px[(static_cast<std::size_t>(py) * out.w + shown.x) * 4];
            for (int k = 0; k < shown.w; ++k)
                if (c[k] != 0)
                    blend_px(d + 4 * k, r, g, b, c[k] * a / 255u);
        }
        x += gl.advance;
    }
}

box fonts::ink_box(std::string_view utf8, int size, bool bold, int x, int baseline) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    for (std::size_t i = 0; i < utf8.size();) {
        const glyph& gl = get(next_code_point(utf8, i), size, bold);
        // Blank glyphs such as a space move the pen but do not widen the box.
        if (gl.w > 0 && gl.h > 0) {
            const int gx = x + gl.left, gy = baseline - gl.top;
            x0 = any ? std::min(x0, gx) : gx;
            y0 = any ? std::min(y0, gy) : gy;
            x1 = any ? std::max(x1, gx + gl.w) : gx + gl.w;
            y1 = any ? std::max(y1, gy + gl.h) : gy + gl.h;
            any = true;
        }
        x += gl.advance;
    }
    return any ? box{x0, y0, x1 - x0, y1 - y0} : box{};
}

void blend_span(std::uint8_t* d, int n, std::uint8_t r, std::uint8_t g, std::uint8_t b, unsigned a) {
    if (a == 0 || n <= 0)
        return;
    const std::uint8_t colour[4] = {r, g, b, static_cast<std::uint8_t>(a)};
    std::uint32_t in = 0, out = 0;
    std::memcpy(&out, colour, 4);
    if (a == 255) {
        for (int i = 0; i < n; ++i)
            std::memcpy(d + 4 * i, &out, 4);
        return;
    }
    // in and out remember the last pixel value seen and its blended result; until the first pixel
    // is done they hold nothing usable.
    bool known = false;
    for (int i = 0; i < n;) {
        std::uint32_t v;
        std::memcpy(&v, d + 4 * i, 4);
        if (!known || v != in) {
            std::uint8_t t[4];
            std::memcpy(t, &v, 4);
            blend_px(t, r, g, b, a);
            in = v;
            std::memcpy(&out, t, 4);
            known = true;
        }
        std::memcpy(d + 4 * i, &out, 4);
        ++i;
#ifdef __SSE2__
        // The run goes on four pixels at a time.
        const __m128i run_in = _mm_set1_epi32(static_cast<int>(in)), run_out = _mm_set1_epi32(static_cast<int>(out));
        // With ten equal pixels, the first is blended, two groups of four are stored here, and the
        // last reuses the result above.
        while (i + 4 <= n) {
            __m128i* q = reinterpret_cast<__m128i*>(d + 4 * i);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_loadu_si128(q), run_in)) != 0xFFFF)
                break;
            _mm_storeu_si128(q, run_out);
            i += 4;
        }
#endif
    }
}

}  // namespace ui
