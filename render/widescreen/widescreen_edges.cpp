// Carried edges: a 2D element that ends at a side of the 4:3 screen gets an
// edge panel out to the new edge, textured with its own edge column. Panels
// go right after their polygon's run so they draw in the same order.
#include <algorithm>
#include <cmath>

#include "render/widescreen/widescreen_steps.h"

namespace naomi2::rend::wide {

namespace {

// Finds 2D textured polygons that stop at a side of the 4:3 screen and stretches their outermost
// texture column across the new band. carried_edges first gathers depths per polygon, then
// rebuilds each triangle list and calls Edges::carry at the end of each run of one polygon's
// triangles, so a panel lands directly behind its owner. The processed flags are shared by the
// lists, which gives a polygon one attempt in total. The kinds and colour of the card analysis
// must already be set, since card tiles get plain coloured panels.
bool at_left(const Box& b) { return b.x0 >= -16 && b.x0 <= 0.5f; }
// Mirrors at_left: the box may stop half a pixel short of 640 or overshoot it by 16. One ending at
// 630 has a gap to the side, and one reaching 700 runs on past it; neither counts.
bool at_right(const Box& b) { return b.x1 >= 639.5f && b.x1 <= 656; }

// Brightness jumps along the edge's texel line; a picture cut by the
// screen edge has many, a plain frame few.
int edge_jumps(const DecodedTexture& d, float u0, float v0, float u1, float v1) {
    int jumps = 0, last = 0;
    for (int i = 0; i < 32; ++i) {
        // Samples sit at the middle of 32 equal steps, which leaves 31 gaps to compare.
        float t = (float(i) + 0.5f) / 32;
        float u = u0 + (u1 - u0) * t, v = v0 + (v1 - v0) * t;
        float fx = std::trunc(float(d.width) * u), fy = std::trunc(float(d.height) * v);
        // Coordinates outside the texture are clamped to its border texel, and a value that is not
        // a number becomes 0, so the index stays in range.
        int x = !(fx >= 0) ? 0 : fx > float(d.width - 1) ? int(d.width - 1) : int(fx);
        int y = !(fy >= 0) ? 0 : fy > float(d.height - 1) ? int(d.height - 1) : int(fy);
        uint32_t texel = d.texels[size_t(y) * d.width + size_t(x)];
        // Weights 3, 6 and 1 make L ten times a grey level, so the limit of 200 is a grey step of
        // 20: 100 to 120 counts, 100 to 119 does not.
        int L = 3 * int(texel & 255) + 6 * int((texel >> 8) & 255) + int((texel >> 16) & 255);
        if (i > 0 && std::abs(L - last) >= 200) ++jumps;
        last = L;
    }
    return jumps;
}

struct Edges {
    Picture& p;
    std::vector<uint8_t>& processed;
    std::vector<float>& farthest;  // per polygon: smallest first-vertex z
    std::vector<float>& own_depth; // per polygon: first triangle's z, lists 2, 4, 0
    std::vector<uint32_t> collected;
    int panels = 0;

    // Another 2D textured polygon farther away at the same edge overlapping
    // it by 64 rows or more: this one is a rim drawn over it.
    bool rim(int32_t pi, int side) const {
        const Box& b = p.box[size_t(pi)];
        for (size_t q = 0; q < p.s.polygons.size(); ++q) {
            const Box& o = p.box[q];
            // The textured test also guards farthest below: the polygons carry adds for card tiles
            // lie past its end, and their tex of 0 skips them here.
            if (int32_t(q) == pi || p.s.polygons[q].elan || !p.s.polygons[q].tex || o.empty()) continue;
            if (!(side ? at_right(o) : at_left(o))) continue;
            // The element's own bottom is not looked at, because carry asks only for boxes
            // reaching row 496 or lower; the screen's bottom at 480 limits the overlap instead.
            if (!(std::min(o.y1, 480.0f) - std::max(o.y0, b.y0) >= 64)) continue;
            if (farthest[q] < own_depth[size_t(pi)]) return true;
        }
        return false;
    }

    void carry(const std::vector<Triangle>& list, size_t last, std::vector<Triangle>& out) {
        const Triangle& lt = list[last];
        const int32_t pi = lt.polygon;
        if (!p.valid(pi) || processed[size_t(pi)]) return;
        // Set before the tests, so a polygon that is turned down is not tried again in a later run
        // or list.
        processed[size_t(pi)] = 1;
        const Polygon poly = p.poly(pi);  // add_polygon may move the records
        const Box b = p.box[size_t(pi)];
        if (poly.elan || !poly.tex || b.empty() || !(b.h() >= 4)) return;
        // A tall, full-width blended layer is carried even when p.flat is off; the other elements
        // need p.flat.
        const bool overlay = poly.list == kTranslucent && dst_blend(poly.tsp) == 1 && b.spans() && b.h() > 240;
        if (!p.flat && !overlay) return;
        collected.clear();
        // Walks back from the run's last triangle. The limit is tested between triangles, so 9
        // vertices can still grow to 12; a long strip is thus judged by its tail.
        for (size_t j = last + 1; j-- > 0 && list[j].polygon == pi && collected.size() < 10;)
            for (uint32_t i : list[j].v)
                if (i < p.s.vertices.size() && std::find(collected.begin(), collected.end(), i) == collected.end())
                    collected.push_back(i);
        const float M = float(p.M);
        for (int side = 0; side < 2; ++side) {
            float edge;
            if (overlay) {
                edge = side ? b.x1 : b.x0;
                // An overlay may already reach beyond 640, so its panel starts at its real end and
                // is dropped if that lies at or past the new edge.
                if (side ? b.x1 >= 640 + M : b.x0 <= -M) continue;
            } else {
                if (!(side ? at_right(b) : at_left(b))) continue;
                edge = side ? b.x1 : b.x0;
            }
            if (p.flat && !p.sw.rims && b.y1 >= 496 && b.y0 <= 400 && rim(pi, side)) continue;
            uint32_t e[2];
            int found = 0;
            // Exactly two unmarked vertices must stand on the edge. The count goes on past two so
            // that a third is noticed and refused, since one quad could not follow such an edge.
            for (uint32_t i : collected)
                if (std::fabs(p.vx(i).x - edge) <= 0.5f && p.mark[i] == kUnmarked) {
                    if (found < 2) e[found] = i;
                    ++found;
                }
            if (found != 2 || !(std::fabs(p.vx(e[0]).y - p.vx(e[1]).y) >= 2)) continue;
            Vertex made[4];
            bool ok = true;
            for (int k = 0; k < 2 && ok; ++k) {
                const Vertex E = p.vx(e[k]);
                const Vertex* P = nullptr;
                float far = -1;
                for (uint32_t i : collected) {
                    const Vertex& c = p.vx(i);
                    // Looks for the vertex on the same row farthest from the edge; it gives the
                    // direction and scale of the texture along that row.
                    if (std::fabs(c.y - E.y) < 0.5f && std::fabs(c.x - edge) > far) far = std::fabs(c.x - edge), P = &c;
                }
                if (!P || !(far >= 1)) {
                    ok = false;
                    break;
                }
                Vertex at = E;
                // Moves half a pixel inward so filtering stays within the element. For u from 0 to
                // 1 over 64 pixels that is 0.5 / 64, about 0.008. Edge and outer vertex share the
                // coordinate, which stretches a single column over the band.
                at.u = E.u + (P->u - E.u) * 0.5f / far;
                at.v = E.v + (P->v - E.v) * 0.5f / far;
                made[2 * k] = at;
                made[2 * k + 1] = at;
                made[2 * k + 1].x = side ? 640 + M : -M;
            }
            if (!ok) continue;
            const bool card_tile = p.card && p.kind[size_t(pi)] == 1;
            // One jumpy edge settles the flag for the whole picture, so later edges skip the
            // sampling. Card tiles are left out because their panels show no texture.
            if (!p.edges_jumpy && !card_tile && b.h() >= 40 && !p.sw.no_smear) {
                if (const DecodedTexture* d = p.texture(poly)) {
                    int jumps = edge_jumps(*d, made[0].u, made[0].v, made[2].u, made[2].v);
                    // Fewer than 8 jumps is a plain frame, and more than 22 of 31 is not taken for
                    // a picture either.
                    bool picture = jumps >= 8 && jumps <= 22;
                    p.debug("ws: carried edge of poly %u side %d: %d jumps of %d%s; x %.0f..%.0f y %.0f..%.0f tex "
                            "%ux%u list %d\n",
                            unsigned(pi), side, jumps, 31, picture ? " (a picture: blurred sides)" : "",
                            double(b.x0), double(b.x1), double(b.y0), double(b.y1), d->width, d->height,
                            int(poly.list));
                    if (picture) p.edges_jumpy = 1;
                }
            }
            int32_t owner = pi;
            if (card_tile) {
                Polygon copy = poly;
                copy.tex = 0;
                copy.off = 0;
                owner = p.add_polygon(copy);
                // The tile's own shading is kept and multiplied by the card colour, which stands
                // in for the dropped texture.
                for (Vertex& v : made)
                    for (int c = 0; c < 3; ++c) v.col[c] *= p.card_colour[c] / 255.0f;
            }
            uint32_t n = uint32_t(p.s.vertices.size());
            for (const Vertex& v : made) p.add_vertex(v, kSeen);
            // Starting from the run's last triangle keeps its remaining fields, such as the depth,
            // so the panel is ordered like its owner.
            Triangle t0 = lt, t1 = lt;
            t0.polygon = t1.polygon = owner;
            t0.v[0] = n, t0.v[1] = n + 1, t0.v[2] = n + 2;
            t1.v[0] = n + 2, t1.v[1] = n + 1, t1.v[2] = n + 3;
            // A panel on the left and one on the right come out with opposite winding, as does a
            // swapped vertex pair; matching the owner's sign keeps culling the same for both.
            const bool own_negative = twice_area(p.vx(lt.v[0]), p.vx(lt.v[1]), p.vx(lt.v[2])) < 0;
            if ((twice_area(p.vx(n), p.vx(n + 1), p.vx(n + 2)) < 0) != own_negative)
                std::swap(t0.v[1], t0.v[2]), std::swap(t1.v[1], t1.v[2]);
            out.push_back(t0);
            out.push_back(t1);
            ++panels;
        }
    }
};

}  // namespace

void carried_edges(Picture& p) {
    thread_local std::vector<uint8_t> processed;
    thread_local std::vector<float> farthest, own_depth;
    thread_local std::vector<Triangle> out, walked;
    const size_t np = p.s.polygons.size();
    processed.assign(np, 0);
    // A polygon without a usable triangle keeps 1e30, which is never smaller than another depth,
    // so it cannot make anything a rim.
    farthest.assign(np, 1e30f);
    own_depth.assign(np, 1e30f);
    std::vector<uint8_t> has_own(np, 0);
    for (int list : {kTranslucent, kPunchThrough, kOpaque})
        for (const Triangle& t : p.s.triangles[list]) {
            if (!p.valid(t.polygon) || !p.vertices_ok(t)) continue;
            const size_t pi = size_t(t.polygon);
            const float z = p.vx(t.v[0]).z;
            farthest[pi] = std::min(farthest[pi], z);
            // The first usable triangle in this list order wins, whereas farthest takes the
            // minimum over all of them.
            if (!has_own[pi]) own_depth[pi] = z, has_own[pi] = 1;
        }
    Edges edges{p, processed, farthest, own_depth, {}, 0};
    for (int list : kWalk) {
        walked = p.s.triangles[list];
        out.clear();
        out.reserve(walked.size());
        for (size_t i = 0; i < walked.size(); ++i) {
            out.push_back(walked[i]);
            // For runs A A B the new list is A A, panels of A, B, panels of B. Appending the
            // panels at the end instead would draw A's over B.
            if (i + 1 == walked.size() || walked[i + 1].polygon != walked[i].polygon) edges.carry(walked, i, out);
        }
        p.s.triangles[list].swap(out);
    }
    p.debug("ws: %d edge panels carried to the edge\n", edges.panels);
    if (edges.panels > 0) p.sides_filled = true;
}

}  // namespace naomi2::rend::wide
