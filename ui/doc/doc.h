#pragma once
// The document layer: RML-like markup and style sheets laid out by litehtml
// and drawn with FreeType into an RGBA buffer that the front end lays over
// the game picture. Elements are found by id; changes (inner markup, classes,
// inline properties) edit the kept markup and lay it out again on next use.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace litehtml {
class element;
}

namespace ui {

struct box {
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    bool operator==(const box&) const = default;
};

// Straight-alpha RGBA bytes, row after row.
struct rgba_image {
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
    // Which picture the menu last composed here; 0 once resized or cleared.
    std::uint64_t composed = 0;
    void resize(int width, int height);
    void clear();
    std::uint8_t alpha(int x, int y) const { return px[(static_cast<std::size_t>(y) * w + x) * 4 + 3]; }
};

class fonts;
struct paint_op;
class images;
enum class live_result;

// The faces: assets/fonts first (ui.ttf, ui-bold.ttf, cjk.ttf), then
// Debian's DejaVu Sans and WenQuanYi Micro Hei. Null when no face loads.
std::shared_ptr<fonts> load_fonts(const std::string& assets_dir);

class document {
public:
    explicit document(std::shared_ptr<fonts> f);
    ~document();
    document(const document&) = delete;
    document& operator=(const document&) = delete;

    // Markup (<rml>, <head>, <body>...) and its style sheet, with dp sizes
    // and #RRGGBBAA colours; false when litehtml cannot build it.
    bool load(std::string_view rml, std::string_view rcss);
    // Pixels of the target and the pixels per dp.
    void set_size(int w, int h, double scale);
    // Where img elements find their pictures; none draws no picture.
    void set_images(std::shared_ptr<images> pictures);
    double scale() const { return scale_; }

    bool set_inner(std::string_view id, std::string_view markup);
    bool set_class(std::string_view id, std::string_view cls, bool on);
    bool has_class(std::string_view id, std::string_view cls) const;
    // An inline style property ("left", "12dp"); an empty value removes it.
    bool set_property(std::string_view id, std::string_view name, std::string_view value);
    // The element's box and everything drawn in it fade together.
    void set_opacity(std::string_view id, float opacity);
    bool exists(std::string_view id) const;

    // The border box: content, padding and borders.
    std::optional<box> element_box(std::string_view id);
    // The border boxes of the element's child elements, in order.
    std::vector<box> child_boxes(std::string_view id);
    // The boxes of the words drawn inside the element, in document order.
    std::vector<box> text_boxes(std::string_view id);
    // The n of the "r<n>" element under a point, or -1.
    int row_at(int x, int y);
    // Laid out again now if anything changed.
    void layout();
    void draw(rgba_image& out);
    // What draw() would paint into an image of w x h, as operations in order.
    void record(std::vector<paint_op>& ops, int w, int h);
    // The kept markup, before the rewrites.
    const std::string& markup() const { return rml_; }
    // Counts every change that can alter the picture.
    std::uint64_t revision() const { return revision_; }
    // Counts the layouts: a change of colours only (a class whose rules
    // move no box) is drawn without one, a change of text with one but
    // without building the document again from its markup.
    std::uint64_t layouts() const { return layouts_; }

private:
    struct impl;
    std::unique_ptr<impl> p_;
    std::shared_ptr<fonts> fonts_;
    std::shared_ptr<images> images_;
    std::string rml_, rcss_, html_;
    std::string css_;  // the style sheet rewritten at css_scale_
    double css_scale_ = -1;
    std::map<std::string, float, std::less<>> opacity_;
    int w_ = 0, h_ = 0;
    double scale_ = 1;
    bool dirty_ = true;   // built again from the markup on next use
    bool reflow_ = false; // edited in place: laid out again on next use
    std::uint64_t revision_ = 0, layouts_ = 0;
    std::shared_ptr<litehtml::element> live_element(std::string_view id);
    void live_changed(live_result r);
};

// Markup rewrites for litehtml: numbers in dp become whole pixels at the
// scale, #RRGGBBAA becomes rgba(), <rml> becomes <html>.
std::string rewrite_markup(std::string_view text, double scale);
// Style text without its comments (one left open runs to the end): litehtml
// loops forever on some comments that are never closed.
std::string strip_css_comments(std::string_view css);
// The same inside every <style> element of HTML.
std::string strip_style_comments(std::string_view html);

// Escapes &, < and > only.
std::string html_escape(std::string_view text);
// <div class="cls">inner</div>; inner is markup, taken as it is.
std::string html_div(std::string_view cls, std::string_view inner);
// Rounded half away from zero, "px" after: 14.25 -> "14px", -0.5 -> "-1px".
std::string css_px(double v);
// class="row[ extra][ selected]" id="r<n>"
std::string menu_row_html(int row, int selected, std::string_view extra);
void set_title_text(document& doc, std::string_view text);

}  // namespace ui
