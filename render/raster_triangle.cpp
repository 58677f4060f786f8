// One triangle of a drawn list into one band: culling, bounds, spans from
// the edge functions, perspective-correct attributes and the pixel
// pipeline from the depth test to the write.
#include <algorithm>
#include <cmath>

#include "render/raster_context.h"
#include "render/raster_edges.h"
#include "render/raster_pixel.h"

namespace naomi2::rend {

namespace {

// A plane through the three corners, set up in double precision and
// evaluated in single precision relative to corner 0.
struct Plane {
    float dx = 0, dy = 0, v0 = 0;

    // Solves for the two gradients by Cramer's rule. The area must be the doubled signed area in
    // the same corner order, and not zero. With corners (0,0), (4,0), (0,2), area 8 and values 1,
    // 5, 3, dx is (4*2 - 2*0)/8 = 1 and dy is (2*4 - 4*0)/8 = 1.
    void set_up(const double x[3], const double y[3], double a0, double a1, double a2, double area) {
        const double d1 = a1 - a0, d2 = a2 - a0;
        dx = static_cast<float>((d1 * (y[2] - y[0]) - d2 * (y[1] - y[0])) / area);
        dy = static_cast<float>((d2 * (x[1] - x[0]) - d1 * (x[2] - x[0])) / area);
        v0 = static_cast<float>(a0);
    }
    float row(float ry) const { return v0 + dy * ry; }  // ry = centre y - corner 0's y
};

// Mode 0 keeps even tiny triangles; the other modes drop those below min_area, and 2 and 3 also
// drop one winding, told by the sign of the area.
bool skipped_by_cull(int cull, double area, float min_area) {
    if (cull == 0) return false;
    if (std::fabs(area) < min_area) return true;
    return (cull == 2 && area < 0) || (cull == 3 && area > 0);
}

// z is the incoming value and d the stored one. Both are reciprocal depths, so larger means nearer
// and mode 6 passes what is nearer or equal.
bool depth_passes(int mode, float z, float d) {
    switch (mode) {
        case 0: return false;
        case 1: return z < d;
        case 2: return z == d;
        case 3: return z <= d;
        case 4: return z > d;
        case 5: return z != d;
        case 6: return z >= d;
        default: return true;
    }
}

}  // namespace

// Draws rows r0 up to but not including r1.
void raster_triangle(const RasterContext& c, const Triangle& t, int list, int r0, int r1) {
    const Scene& s = *c.scene;
    const RasterPolygon& p = c.polygons[static_cast<size_t>(t.polygon)];
    const Vertex* v[3] = {&s.vertices[t.v[0]], &s.vertices[t.v[1]], &s.vertices[t.v[2]]};
    const float x[3] = {v[0]->x, v[1]->x, v[2]->x};
    const float y[3] = {v[0]->y, v[1]->y, v[2]->y};
    const double area = triangle_area(x, y);
    // NaN compares unequal to zero, so it needs its own test. Every plane set up below divides by
    // this area.
    if (!(area != 0) || std::isnan(area)) return;
    if (skipped_by_cull(p.cull, area, c.min_area)) return;

    // The column and row bounds are inclusive at both ends, hence the minus one on each exclusive
    // limit.
    int32_t cx0 = std::max(0, first_centre(std::min({x[0], x[1], x[2]})));
    int32_t cx1 = std::min(c.width - 1, last_centre(std::max({x[0], x[1], x[2]})));
    int32_t ry0 = std::max(r0, first_centre(std::min({y[0], y[1], y[2]})));
    int32_t ry1 = std::min(r1 - 1, last_centre(std::max({y[0], y[1], y[2]})));
    // Mode 2 keeps the inside of the rectangle, so it can shrink the bounds. Mode 3 cuts a hole,
    // which bounds can't express, and is tested per pixel.
    if (p.clip_mode == 2) {
        cx0 = std::max(cx0, p.clip_x0);
        cx1 = std::min(cx1, p.clip_x1 - 1);
        ry0 = std::max(ry0, p.clip_y0);
        ry1 = std::min(ry1, p.clip_y1 - 1);
    }
    if (cx0 > cx1 || ry0 > ry1) return;

    TriangleEdges edges;
    edges.set_up(x, y, area);

    const double xd[3] = {x[0], x[1], x[2]}, yd[3] = {y[0], y[1], y[2]};
    const double zd[3] = {v[0]->z, v[1]->z, v[2]->z};
    Plane pz;
    pz.set_up(xd, yd, zd[0], zd[1], zd[2], area);
    // Attribute times z is linear across the screen while the attribute itself is not; the pixel
    // loop multiplies by 1/z to get it back. With u = 0 at z = 1 and u = 1 at z = 0.5, the
    // midpoint has 0.25 / 0.75, so u is a third.
    auto perspective = [&](Plane& plane, float a0, float a1, float a2) {
        plane.set_up(xd, yd, a0 * zd[0], a1 * zd[1], a2 * zd[2], area);
    };
    const DecodedTexture* tex = p.textured ? p.texture : nullptr;
    // Fog mode 1 takes its weight from the offset alpha, so the offset is needed there even
    // without a texture.
    const bool want_offset = (tex && p.offset) || p.fog == 1;
    Plane base[4], offset[4], pu, pv;
    float flat_base[4], flat_offset[4];
    for (int i = 0; i < 4; ++i) {
        // Flat shading takes the third corner's colours as they are, with no perspective step.
        flat_base[i] = v[2]->col[i];
        flat_offset[i] = v[2]->spc[i];
        if (p.gouraud) {
            perspective(base[i], v[0]->col[i], v[1]->col[i], v[2]->col[i]);
            if (want_offset) perspective(offset[i], v[0]->spc[i], v[1]->spc[i], v[2]->spc[i]);
        }
    }
    if (tex) {
        perspective(pu, v[0]->u, v[1]->u, v[2]->u);
        perspective(pv, v[0]->v, v[1]->v, v[2]->v);
    }
    // A count of 1 makes unfiltered textures skip the level choice and stay on level 0.
    const uint32_t levels = tex ? (p.filtered ? tex->level_count : 1) : 0;
    const float tex_w = tex ? static_cast<float>(tex->width) : 0, tex_h = tex ? static_cast<float>(tex->height) : 0;
    // Only the opaque list uses the polygon's own depth mode.
    const int depth_mode = list == kListOpaque ? p.depth_mode : 6;

    for (int32_t row = ry0; row <= ry1; ++row) {
        int32_t lo = cx0, hi = cx1;
        if (!edges.span(row, lo, hi)) continue;
        // Sampled at the pixel centre and measured from corner 0, where the planes have their base
        // value.
        const float ry = (static_cast<float>(row) + 0.5f) - y[0];
        const float z_row = pz.row(ry);
        float base_row[4], offset_row[4];
        for (int i = 0; i < 4; ++i) {
            base_row[i] = p.gouraud ? base[i].row(ry) : 0;
            offset_row[i] = p.gouraud && want_offset ? offset[i].row(ry) : 0;
        }
        const float u_row = tex ? pu.row(ry) : 0, v_row = tex ? pv.row(ry) : 0;
        const bool in_clip_rows = row >= p.clip_y0 && row < p.clip_y1;
        const size_t at = static_cast<size_t>(row) * static_cast<size_t>(c.width);
        uint32_t* frame = c.frame + at;
        float* depth = c.depth + at;
        uint8_t* stencil = c.stencil + at;

        for (int32_t col = lo; col <= hi; ++col) {
            if (p.clip_mode == 3 && in_clip_rows && col >= p.clip_x0 && col < p.clip_x1) continue;
            const float rx = (static_cast<float>(col) + 0.5f) - x[0];
            const float z = z_row + pz.dx * rx;
            // Tested before any shading, so a hidden pixel costs little and changes no buffer.
            if (depth_mode != 7 && !depth_passes(depth_mode, z, depth[col])) continue;
            const float w = 1.0f / z;

            float colour[4], off[4];
            for (int i = 0; i < 4; ++i) {
                colour[i] = p.gouraud ? (base_row[i] + base[i].dx * rx) * w : flat_base[i];
                off[i] = want_offset ? (p.gouraud ? (offset_row[i] + offset[i].dx * rx) * w : flat_offset[i]) : 0;
            }
            if (!p.use_alpha) colour[3] = 1.0f;
            // Replaces the base colour before texturing, so the shading modes below still act on
            // it.
            if (p.fog == 3) {
                colour[0] = c.table_fog[0];
                colour[1] = c.table_fog[1];
                colour[2] = c.table_fog[2];
                colour[3] = fog_factor(c, z);
            }

            if (tex) {
                const float uz = u_row + pu.dx * rx, vz = v_row + pv.dx * rx;
                const float u = uz * w, vv = vz * w;
                uint32_t level = 0;
                if (levels >= 2) {
                    // d(U/Z) = (dU Z - U dZ) / Z^2, in texels of level 0.
                    const float w2 = w * w;
                    const float dudx = (pu.dx * z - uz * pz.dx) * w2 * tex_w;
                    const float dvdx = (pv.dx * z - vz * pz.dx) * w2 * tex_h;
                    const float dudy = (pu.dy * z - uz * pz.dy) * w2 * tex_w;
                    const float dvdy = (pv.dy * z - vz * pz.dy) * w2 * tex_h;
                    // The longer of the two screen steps, squared; halving the logarithm stands in
                    // for the square root. A step of 4 texels gives s = 16 and a lod of about 2.
                    const float s = std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy);
                    if (s > 0) {
                        const float lod = 0.5f * approx_log2(s) + static_cast<float>(p.level_bias);
                        // Adding a half before truncation rounds to the nearest level. The cap at
                        // 16 keeps the float in range for the integer cast.
                        if (lod > 0.5f)
                            level = std::min(levels - 1, static_cast<uint32_t>(std::min(lod + 0.5f, 16.0f)));
                    }
                }
                const uint32_t texel = sample_texture(p, *tex, level, u, vv);
                float tc[4];
                for (int i = 0; i < 4; ++i) tc[i] = static_cast<float>(texel >> (8 * i) & 255) / 255.0f;
                if (p.ignore_texture_alpha) tc[3] = 1.0f;
                // Mode 2 blends by texture alpha and keeps the base alpha: texture 1.0 over base
                // 0.2 at alpha 0.25 gives 0.4.
                switch (p.shading) {
                    case 0:
                        for (int i = 0; i < 4; ++i) colour[i] = tc[i];
                        break;
                    case 1:
                        for (int i = 0; i < 3; ++i) colour[i] = tc[i] * colour[i];
                        colour[3] = tc[3];
                        break;
                    case 2:
                        for (int i = 0; i < 3; ++i) colour[i] = tc[3] * (tc[i] - colour[i]) + colour[i];
                        break;
                    default:
                        for (int i = 0; i < 4; ++i) colour[i] = tc[i] * colour[i];
                        break;
                }
                if (p.offset)
                    for (int i = 0; i < 3; ++i) colour[i] += off[i];
            }

            // Runs before fog, so the fog colour itself is not clamped.
            if (p.colour_clamp && c.clamp_on)
                for (int i = 0; i < 4; ++i) colour[i] = std::clamp(colour[i], c.clamp_min[i], c.clamp_max[i]);

            if (p.fog == 0) {
                const float f = fog_factor(c, z);
                for (int i = 0; i < 3; ++i) colour[i] += f * (c.table_fog[i] - colour[i]);
            } else if (p.fog == 1 && p.offset) {
                for (int i = 0; i < 3; ++i) colour[i] += off[3] * (c.vertex_fog[i] - colour[i]);
            }

            if (list == kListPunchThrough) {
                // Alpha is rounded to 0..255 before comparing: 0.5 becomes 128, which passes a
                // reference of 128 and fails 129. A rejected pixel leaves colour, depth and
                // stencil alone.
                const float a = clamp01(colour[3]);
                if (c.punch_reference > static_cast<uint32_t>(std::floor(a * 255.0f + 0.5f))) continue;
                colour[3] = 1.0f;
            }

            frame[col] = write_colour(p, colour, frame[col]);
            // Translucent pixels leave depth and stencil as they were, so they don't hide later
            // triangles.
            if (list == kListTranslucent) continue;
            if (list == kListPunchThrough || p.depth_write) depth[col] = z;
            // Only the top bit is replaced; the low seven survive. 0x05 becomes 0x85 with shadow
            // set, and 0x83 becomes 0x03 without.
            stencil[col] = static_cast<uint8_t>((stencil[col] & 0x7F) | (p.shadow ? 0x80 : 0));
        }
    }
}

}  // namespace naomi2::rend
