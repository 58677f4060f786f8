/*
 * Holds a page as markup text and as the litehtml tree built from it, and turns it into boxes, row
 * hits and pictures. The text is the master copy: an edit finds its element by id in rml_ and
 * rewrites it there, and set_inner and set_class also try to patch the tree in place. What can't
 * be patched sets dirty_ for a full rebuild, or reflow_ for a new render. That work waits for
 * layout(), which the box queries, row_at and record() call first. Opacity stays outside the
 * markup and is added as fades after the drawing.
 */
#include "ui/doc/doc.h"

#include <algorithm>
#include <cctype>

#include "ui/doc/doc_fonts.h"
#include "ui/doc/doc_ops.h"
#include "ui/doc/doc_images.h"
#include "ui/doc/doc_live.h"
#include "ui/doc/doc_paint.h"
#include "ui/doc/doc_styles.h"

#include <litehtml/el_text.h>

namespace ui {

namespace {

// The few defaults the menus rely on; litehtml ships no master sheet here.
constexpr const char* master_css =
    "html,body,div,p,h1,h2,h3,ul,li,table,tr,td,form,header,footer,section{display:block}"
    "head,style,script,title,link,meta{display:none}"
    "span,b,i,em,strong,img,a{display:inline}"
    "b,strong,h1,h2,h3{font-weight:bold}"
    "table{display:table}tr{display:table-row}td{display:table-cell}"
    "body{margin:0}";

// Also decides which ids live_element may put into a selector. The cast is needed because isalnum
// is undefined for negative char values.
bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; }

struct tag_at {
    std::size_t open = 0, open_end = 0;  // '<' and the '>' after it
    std::string name;
};

// The open tag holding id="<id>".
std::optional<tag_at> find_id(const std::string& s, std::string_view id) {
    // The closing quote is part of the needle, so r1 does not match r10.
    std::string needle = "id=\"" + std::string(id) + "\"";
    for (std::size_t at = s.find(needle); at != std::string::npos; at = s.find(needle, at + 1)) {
        // Whitespace before it is required, or data-id would match as well.
        if (at == 0 || !std::isspace(static_cast<unsigned char>(s[at - 1])))
            continue;
        std::size_t lt = s.rfind('<', at), gt = s.find('>', at);
        // A '>' between the '<' and the match means it was found in the content, not inside a tag.
        if (lt == std::string::npos || gt == std::string::npos || s.find('>', lt) < at)
            continue;
        std::size_t n = lt + 1;
        while (n < s.size() && word_char(s[n]))
            ++n;
        return tag_at{lt, gt, s.substr(lt + 1, n - lt - 1)};
    }
    return std::nullopt;
}

// Where the element's matching close tag starts, or npos.
std::size_t find_close(const std::string& s, const tag_at& t) {
    if (t.open_end > 0 && s[t.open_end - 1] == '/')
        return std::string::npos;
    // Only tags of the same name are counted. For a div holding one inner div, depth goes 1, 2, 1,
    // 0, and the 0 marks the outer close tag.
    int depth = 1;
    std::size_t i = t.open_end + 1;
    while ((i = s.find('<', i)) != std::string::npos) {
        bool closing = i + 1 < s.size() && s[i + 1] == '/';
        std::size_t n = i + (closing ? 2 : 1);
        // The character after the name must end it, or b would match body.
        if (s.compare(n, t.name.size(), t.name) == 0 && !word_char(s[n + t.name.size()])) {
            std::size_t gt = s.find('>', n);
            if (closing && --depth == 0)
                return i;
            if (!closing && gt != std::string::npos && s[gt - 1] != '/')
                ++depth;
        }
        ++i;
    }
    return std::string::npos;
}

// The value range of attribute `name` inside the open tag, if present.
std::optional<std::pair<std::size_t, std::size_t>> attr_range(const std::string& s, const tag_at& t,
                                                              std::string_view name) {
    std::string needle = " " + std::string(name) + "=\"";
    // The search can run on into later tags, so both ends are checked against open_end. The range
    // leaves out the quotes.
    std::size_t at = s.find(needle, t.open);
    if (at == std::string::npos || at > t.open_end)
        return std::nullopt;
    std::size_t start = at + needle.size(), end = s.find('"', start);
    if (end == std::string::npos || end > t.open_end)
        return std::nullopt;
    return std::make_pair(start, end);
}

std::vector<std::string> split_words(std::string_view v) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < v.size()) {
        while (i < v.size() && v[i] == ' ')
            ++i;
        std::size_t j = v.find(' ', i);
        if (j == std::string_view::npos)
            j = v.size();
        if (j > i)
            out.emplace_back(v.substr(i, j - i));
        i = j;
    }
    return out;
}

}  // namespace

void rgba_image::resize(int width, int height) {
    w = std::max(0, width);
    h = std::max(0, height);
    // The cast comes first so that the product is computed in size_t and not in int. assign also
    // zeroes the pixels when the size stays the same.
    px.assign(static_cast<std::size_t>(w) * h * 4, 0);
    composed = 0;
}

void rgba_image::clear() {
    std::fill(px.begin(), px.end(), 0);
    composed = 0;
}

struct document::impl {
    explicit impl(fonts& f) : paint(f) {}
    // litehtml is given a pointer to this as its container, so it has to outlive doc. Members are
    // destroyed in reverse order, so it must stay declared before doc.
    painter paint;
    litehtml::document::ptr doc;
    std::vector<int> rows;  // the n of every "r<n>" id
    // The base rules and this document's style sheet at its scale, parsed
    // once: a change of the markup lays out without parsing them again.
    sheet_rules styles;
    // Whether edits can be made on the laid-out document.
    bool live = false;
};

// The painter is built from *f, so f must not be null and p_ has to be initialised before f is
// moved into fonts_. That order comes from the class declaration, not from this list.
document::document(std::shared_ptr<fonts> f) : p_(std::make_unique<impl>(*f)), fonts_(std::move(f)) {}
document::~document() = default;

bool document::load(std::string_view rml, std::string_view rcss) {
    rml_ = rml;
    rcss_ = rcss;
    // set_size never stores a scale of 0 or less, so -1 matches none and forces the new sheet to
    // be parsed.
    css_scale_ = -1;
    opacity_.clear();
    dirty_ = true;
    layout();
    return p_->doc != nullptr;
}

void document::set_size(int w, int h, double scale) {
    if (w != w_ || h != h_ || scale != scale_)
        dirty_ = true;
    w_ = w;
    h_ = h;
    scale_ = scale > 0 ? scale : 1;
}

void document::set_images(std::shared_ptr<images> pictures) {
    images_ = std::move(pictures);
    p_->paint.pictures = images_.get();
    dirty_ = true;
}

bool document::exists(std::string_view id) const { return find_id(rml_, id).has_value(); }

// Returns false only if the id or its close tag is not found; markup equal to the current content
// returns true and costs no layout.
bool document::set_inner(std::string_view id, std::string_view markup) {
    auto t = find_id(rml_, id);
    if (!t)
        return false;
    std::size_t close = find_close(rml_, *t);
    if (close == std::string::npos)
        return false;
    if (rml_.compare(t->open_end + 1, close - t->open_end - 1, markup) != 0) {
        // The live edit comes before the replace below, because live_set_inner is given the old
        // content still in rml_. If neither branch applies, r stays build and the tree is made
        // anew.
        litehtml::element::ptr el = live_element(id);
        live_result r = live_result::build;
        if (el && markup.find('<') == std::string_view::npos)
            r = live_set_text(*el, rewrite_markup(markup, scale_));
        else if (el && std::count(markup.begin(), markup.end(), '<') ==
                           std::count(rml_.begin() + static_cast<std::ptrdiff_t>(t->open_end) + 1,
                                      rml_.begin() + static_cast<std::ptrdiff_t>(close), '<'))
            // The same number of tags at least: maybe the same markup
            // with other classes or texts.
            r = live_set_inner(*p_->styles.all(), *el,
                               rewrite_markup(std::string_view(rml_).substr(t->open_end + 1, close - t->open_end - 1),
                                              scale_),
                               rewrite_markup(markup, scale_));
        rml_.replace(t->open_end + 1, close - t->open_end - 1, markup);
        live_changed(r);
    }
    return true;
}

bool document::has_class(std::string_view id, std::string_view cls) const {
    auto t = find_id(rml_, id);
    if (!t)
        return false;
    auto r = attr_range(rml_, *t, "class");
    if (!r)
        return false;
    auto words = split_words(std::string_view(rml_).substr(r->first, r->second - r->first));
    return std::find(words.begin(), words.end(), cls) != words.end();
}

bool document::set_class(std::string_view id, std::string_view cls, bool on) {
    auto t = find_id(rml_, id);
    if (!t)
        return false;
    auto r = attr_range(rml_, *t, "class");
    if (!r) {
        if (on) {
            std::size_t at = t->open + 1 + t->name.size();
            rml_.insert(at, " class=\"" + std::string(cls) + "\"");
            litehtml::element::ptr el = live_element(id);
            live_changed(el ? live_set_classes(*p_->styles.all(), *el, cls) : live_result::build);
        }
        return true;
    }
    auto words = split_words(std::string_view(rml_).substr(r->first, r->second - r->first));
    auto it = std::find(words.begin(), words.end(), cls);
    if ((it != words.end()) == on)
        return true;
    if (on)
        words.emplace_back(cls);
    else
        words.erase(it);
    std::string joined;
    for (const std::string& w : words)
        joined += (joined.empty() ? "" : " ") + w;
    rml_.replace(r->first, r->second - r->first, joined);
    litehtml::element::ptr el = live_element(id);
    live_changed(el ? live_set_classes(*p_->styles.all(), *el, joined) : live_result::build);
    return true;
}

// Once the id is found this ends in a full rebuild, even for the same value; an empty value
// removes the property. The style "left:4px; top:2px" with left set to 10px becomes "
// top:2px;left:10px;", as the old declaration is dropped and the new one put last.
bool document::set_property(std::string_view id, std::string_view name, std::string_view value) {
    auto t = find_id(rml_, id);
    if (!t)
        return false;
    std::string style;
    auto r = attr_range(rml_, *t, "style");
    if (r)
        style = rml_.substr(r->first, r->second - r->first);
    std::string kept;
    for (std::size_t i = 0; i < style.size();) {
        std::size_t j = style.find(';', i);
        if (j == std::string::npos)
            j = style.size();
        std::string decl = style.substr(i, j - i);
        std::size_t colon = decl.find(':');
        std::string key = decl.substr(0, colon);
        key.erase(0, key.find_first_not_of(' '));
        // For a blank piece find_last_not_of gives npos, and npos + 1 wraps to 0, so the key ends
        // up empty and the piece is skipped.
        key.erase(key.find_last_not_of(' ') + 1);
        if (!key.empty() && key != name)
            kept += decl + ";";
        i = j + 1;
    }
    if (!value.empty())
        kept += std::string(name) + ":" + std::string(value) + ";";
    if (r)
        rml_.replace(r->first, r->second - r->first, kept);
    else
        rml_.insert(t->open + 1 + t->name.size(), " style=\"" + kept + "\"");
    dirty_ = true;
    return true;
}

// Kept out of the markup, so a change needs no layout, only a new revision. The id is not checked
// here; record() passes over ids it can't find.
void document::set_opacity(std::string_view id, float opacity) {
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    auto it = opacity_.find(id);
    if (it == opacity_.end())
        opacity_.emplace(std::string(id), opacity);
    else
        it->second = opacity;
    ++revision_;
}

litehtml::element::ptr document::live_element(std::string_view id) {
    // With a rebuild pending the tree lags behind rml_, so it is not patched; the rebuild will
    // take in the edit anyway.
    if (dirty_ || !p_->doc || !p_->live || id.empty())
        return nullptr;
    // Found by a selector: an id with other characters could name another
    // element ("a.b" is id a with class b).
    for (char c : id)
        if (!word_char(c))
            return nullptr;
    litehtml::element::ptr el = p_->doc->root()->select_one("#" + std::string(id));
    if (!el || !el->get_attr("id") || id != el->get_attr("id"))
        return nullptr;
    return el;
}

// Turns the outcome of a live edit into the least work: build for the whole tree, layout for a new
// render, anything else for just a new revision.
void document::live_changed(live_result r) {
    if (r == live_result::build)
        dirty_ = true;
    else if (r == live_result::layout)
        reflow_ = true;
    ++revision_;
}

// Does nothing, renders again or builds anew, as the flags ask. After a failed build doc is null,
// so the next call builds again although dirty_ is clear.
void document::layout() {
    if (!dirty_ && p_->doc) {
        if (reflow_) {
            // Edited in place: laid out again, not built again.
            reflow_ = false;
            ++revision_;
            ++layouts_;
            p_->doc->render(std::max(w_, 1));
        }
        return;
    }
    dirty_ = false;
    reflow_ = false;
    ++revision_;
    ++layouts_;
    // The style sheet changes only with the scale: parsed once for it.
    if (css_scale_ != scale_ || !p_->styles.parsed()) {
        // master_css goes first so that the page's own rules win at equal specificity. css_ is
        // kept because the test for sibling rules below reads it even when nothing is parsed this
        // time.
        css_ = std::string(master_css) + strip_css_comments(rewrite_markup(rcss_, scale_));
        p_->styles.parse(css_);
        css_scale_ = scale_;
    }
    html_ = strip_style_comments(rewrite_markup(images_ ? sprite_sources(rml_) : rml_, scale_));
    p_->paint.width = w_;
    p_->paint.height = h_;
    p_->doc = litehtml::document::createFromUTF8(html_.c_str(), &p_->paint, p_->styles.for_markup(html_));
    // In place only what styles the changed subtree alone: no style
    // element of the document's own, no sibling rules in the sheet.
    p_->live = html_.find("<style") == std::string::npos && html_.find("<STYLE") == std::string::npos &&
               css_.find_first_of("+~") == std::string::npos;
    p_->rows.clear();
    if (!p_->doc)
        return;
    p_->doc->render(std::max(w_, 1));
    for (std::size_t at = rml_.find(" id=\"r"); at != std::string::npos; at = rml_.find(" id=\"r", at + 1)) {
        std::size_t i = at + 6, j = i;
        while (j < rml_.size() && std::isdigit(static_cast<unsigned char>(rml_[j])))
            ++j;
        // At most five digits, which keeps stoi within range. r12 gives 12, while row has no digit
        // after the r and r12a does not end at the quote.
        if (j > i && j < rml_.size() && rml_[j] == '"' && j - i < 6)
            p_->rows.push_back(std::stoi(rml_.substr(i, j - i)));
    }
}

namespace {

// get_placement gives the content area only. With content at x 20, 100 wide, and padding 6 and
// border 2 on each side, the box starts at 20 - 6 - 2 = 12 and is 116 wide.
box border_box(const litehtml::element::ptr& el) {
    litehtml::position p = el->get_placement();
    const litehtml::margins pad = el->get_paddings(), bor = el->get_borders();
    return box{p.x - pad.left - bor.left, p.y - pad.top - bor.top, p.width + pad.width() + bor.width(),
               p.height + pad.height() + bor.height()};
}

}  // namespace

std::optional<box> document::element_box(std::string_view id) {
    layout();
    if (!p_->doc || id.empty())
        return std::nullopt;
    litehtml::element::ptr el = p_->doc->root()->select_one("#" + std::string(id));
    if (!el)
        return std::nullopt;
    // Borders and padding belong to the box: a click on a row's padding is
    // on the row, and a panel's frame must fit the window too.
    return border_box(el);
}

std::vector<box> document::child_boxes(std::string_view id) {
    std::vector<box> out;
    layout();
    if (!p_->doc || id.empty())
        return out;
    litehtml::element::ptr el = p_->doc->root()->select_one("#" + std::string(id));
    if (!el)
        return out;
    for (std::size_t i = 0; i < el->get_children_count(); ++i) {
        litehtml::element::ptr c = el->get_child(static_cast<int>(i));
        if (!c->is_white_space() && !dynamic_cast<litehtml::el_text*>(c.get()))
            out.push_back(border_box(c));
    }
    return out;
}

namespace {

// Walks down to the leaves in document order. litehtml makes a separate text element for each
// word, so a box covers one word, without padding.
void collect_words(const litehtml::element::ptr& el, std::vector<box>& out) {
    std::size_t n = el->get_children_count();
    if (n == 0) {
        if (!el->is_white_space() && dynamic_cast<litehtml::el_text*>(el.get()) && el->is_visible()) {
            litehtml::position p = el->get_placement();
            out.push_back(box{p.x, p.y, p.width, p.height});
        }
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
        collect_words(el->get_child(static_cast<int>(i)), out);
}

}  // namespace

std::vector<box> document::text_boxes(std::string_view id) {
    std::vector<box> out;
    layout();
    if (!p_->doc || id.empty())
        return out;
    if (litehtml::element::ptr el = p_->doc->root()->select_one("#" + std::string(id)))
        collect_words(el, out);
    return out;
}

// Where rows overlap, the first in the markup wins; -1 means none was hit. The coordinates are
// those of the laid-out page, after scaling.
int document::row_at(int x, int y) {
    layout();
    for (int n : p_->rows) {
        auto b = element_box("r" + std::to_string(n));
        if (b && b->contains(x, y))
            return n;
    }
    return -1;
}

void document::record(std::vector<paint_op>& ops, int w, int h) {
    layout();
    if (!p_->doc)
        return;
    // The painter clips to the image drawn into; litehtml is given a far
    // larger clip, so that text off the image is still recorded as such.
    p_->paint.image_w = w;
    p_->paint.image_h = h;
    // Points at the caller's list only during the draw and is cleared after it, so no later call
    // writes to a list that is gone.
    p_->paint.record = &ops;
    constexpr int far = 1 << 24;
    litehtml::position clip(-far, -far, 2 * far, 2 * far);
    p_->doc->draw(0, 0, 0, &clip);
    p_->paint.record = nullptr;
    for (const auto& [id, a] : opacity_) {
        if (a >= 1.0f)
            continue;
        auto b = element_box(id);
        if (!b)
            continue;
        paint_op op;
        op.kind = paint_op::fade;
        // Fixed point with 256 as full: 0.5 gives 128, 0.75 gives 192.
        op.k = static_cast<unsigned>(a * 256.0f + 0.5f);
        // Clipped to the image; an element wholly outside leaves an empty area and adds no op.
        op.area = intersect(*b, box{0, 0, w, h});
        op.bounds = op.area;
        if (op.area.w > 0 && op.area.h > 0)
            ops.push_back(std::move(op));
    }
}

void document::draw(rgba_image& out) {
    paint_list ops;
    record(ops, out.w, out.h);
    replay(ops, *fonts_, out, box{0, 0, out.w, out.h});
}

std::shared_ptr<fonts> load_fonts(const std::string& assets_dir) {
    auto f = std::make_shared<fonts>();
    // Stays empty without an assets folder, or the search would go to /fonts/ at the root.
    std::string own = assets_dir.empty() ? "" : assets_dir + "/fonts/";
    const std::string deb = "/usr/share/fonts/truetype/";
    std::vector<std::string> regular{deb + "dejavu/DejaVuSans.ttf"}, bold{deb + "dejavu/DejaVuSans-Bold.ttf"},
        cjk{deb + "wqy/wqy-microhei.ttc"};
    if (!own.empty()) {
        regular.insert(regular.begin(), own + "ui.ttf");
        bold.insert(bold.begin(), own + "ui-bold.ttf");
        cjk.insert(cjk.begin(), own + "cjk.ttf");
    }
    // A null result has to be caught by the caller, since the document constructor dereferences
    // its fonts.
    if (!f->open(regular, bold, cjk))
        return nullptr;
    return f;
}

}  // namespace ui
