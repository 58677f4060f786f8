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
    if (!target || font == 0 || font > fonts_made_.size())
        return;
    const font_rec& f = fonts_made_[font - 1];
    int ascent = fonts_.metrics(f.size, f.bold).ascent;
    fonts_.draw(*target, clip(), text, f.size, f.bold, pos.x, pos.y + ascent, color.red, color.green, color.blue,
                color.alpha);
}

box painter::clip() const {
    box b{0, 0, target ? target->w : 0, target ? target->h : 0};
    for (const box& c : clips_) {
        int x0 = std::max(b.x, c.x), y0 = std::max(b.y, c.y);
        int x1 = std::min(b.x + b.w, c.x + c.w), y1 = std::min(b.y + b.h, c.y + c.h);
        b = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    return b;
}

void painter::fill(const box& b, const litehtml::web_color& c) {
    if (!target || c.alpha == 0)
        return;
    box cl = clip();
    int x0 = std::max(b.x, cl.x), y0 = std::max(b.y, cl.y);
    int x1 = std::min(b.x + b.w, cl.x + cl.w), y1 = std::min(b.y + b.h, cl.y + cl.h);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            blend(*target, x, y, c.red, c.green, c.blue, c.alpha);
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
    if (bg.image.empty() || !pictures || !target)
        return;
    box cell;
    const picture* pic = pictures->find(bg.image, cell);
    const int w = bg.image_size.width, h = bg.image_size.height;
    if (!pic || w <= 0 || h <= 0)
        return;
    // Scaled to the element's box by nearest sample, within the clip.
    box cl = clip();
    int x0 = std::max({bg.position_x, p.x, cl.x}), y0 = std::max({bg.position_y, p.y, cl.y});
    int x1 = std::min({bg.position_x + w, p.x + p.width, cl.x + cl.w});
    int y1 = std::min({bg.position_y + h, p.y + p.height, cl.y + cl.h});
    for (int y = y0; y < y1; ++y) {
        int sy = cell.y + static_cast<int>((static_cast<long>(y - bg.position_y) * cell.h) / h);
        for (int x = x0; x < x1; ++x) {
            int sx = cell.x + static_cast<int>((static_cast<long>(x - bg.position_x) * cell.w) / w);
            const std::uint8_t* s = &pic->px[(static_cast<std::size_t>(sy) * pic->w + sx) * 4];
            blend(*target, x, y, s[0], s[1], s[2], s[3]);
        }
    }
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
