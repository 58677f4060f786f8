#include "ui/doc/doc_live.h"

#include <algorithm>
#include <cctype>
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

// One piece of inner markup: an open tag, a close tag, or the text between.
struct piece {
    enum kind_t { open, close, words } kind = words;
    std::string_view name;  // of a tag
    std::vector<std::pair<std::string_view, std::string_view>> attrs;
    std::string_view text;
};

bool tag_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':'; }
bool space_char(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// The pieces of markup written the plain way this layer writes it: tags
// with double-quoted attributes, no comments, no self-closed or void tags
// (they nest other than they read), no entity in an attribute. An open tag
// followed by its close gets an empty text between them, so that a text
// that becomes empty pairs off. False for anything else.
bool markup_pieces(std::string_view m, std::vector<piece>& out) {
    static constexpr std::string_view void_tags[] = {"area", "base", "br",    "col",   "embed", "hr",    "img",
                                                     "input", "link", "meta", "param", "source", "track", "wbr"};
    std::size_t i = 0;
    while (i < m.size()) {
        if (m[i] != '<') {
            const std::size_t lt = std::min(m.find('<', i), m.size());
            out.push_back({piece::words, {}, {}, m.substr(i, lt - i)});
            i = lt;
            continue;
        }
        const bool closing = i + 1 < m.size() && m[i + 1] == '/';
        std::size_t n = i + (closing ? 2 : 1), e = n;
        while (e < m.size() && tag_char(m[e]))
            ++e;
        if (e == n || !std::isalpha(static_cast<unsigned char>(m[n])))
            return false;
        piece p;
        p.kind = closing ? piece::close : piece::open;
        p.name = m.substr(n, e - n);
        i = e;
        for (;;) {
            while (i < m.size() && space_char(m[i]))
                ++i;
            if (i >= m.size())
                return false;
            if (m[i] == '>') {
                ++i;
                break;
            }
            if (closing)
                return false;
            const std::size_t a = i;
            while (i < m.size() && tag_char(m[i]))
                ++i;
            if (i == a || i + 1 >= m.size() || m[i] != '=' || m[i + 1] != '"')
                return false;
            const std::size_t v = i + 2, q = m.find('"', v);
            if (q == std::string_view::npos)
                return false;
            const std::string_view value = m.substr(v, q - v);
            if (value.find_first_of("&<>") != std::string_view::npos)
                return false;
            p.attrs.emplace_back(m.substr(a, i - a), value);
            i = q + 1;
        }
        for (std::string_view t : void_tags)
            if (p.name.size() == t.size() && std::equal(t.begin(), t.end(), p.name.begin(), [](char x, char y) {
                    return x == std::tolower(static_cast<unsigned char>(y));
                }))
                return false;
        if (p.kind == piece::close && !out.empty() && out.back().kind == piece::open)
            out.push_back({piece::words, {}, {}, {}});
        out.push_back(std::move(p));
    }
    return true;
}

bool same_name(std::string_view a, const char* b) {
    if (!b || std::strlen(b) != a.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The tagged elements below el in document order (the anonymous boxes of
// table layout are walked through, not listed).
void tagged_below(litehtml::element& el, std::vector<litehtml::element*>& out) {
    for (std::size_t i = 0, n = el.get_children_count(); i < n; ++i) {
        litehtml::element* c = el.get_child(static_cast<int>(i)).get();
        if (auto* t = dynamic_cast<litehtml::html_tag*>(c); t && !tag_fields::tag(*t).empty())
            out.push_back(c);
        tagged_below(*c, out);
    }
}

std::string_view attr_of(const piece& p, std::string_view name) {
    for (const auto& [k, v] : p.attrs)
        if (k == name)
            return v;
    return {};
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

live_result live_set_inner(litehtml::context& styles, litehtml::element& el, std::string_view before,
                           std::string_view after) {
    std::vector<piece> was, now;
    if (!markup_pieces(before, was) || !markup_pieces(after, now) || was.size() != now.size())
        return live_result::build;
    std::vector<litehtml::element*> tags;
    tagged_below(el, tags);
    // Each open tag is an element, in order; the edits are found first and
    // made only when all of them can be.
    std::vector<std::pair<litehtml::element*, std::string_view>> classes, texts;
    std::vector<litehtml::element*> open;  // the elements around each piece
    std::size_t tag = 0;
    for (std::size_t k = 0; k < now.size(); ++k) {
        const piece &a = was[k], &b = now[k];
        if (a.kind != b.kind)
            return live_result::build;
        if (a.kind == piece::words) {
            if (a.text == b.text)
                continue;
            // Only the whole text of an element changes.
            if (open.empty() || k == 0 || was[k - 1].kind != piece::open || k + 1 >= was.size() ||
                was[k + 1].kind != piece::close)
                return live_result::build;
            texts.emplace_back(open.back(), b.text);
            continue;
        }
        if (a.name != b.name)
            return live_result::build;
        if (a.kind == piece::close) {
            if (open.empty() || !same_name(a.name, open.back()->get_tagName()))
                return live_result::build;
            open.pop_back();
            continue;
        }
        if (tag >= tags.size() || a.attrs.size() != b.attrs.size())
            return live_result::build;
        litehtml::element* e = tags[tag++];
        // The element is the one the tag made: its name, its id and class.
        const char* id = e->get_attr("id");
        const char* cls = e->get_attr("class");
        if (!same_name(a.name, e->get_tagName()) || attr_of(a, "id") != std::string_view(id ? id : "") ||
            attr_of(a, "class") != std::string_view(cls ? cls : ""))
            return live_result::build;
        for (std::size_t n = 0; n < a.attrs.size(); ++n) {
            if (a.attrs[n].first != b.attrs[n].first)
                return live_result::build;
            if (a.attrs[n].second == b.attrs[n].second)
                continue;
            if (a.attrs[n].first != "class")
                return live_result::build;
            classes.emplace_back(e, b.attrs[n].second);
        }
        open.push_back(e);
    }
    if (tag != tags.size() || !open.empty())
        return live_result::build;
    live_result r = live_result::paint;
    for (const auto& [e, c] : classes)
        if (live_set_classes(styles, *e, c) == live_result::build)
            return live_result::build;
    for (const auto& [e, t] : texts) {
        if (live_set_text(*e, t) == live_result::build)
            return live_result::build;
        r = live_result::layout;
    }
    return r;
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
