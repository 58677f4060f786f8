#include "ui/doc/doc_live.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <litehtml/el_space.h>
#include <litehtml/el_text.h>

namespace ui {

namespace {

// litehtml keeps the computed values it lays out from as protected
// members; these read them (and clear the two style lists) without a
// copy of the library.
struct tag_fields : litehtml::html_tag {
    static litehtml::style& style(html_tag& t) { return t.*(&tag_fields::m_style); }
    static litehtml::used_selector::vector& used(html_tag& t) { return t.*(&tag_fields::m_used_styles); }
    static const std::string& tag(const html_tag& t) { return t.*(&tag_fields::m_tag); }
    static void sign(const html_tag& t, std::string& out);
};

// Styling a table again lists it once more among the document's tables,
// which only building reads: the list is kept at the length the build left
// (a private member, reached through an explicit instantiation).
litehtml::elements_vector& tables_of(litehtml::document& d);
template <litehtml::elements_vector litehtml::document::*M>
struct tables_access {
    friend litehtml::elements_vector& tables_of(litehtml::document& d) { return d.*M; }
};
template struct tables_access<&litehtml::document::m_tabular_elements>;

struct text_fields : litehtml::el_text {
    static void sign(const el_text& t, std::string& out);
};

template <class T>
void put(std::string& out, const T& v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

void put_length(std::string& out, const litehtml::css_length& l) {
    put(out, l.is_predefined());
    if (l.is_predefined()) {
        put(out, l.predef());
    } else {
        put(out, l.val());
        put(out, l.units());
    }
}

void put_border(std::string& out, const litehtml::css_border& b) {
    put_length(out, b.width);
    put(out, b.style);  // none and hidden take no room
}

#define QV_F(m) (t.*(&tag_fields::m))
void tag_fields::sign(const html_tag& t, std::string& out) {
    put(out, QV_F(m_display));
    put(out, QV_F(m_el_position));
    put(out, QV_F(m_float));
    put(out, QV_F(m_clear));
    put(out, QV_F(m_vertical_align));
    put(out, QV_F(m_text_align));
    put(out, QV_F(m_white_space));
    put(out, QV_F(m_list_style_type));
    put(out, QV_F(m_list_style_position));
    put(out, QV_F(m_line_height));
    put(out, QV_F(m_lh_predefined));
    put(out, QV_F(m_font));
    put(out, QV_F(m_font_size));
    const litehtml::font_metrics& fm = QV_F(m_font_metrics);
    for (int v : {fm.height, fm.ascent, fm.descent, fm.x_height})
        put(out, v);
    put(out, QV_F(m_overflow));
    put(out, QV_F(m_visibility));
    put(out, QV_F(m_z_index));
    put(out, QV_F(m_box_sizing));
    put(out, QV_F(m_border_collapse));
    for (const litehtml::css_margins* m : {&QV_F(m_css_margins), &QV_F(m_css_padding)})
        for (const litehtml::css_length* l : {&m->left, &m->right, &m->top, &m->bottom})
            put_length(out, *l);
    const litehtml::css_borders& b = QV_F(m_css_borders);
    for (const litehtml::css_border* side : {&b.left, &b.top, &b.right, &b.bottom})
        put_border(out, *side);
    const litehtml::css_offsets& o = QV_F(m_css_offsets);
    for (const litehtml::css_length* l :
         {&QV_F(m_css_width), &QV_F(m_css_height), &QV_F(m_css_min_width), &QV_F(m_css_min_height),
          &QV_F(m_css_max_width), &QV_F(m_css_max_height), &o.left, &o.top, &o.right, &o.bottom,
          &QV_F(m_css_text_indent), &QV_F(m_css_border_spacing_x), &QV_F(m_css_border_spacing_y)})
        put_length(out, *l);
    out += QV_F(m_tag);
    out += '\0';
    put(out, t.get_children_count());
}
#undef QV_F

#define QV_F(m) (t.*(&text_fields::m))
void text_fields::sign(const el_text& t, std::string& out) {
    put(out, QV_F(m_size).width);
    put(out, QV_F(m_size).height);
    put(out, QV_F(m_text_transform));
    put(out, QV_F(m_use_transformed));
    put(out, QV_F(m_draw_spaces));
    out += QV_F(m_transformed_text);
    out += '\0';
}
#undef QV_F

// Everything of the subtree that laying out reads, in order.
void sign_tree(litehtml::element& el, std::string& out) {
    if (auto* t = dynamic_cast<litehtml::html_tag*>(&el))
        tag_fields::sign(*t, out);
    else if (auto* x = dynamic_cast<litehtml::el_text*>(&el))
        text_fields::sign(*x, out);
    else
        out += '?';
    for (std::size_t i = 0, n = el.get_children_count(); i < n; ++i)
        sign_tree(*el.get_child(static_cast<int>(i)), out);
}

// The style lists of every element of the subtree from the sheet, cleared.
// The anonymous boxes of table layout (no tag) keep theirs: the sheet never
// gave them any.
bool clear_styles(litehtml::element& el) {
    if (auto* t = dynamic_cast<litehtml::html_tag*>(&el)) {
        if (!tag_fields::tag(*t).empty()) {
            tag_fields::style(*t).clear();
            tag_fields::used(*t).clear();
        }
    }
    for (std::size_t i = 0, n = el.get_children_count(); i < n; ++i)
        clear_styles(*el.get_child(static_cast<int>(i)));
    return true;
}

bool only_text(const litehtml::element& el) {
    for (std::size_t i = 0, n = el.get_children_count(); i < n; ++i)
        if (!dynamic_cast<const litehtml::el_text*>(el.get_child(static_cast<int>(i)).get()))
            return false;
    return true;
}

// The words the parser makes of a text node, as litehtml splits them: each
// white space on its own, each CJK ideograph on its own, the rest in runs.
// False for what only the parser reads rightly: entities other than the
// three html_escape writes, carriage returns, NULs, broken UTF-8.
bool text_words(std::string_view html, std::vector<std::pair<std::string, bool>>& out) {
    std::string word;
    auto flush = [&] {
        if (!word.empty())
            out.emplace_back(std::move(word), false);
        word.clear();
    };
    for (std::size_t i = 0; i < html.size();) {
        const unsigned char c = static_cast<unsigned char>(html[i]);
        if (c == '&') {
            static constexpr std::pair<std::string_view, char> entities[] = {{"&amp;", '&'}, {"&lt;", '<'},
                                                                              {"&gt;", '>'}};
            bool known = false;
            for (const auto& [name, ch] : entities)
                if (html.substr(i, name.size()) == name) {
                    word += ch;
                    i += name.size();
                    known = true;
                    break;
                }
            if (!known)
                return false;
            continue;
        }
        if (c == '<' || c == '\r' || c == 0)
            return false;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\f') {
            flush();
            out.emplace_back(std::string(1, static_cast<char>(c)), true);
            ++i;
            continue;
        }
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > html.size())
            return false;
        std::uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const unsigned char f = static_cast<unsigned char>(html[i + k]);
            if ((f >> 6) != 2)
                return false;
            cp = cp << 6 | (f & 0x3F);
        }
        const bool ideograph = cp >= 0x4E00 && cp <= 0x9FCC;
        if (ideograph)
            flush();
        word.append(html.substr(i, n));
        if (ideograph)
            flush();
        i += n;
    }
    flush();
    return true;
}

}  // namespace

live_result live_set_classes(litehtml::context& styles, litehtml::element& el, std::string_view classes) {
    if (!dynamic_cast<litehtml::html_tag*>(&el))
        return live_result::build;
    std::string before, after;
    sign_tree(el, before);
    el.set_attr("class", std::string(classes).c_str());
    // As the document was built: the sheet, then the attributes that are
    // styles, then the inline style and the computed values.
    clear_styles(el);
    el.apply_stylesheet(styles.master_css());
    el.parse_attributes();
    litehtml::document::ptr doc = el.get_document();
    const std::size_t tables = doc ? tables_of(*doc).size() : 0;
    // As a build parses them: litehtml's reparse stops at the element
    // itself and keeps the sizes its descendants had, which rules naming
    // an ancestor's class (".outer .inner") may have changed.
    el.parse_styles(false);
    if (doc && tables_of(*doc).size() > tables)
        tables_of(*doc).resize(tables);
    el.init();
    sign_tree(el, after);
    return before == after ? live_result::paint : live_result::build;
}

live_result live_set_text(litehtml::element& el, std::string_view html) {
    const char* tag = el.get_tagName();
    if (!only_text(el) || !tag || !std::strcmp(tag, "pre") || !std::strcmp(tag, "textarea") ||
        !std::strcmp(tag, "listing"))
        return live_result::build;
    std::vector<std::pair<std::string, bool>> words;
    if (!text_words(html, words))
        return live_result::build;
    el.clearRecursive();
    litehtml::document::ptr doc = el.get_document();
    for (auto& [word, space] : words) {
        litehtml::element::ptr w;
        if (space)
            w = std::make_shared<litehtml::el_space>(word.c_str(), doc);
        else
            w = std::make_shared<litehtml::el_text>(word.c_str(), doc);
        el.appendChild(w);
        w->parse_styles(false);
    }
    return live_result::layout;
}

}  // namespace ui
