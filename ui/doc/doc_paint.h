#pragma once
// The litehtml container: fonts, backgrounds and borders recorded as paint
// operations for an image of width x height, with one clip box at a time.
#include <litehtml.h>

#include <vector>

#include "ui/doc/doc_fonts.h"
#include "ui/doc/doc_ops.h"
#include "ui/doc/doc_images.h"

namespace ui {

class painter final : public litehtml::document_container {
public:
    explicit painter(fonts& f) : fonts_(f) {}
    int width = 0, height = 0;
    paint_list* record = nullptr;
    int image_w = 0, image_h = 0;  // of the image recorded for
    images* pictures = nullptr;  // none: img elements draw nothing

    litehtml::uint_ptr create_font(const litehtml::tchar_t* face, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr) override {}
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override;
    void draw_text(litehtml::uint_ptr, const litehtml::tchar_t* text, litehtml::uint_ptr font,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override { return pt * 96 / 72; }
    int get_default_font_size() const override { return 16; }
    const litehtml::tchar_t* get_default_font_name() const override { return "sans-serif"; }
    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker&) override {}
    void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override {}
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t*, litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr, const litehtml::borders& b, const litehtml::position& pos, bool) override;
    void set_caption(const litehtml::tchar_t*) override {}
    void set_base_url(const litehtml::tchar_t*) override {}
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
    void set_cursor(const litehtml::tchar_t*) override {}
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override {
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
        language = "en";
        culture.clear();
    }

private:
    struct font_rec {
        int size;
        bool bold;
    };
    fonts& fonts_;
    std::vector<font_rec> fonts_made_;
    std::vector<box> clips_;
    static constexpr int kFar = 1 << 24;
    // The clips of the elements drawn into, with the image's edge and without.
    box clip() const;
    box element_clip() const;
    void fill(const box& b, const litehtml::web_color& c);
};

}  // namespace ui
