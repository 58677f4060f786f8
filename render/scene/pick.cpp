// VF4_PICK: prints every drawn triangle under one picture point, picture
// after picture, for finding a polygon's words.
#include <cstdio>
#include <cstdlib>

#include "render/scene/picture_steps.h"

namespace naomi2::rend {

// Reads a picture point from the environment and lists the triangles that lie under it. pick_point
// parses the variable on its first call and keeps the result, so later changes to the environment
// have no effect; it fills x and y even when it returns false. print_pick tests the triangles of
// three lists against the point, skips those with indices out of range, and writes three lines for
// each hit, in list order and not by depth.
bool pick_point(float& x, float& y) {
    struct Point {
        bool on = false;
        float x = 0, y = 0;
    };
    static const Point point = [] {
        Point p;
        const char* v = std::getenv("VF4_PICK");
        if (!v) return p;
        p.on = true;
        if (std::sscanf(v, "%f,%f", &p.x, &p.y) != 2) {
            // What does not parse picks (0, 0); a lone x keeps its value.
            if (std::sscanf(v, "%f", &p.x) != 1) p.x = 0;
            p.y = 0;
        }
        return p;
    }();
    x = point.x;
    y = point.y;
    return point.on;
}

void print_pick(const Scene& scene, float x, float y, std::FILE* to) {
    for (int l : {kOpaque, kPunchThrough, kTranslucent})
        for (const Triangle& t : scene.triangles[l]) {
            if (t.polygon < 0 || size_t(t.polygon) >= scene.polygons.size()) continue;
            if (t.v[0] >= scene.vertices.size() || t.v[1] >= scene.vertices.size() ||
                t.v[2] >= scene.vertices.size())
                continue;
            const Vertex& a = scene.vertices[t.v[0]];
            const Vertex& b = scene.vertices[t.v[1]];
            const Vertex& c = scene.vertices[t.v[2]];
            // Twice the signed area. Flat triangles are left out because the weights below divide
            // by it.
            float area = (c.y - a.y) * (b.x - a.x) - (b.y - a.y) * (c.x - a.x);
            if (area == 0) continue;
            // Weights of a, b and c at the point; dividing by the signed area lets either winding
            // pass. For (0,0), (4,0), (0,4) and the point (1,1), area is 16 and the weights are
            // 0.5, 0.25 and 0.25.
            float w0 = ((c.y - y) * (b.x - x) - (b.y - y) * (c.x - x)) / area;
            float w1 = ((c.x - x) * (a.y - y) - (c.y - y) * (a.x - x)) / area;
            float w2 = 1 - w0 - w1;
            // Points on an edge count as inside, so a shared edge reports both triangles. The
            // negated test also rejects NaN weights.
            if (!(w0 >= 0 && w1 >= 0 && w2 >= 0)) continue;
            const Polygon& p = scene.polygons[size_t(t.polygon)];
            // z is interpolated at the point, but the colours are those of corner a; b and c
            // follow on the third line without alpha.
            std::fprintf(to,
                         "pick list %d poly %u elan %d tex %d off %d tcw %08x tsp %08x isp %08x tcw1 %08x tsp1 %08x "
                         "two %d z %.4g uv (%.3f %.3f) (%.3f %.3f) (%.3f %.3f) col %.2f %.2f %.2f %.2f "
                         "spc %.2f %.2f %.2f %.2f\n",
                         l, unsigned(t.polygon), p.elan, p.tex, p.off, p.tcw, p.tsp, p.isp, p.tcw1, p.tsp1, p.two,
                         double(w0 * a.z + w1 * b.z + w2 * c.z), double(a.u), double(a.v), double(b.u), double(b.v),
                         double(c.u), double(c.v), double(a.col[0]), double(a.col[1]), double(a.col[2]),
                         double(a.col[3]), double(a.spc[0]), double(a.spc[1]), double(a.spc[2]), double(a.spc[3]));
            std::fprintf(to, "     verts (%.6g %.6g %.6g) (%.6g %.6g %.6g) (%.6g %.6g %.6g)\n", double(a.x),
                         double(a.y), double(a.z), double(b.x), double(b.y), double(b.z), double(c.x), double(c.y),
                         double(c.z));
            std::fprintf(to, "     spc b %.3f %.3f %.3f c %.3f %.3f %.3f, col b %.3f %.3f %.3f c %.3f %.3f %.3f\n",
                         double(b.spc[0]), double(b.spc[1]), double(b.spc[2]), double(c.spc[0]), double(c.spc[1]),
                         double(c.spc[2]), double(b.col[0]), double(b.col[1]), double(b.col[2]), double(c.col[0]),
                         double(c.col[1]), double(c.col[2]));
        }
}

}  // namespace naomi2::rend
