// Strips in pieces, the first widening pass with the 2D cover grid, the
// backdrop widening and the flat-picture and edge gates.
#include <algorithm>
#include <array>
#include <cmath>

#include "render/widescreen/widescreen_steps.h"

namespace naomi2::rend::wide {

namespace {

bool same_rows(const Box& a, const Box& b) {
    return std::fabs(a.y0 - b.y0) <= 0.5f && std::fabs(a.y1 - b.y1) <= 0.5f;
}

// What is known of one exact depth: bit c of mask is set when a box there fully spans 16-pixel
// column c, and big when one box is at least 480 x 360.
struct Depth {
    float z;
    uint64_t mask;
    bool big;
};
constexpr uint64_t kFullMask = (uint64_t(1) << 40) - 1;

// Runs of triangles share a depth, so the last record found is tried first.
Depth& depth_record(std::vector<Depth>& records, float z, size_t& last) {
    if (last < records.size() && records[last].z == z) return records[last];
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].z == z) return records[last = i];
    records.push_back({z, 0, false});
    last = records.size() - 1;
    return records.back();
}

}  // namespace

// Finds low textured strips cut into pieces that together cross the screen, and flags them so that
// first_pass stretches them as one.
void strips_in_pieces(Picture& p) {
    thread_local std::vector<int32_t> candidates, chain;
    thread_local std::vector<uint8_t> in_chain;
    candidates.clear();
    for (int32_t i = 0; i < int32_t(p.s.polygons.size()); ++i) {
        const Box& b = p.box[size_t(i)];
        if (p.is_2d(i) && p.poly(i).tex && !b.empty() && b.h() <= 80 && b.w() >= 16) candidates.push_back(i);
    }
    in_chain.assign(p.s.polygons.size(), 0);
    for (int32_t first : candidates) {
        const Box& fb = p.box[size_t(first)];
        if (!(fb.x0 <= 0.5f && fb.x1 < 639.5f)) continue;
        chain.assign(1, first);
        in_chain[size_t(first)] = 1;
        float end = fb.x1;
        // Candidates come in polygon order, not from left to right, so the scan repeats until no
        // piece extends the chain. Each addition moves end to the right, which guarantees an end.
        for (bool added = true; added && end < 639.5f;) {
            added = false;
            for (int32_t c : candidates) {
                const Box& b = p.box[size_t(c)];
                if (in_chain[size_t(c)] || !same_rows(b, fb) || !(b.x0 <= end + 0.5f) || !(b.x1 > end)) continue;
                chain.push_back(c);
                in_chain[size_t(c)] = 1;
                end = b.x1;
                added = true;
                if (end >= 639.5f) break;
            }
        }
        // The first piece stops short of the right side, so this means exactly two pieces cross
        // the screen: 0..300 with 300..640 counts, but thirds do not.
        if (end >= 639.5f && chain.size() <= 2) {
            for (int32_t c : candidates) {
                const Box& b = p.box[size_t(c)];
                // Pieces lying on the same rows join too; left out, they would keep their place
                // while the strip under them is stretched.
                if (!in_chain[size_t(c)] && same_rows(b, fb) && b.x0 >= -0.5f && b.x1 <= 640.5f) {
                    chain.push_back(c);
                    in_chain[size_t(c)] = 1;
                }
            }
            for (int32_t c : chain) {
                const Box& b = p.box[size_t(c)];
                p.strip[size_t(c)] = 1;
                p.debug("ws: a strip in pieces: %zu, x %.0f..%.0f, y %.0f..%.0f\n", size_t(c), double(b.x0),
                        double(b.x1), double(b.y0), double(b.y1));
            }
        }
        // Clears just the entries used, so the next starting piece can reuse them.
        for (int32_t c : chain) in_chain[size_t(c)] = 0;
    }
}

// Measures how much of the screen 2D tiles cover and, in the same walk, widens strips and
// full-width shapes. The boxes are not updated here, so tests on them still see the positions
// before the move.
void first_pass(Picture& p) {
    thread_local std::vector<uint8_t> seen;
    seen.assign(p.s.polygons.size(), 0);
    std::array<float, kCells> area{};
    const float m = float(p.M);
    for (int list : kWalk)
        for (const Triangle& t : p.s.triangles[list]) {
            if (!p.is_2d(t.polygon) || !p.vertices_ok(t)) continue;
            const size_t pi = size_t(t.polygon);
            const Polygon& poly = p.s.polygons[pi];
            const Box b = p.box[pi];
            // Cover is counted per polygon, at its first triangle; counting per triangle would add
            // the same box several times.
            const bool first = !seen[pi];
            seen[pi] = 1;
            if (first && poly.tex) {
                const bool additive = list == kTranslucent && dst_blend(poly.tsp) == 1;
                if (!additive) {
                    if (b.w() >= 16 && b.h() >= 16) {
                        p.picture_depth = std::min(p.picture_depth, p.vx(t.v[0]).z);
                        int c1 = cell_of(b.x1 - 0.01f, kColumns - 1), r1 = cell_of(b.y1 - 0.01f, kRows - 1);
                        for (int r = cell_of(b.y0, kRows - 1); r <= r1; ++r)
                            for (int c = cell_of(b.x0, kColumns - 1); c <= c1; ++c) {
                                float w = std::min(b.x1, float(c * 16 + 16)) - std::max(b.x0, float(c * 16));
                                float h = std::min(b.y1, float(r * 16 + 16)) - std::max(b.y0, float(r * 16));
                                // Areas of overlapping boxes add up, so a cell's sum can exceed
                                // its 256 square pixels.
                                if (w > 0 && h > 0) area[size_t(r * kColumns + c)] += w * h;
                            }
                    }
                } else if (b.spans() && b.h() > 240) {
                    p.overlay = true;
                }
            }
            const bool is_strip = p.strip[pi] != 0;
            // Apart from strips, only boxes reaching both sides are widened, and not textured ones
            // taller than 240.
            if (!is_strip && !(b.spans() && !(poly.tex && b.h() > 240))) continue;
            for (uint32_t i : t.v) {
                // Triangles share vertices; without the mark a second visit would stretch a
                // strip's vertex again.
                if (p.mark[i] != kUnmarked) continue;
                p.mark[i] = kSeen;
                float& x = p.vx(i).x;
                if (is_strip)
                    x = (2 * m + 640) * (x - 320) / 640 + 320;
                else if (x <= 0.5f)
                    x = -m;
                else if (x >= 639.5f)
                    x = 640 + m;
            }
        }
    if (p.sw.debug >= 2)
        for (size_t i = 0; i < p.s.polygons.size(); ++i) {
            const Box& b = p.box[i];
            if (p.s.polygons[i].elan || b.empty()) continue;
            p.debug("ws: 2D poly %zu list %d tex %d x %.1f..%.1f y %.1f..%.1f\n", i, int(p.s.polygons[i].list),
                    int(p.s.polygons[i].tex), double(b.x0), double(b.x1), double(b.y0), double(b.y1));
        }
    // A cell counts as covered from three quarters of its area, 192 of 256.
    p.covered = int(std::count_if(area.begin(), area.end(), [](float a) { return a >= 192; }));
    p.full_cover = p.covered == kCells;
    p.debug("ws: 2D cover %d of 1200 cells; background plane %s\n", p.covered,
            p.has_background() && p.s.polygons[p.in.background].tex ? "textured" : "untextured");
}

// Widens the 2D depths that fill the screen's width with smaller tiles and have a lower z than any
// depth that does not.
void backdrop(Picture& p) {
    thread_local std::vector<Depth> records;
    records.clear();
    size_t last = 0;
    for (int list : kWalk)
        for (const Triangle& t : p.s.triangles[list]) {
            if (!p.is_2d(t.polygon) || !p.vertices_ok(t) || !p.poly(t.polygon).tex) continue;
            const Box& b = p.box[size_t(t.polygon)];
            if (!(b.w() >= 16)) continue;
            Depth& d = depth_record(records, p.vx(t.v[0]).z, last);
            // Only whole columns count, with half a pixel of slack: a box from 0 to 40 sets
            // columns 0 and 1. Clamping comes before the cast to int.
            float lo = std::clamp(std::ceil((b.x0 - 0.5f) / 16.0f), 0.0f, 40.0f);
            float hi = std::clamp(std::floor((b.x1 + 0.5f) / 16.0f), 0.0f, 40.0f);
            for (int c = int(lo); c < int(hi); ++c) d.mask |= uint64_t(1) << c;
            if (b.w() >= 480 && b.h() >= 360) d.big = true;
        }
    float partial = 1e30f;
    // The lowest z among depths that leave a column open or hold a big tile; this limit and the
    // depths above it are not widened.
    for (const Depth& d : records)
        if (d.mask != kFullMask || d.big) partial = std::min(partial, d.z);
    const float f = p.W / 640.0f;
    int widened = 0;
    for (int list : kWalk)
        for (const Triangle& t : p.s.triangles[list]) {
            if (!p.is_2d(t.polygon) || !p.vertices_ok(t)) continue;
            const float z = p.vx(t.v[0]).z;
            if (!(z < partial)) continue;
            const Depth& d = depth_record(records, z, last);
            // Still needed after the z test: untextured or narrow triangles may have a depth not
            // recorded in the first walk, and it arrives here with an empty mask.
            if (d.mask != kFullMask || d.big) continue;
            for (uint32_t i : t.v)
                if (p.mark[i] == kUnmarked) {
                    p.mark[i] = kBackdrop;
                    // Vertices already moved by first_pass keep their place. With W = 854, x = 0
                    // goes to -107.
                    p.vx(i).x = (p.vx(i).x - 320) * f + 320;
                }
            ++widened;
        }
    p.debug("ws: backdrop %d triangles widened (%zu depths)\n", widened, records.size());
    // Once a backdrop is widened, the picture no longer counts as fully covered.
    p.full_cover = p.covered == kCells && widened == 0;
}

void flat_and_gate(Picture& p) {
    // 1080 of the 1200 cells, or 90 percent, is flat outright. From 80 percent it also takes an
    // untextured background, no 3D triangle and the switch left off.
    if (p.covered >= 1080) {
        p.flat = true;
    } else if (p.covered >= 960 && !p.sw.no_flat &&
               !(p.has_background() && p.s.polygons[p.in.background].tex)) {
        bool any_3d = false;
        for (const auto& list : p.s.triangles)
            for (const Triangle& t : list) any_3d = any_3d || (p.valid(t.polygon) && p.poly(t.polygon).elan);
        p.flat = !any_3d;
    }
    p.gate = p.overlay || p.flat;
    // Otherwise one textured 2D piece at least 40 high that touches just one side opens the gate,
    // and the loop stops there.
    for (size_t i = 0; i < p.s.polygons.size() && !p.gate; ++i) {
        const Box& b = p.box[i];
        p.gate = !p.s.polygons[i].elan && p.s.polygons[i].tex && !b.empty() && b.h() >= 40 && b.one_side();
    }
}

}  // namespace naomi2::rend::wide
