// The widescreen repair driver: polygon boxes, the repairs in their order,
// the 3D stretch and the shift into the wide frame. Order matters: the
// marks an early repair leaves decide what later ones may move.
#include "render/widescreen/widescreen.h"

#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdlib>

#include "render/scene/picture_steps.h"
#include "render/renderer_impl.h"
#include "render/widescreen/widescreen_steps.h"

namespace naomi2::rend {

const WideSwitches& wide_switches() {
    // Read from the environment once, at the first call; later changes have no effect. Except for
    // the debug level only presence counts, so even VF4_WS_RIMS=0 sets `rims`.
    static const WideSwitches sw = [] {
        WideSwitches s;
        auto has = [](const char* name) { return std::getenv(name) != nullptr; };
        s.no_rows = has("VF4_WS_NOROWS");
        s.no_backdrop = has("VF4_WS_NOBACKDROP");
        s.no_oval = has("VF4_WS_NOOVAL");
        s.no_flat = has("VF4_WS_NOFLAT");
        s.no_edge = has("VF4_WS_NOEDGE");
        s.no_card = has("VF4_WS_NOCARD");
        s.rims = has("VF4_WS_RIMS");
        s.no_smear = has("VF4_WS_NOSMEAR");
        s.black_sides = has("VF4_WS_BLACK_SIDES");
        // Text that is no number reads as 0, and the floor of 1 keeps debugging on.
        if (const char* d = std::getenv("VF4_WSDBG")) s.debug = std::max(1, std::atoi(d));
        return s;
    }();
    return sw;
}

namespace wide {

float twice_area(const Vertex& a, const Vertex& b, const Vertex& c) {
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

const Triangle* Picture::background_triangle() const {
    if (!has_background()) return nullptr;
    for (const Triangle& t : s.triangles[kOpaque])
        if (size_t(t.polygon) == in.background && t.polygon >= 0 && vertices_ok(t)) return &t;
    return nullptr;
}

bool Picture::background_colour(float rgb[3]) const {
    const Triangle* t = background_triangle();
    if (!t) return false;
    for (int i = 0; i < 3; ++i) rgb[i] = s.vertices[t->v[0]].col[i];
    return true;
}

const DecodedTexture* Picture::texture(const Polygon& poly) const {
    const DecodedTexture* d = nullptr;
    // Bit 24 asks first for a texture made elsewhere, matched on the whole control word; when
    // there is none, texture memory is decoded instead.
    if (poly.tcw & (1u << 24)) {
        auto made = cache.rtt_textures.find(poly.tcw);
        if (made != cache.rtt_textures.end()) d = &made->second;
    }
    if (!d && in.vram && in.regs) d = cache.decode(poly.tcw, poly.tsp, in.vram, in.regs);
    // A record too small for its level 0 counts as no texture, so a caller that gets a pointer may
    // read width * height texels.
    if (!d || !d->width || !d->height || d->texels.size() < size_t(d->width) * d->height) return nullptr;
    return d;
}

// Vertices and marks grow together, so an index from here is good in both. The growth may move the
// vertex array: hold indices across this call, not references.
uint32_t Picture::add_vertex(const Vertex& v, uint8_t m) {
    s.vertices.push_back(v);
    mark.push_back(m);
    return uint32_t(s.vertices.size() - 1);
}

int32_t Picture::add_polygon(const Polygon& p, const Box& b) {
    // `box`, `strip` and `kind` run parallel to the polygons; an entry left out here would put
    // later indices past their ends.
    s.polygons.push_back(p);
    box.push_back(b);
    strip.push_back(0);
    kind.push_back(0);
    return int32_t(s.polygons.size() - 1);
}

void Picture::debug(const char* format, ...) const {
    if (!sw.debug || !log) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(log, format, args);
    va_end(args);
}

void polygon_boxes(Picture& p) {
    p.box.assign(p.s.polygons.size(), Box{});
    for (int list : kWalk)
        for (const Triangle& t : p.s.triangles[list]) {
            // A skipped triangle adds nothing, so a polygon with none that count keeps the default
            // Box.
            if (!p.is_2d(t.polygon) || !p.vertices_ok(t)) continue;
            Box& b = p.box[size_t(t.polygon)];
            for (uint32_t i : t.v) {
                const Vertex& v = p.s.vertices[i];
                b.x0 = std::min(b.x0, v.x);
                b.x1 = std::max(b.x1, v.x);
                b.y0 = std::min(b.y0, v.y);
                b.y1 = std::max(b.y1, v.y);
            }
        }
}

namespace {

float stretch_aspect(const WideInput& in) {
    // A positive game aspect wins over the setting. The bit patterns below are the floats for
    // 16/9, about 2.37037 and, as the default, 4/3, which makes the factor in stretch_3d exactly
    // 1.
    if (in.game_aspect > 0) return in.game_aspect;
    switch (in.aspect) {
    case 1: return 1.6f;
    case 2: return std::bit_cast<float>(0x3FE38E39u);
    case 3: return std::bit_cast<float>(0x4017B426u);
    case 4: return in.fit;
    default: return std::bit_cast<float>(0x3FAAAAABu);
    }
}

void stretch_3d(Picture& p) {
    // Scales x about the centre column 320. At 16/9 the factor is 4/3, so 0 goes to about -106.7
    // and 640 to about 746.7.
    const float k = stretch_aspect(p.in) / 1.3333334f;
    for (int list : kWalk)
        for (const Triangle& t : p.s.triangles[list]) {
            if (!p.valid(t.polygon) || !p.poly(t.polygon).elan) continue;
            for (uint32_t i : t.v) {
                if (i >= p.s.vertices.size() || p.mark[i] == kStretched3d) continue;
                // Triangles share vertices; without the mark a shared one would be stretched once
                // per triangle.
                p.mark[i] = kStretched3d;
                p.vx(i).x = 320 + k * (p.vx(i).x - 320);
            }
        }
    // Volume triangles hold their own x values, so they need no mark. Those before `volume_from`
    // are not stretched.
    for (size_t i = p.in.volume_from; i < p.s.volume_triangles.size(); ++i)
        for (float& x : p.s.volume_triangles[i].x) x = 320 + k * (x - 320);
}

void shift_into_frame(Picture& p) {
    const float m = float(p.M);
    // Moves everything, vertices added by the repairs included, so columns 0 to 640 land at M to M
    // + 640.
    for (Vertex& v : p.s.vertices) v.x += m;
    for (VolumeTriangle& t : p.s.volume_triangles)
        for (float& x : t.x) x += m;
}

}  // namespace
}  // namespace wide

WideFlags widen_scene(Scene& scene, const WideInput& in, TextureCache& cache, WideState& state,
                      uint8_t& edges_jumpy) {
    using namespace wide;
    WideFlags out;
    out.background = in.background;
    // A width of 854 gives side bands of 107 columns.
    const int32_t M = (int32_t(in.W) - 640) >> 1;
    out.side = M;
    // Widths within one column of 640 leave the scene and `edges_jumpy` untouched.
    if (in.W >= 639 && in.W <= 641) return out;

    // Kept per thread so their memory is reused from picture to picture. They still hold the last
    // picture's values here, so each must be refilled before a repair reads it.
    thread_local std::vector<Box> boxes;
    thread_local std::vector<uint8_t> marks, strips, kinds;
    const WideSwitches& sw = in.switches ? *in.switches : wide_switches();
    Picture p{scene, in, cache, state, sw, in.log, M, float(in.W), boxes, marks, strips, kinds};
    p.edges_jumpy = edges_jumpy;
    marks.assign(scene.vertices.size(), 0);
    strips.assign(scene.polygons.size(), 0);
    kinds.assign(scene.polygons.size(), 0);

    polygon_boxes(p);                                      // 1
    if (!sw.no_rows) strips_in_pieces(p);                  // 2
    first_pass(p);                                         // 3
    if (p.covered >= 1080 && !sw.no_backdrop) backdrop(p); // 4
    if (!sw.no_oval) see_through_tiles(p);                 // 5
    flat_and_gate(p);                                      // 6
    // The card analysis comes before the panels because `p.card` decides whether they are made.
    // With the gate shut, the sides count as unfilled.
    if (p.gate) {                                          // 7
        if (!sw.no_edge && !sw.no_card) card_analysis(p);
        if (!sw.no_edge) carried_edges(p);
        if (p.card) card_side_panels(p);
    } else {
        p.sides_filled = false;
    }
    // With the edge step switched off the sides count as unfilled whatever was set before; a true
    // value would keep show_background_sides from drawing.
    if (sw.no_edge) p.sides_filled = false;
    if (!sw.no_card) card_of_3d_figures(p);                // 8
    // The stretch pivots on column 320, so it must run before the shift moves the centre to 320 +
    // M.
    if (in.game_wide) stretch_3d(p);                       // 9
    shift_into_frame(p);                                   // 10

    edges_jumpy = p.edges_jumpy;
    out.full_cover = p.full_cover;
    out.sides_filled = p.sides_filled;
    out.sides_shown = p.full_cover && p.sides_filled;
    out.picture_depth = p.picture_depth;
    return out;
}

void show_background_sides(Scene& scene, WideFlags& flags, int32_t scale, const WideSwitches* switches,
                           std::FILE* log) {
    using wide::twice_area;
    const WideSwitches& sw = switches ? *switches : wide_switches();
    // The depth test is negated so that NaN also returns, like a depth of 1e29 or more.
    if (!flags.full_cover || flags.sides_filled || !(flags.picture_depth < 1e29f) || sw.black_sides) return;
    if (flags.background >= scene.polygons.size()) return;
    const Triangle* plane = nullptr;
    for (const Triangle& t : scene.triangles[kOpaque])
        if (t.polygon >= 0 && size_t(t.polygon) == flags.background) {
            plane = &t;
            break;
        }
    if (!plane) return;
    const size_t nv = scene.vertices.size();
    if (plane->v[0] >= nv || plane->v[1] >= nv || plane->v[2] >= nv) return;
    // Copies, because the push_backs below may move the vertex array while `at` still reads the
    // corners.
    const Vertex a = scene.vertices[plane->v[0]], b = scene.vertices[plane->v[1]], c = scene.vertices[plane->v[2]];
    const float area = twice_area(a, b, c);
    // The area divides the weights below, so a degenerate triangle, or a NaN area, draws nothing.
    if (!(std::fabs(area) > 0.001f)) return;

    Polygon poly = scene.polygons[flags.background];
    poly.list = kTranslucent;
    poly.shadow = 0;
    poly.tsp = wide::one_zero(poly.tsp);
    const int32_t index = int32_t(scene.polygons.size());
    scene.polygons.push_back(poly);

    const float s = float(scale), m = float(flags.side);
    const float z = flags.picture_depth * 0.99999f;
    auto at = [&](float x, float y) {
        // Barycentric weights, used outside the triangle as well.
        Vertex p;
        p.x = x, p.y = y;
        // Each weight is 1 at its own corner and 0 at the other two. Beyond the triangle some turn
        // negative, which carries the plane's colour and texture gradients on into the bands.
        float wa = ((b.x - x) * (c.y - y) - (c.x - x) * (b.y - y)) / area;
        float wb = ((c.x - x) * (a.y - y) - (a.x - x) * (c.y - y)) / area;
        float wc = 1 - wa - wb;
        p.u = wa * a.u + wb * b.u + wc * c.u;
        p.v = wa * a.v + wb * b.v + wc * c.v;
        for (int i = 0; i < 4; ++i) {
            p.col[i] = wa * a.col[i] + wb * b.col[i] + wc * c.col[i];
            p.spc[i] = wa * a.spc[i] + wb * b.spc[i] + wc * c.spc[i];
        }
        p.z = z;
        return p;
    };
    // In scaled columns, left band then right: with scale 2 and side 107 they are 0 to 214 and
    // 1494 to 1708.
    const float bands[2][2] = {{0, s * m}, {s * (640 + m), s * (640 + 2 * m)}};
    for (const auto& band : bands) {
        uint32_t n = uint32_t(scene.vertices.size());
        scene.vertices.push_back(at(band[0], 0));
        scene.vertices.push_back(at(band[1], 0));
        scene.vertices.push_back(at(band[0], 480 * s));
        scene.vertices.push_back(at(band[1], 480 * s));
        scene.triangles[kTranslucent].push_back(Triangle{{n, n + 1, n + 2}, index, z});
        scene.triangles[kTranslucent].push_back(Triangle{{n + 2, n + 1, n + 3}, index, z});
    }
    if (sw.debug && log)
        std::fprintf(log,
                     "ws: sides show the background plane (picture depth %g; plane %08X %08X, colour %.2f %.2f "
                     "%.2f %.2f)\n",
                     double(flags.picture_depth), poly.isp, poly.tsp, double(a.col[0]), double(a.col[1]),
                     double(a.col[2]), double(a.col[3]));
    flags.sides_shown = 1;
}

WideFlags widescreen_repair(Renderer& r, Scene& scene, const Ta::Frame* frame, const uint8_t* vram, uint32_t W,
                            uint32_t, int32_t) {
    WideInput in;
    in.W = W;
    in.aspect = r.aspect;
    in.fit = fit_aspect().load(std::memory_order_relaxed);
    in.game_wide = r.game_wide;
    in.game_aspect = r.game_aspect;
    // The picture flow puts the background plane first in the opaque list.
    if (!scene.triangles[kOpaque].empty() && scene.triangles[kOpaque][0].polygon >= 0)
        in.background = size_t(scene.triangles[kOpaque][0].polygon);
    in.volume_from = r.impl->built_volume_triangles;
    in.vram = vram;
    // `frame` is read unconditionally, so it must not be null, and it must outlive the widen_scene
    // call.
    in.regs = frame->regs.data();
    return widen_scene(scene, in, r.impl->textures, r.impl->wide, r.edges_jumpy);
}

void side_repairs(Renderer& r, Scene& scene, RasterParams& params, const Ta::Frame*, const uint8_t*,
                  WideFlags& wide) {
    // A scale under 1 counts as 1; at scale 2 pictures up to 1280 wide return here.
    if (r.width <= 640u * uint32_t(std::max(r.scale, 1))) return;
    show_background_sides(scene, wide, params.scale);
}

}  // namespace naomi2::rend
