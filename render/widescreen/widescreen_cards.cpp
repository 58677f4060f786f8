// Cards on the sides: texture verdicts, card tiles and dark pieces, the
// card's side panels, and a card of black 3D figures on a bright plane.
#include <algorithm>
#include <array>
#include <unordered_map>

#include "render/widescreen/widescreen_steps.h"

namespace naomi2::rend::wide {

namespace {

// Judges edge textures by their colours and fills the side bands when the screen turns out to be
// one flat, strongly coloured card. card_analysis writes a verdict per polygon into p.kind (1 card
// tile, 2 dark piece) and the shared colour into p.card_colour; card_side_panels, and the carried
// edges elsewhere, read both, so the analysis has to run first. card_of_3d_figures uses none of
// that state and works from the background plane and vertex colours. Both panel makers end in
// side_quads, which appends to the translucent list.
struct Verdict {
    uint8_t card = 0;
    float colour[3] = {0, 0, 0};  // 0..255
    uint64_t mode_count = 0;
    uint8_t dark = 0;
};

Verdict judge(const DecodedTexture& d) {
    // Four bits per channel give 16 x 16 x 16 = 4096 bins. The array outlives the call on its
    // thread, so it must be cleared before each texture.
    thread_local std::array<uint32_t, 4096> histogram;
    histogram.fill(0);
    const size_t n = size_t(d.width) * d.height;
    size_t dim = 0;
    for (size_t i = 0; i < n; ++i) {
        uint32_t t = d.texels[i];
        uint32_t r = t & 255, g = (t >> 8) & 255, b = (t >> 16) & 255, a = t >> 24;
        // Transparent and near-black texels stay out of the histogram, so a card's dark lettering
        // or cut-out parts cannot become its main colour.
        if (a < 128 || std::max({r, g, b}) < 64)
            ++dim;
        else
            ++histogram[(r >> 4) | (g >> 4) << 4 | (b >> 4) << 8];
    }
    const uint32_t mode = uint32_t(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
    // Centre of the winning bin per channel: red bin 12 gives 12 * 16 + 8 = 200. Bins 0 to 3 give
    // at most 56, which the test below treats as a channel absent from the card's colour.
    const uint32_t mode_ch[3] = {(mode & 15) * 16 + 8, ((mode >> 4) & 15) * 16 + 8, (mode >> 8) * 16 + 8};
    const size_t bright = n - dim;
    Verdict v;
    v.mode_count = histogram[mode];
    // Integer division: a 64 x 64 texture has n / 100 = 40, so it is dark with fewer than 40
    // bright texels. Below 100 texels the limit is 0 and nothing counts as dark.
    v.dark = bright < n / 100;
    size_t fitting = 0;
    double sum[3] = {0, 0, 0};
    for (size_t i = 0; i < n; ++i) {
        uint32_t t = d.texels[i];
        uint32_t ch[3] = {t & 255, (t >> 8) & 255, (t >> 16) & 255};
        if ((t >> 24) < 128) {
            ++fitting;
            continue;
        }
        bool fits = true;
        // A texel fits unless it has 64 or more in a channel the main colour lacks. On a red card,
        // darker reds and black fit, while white or blue do not.
        for (int c = 0; c < 3; ++c) fits = fits && !(ch[c] >= 64 && mode_ch[c] < 64);
        fitting += fits;
        // The same brightness test and bin as in the first pass, so exactly mode_count texels
        // enter the sums and the division below yields their true mean.
        if (std::max({ch[0], ch[1], ch[2]}) >= 64 && ((ch[0] >> 4) | (ch[1] >> 4) << 4 | (ch[2] >> 4) << 8) == mode)
            for (int c = 0; c < 3; ++c) sum[c] += ch[c];
    }
    // At least 256 bright texels, half of them in one bin and 97 % fitting. The first two also
    // keep mode_count at 128 or more, so the mean never divides by zero.
    if (bright >= 256 && v.mode_count >= bright / 2 && fitting >= n * 97 / 100) {
        for (int c = 0; c < 3; ++c) v.colour[c] = float(sum[c] / double(v.mode_count));
        float hi = std::max({v.colour[0], v.colour[1], v.colour[2]});
        float lo = std::min({v.colour[0], v.colour[1], v.colour[2]});
        // The channel spread rejects grey, white and pale pictures: a mean of 200, 30, 40 spreads
        // 170 and passes, 200, 190, 180 spreads 20 and fails.
        v.card = hi - lo >= 120;
    }
    return v;
}

const Verdict& verdict_of(const DecodedTexture& d) {
    // Keyed by serial, so a texture whose texels change needs a new serial or it keeps its old
    // verdict. The returned reference lasts until a later call clears the full map; callers should
    // use it before asking for another.
    thread_local std::unordered_map<uint64_t, Verdict> verdicts;
    auto found = verdicts.find(d.serial);
    if (found != verdicts.end()) return found->second;
    if (verdicts.size() >= 257) verdicts.clear();
    return verdicts.emplace(d.serial, judge(d)).first->second;
}

// Two quads from x0 to x1 at each side over rows y0..y1.
void side_quads(Picture& p, int32_t polygon, const Vertex& model, float y0, float y1, float depth) {
    const float M = float(p.M);
    const float xs[2][2] = {{-M, 0}, {640, 640 + M}};
    for (const auto& x : xs) {
        // Bit 0 of k picks the column and bit 1 the row, so the two triangles share the diagonal n
        // + 1, n + 2.
        uint32_t n = uint32_t(p.s.vertices.size());
        for (int k = 0; k < 4; ++k) {
            Vertex v = model;
            v.x = x[k & 1];
            v.y = (k & 2) ? y1 : y0;
            p.add_vertex(v, kSeen);
        }
        p.s.triangles[kTranslucent].push_back(Triangle{{n, n + 1, n + 2}, polygon, depth});
        p.s.triangles[kTranslucent].push_back(Triangle{{n + 2, n + 1, n + 3}, polygon, depth});
    }
}

}  // namespace

void card_analysis(Picture& p) {
    int tiles = 0, counted = 0, dark = 0;
    uint64_t best = 0;
    for (int32_t i = 0; i < int32_t(p.s.polygons.size()); ++i) {
        const Box& b = p.box[size_t(i)];
        // The negated comparison also drops a box whose height is not a number.
        if (!p.is_2d(i) || !p.poly(i).tex || b.empty() || !(b.h() >= 40) || !b.one_side()) continue;
        const DecodedTexture* d = p.texture(p.poly(i));
        if (!d) continue;
        const Verdict& v = verdict_of(*d);
        // Dark pieces are left out of the count, so a black strip beside the tiles does not stop
        // the picture from being a card.
        if (v.dark) {
            p.kind[size_t(i)] = 2;
            ++dark;
            continue;
        }
        ++counted;
        if (!v.card) continue;
        p.kind[size_t(i)] = 1;
        // The tile with the most texels in its main bin supplies the colour; on a tie the earlier
        // polygon keeps it.
        if (tiles == 0 || v.mode_count > best) {
            best = v.mode_count;
            std::copy(v.colour, v.colour + 3, p.card_colour);
        }
        ++tiles;
    }
    // One judged piece that is neither dark nor a card spoils the whole verdict: 3 tiles of 4
    // counted is no card. The kinds are then cleared, so later steps see no leftover tiles.
    p.card = tiles > 0 && tiles == counted;
    if (p.card)
        p.debug("ws: card dark pieces %d\n", dark);
    else
        std::fill(p.kind.begin(), p.kind.end(), 0);
    if (tiles > 0)
        p.debug("ws: card tiles %d of %d on the edges, colour %.0f %.0f %.0f%s\n", tiles, counted,
                double(p.card_colour[0]), double(p.card_colour[1]), double(p.card_colour[2]),
                p.card ? "" : " (not a card)");
    if (!p.card) std::fill(p.card_colour, p.card_colour + 3, 0.0f);
}

void card_side_panels(Picture& p) {
    float y0 = 1e30f, y1 = -1e30f, nearest = -1e30f;
    const Triangle* ref = nullptr;
    for (const Triangle& t : p.s.triangles[kOpaque]) {
        if (!p.valid(t.polygon) || p.kind[size_t(t.polygon)] != 1 || !p.vertices_ok(t)) continue;
        const Box& b = p.box[size_t(t.polygon)];
        y0 = std::min(y0, b.y0), y1 = std::max(y1, b.y1);
        // Larger z is nearer. The test runs before this triangle's own vertices raise nearest, so
        // ref moves on when a first vertex lies in front of all tile vertices seen so far.
        if (!ref || p.vx(t.v[0]).z > nearest) ref = &t;
        for (uint32_t i : t.v) nearest = std::max(nearest, p.vx(i).z);
    }
    if (!ref) return;
    y0 = std::max(y0, 0.0f), y1 = std::min(y1, 480.0f);
    // Copies, because adding the polygon and the vertices may move the records that ref's indices
    // lead to.
    const Vertex from = p.vx(ref->v[0]);
    Polygon poly = p.poly(ref->polygon);
    poly.list = kTranslucent;
    poly.tex = 0;
    poly.off = 0;
    poly.tsp = one_zero(poly.tsp);
    const int32_t index = p.add_polygon(poly);
    Vertex model;
    model.z = from.z;
    for (int c = 0; c < 3; ++c) model.col[c] = p.card_colour[c] / 255.0f;
    model.col[3] = 1;
    std::copy(from.spc, from.spc + 4, model.spc);
    side_quads(p, index, model, y0, y1, from.z);
}

void card_of_3d_figures(Picture& p) {
    const Triangle* plane = p.background_triangle();
    if (!plane || p.s.polygons[p.in.background].tex) return;
    const Vertex colour = p.vx(plane->v[0]);
    const float hi = std::max({colour.col[0], colour.col[1], colour.col[2]});
    const float lo = std::min({colour.col[0], colour.col[1], colour.col[2]});
    // The plane must be both bright and strongly coloured: 0.9, 0.2, 0.2 passes, while a white or
    // grey plane has no spread and fails.
    if (!(hi >= 0.7f && hi - lo >= 0.47f)) return;
    float nearest = -1e30f;
    bool any_3d = false, black = true;
    for (int list : kWalk)
        for (const Triangle& t : p.s.triangles[list]) {
            if (!p.vertices_ok(t)) continue;
            // Taken over 2D and 3D triangles alike, before the 3D test, so the side quads get the
            // depth of the nearest vertex in the picture.
            for (uint32_t i : t.v) nearest = std::max(nearest, p.vx(i).z);
            if (!p.valid(t.polygon) || !p.poly(t.polygon).elan) continue;
            any_3d = true;
            for (uint32_t i : t.v)
                for (int c = 0; c < 3; ++c) black = black && p.vx(i).col[c] <= 0.12f;
        }
    // black starts out true, so without any_3d a picture with no 3D at all would pass as black
    // figures.
    if (!any_3d || !black) return;
    // Full-width 2D bars up to 80 rows high at the top or bottom shorten the sides: bars over
    // 0..40 and 440..480 leave 40..440, so the colour does not run past the bars.
    float top = 0, bottom = 480;
    for (size_t i = 0; i < p.s.polygons.size(); ++i) {
        const Box& b = p.box[i];
        if (p.s.polygons[i].elan || b.empty() || !b.spans() || !(b.h() <= 80)) continue;
        if (b.y0 <= 0.5f)
            top = std::max(top, b.y1);
        else if (b.y1 >= 479.5f && b.y0 < bottom)
            bottom = b.y0;
    }
    Polygon poly = p.s.polygons[p.in.background];
    poly.list = kTranslucent;
    poly.shadow = 0;
    poly.tsp = one_zero(poly.tsp);
    const int32_t index = p.add_polygon(poly);
    Vertex model = colour;
    model.z = nearest;
    side_quads(p, index, model, top, bottom, nearest);
    p.debug("ws: a card of 3D figures: its sides %.2f %.2f %.2f, y %.0f..%.0f\n", double(colour.col[0]),
            double(colour.col[1]), double(colour.col[2]), double(top), double(bottom));
}

}  // namespace naomi2::rend::wide
