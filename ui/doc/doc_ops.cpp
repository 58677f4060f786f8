#include "ui/doc/doc_ops.h"

#include <algorithm>
#include <cstring>

#include "ui/doc/doc_fonts.h"
#include "ui/doc/doc_images.h"

namespace ui {

namespace {

bool empty(const box& b) { return b.w <= 0 || b.h <= 0; }

bool touch(const box& a, const box& b) {
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

box unite(const box& a, const box& b) {
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// How far ahead the matching looks for the operation it lost: the rows of
// a page are a few operations each.
constexpr std::size_t kLookAhead = 256;
// More areas than this and one redraw of the whole image is cheaper.
constexpr std::size_t kMostAreas = 24;

}  // namespace

box intersect(const box& a, const box& b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

namespace {

void replay_from(const paint_list& ops, std::size_t first, fonts& f, rgba_image& out, const box& clip) {
    for (std::size_t n = first; n < ops.size(); ++n) {
        const paint_op& op = ops[n];
        if (empty(intersect(op.bounds, clip)))
            continue;
        switch (op.kind) {
        case paint_op::fill: {
            const box b = intersect(op.area, clip);
            for (int y = b.y; y < b.y + b.h; ++y)
                blend_span(&out.px[(static_cast<std::size_t>(y) * out.w + b.x) * 4], b.w, op.r, op.g, op.b, op.a);
            break;
        }
        case paint_op::text:
            f.draw(out, intersect(op.area, clip), op.utf8, op.size, op.bold, op.x, op.baseline, op.r, op.g, op.b,
                   op.a);
            break;
        case paint_op::fade: {
            const box b = intersect(op.area, clip);
            for (int y = b.y; y < b.y + b.h; ++y)
                for (int x = b.x; x < b.x + b.w; ++x) {
                    std::uint8_t& al = out.px[(static_cast<std::size_t>(y) * out.w + x) * 4 + 3];
                    al = static_cast<std::uint8_t>(al * op.k >> 8);
                }
            break;
        }
        case paint_op::image: {
            // Scaled to its place by nearest sample.
            const box b = intersect(op.area, clip);
            const picture& pic = *op.pic;
            for (int y = b.y; y < b.y + b.h; ++y) {
                const int sy = op.cell.y + static_cast<int>(static_cast<long>(y - op.place.y) * op.cell.h / op.place.h);
                for (int x = b.x; x < b.x + b.w; ++x) {
                    const int sx =
                        op.cell.x + static_cast<int>(static_cast<long>(x - op.place.x) * op.cell.w / op.place.w);
                    const std::uint8_t* s = &pic.px[(static_cast<std::size_t>(sy) * pic.w + sx) * 4];
                    blend(out, x, y, s[0], s[1], s[2], s[3]);
                }
            }
            break;
        }
        }
    }
}

}  // namespace

void replay(const paint_list& ops, fonts& f, rgba_image& out, const box& area) {
    const box clip = intersect(area, box{0, 0, out.w, out.h});
    if (!empty(clip))
        replay_from(ops, 0, f, out, clip);
}

void redraw(const paint_list& ops, fonts& f, rgba_image& out, const box& area) {
    const box clip = intersect(area, box{0, 0, out.w, out.h});
    if (empty(clip))
        return;
    std::size_t first = 0;
    while (first < ops.size() && empty(intersect(ops[first].bounds, clip)))
        ++first;
    // A fill over all of the area first (a page's shade): over cleared
    // pixels it leaves its own colour, which is written in place of the
    // clear.
    std::uint8_t fill[4] = {0, 0, 0, 0};
    if (first < ops.size() && ops[first].kind == paint_op::fill && intersect(ops[first].area, clip) == clip) {
        const paint_op& op = ops[first++];
        fill[0] = op.r;
        fill[1] = op.g;
        fill[2] = op.b;
        fill[3] = op.a;
    }
    // The first row filled, the others copied from it.
    const std::size_t row = static_cast<std::size_t>(clip.w) * 4;
    const std::uint8_t* first_row = &out.px[(static_cast<std::size_t>(clip.y) * out.w + clip.x) * 4];
    for (int y = clip.y; y < clip.y + clip.h; ++y) {
        std::uint8_t* d = &out.px[(static_cast<std::size_t>(y) * out.w + clip.x) * 4];
        if (y > clip.y)
            std::memcpy(d, first_row, row);
        else if ((fill[0] | fill[1] | fill[2] | fill[3]) == 0)
            std::memset(d, 0, row);
        else
            for (std::size_t x = 0; x < row; x += 4)
                std::memcpy(d + x, fill, 4);
    }
    replay_from(ops, first, f, out, clip);
}

std::vector<box> changed_areas(const paint_list& before, const paint_list& now, int w, int h) {
    const box whole{0, 0, w, h};
    std::vector<box> areas;
    auto add = [&](const box& b) {
        box a = intersect(b, whole);
        if (empty(a))
            return;
        // Merged with every area it touches, so that the areas never overlap
        // (each is cleared and drawn once).
        for (bool merged = true; merged;) {
            merged = false;
            for (std::size_t i = 0; i < areas.size(); ++i)
                if (touch(areas[i], a)) {
                    a = unite(areas[i], a);
                    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(i));
                    merged = true;
                    break;
                }
        }
        areas.push_back(a);
    };
    // Matched in order: equal operations pair off; at a difference the
    // nearest pair ahead (fewest operations skipped in both lists) is
    // taken, and the skipped ones are changed areas.
    std::size_t i = 0, j = 0;
    while (i < before.size() || j < now.size()) {
        if (i < before.size() && j < now.size() && before[i] == now[j]) {
            ++i;
            ++j;
            continue;
        }
        std::size_t skip_i = before.size() - i, skip_j = now.size() - j;
        bool found = false;
        for (std::size_t d = 1; d <= 2 * kLookAhead && !found; ++d)
            for (std::size_t a = 0; a <= d; ++a) {
                const std::size_t bi = i + a, nj = j + (d - a);
                if (a > kLookAhead || d - a > kLookAhead || bi >= before.size() || nj >= now.size())
                    continue;
                if (before[bi] == now[nj]) {
                    skip_i = a;
                    skip_j = d - a;
                    found = true;
                    break;
                }
            }
        for (std::size_t n = 0; n < skip_i; ++n)
            add(before[i + n].bounds);
        for (std::size_t n = 0; n < skip_j; ++n)
            add(now[j + n].bounds);
        i += skip_i;
        j += skip_j;
        if (areas.size() > kMostAreas)
            return {whole};
    }
    return areas;
}

}  // namespace ui
