#include "ui/doc/doc_paint.h"

#include <algorithm>
#include <cctype>

namespace ui {

litehtml::uint_ptr painter::create_font(const litehtml::tchar_t*, int size, int weight, litehtml::font_style,
                                        unsigned int, litehtml::font_metrics* fm) {
    bool bold = weight >= 600;
    font_metrics_px m = fonts_.metrics(size, bold);
    if (fm) {
        fm->ascent = m.ascent;
        fm->descent = m.descent;
        fm->height = m.height;
        fm->x_height = m.x_height;
        fm->draw_spaces = false;
    }
    fonts_made_.push_back({size, bold});
    return fonts_made_.size();  // 0 would read as "no font"
}

int painter::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) {
    if (font == 0 || font > fonts_made_.size())
        return 0;
    const font_rec& f = fonts_made_[font - 1];
    return fonts_.text_width(text, f.size, f.bold);
}

void painter::draw_text(litehtml::uint_ptr, const litehtml::tchar_t* text, litehtml::uint_ptr font,
                        litehtml::web_color color, const litehtml::position& pos) {
    if (!record || font == 0 || font > fonts_made_.size() || color.alpha == 0)
        return;
    const font_rec& f = fonts_made_[font - 1];
    int ascent = fonts_.metrics(f.size, f.bold).ascent;
    paint_op op;
    op.kind = paint_op::text;
    op.bold = f.bold;
    op.r = color.red;
    op.g = color.green;
    op.b = color.blue;
    op.a = color.alpha;
    op.size = f.size;
    op.x = pos.x;
    op.baseline = pos.y + ascent;
    op.area = clip();
    op.utf8 = text;
    const box glyphs = fonts_.ink_box(op.utf8, f.size, f.bold, op.x, op.baseline);
    op.ink = intersect(glyphs, element_clip());
    op.cut = op.ink.w > 0 && op.ink.h > 0 && !(op.ink == glyphs);
    op.bounds = intersect(op.area, glyphs);
    // Kept while it shows within its elements even when off the image, so
    // that what lies outside can be told.
    if (op.ink.w > 0 && op.ink.h > 0)
        record->push_back(std::move(op));
}

box painter::clip() const { return intersect(element_clip(), box{0, 0, image_w, image_h}); }

box painter::element_clip() const {
    box b{-kFar, -kFar, 2 * kFar, 2 * kFar};
    for (const box& c : clips_) {
        int x0 = std::max(b.x, c.x), y0 = std::max(b.y, c.y);
        int x1 = std::min(b.x + b.w, c.x + c.w), y1 = std::min(b.y + b.h, c.y + c.h);
        b = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    return b;
}

void painter::fill(const box& b, const litehtml::web_color& c) {
    if (!record || c.alpha == 0)
        return;
    paint_op op;
    op.kind = paint_op::fill;
    op.r = c.red;
    op.g = c.green;
    op.b = c.blue;
    op.a = c.alpha;
    op.area = intersect(b, clip());
    op.bounds = op.area;
    if (op.area.w > 0 && op.area.h > 0)
        record->push_back(std::move(op));
}

void painter::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t*, litehtml::size& sz) {
    box cell;
    if (pictures && src && pictures->find(src, cell)) {
        sz.width = cell.w;
        sz.height = cell.h;
    } else {
        sz.width = sz.height = 0;
    }
}

void painter::draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg) {
    const litehtml::position& p = bg.clip_box;
    fill({p.x, p.y, p.width, p.height}, bg.color);
    if (bg.image.empty() || !pictures || !record)
        return;
    paint_op op;
    op.kind = paint_op::image;
    op.pic = pictures->find(bg.image, op.cell);
    op.place = {bg.position_x, bg.position_y, bg.image_size.width, bg.image_size.height};
    if (!op.pic || op.place.w <= 0 || op.place.h <= 0)
        return;
    op.area = intersect(intersect(op.place, {p.x, p.y, p.width, p.height}), clip());
    op.bounds = op.area;
    if (op.area.w > 0 && op.area.h > 0)
        record->push_back(std::move(op));
}

void painter::draw_borders(litehtml::uint_ptr, const litehtml::borders& b, const litehtml::position& p, bool) {
    auto on = [](const litehtml::border& e) { return e.width > 0 && e.style != litehtml::border_style_none &&
                                                     e.style != litehtml::border_style_hidden; };
    if (on(b.top))
        fill({p.x, p.y, p.width, b.top.width}, b.top.color);
    if (on(b.bottom))
        fill({p.x, p.y + p.height - b.bottom.width, p.width, b.bottom.width}, b.bottom.color);
    if (on(b.left))
        fill({p.x, p.y + b.top.width, b.left.width, p.height - b.top.width - b.bottom.width}, b.left.color);
    if (on(b.right))
        fill({p.x + p.width - b.right.width, p.y + b.top.width, b.right.width,
              p.height - b.top.width - b.bottom.width},
             b.right.color);
}

void painter::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
    // ASCII only: other scripts keep their letters.
    if (tt == litehtml::text_transform_uppercase)
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    else if (tt == litehtml::text_transform_lowercase)
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

void painter::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) {
    clips_.push_back({pos.x, pos.y, pos.width, pos.height});
}

void painter::del_clip() {
    if (!clips_.empty())
        clips_.pop_back();
}

void painter::get_client_rect(litehtml::position& client) const {
    client.x = client.y = 0;
    client.width = width;
    client.height = height;
}

void painter::get_media_features(litehtml::media_features& media) const {
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = width;
    media.height = media.device_height = height;
    media.color = 8;
    media.color_index = 256;
    media.monochrome = 0;
    media.resolution = 96;
}

}  // namespace ui
