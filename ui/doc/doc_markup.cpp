// The markup helpers and the rewrites that turn RML-like markup into HTML.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "ui/doc/doc.h"

namespace ui {

std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

std::string html_div(std::string_view cls, std::string_view inner) {
    std::string out;
    out.reserve(cls.size() + inner.size() + 19);
    out.append("<div class=\"").append(cls).append("\">").append(inner).append("</div>");
    return out;
}

std::string css_px(double v) {
    double r = std::round(v);  // half away from zero
    constexpr double lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
    if (!(r >= lo))
        r = lo;
    if (r > hi)
        r = hi;
    return std::to_string(static_cast<std::int32_t>(r)) + "px";
}

std::string menu_row_html(int row, int selected, std::string_view extra) {
    std::string out = "class=\"row";
    if (!extra.empty()) {
        out += ' ';
        out += extra;
    }
    if (row == selected)
        out += " selected";
    out += "\" id=\"r" + std::to_string(row) + "\"";
    return out;
}

void set_title_text(document& doc, std::string_view text) { doc.set_inner("title", html_escape(text)); }

namespace {

bool is_hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool is_word(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }

}  // namespace

std::string rewrite_markup(std::string_view t, double scale) {
    std::string out;
    out.reserve(t.size() + t.size() / 8);
    std::size_t i = 0;
    while (i < t.size()) {
        char c = t[i];
        if (t.compare(i, 4, "<rml") == 0 && (i + 4 >= t.size() || !is_word(t[i + 4]))) {
            out += "<html";
            i += 4;
            continue;
        }
        if (t.compare(i, 5, "</rml") == 0) {
            out += "</html";
            i += 5;
            continue;
        }
        // #RRGGBBAA, not part of a longer word.
        if (c == '#' && i + 9 <= t.size() && (i + 9 == t.size() || !is_word(t[i + 9]))) {
            bool hex = true;
            for (std::size_t k = 1; k <= 8; ++k)
                hex = hex && is_hex(t[i + k]);
            if (hex) {
                unsigned v = static_cast<unsigned>(std::strtoul(std::string(t.substr(i + 1, 8)).c_str(), nullptr, 16));
                char buf[64];
                std::snprintf(buf, sizeof buf, "rgba(%u,%u,%u,%.3f)", v >> 24, (v >> 16) & 255, (v >> 8) & 255,
                              (v & 255) / 255.0);
                out += buf;
                i += 9;
                continue;
            }
        }
        // A number followed by "dp", not inside a word.
        if ((std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && i + 1 < t.size() &&
                                                              std::isdigit(static_cast<unsigned char>(t[i + 1])))) &&
            (i == 0 || !(is_word(t[i - 1]) && t[i - 1] != '-') )) {
            std::size_t j = i;
            while (j < t.size() && (std::isdigit(static_cast<unsigned char>(t[j])) || t[j] == '.'))
                ++j;
            if (t.compare(j, 2, "dp") == 0 && (j + 2 >= t.size() || !is_word(t[j + 2]))) {
                bool negative = !out.empty() && out.back() == '-';
                if (negative)
                    out.pop_back();
                double v = std::strtod(std::string(t.substr(i, j - i)).c_str(), nullptr) * scale;
                out += css_px(negative ? -v : v);
                i = j + 2;
                continue;
            }
            out.append(t.substr(i, j - i));
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

std::string strip_css_comments(std::string_view css) {
    std::string out;
    out.reserve(css.size());
    for (std::size_t i = 0; i < css.size();) {
        if (css.compare(i, 2, "/*") == 0) {
            std::size_t end = css.find("*/", i + 2);
            if (end == std::string_view::npos)
                break;
            out += ' ';
            i = end + 2;
            continue;
        }
        out += css[i++];
    }
    return out;
}

std::string strip_style_comments(std::string_view html) {
    std::string lower(html);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string out;
    out.reserve(html.size());
    std::size_t at = 0;
    for (std::size_t open; (open = lower.find("<style", at)) != std::string::npos;) {
        std::size_t body = lower.find('>', open);
        if (body == std::string::npos)
            break;
        ++body;
        std::size_t close = std::min(lower.find("</style", body), html.size());
        out.append(html.substr(at, body - at));
        out += strip_css_comments(html.substr(body, close - body));
        at = close;
    }
    out.append(html.substr(at));
    return out;
}

}  // namespace ui
