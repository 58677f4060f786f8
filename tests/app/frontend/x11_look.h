#pragma once
// What a player sees of the menus in the stage's window, judged from the
// documents' paint operations and the X server's own pixels: every text
// inside the window, uncut, over no other text and at a contrast of at
// least 4.5:1 (WCAG's formula) against the pixels under it; no overlay
// piece over the open page; the page's panel centred in the window.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/frontend/x11_stage.h"
#include "ui/doc/doc_ops.h"

namespace x11test {

inline double channel(double v) {
    v /= 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
inline double luminance(const double c[3]) {
    return 0.2126 * channel(c[0]) + 0.7152 * channel(c[1]) + 0.0722 * channel(c[2]);
}
inline double contrast(const double a[3], const double b[3]) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline bool inside(const ui::box& in, const ui::box& b) {
    return b.x >= in.x && b.y >= in.y && b.x + b.w <= in.x + in.w && b.y + b.h <= in.y + in.h;
}
inline bool meets(const ui::box& a, const ui::box& b) {
    return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
           b.y < a.y + a.h;
}
inline ui::box shrunk(const ui::box& b, int by) {
    return {b.x + by, b.y + by, std::max(0, b.w - 2 * by), std::max(0, b.h - 2 * by)};
}
inline std::string text_of(const ui::box& b) {
    char s[64];
    std::snprintf(s, sizeof s, "%d,%d %dx%d", b.x, b.y, b.w, b.h);
    return s;
}

struct Judged {
    std::vector<std::string> faults;
};

// The mean of the pixels under a text's box, its glyphs left out: the
// pixels nearer the text's colour than the box's mean are the glyphs'.
inline void under_text(const XServer& xs, const WindowPlace& at, const ui::box& b, const double text[3],
                       double out[3]) {
    std::vector<std::array<double, 3>> px;
    for (int y = b.y; y < b.y + b.h; ++y)
        for (int x = b.x; x < b.x + b.w; ++x) {
            const int sx = at.x + x, sy = at.y + y;
            if (sx < 0 || sy < 0 || sx >= xs.width() || sy >= xs.height())
                continue;
            std::uint8_t c[3];
            xs.pixel(sx, sy, c);
            px.push_back({double(c[0]), double(c[1]), double(c[2])});
        }
    double mean[3] = {0, 0, 0};
    for (const auto& p : px)
        for (int k = 0; k < 3; ++k)
            mean[k] += p[k] / double(px.size());
    double rest[3] = {0, 0, 0};
    std::size_t n = 0;
    auto d2 = [](const std::array<double, 3>& p, const double* q) {
        return (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]);
    };
    for (const auto& p : px)
        if (d2(p, mean) <= d2(p, text)) {
            for (int k = 0; k < 3; ++k)
                rest[k] += p[k];
            ++n;
        }
    for (int k = 0; k < 3; ++k)
        out[k] = px.empty() ? std::nan("") : n ? rest[k] / double(n) : mean[k];
}

struct Layers {
    ui::paint_list page, overlay;
    // The open page's panel where it has one (the pause menu's).
    std::optional<ui::box> panel;
    // The overlay's pieces that stand in the middle, as shown.
    std::vector<std::pair<std::string, ui::box>> middle;
};

inline void judge(const Layers& l, int w, int h, const XServer& xs, const WindowPlace& at, Judged& out) {
    const ui::box window{0, 0, w, h};
    auto fault = [&out](std::string s) {
        if (std::find(out.faults.begin(), out.faults.end(), s) == out.faults.end())
            out.faults.push_back(std::move(s));
    };
    struct text {
        const ui::paint_op* op;
        bool overlay;
    };
    std::vector<text> texts;
    for (const auto* list : {&l.page, &l.overlay})
        for (const ui::paint_op& op : *list)
            if (op.kind == ui::paint_op::text)
                texts.push_back({&op, list == &l.overlay});
    for (const text& t : texts) {
        const ui::paint_op& op = *t.op;
        const std::string what = std::string(t.overlay ? "overlay" : "page") + " text \"" + op.utf8 + "\" at " +
                                 text_of(op.ink);
        if (!inside(window, op.ink))
            fault(what + " lies outside the window");
        if (op.cut)
            fault(what + " is cut by its box");
        if (op.bounds.w <= 0 || op.bounds.h <= 0)
            continue;
        const double colour[3] = {double(op.r), double(op.g), double(op.b)};
        // Around the glyphs too: a thin mark (a dash, a dot) is all glyph.
        const int grow = std::max(2, op.size / 4);
        const ui::box around = ui::intersect(
            {op.bounds.x - grow, op.bounds.y - grow, op.bounds.w + 2 * grow, op.bounds.h + 2 * grow}, window);
        double bg[3];
        under_text(xs, at, around, colour, bg);
        const double a = op.a / 255.0;
        const double seen[3] = {a * colour[0] + (1 - a) * bg[0], a * colour[1] + (1 - a) * bg[1],
                                a * colour[2] + (1 - a) * bg[2]};
        const double ratio = contrast(seen, bg);
        if (std::isnan(ratio) || ratio < 4.5) {
            char s[96];
            std::snprintf(s, sizeof s, " reads at %.2f:1 (%d,%d,%d over %.0f,%.0f,%.0f)", ratio, op.r, op.g, op.b, bg[0],
                          bg[1], bg[2]);
            fault(what + s);
        }
    }
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            const ui::paint_op &a = *texts[i].op, &b = *texts[j].op;
            if (meets(shrunk(a.ink, 1), shrunk(b.ink, 1)))
                fault("text \"" + a.utf8 + "\" at " + text_of(a.ink) + " lies over text \"" + b.utf8 + "\" at " +
                      text_of(b.ink));
        }
    // The overlay's pieces keep off what the open page draws (its shade
    // over the whole window aside).
    for (const ui::paint_op& o : l.overlay) {
        if (o.bounds.w <= 0 || o.bounds.h <= 0)
            continue;
        for (const ui::paint_op& p : l.page) {
            if (p.kind == ui::paint_op::fade || (p.kind == ui::paint_op::fill && p.area == window))
                continue;
            if (meets(o.bounds, p.bounds)) {
                fault("an overlay piece at " + text_of(o.bounds) + (o.kind == ui::paint_op::text ? " (\"" + o.utf8 + "\")" : "") +
                      " lies over the page at " + text_of(p.bounds) +
                      (p.kind == ui::paint_op::text ? " (\"" + p.utf8 + "\")" : ""));
                break;
            }
        }
    }
    for (const auto& [id, b] : l.middle) {
        const int left = b.x, right = w - b.x - b.w;
        if (std::abs(left - right) > std::max(2, w / 200))
            fault("the overlay's " + id + " " + text_of(b) + " is not centred (" + std::to_string(left) +
                  " px left, " + std::to_string(right) + " px right)");
        if (!inside(window, b))
            fault("the overlay's " + id + " " + text_of(b) + " lies outside the window");
        // A flag in it stands on its name's line, just before the name.
        for (const ui::paint_op& f : l.overlay) {
            if (f.kind != ui::paint_op::image || f.area.w <= 0 || !inside(b, f.area))
                continue;
            const int mid = f.area.y + f.area.h / 2, end = f.area.x + f.area.w;
            bool beside = false;
            for (const ui::paint_op& t : l.overlay)
                beside = beside || (t.kind == ui::paint_op::text && t.ink.y <= mid && mid < t.ink.y + t.ink.h &&
                                    t.ink.x >= end && t.ink.x - end <= std::max(24, f.area.w));
            if (!beside)
                fault("a flag of the overlay's " + id + " at " + text_of(f.area) + " stands on no name's line");
        }
    }
    if (l.page.empty())
        return;
    // Centred: the pause menu's panel, else all the page draws but a shade.
    std::optional<ui::box> panel = l.panel;
    if (!panel) {
        int x0 = w, x1 = 0;
        for (const ui::paint_op& p : l.page) {
            if (p.kind == ui::paint_op::fade || (p.kind == ui::paint_op::fill && p.area == window))
                continue;
            const ui::box b = p.kind == ui::paint_op::text ? p.ink : p.bounds;
            if (b.w <= 0 || b.h <= 0)
                continue;
            x0 = std::min(x0, b.x);
            x1 = std::max(x1, b.x + b.w);
        }
        if (x1 > x0)
            panel = ui::box{x0, 0, x1 - x0, h};
    }
    if (panel) {
        const int left = panel->x, right = w - panel->x - panel->w;
        if (std::abs(left - right) > std::max(2, w / 200))
            fault("the panel " + text_of(*panel) + " is not centred (" + std::to_string(left) + " px left, " +
                  std::to_string(right) + " px right)");
        if (!inside(window, *panel))
            fault("the panel " + text_of(*panel) + " lies outside the window");
    }
}

}  // namespace x11test
