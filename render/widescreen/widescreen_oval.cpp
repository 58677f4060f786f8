// Big see-through tiles over a bright background: the layer, its key, its
// picture, the vignette test, the oval fit and its radial profile. The
// expensive part runs only for a layer key not seen last time.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/widescreen/widescreen_steps.h"

namespace naomi2::rend {

namespace {

// The spread of the points' elliptical radii divided by their mean, so 0 when they lie exactly on
// an ellipse with this centre, tilt and ratio. Dividing by the mean takes size out of the score; a
// plain spread would favour candidates with smaller radii. The list must not be empty, which the
// 40-point test in fit_oval ensures.
double oval_score(const std::vector<OvalPoint>& points, float cx, float cy, float theta, float q) {
    const double c = std::cos(double(theta)), s = std::sin(double(theta));
    double sum = 0, sum2 = 0;
    for (const OvalPoint& pt : points) {
        double dx = double(pt.x) - cx, dy = double(pt.y) - cy;
        double a = dx * c + dy * s, b = dy * c - dx * s;
        double r2 = a * a + (q * b) * (q * b);
        sum += std::sqrt(r2);
        sum2 += r2;
    }
    const double n = double(points.size());
    const double mean = sum / n;
    // Rounding can push the variance just below zero, where sqrt would give NaN; the lower bound
    // on the mean avoids a division by zero.
    return std::sqrt(std::max(0.0, sum2 / n - mean * mean)) / std::max(mean, 1e-6);
}

void fit_shape(const std::vector<OvalPoint>& points, Oval& o) {
    double best = 0;
    bool any = false;
    for (int i = 0; i < 90; ++i)
        for (int j = 0; j <= 60; ++j) {
            // Tilt runs from 0 to 178 degrees in steps of 2, and q from 1 to 4 in steps of 0.05.
            // Since q is not below 1, theta is the direction of the long axis, and half a turn
            // covers the orientations.
            float theta = float(i * std::numbers::pi / 90), q = 1 + 0.05f * float(j);
            double score = oval_score(points, o.cx, o.cy, theta, q);
            if (!any || score < best) {
                best = score, any = true;
                o.theta = theta, o.q = q;
            }
        }
}

}  // namespace

// Searches in turns: shape at the given centre, then centre for that shape, then shape again. This
// costs far less than trying centre, tilt and ratio together.
Oval fit_oval(const std::vector<OvalPoint>& points, float cx, float cy) {
    Oval o;
    o.cx = cx, o.cy = cy;
    // Too few crossings to fit: the result keeps the given centre and the default tilt and ratio
    // of Oval.
    if (points.size() < 40) return o;
    fit_shape(points, o);
    double best = 1e30;
    float bx = cx, by = cy;
    for (int dy = -60; dy <= 60; dy += 6)
        for (int dx = -90; dx <= 90; dx += 6) {
            // Offsets count from the starting centre, not from the best so far, so the centre
            // moves at most 90 pixels sideways and 60 up or down.
            double score = oval_score(points, cx + float(dx), cy + float(dy), o.theta, o.q);
            if (score < best) best = score, bx = cx + float(dx), by = cy + float(dy);
        }
    o.cx = bx, o.cy = by;
    // The first shape was fitted around the old centre, so it is searched afresh around the new
    // one.
    fit_shape(points, o);
    return o;
}

namespace wide {

// Must stay the same measure as in oval_score, or the profile would not follow the fitted oval.
// Distances across the long axis are stretched by q: with theta 0 and q 2, a point 10 pixels below
// the centre has radius 20.
float oval_radius(const Oval& o, float x, float y) {
    const float c = std::cos(o.theta), s = std::sin(o.theta);
    const float dx = x - o.cx, dy = y - o.cy;
    const float a = dx * c + dy * s, b = dy * c - dx * s;
    return std::sqrt(a * a + (o.q * b) * (o.q * b));
}

void LayerPicture::make_table() {
    // The extra first row and column stay zero, so mean can read the corners of a box at the left
    // or top border without a special case.
    sat.assign(size_t(kW + 1) * (kH + 1) * 3, 0.0);
    for (int y = 0; y < kH; ++y) {
        double row[3] = {0, 0, 0};
        for (int x = 0; x < kW; ++x)
            for (int c = 0; c < 3; ++c) {
                row[c] += at(x, y)[c];
                size_t o = (size_t(y + 1) * (kW + 1) + size_t(x + 1)) * 3 + size_t(c);
                // Entry (x + 1, y + 1) is the sum of the pixels in columns 0..x and rows 0..y:
                // this row so far plus the entry one row up.
                sat[o] = sat[o - size_t(kW + 1) * 3] + row[c];
            }
    }
}

void LayerPicture::mean(int x0, int y0, int x1, int y1, double out[3]) const {
    // A box reaching past the picture is cut to it, and n counts just the part left. For x0 = -4
    // and x1 = 5 the mean is over 5 columns, not 9.
    x0 = std::clamp(x0, 0, kW), x1 = std::clamp(x1, 0, kW);
    y0 = std::clamp(y0, 0, kH), y1 = std::clamp(y1, 0, kH);
    const double n = double(x1 - x0) * double(y1 - y0);
    for (int c = 0; c < 3; ++c) {
        if (n <= 0) {
            out[c] = 0;
            continue;
        }
        auto s = [&](int x, int y) { return sat[(size_t(y) * (kW + 1) + size_t(x)) * 3 + size_t(c)]; };
        // Four table reads whatever the box size. The top left corner is added back because both
        // subtracted areas contain it.
        out[c] = (s(x1, y1) - s(x0, y1) - s(x1, y0) + s(x0, y0)) / n;
    }
}

double LayerPicture::grey(int x0, int y0, int x1, int y1) const {
    double m[3];
    mean(x0, y0, x1, y1, m);
    return (m[0] + m[1] + m[2]) / 3;
}

namespace {

constexpr uint64_t kFnvBasis = 14695981039346656037ull, kFnvPrime = 1099511628211ull;

// The tiles met at one exact depth: which of the 1200 screen cells their boxes touch, and the
// distinct polygons in drawing order.
struct Group {
    float z;
    std::vector<uint8_t> cells;
    std::vector<int32_t> polygons;
};

// The first group at one depth whose tiles cover every cell, of at most 8.
bool find_layer(Picture& p, std::vector<int32_t>& layer) {
    thread_local std::vector<Group> groups;
    groups.clear();
    for (const Triangle& t : p.s.triangles[kTranslucent]) {
        if (!p.is_2d(t.polygon) || !p.vertices_ok(t)) continue;
        const Polygon& poly = p.poly(t.polygon);
        const Box& b = p.box[size_t(t.polygon)];
        // Blend factor 1 for the destination means the tile adds light instead of covering, so it
        // does not count as part of a layer.
        if (!poly.tex || dst_blend(poly.tsp) == 1 || !(b.w() >= 100 && b.h() >= 200)) continue;
        const float z = p.vx(t.v[0]).z;
        auto g = std::find_if(groups.begin(), groups.end(), [z](const Group& x) { return x.z == z; });
        if (g == groups.end()) g = groups.insert(groups.end(), Group{z, std::vector<uint8_t>(kCells, 0), {}});
        // A polygon has several triangles but one box, so its cells are marked once and it counts
        // once towards the limit of 8.
        if (std::find(g->polygons.begin(), g->polygons.end(), t.polygon) != g->polygons.end()) continue;
        g->polygons.push_back(t.polygon);
        // The small step back keeps a box that ends on a cell border out of the next cell: x1 = 32
        // gives column 1, not 2.
        int c1 = cell_of(b.x1 - 0.01f, kColumns - 1), r1 = cell_of(b.y1 - 0.01f, kRows - 1);
        for (int r = cell_of(b.y0, kRows - 1); r <= r1; ++r)
            for (int c = cell_of(b.x0, kColumns - 1); c <= c1; ++c) g->cells[size_t(r * kColumns + c)] = 1;
    }
    for (const Group& g : groups)
        if (g.polygons.size() <= 8 && std::all_of(g.cells.begin(), g.cells.end(), [](uint8_t c) { return c; })) {
            layer = g.polygons;
            return true;
        }
    return false;
}

template <typename F>
void each_layer_triangle(Picture& p, int32_t polygon, F&& f) {
    for (const Triangle& t : p.s.triangles[kTranslucent])
        if (t.polygon == polygon && p.vertices_ok(t)) f(t);
}

// Covers what draw_layer reads, plus the margin M, so a change in any of these leads to a new
// analysis. Values are rounded first, so tiny movements usually keep the key: x = 100.2 and x =
// 100.4 both enter as 100. Positions count in whole pixels, texture coordinates in 1/1024 and
// colours in 1/64.
uint64_t layer_key(Picture& p, const std::vector<int32_t>& layer, const std::vector<const DecodedTexture*>& tex,
                   const float bg[3]) {
    uint64_t h = kFnvBasis ^ uint64_t(int64_t(p.M));
    auto mix = [&h](uint64_t v) { h = (h ^ v) * kFnvPrime; };
    for (size_t i = 0; i < layer.size(); ++i) {
        mix(tex[i] ? tex[i]->content_hash : 0);
        each_layer_triangle(p, layer[i], [&](const Triangle& t) {
            for (uint32_t vi : t.v) {
                const Vertex& v = p.vx(vi);
                const float values[7] = {v.x, v.y, v.u * 1024, v.v * 1024, v.col[0] * 64, v.col[1] * 64, v.col[2] * 64};
                for (float x : values) mix(uint64_t(int64_t(std::lroundf(x))));
            }
        });
    }
    for (int c = 0; c < 3; ++c) mix(uint64_t(int64_t(bg[c] * 255)));
    return h;
}

// Within 0..hi before the conversion, so far-off vertices cannot overflow it.
int pixel_bound(float v, int hi) { return !(v > 0) ? 0 : v > float(hi) ? hi : int(v); }

// Draws the layer in software over the plain background colour. Blending depends on order, so the
// polygons must come in the order find_layer collected them.
void draw_layer(Picture& p, const std::vector<int32_t>& layer, const std::vector<const DecodedTexture*>& tex,
                const float bg[3], LayerPicture& pic) {
    pic.rgb.resize(size_t(LayerPicture::kW) * LayerPicture::kH * 3);
    for (size_t i = 0; i < pic.rgb.size(); ++i) pic.rgb[i] = bg[i % 3] * 255;
    for (size_t li = 0; li < layer.size(); ++li) {
        const DecodedTexture& d = *tex[li];
        each_layer_triangle(p, layer[li], [&](const Triangle& t) {
            const Vertex &a = p.vx(t.v[0]), &b = p.vx(t.v[1]), &c = p.vx(t.v[2]);
            const float area = twice_area(a, b, c);
            // Skips triangles with almost no area, which is the divisor below; the negated test
            // also drops a NaN area.
            if (!(std::fabs(area) >= 0.001f)) return;
            int x0 = pixel_bound(std::floor(std::min({a.x, b.x, c.x})), 640);
            int x1 = pixel_bound(std::ceil(std::max({a.x, b.x, c.x})), 640);
            int y0 = pixel_bound(std::floor(std::min({a.y, b.y, c.y})), 480);
            int y1 = pixel_bound(std::ceil(std::max({a.y, b.y, c.y})), 480);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                    float wa = ((b.x - px) * (c.y - py) - (c.x - px) * (b.y - py)) / area;
                    float wb = ((c.x - px) * (a.y - py) - (a.x - px) * (c.y - py)) / area;
                    float wc = ((a.x - px) * (b.y - py) - (b.x - px) * (a.y - py)) / area;
                    // The small tolerance keeps rounding from leaving gaps of background along the
                    // edge shared by two triangles.
                    if (wa < -1e-4f || wb < -1e-4f || wc < -1e-4f) continue;
                    float u = wa * a.u + wb * b.u + wc * c.u, v = wa * a.v + wb * b.v + wc * c.v;
                    float fu = std::floor(u * float(d.width)), fv = std::floor(v * float(d.height));
                    // Nearest texel, held at the texture's border instead of wrapping. The
                    // comparison is made in float, before the cast, so large coordinates cannot
                    // overflow int.
                    int tx = fu < 0 ? 0 : fu > float(d.width - 1) ? int(d.width - 1) : int(fu);
                    int ty = fv < 0 ? 0 : fv > float(d.height - 1) ? int(d.height - 1) : int(fv);
                    uint32_t texel = d.texels[size_t(ty) * d.width + size_t(tx)];
                    float alpha = float(texel >> 24) / 255.0f;
                    float* out = &pic.rgb[(size_t(y) * LayerPicture::kW + size_t(x)) * 3];
                    for (int ch = 0; ch < 3; ++ch)
                        out[ch] = (1 - alpha) * out[ch] + alpha * float((texel >> (8 * ch)) & 255) * a.col[ch];
                }
        });
    }
    pic.make_table();
}

// The whole analysis for a new key; false when there is no vignette.
bool analyse(Picture& p, const std::vector<int32_t>& layer, LayerPicture& pic) {
    double middle = 0, edges = 0;
    for (int i = 0; i < 18; ++i) {
        int c = 60 + 20 * i;
        // Samples 18 boxes of 13 x 13 pixels down the middle and down both sides, centred on rows
        // 60 to 400.
        middle += pic.grey(314, c - 6, 327, c + 7);
        edges += (pic.grey(2, c - 6, 15, c + 7) + pic.grey(625, c - 6, 638, c + 7)) / 2;
    }
    middle /= 18, edges /= 18;
    // Middle 230 with edges 190 passes; middle 190 fails however dark the edges are.
    const bool vignette = middle >= 200 && middle - edges >= 30;
    p.debug("ws: big see-through tiles over the screen: middle %.0f, edges %.0f%s\n", middle, edges,
            vignette ? ", a vignette" : "");
    if (!vignette) return false;

    thread_local std::vector<double> blurred;
    blurred.resize(size_t(640) * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            blurred[size_t(y) * 640 + size_t(x)] =
                pic.grey(std::max(0, x - 6), std::max(0, y - 6), std::min(640, x + 7), std::min(480, y + 7));
    auto g = [&](int x, int y) { return blurred[size_t(y) * 640 + size_t(x)]; };
    // The outline is taken where the blurred grey crosses halfway: for middle 230 and edges 190,
    // at 210.
    const double t = (middle + edges) / 2;
    std::vector<OvalPoint> points;
    for (int y = 12; y <= 466; y += 2)
        for (int x = 8; x <= 630; ++x)
            if ((g(x, y) - t) * (g(x + 1, y) - t) < 0) points.push_back({float(x + 1), float(y) + 0.5f});
    for (int x = 8; x <= 630; x += 2)
        for (int y = 12; y <= 466; ++y)
            if ((g(x, y) - t) * (g(x, y + 1) - t) < 0) points.push_back({float(x) + 0.5f, float(y + 1)});
    double sw = 0, sx = 0, sy = 0;
    const double span = std::max(middle - edges, 1.0);
    for (int y = 12; y <= 467; ++y)
        for (int x = 0; x < 640; ++x) {
            double w = std::clamp((g(x, y) - edges) / span, 0.0, 1.0);
            // Squaring favours the bright core over the fading rim when finding the starting
            // centre: a pixel halfway between edges and middle weighs 0.25, not 0.5.
            w *= w;
            sw += w, sx += w * x, sy += w * y;
        }
    float cx = sw > 0 ? float(sx / sw) : 320, cy = sw > 0 ? float(sy / sw) : 240;
    const Oval oval = fit_oval(points, cx, cy);

    // Radial profile.
    std::vector<std::array<double, 3>> sums(600, {0, 0, 0});
    std::vector<uint32_t> counts(600, 0);
    for (int y = 12; y <= 467; ++y)
        for (int x = 0; x < 640; ++x) {
            float r = oval_radius(oval, float(x) + 0.5f, float(y) + 0.5f);
            size_t bin = radius_bin(r);
            double m[3];
            pic.mean(x - 4, y - 4, x + 5, y + 5, m);
            for (int c = 0; c < 3; ++c) sums[bin][size_t(c)] += m[c];
            ++counts[bin];
        }
    int last = 0;
    // Bins past the last one with 20 pixels rest on too few samples, so the profile repeats the
    // value at last from there on.
    for (int b = 0; b < 600; ++b)
        if (counts[size_t(b)] >= 20) last = b;
    Profile profile(600);
    for (int b = 0; b < 600; ++b) {
        int c = std::min(b, last);
        double s[3] = {0, 0, 0};
        uint64_t n = 0;
        // Averages up to nine bins, weighted by their pixel counts, without reaching below 0 or
        // past last.
        for (int k = std::max(c - 4, 0); k <= std::min(c + 4, last); ++k) {
            for (int ch = 0; ch < 3; ++ch) s[ch] += sums[size_t(k)][size_t(ch)];
            n += counts[size_t(k)];
        }
        for (int ch = 0; ch < 3; ++ch) profile[size_t(b)][size_t(ch)] = n ? float(s[ch] / double(n)) : float(edges);
    }
    for (size_t b = 1; b < 600; ++b) {
        // Makes the profile never brighten outwards. With sums 700, 690, 695 the third bin takes
        // the whole colour of the second, so its hue stays consistent too.
        auto sum = [](const std::array<float, 3>& c) { return c[0] + c[1] + c[2]; };
        if (sum(profile[b]) > sum(profile[b - 1])) profile[b] = profile[b - 1];
    }
    p.debug("ws: the oval: centre %.0f,%.0f, tilt %.0f, height/width %.2f, %zu crossings, grey %.0f\n",
            double(oval.cx), double(oval.cy), double(oval.theta) * 57.3, 1.0 / double(oval.q), points.size(),
            double(profile[599][0]));
    paint_made_sides(p, pic, oval, profile);
    (void)layer;
    return true;
}

}  // namespace

void see_through_tiles(Picture& p) {
    thread_local std::vector<int32_t> layer;
    thread_local std::vector<const DecodedTexture*> tex;
    layer.clear();
    if (!find_layer(p, layer)) return;
    tex.clear();
    for (int32_t i : layer) {
        const DecodedTexture* d = p.texture(p.poly(i));
        if (!d) return;
        tex.push_back(d);
    }
    float bg[3] = {1, 1, 1};
    p.background_colour(bg);
    // Goes on only for a bright background, with a channel average of at least 0.8; the negated
    // test also stops on NaN.
    if (!(bg[0] + bg[1] + bg[2] >= 2.4f)) return;
    const uint64_t key = layer_key(p, layer, tex, bg);
    WideState& st = p.state;
    // Failure is remembered as well, otherwise a layer without a vignette would be drawn and
    // analysed again for each picture.
    if (st.have_no_oval_key && key == st.no_oval_key) return;
    if (!(st.have_oval_key && key == st.oval_key)) {
        thread_local LayerPicture pic;
        ++st.analyses;
        draw_layer(p, layer, tex, bg, pic);
        if (!analyse(p, layer, pic)) {
            // The oval key is left alone here, since the made textures still belong to it. If that
            // layer returns, it needs no new analysis.
            st.no_oval_key = key, st.have_no_oval_key = true;
            return;
        }
        st.oval_key = key, st.have_oval_key = true;
    }
    // Reached on a known key too: the textures are kept, but the polygons are added for each
    // picture.
    add_made_sides(p, layer);
}

}  // namespace wide
}  // namespace naomi2::rend
