// The widescreen repairs on synthetic 2D scenes: strips, the cover grid,
// the backdrop, see-through tiles and the oval, cards, carried edges, the
// background-plane sides, the 3D stretch and the switches.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/render/widescreen/wide_scene.h"

namespace {

using naomi2::rend::kOpaque;
using naomi2::rend::kTranslucent;
using qvtest::WideScene;

// (854 - 640) / 2 = 107. A vertex that no repair touches ends at its old x plus this.
constexpr float kM = 107;  // side width of an 854-column picture
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Vertex numbers from quad() still hold after run(), since the repairs keep the scene's own
// vertices in place and append new ones behind them.
float x_of(const WideScene& w, uint32_t vertex) { return w.scene.vertices[vertex].x; }

// Neither half spans the screen alone. Joined, only the outer edges move: 0 goes to -107 and 640
// to 747, and the shift by 107 then gives 0 and 854. Both vertices at the seam go from 320 to 427.
TEST(WideStrips, TwoHalvesBecomeOneStripToTheNewEdges) {
    WideScene w;
    uint32_t t = w.plain(kWhite);
    uint32_t a = w.quad(w.polygon(kOpaque, t), 0, 400, 320, 440, 0.5f);
    uint32_t b = w.quad(w.polygon(kOpaque, t), 320, 400, 640, 440, 0.5f);
    w.run();
    EXPECT_EQ(x_of(w, a), 0.0f);          // -M, then shifted by M
    EXPECT_EQ(x_of(w, a + 1), 320 + kM);  // the seam stays closed
    EXPECT_EQ(x_of(w, b), 320 + kM);
    EXPECT_EQ(x_of(w, b + 1), 854.0f);
    EXPECT_TRUE(w.logged("ws: a strip in pieces: 0, x 0..320, y 400..440\n"));
    EXPECT_TRUE(w.logged("ws: a strip in pieces: 1, x 320..640, y 400..440\n"));
}

// Both limits are inclusive: a height of 80 and a gap of 0.5 still make a strip, 80.5 and 0.6 do
// not. A piece that is no strip is only shifted, so its left edge ends at 107 instead of 0.
TEST(WideStrips, HeightLimitAndGaps) {
    struct Case {
        float height, gap;
        bool strip;
    } cases[] = {{80, 0, true}, {80.5f, 0, false}, {40, 0.5f, true}, {40, 0.6f, false}};
    for (const Case& c : cases) {
        WideScene w;
        uint32_t t = w.plain(kWhite);
        uint32_t a = w.quad(w.polygon(kOpaque, t), 0, 100, 320, 100 + c.height, 0.5f);
        w.quad(w.polygon(kOpaque, t), 320 + c.gap, 100, 640, 100 + c.height, 0.5f);
        w.run();
        EXPECT_EQ(x_of(w, a), c.strip ? 0.0f : kM) << c.height << " " << c.gap;
    }
}

// The two pieces meet without a gap and together span 0 to 640, yet the one 15.9 wide is not
// joined, so its left edge is only shifted.
TEST(WideStrips, ThinPieceIsNoCandidate) {
    WideScene w;
    uint32_t t = w.plain(kWhite);
    uint32_t a = w.quad(w.polygon(kOpaque, t), 0, 100, 15.9f, 140, 0.5f);
    w.quad(w.polygon(kOpaque, t), 15.9f, 100, 640, 140, 0.5f);
    w.run();
    EXPECT_EQ(x_of(w, a), kM);
}

// The grid has 40 x 30 cells of 16 x 16 pixels. The bottom row spans y 464 to 480: a picture
// ending at 476 fills 12 of 16 pixels, exactly three quarters, and the row counts. At 475.9 it
// fills 11.9, and the row's 40 cells drop out, leaving 1160.
TEST(WideCover, ThreeQuartersOfACellCounts) {
    struct Case {
        float bottom;
        int covered;
    } cases[] = {{476, 1200}, {475.9f, 1160}};
    for (const Case& c : cases) {
        WideScene w;
        w.background(0, 0, 1);
        w.textured_quad(kOpaque, w.plain(kWhite), -20, 0, 660, c.bottom, 0.3f);
        auto flags = w.run();
        EXPECT_TRUE(w.logged("ws: 2D cover " + std::to_string(c.covered) + " of 1200 cells; background plane untextured\n"))
            << w.log;
        // A single uncounted row is enough to clear full_cover.
        EXPECT_EQ(flags.full_cover, c.covered == 1200);
    }
}

// A larger z is nearer, so the logo at 0.5 stands before the 40 columns at 0.1. The columns are
// stretched about x 320 by 854 / 640, while the logo keeps its size and is only shifted.
TEST(WideBackdrop, TilesStretchedBehindANearerLogo) {
    WideScene w;
    uint32_t t = w.plain(kWhite);
    uint32_t first = 0;
    for (int i = 0; i < 40; ++i) {
        // The left edge of column 1 is watched because it is an inner edge: it shows that the
        // whole row is scaled, not just its outer ends moved. x 16 becomes -304 * 1.334 + 427,
        // about 21.4, where a plain shift would give 123.
        uint32_t n = w.quad(w.polygon(kOpaque, t), float(16 * i), 0, float(16 * i + 16), 480, 0.1f);
        if (i == 1) first = n;
    }
    uint32_t logo = w.quad(w.polygon(kTranslucent, t, 0x94000000u), 200, 100, 440, 200, 0.5f);
    auto flags = w.run();
    const float f = 854.0f / 640.0f;
    EXPECT_EQ(x_of(w, first), (16.0f - 320) * f + 320 + kM);
    EXPECT_EQ(x_of(w, logo), 200 + kM);
    EXPECT_TRUE(w.logged("ws: backdrop 80 triangles widened (2 depths)\n")) << w.log;
    // Once the columns are widened as a backdrop, full_cover is false although they fill the
    // screen.
    EXPECT_FALSE(flags.full_cover);
}

TEST(WideBackdrop, MissingColumnOrBigPictureIsPartial) {
    for (int kind = 0; kind < 2; ++kind) {
        WideScene w;
        uint32_t t = w.plain(kWhite);
        uint32_t first = 0;
        for (int i = 0; i < 40; ++i) {
            // Column 20 spans x 320 to 336. The nearer tile from 316 to 340 closes that hole, so
            // the screen is covered, but not by the columns at depth 0.1 alone.
            if (kind == 0 && i == 20) continue;  // a column missing at the back
            uint32_t n = w.quad(w.polygon(kOpaque, t), float(16 * i), 0, float(16 * i + 16), 480, 0.1f);
            if (i == 1) first = n;
        }
        // In front: a full screen picture (big), or tiles filling the gap.
        if (kind == 1)
            w.textured_quad(kOpaque, t, 0, 0, 640, 480, 0.05f);
        else
            w.textured_quad(kOpaque, t, 316, 0, 340, 480, 0.3f);
        w.run();
        // The columns are not stretched in either case: the watched edge ends at 16 + 107 = 123.
        EXPECT_EQ(x_of(w, first), 16 + kM) << kind;
    }
}

TEST(WideOval, NineTilesAreNoLayerEightAre) {
    for (int extra = 0; extra < 2; ++extra) {
        WideScene w;
        qvtest::title_screen(w);
        // Polygon 0 is the background and polygon 1 the logo, so polygon 2 is the first
        // see-through tile. The ninth tile borrows its texture, and the scene is then not analysed
        // at all.
        if (extra) w.textured_quad(kTranslucent, w.scene.polygons[2].tcw, 100, 100, 300, 400, 0.2f);
        w.run();
        EXPECT_EQ(w.state.analyses, extra ? 0u : 1u);
    }
}

// The sum of red, green and blue decides: 0.8 + 0.8 + 0.8 = 2.4 still counts as a bright
// background, 0.8 + 0.8 + 0.79 = 2.39 does not.
TEST(WideOval, BackgroundSummingToExactly2Point4Qualifies) {
    for (float blue : {0.8f, 0.79f}) {
        WideScene w;
        qvtest::title_screen(w);
        // Vertices 0 to 3 are the corners of the background plane, because title_screen() adds it
        // before anything else.
        for (uint32_t i = 0; i < 4; ++i) {
            w.scene.vertices[i].col[0] = w.scene.vertices[i].col[1] = 0.8f;
            w.scene.vertices[i].col[2] = blue;
        }
        w.run();
        EXPECT_EQ(w.state.analyses, blue == 0.8f ? 1u : 0u);
    }
}

TEST(WideOval, TheVignetteIsFittedAndCarriedIntoMadeSides) {
    WideScene w;
    qvtest::title_screen(w);
    auto flags = w.run();
    EXPECT_TRUE(w.logged("ws: big see-through tiles over the screen: middle ")) << w.log;
    EXPECT_TRUE(w.logged(", a vignette\n"));
    EXPECT_TRUE(w.logged("ws: backdrop 0 triangles widened"));
    int cx, cy, tilt, crossings, grey;
    float ratio;
    auto at = w.log.find("ws: the oval: centre ");
    ASSERT_NE(at, std::string::npos) << w.log;
    // All six values must be read, so a change in the wording of this log line fails here.
    ASSERT_EQ(std::sscanf(w.log.c_str() + at,
                          "ws: the oval: centre %d,%d, tilt %d, height/width %f, %d crossings, grey %d", &cx, &cy,
                          &tilt, &ratio, &crossings, &grey),
              6);
    EXPECT_NEAR(cx, 320, 4);
    EXPECT_NEAR(cy, 240, 4);
    // title_screen() darkens by an oval with half axes 300 and 220, so the fitted ratio should be
    // near 0.733. A tilt of 0 and one of 180 degrees describe the same oval.
    EXPECT_NEAR(ratio, 220.0 / 300.0, 0.04);
    EXPECT_TRUE(tilt == 0 || tilt == 180) << tilt;
    EXPECT_GE(crossings, 40);
    EXPECT_TRUE(w.logged("ws: the title's oval carried into made sides (8 tiles)\n"));
    EXPECT_TRUE(flags.sides_filled);
    // This is the control word of the made left side. The scene's own textures start at 0x1000100,
    // so the two ranges don't meet here.
    ASSERT_TRUE(w.cache.rtt_textures.count(0x1000000));
    const auto& left = w.cache.rtt_textures.at(0x1000000);
    // 128 x 512 are the next powers of two that hold a side of 107 x 480. Only columns 0 to 106
    // are part of the side, and column 106 touches the picture.
    EXPECT_EQ(left.width, 128u);
    EXPECT_EQ(left.height, 512u);
    // Made polygons: untouched texels past the side are opaque black.
    EXPECT_EQ(left.texels[200 * 128 + 127], 0xFF000000u);
    // Next to the picture the side takes the picture's edge colour, grey.
    const uint32_t inner = left.texels[240 * 128 + 106];
    // At x 0, y 240 the tile function gives r = 320 / 300 = 1.067 and alpha (1.067 - 0.6) / 0.5 =
    // 0.933. The white plane is left at about 17 of 255, so the side must be dark there but not
    // black.
    EXPECT_GT(inner & 0xFF, 5u);
    EXPECT_EQ(inner & 0xFF, (inner >> 8) & 0xFF);
}

TEST(WideOval, TheSameTitleTwiceIsAnalysedOnce) {
    WideScene w;
    qvtest::title_screen(w);
    // run() changes the scene in place, so each repeat starts from this copy. The state and the
    // texture cache carry over, and with them the earlier analysis.
    naomi2::rend::Scene saved = w.scene;
    w.run();
    size_t first_polygons = w.scene.polygons.size();
    w.scene = saved;
    w.run();
    EXPECT_EQ(w.state.analyses, 1u);
    // Skipping the analysis must not skip its result: the made sides are added to the fresh scene
    // again, which gives the same polygon count.
    EXPECT_EQ(w.scene.polygons.size(), first_polygons);  // made sides again
    w.scene = saved;
    w.run(768);  // another side width is another key
    EXPECT_EQ(w.state.analyses, 2u);
}

// The points lie on an oval with half axes 150 and 100 around (330, 230), turned by 0.5 radians.
// 200 steps of 0.0314159 make one full turn. The centre passed in is 10 off in both directions, so
// the fit has to move it.
TEST(WideOval, FitFindsATiltedOval) {
    std::vector<naomi2::rend::OvalPoint> points;
    const float theta = 0.5f;
    for (int i = 0; i < 200; ++i) {
        float t = float(i) * 0.0314159f;
        float a = 150 * std::cos(t), b = 100 * std::sin(t);
        points.push_back({330 + a * std::cos(theta) - b * std::sin(theta), 230 + a * std::sin(theta) + b * std::cos(theta)});
    }
    auto o = naomi2::rend::fit_oval(points, 320, 240);
    EXPECT_NEAR(o.cx, 330, 6.1);
    EXPECT_NEAR(o.cy, 230, 6.1);
    EXPECT_NEAR(o.theta, theta, 0.05);
    // q is the long axis over the short one, 150 / 100. The oval line in the log gives height over
    // width instead.
    EXPECT_NEAR(o.q, 1.5, 0.051);
    // With 39 points there is no fit: the result is a circle, q 1, around the centre that was
    // passed in.
    points.resize(39);
    auto circle = naomi2::rend::fit_oval(points, 300, 200);
    EXPECT_EQ(circle.cx, 300);
    EXPECT_EQ(circle.q, 1);
}

// One side tile 200 high at the left edge with a one-colour texture.
struct CardCase {
    // Colours are 0xAABBGGRR: 0xFF2828C8 is red 200, green 40, blue 40. The spread is the largest
    // channel minus the smallest, 200 - 40 = 160, and 0 for grey.
    uint32_t rgba, w, h;
    bool card;
};

// A card needs both a strong colour and enough bright texels: the red of the first case fails with
// a 15 x 17 texture, which has only 255 of them.
TEST(WideCards, VerdictsOnOneColourTextures) {
    const CardCase cases[] = {{0xFF2828C8u, 32, 32, true},   // (200, 40, 40): spread 160
                              {0xFF969696u, 32, 32, false},  // grey
                              {0xFF2828C8u, 15, 17, false}}; // 255 bright texels
    for (const CardCase& c : cases) {
        WideScene w;
        w.textured_quad(kOpaque, w.plain(c.rgba, c.w, c.h), 0, 100, 100, 300, 0.5f);
        size_t triangles = w.scene.triangles[kTranslucent].size();
        w.run();
        if (c.card) {
            EXPECT_TRUE(w.logged("ws: card tiles 1 of 1 on the edges, colour 200 40 40\n")) << w.log;
            EXPECT_TRUE(w.logged("ws: card dark pieces 0\n"));
            // The card adds two quads to the translucent list, each two triangles, in the tile's
            // own colour. The tile is opaque, so the list was empty before.
            ASSERT_EQ(w.scene.triangles[kTranslucent].size(), triangles + 4);
            const auto& v = w.scene.vertices[w.scene.triangles[kTranslucent].back().v[0]];
            EXPECT_FLOAT_EQ(v.col[0], 200.0f / 255);
        } else {
            EXPECT_FALSE(w.logged("ws: card dark pieces")) << w.log;
            EXPECT_EQ(w.scene.triangles[kTranslucent].size(), triangles);
        }
        // A grey tile is not counted as a card tile, so even the line with the count is missing.
        if (c.rgba == 0xFF969696u) {
            EXPECT_FALSE(w.logged("card tiles"));
        }
    }
}

// Each scene has a red tile at the left edge and a second tile at the right. A dark second tile is
// counted as a dark piece and the card stands. A grey one makes it 1 of 2, and the card is
// refused.
TEST(WideCards, OneTileThatIsNotACardStopsTheCardButDarkPiecesDoNot) {
    WideScene w;
    w.textured_quad(kOpaque, w.plain(0xFF2828C8u), 0, 100, 100, 300, 0.5f);
    w.textured_quad(kOpaque, w.plain(0xFF101010u), 540, 100, 640, 300, 0.5f);  // dark
    w.run();
    EXPECT_TRUE(w.logged("ws: card dark pieces 1\n")) << w.log;
    WideScene n;
    n.textured_quad(kOpaque, n.plain(0xFF2828C8u), 0, 100, 100, 300, 0.5f);
    n.textured_quad(kOpaque, n.plain(0xFF969696u), 540, 100, 640, 300, 0.5f);
    n.run();
    EXPECT_TRUE(n.logged("ws: card tiles 1 of 2 on the edges, colour 200 40 40 (not a card)\n")) << n.log;
}

TEST(WideCards, BlackFiguresOnABrightPlane) {
    for (float figure : {0.12f, 0.13f}) {
        WideScene w;
        w.background(1, 0.2f, 0.2f);
        const float black[4] = {figure, 0, 0, 1};
        w.quad(w.polygon(kOpaque, 0, 0x20800000u, true), 200, 100, 400, 400, 0.5f, black);
        w.run();
        EXPECT_EQ(w.logged("ws: a card of 3D figures: its sides 1.00 0.20 0.20, y 0..480\n"), figure == 0.12f)
            << w.log;
    }
}

// A flat picture: a full-screen textured picture reaching past both
// sides, so only the piece under test has an edge to carry.
void flat_picture(WideScene& w) { w.textured_quad(kOpaque, w.plain(kWhite), -20, 0, 660, 480, 0.1f); }

// The piece starts left of the screen. From -10 it still counts as standing at the edge and is
// carried; from -17 it does not. The flat picture at -20 is past that limit as well, which keeps
// it out of the count.
TEST(WideEdges, AFramePieceIsCarriedFromMinus10NotMinus17) {
    for (float x : {-10.0f, -17.0f}) {
        WideScene w;
        flat_picture(w);
        w.textured_quad(kOpaque, w.plain(kWhite), x, 100, 40, 300, 0.5f);
        w.run();
        // Carrying adds vertices at the new edge. The flat picture has none at y 100, so a vertex
        // at (0, 100) can only come from this piece.
        EXPECT_EQ(w.has_vertex(0, 100), x == -10.0f) << x;
        EXPECT_TRUE(w.logged(x == -10.0f ? "ws: 1 edge panels carried to the edge\n"
                                         : "ws: 0 edge panels carried to the edge\n"))
            << w.log;
    }
}

TEST(WideEdges, OnlyTheAdditiveOverlayIsCarriedInAPictureThatIsNotFlat) {
    WideScene w;
    const uint32_t additive = 0x24800000u;  // one / one, fog off
    int32_t overlay = w.polygon(kTranslucent, w.plain(0x80FFFFFFu), additive);
    uint32_t n = w.quad(overlay, 0, 0, 640, 480, 0.9f);
    // The panel fills columns 0 to 5. Row 6 spans y 96 to 112 and is filled from 100, three
    // quarters, so it counts; rows 7 to 11 are full and row 12 is only half filled. That makes 6 x
    // 6 = 36 cells, far too few for a flat picture.
    w.textured_quad(kOpaque, w.plain(kWhite), 0, 100, 100, 200, 0.5f);
    w.run();
    // The overlay stays out of the cover grid; the panel alone counts.
    EXPECT_TRUE(w.logged("ws: 2D cover 36 of 1200 cells")) << w.log;
    // Both panels belong to the overlay, one for each side. Its own vertices stay, and new ones
    // reach x 0 and x 854, while the opaque panel at the left edge is not carried.
    EXPECT_TRUE(w.logged("ws: 2 edge panels carried to the edge\n")) << w.log;
    EXPECT_EQ(x_of(w, n), kM);  // the overlay itself keeps its place
    EXPECT_FALSE(w.has_vertex(0, 100));
    EXPECT_TRUE(w.has_vertex(0, 0));
    EXPECT_TRUE(w.has_vertex(854, 480));
}

// The piece touches the edge, but its two vertices there are only 1 pixel apart.
TEST(WideEdges, EdgeVerticesTooCloseAreNotCarried) {
    WideScene w;
    flat_picture(w);
    w.textured_quad(kOpaque, w.plain(kWhite), 0, 100, 40, 101, 0.5f);
    w.run();
    EXPECT_TRUE(w.logged("ws: 0 edge panels carried to the edge\n")) << w.log;
}

// Column 0 alternates black and white for `jumps` steps along the edge.
uint32_t jumpy_texture(WideScene& w, int jumps) {
    return w.texture(32, 32, [jumps](uint32_t, uint32_t y) {
        // Rows 0 to jumps alternate and the rows below repeat the last one. With 10 jumps, row 10
        // is black and so are rows 11 to 31. A texture of 32 rows has 31 steps, the total in the
        // log line.
        uint32_t row = std::min<uint32_t>(y, uint32_t(jumps));
        return row % 2 ? 0xFFFFFFFFu : 0xFF000000u;
    });
}

// An edge with 10 jumps in 31 steps is taken for a picture and gets blurred sides, one with 30 is
// not. Both are carried and logged; only the remark and the jumpy flag differ.
TEST(WideEdges, BlurredSidesWithTenJumpsNotThirty) {
    for (int jumps : {30, 10}) {
        WideScene w;
        flat_picture(w);
        w.textured_quad(kOpaque, jumpy_texture(w, jumps), 0, 100, 100, 300, 0.5f);
        w.run();
        EXPECT_EQ(w.jumpy, jumps == 10);
        std::string line = "ws: carried edge of poly 1 side 0: " + std::to_string(jumps) + " jumps of 31" +
                           (jumps == 10 ? " (a picture: blurred sides)" : "") + "; x 0..100 y 100..300 tex 32x32 list 0\n";
        EXPECT_TRUE(w.logged(line)) << w.log;
    }
}

TEST(WideEdges, ARimOverAFartherFrameIsOnlyCarriedWithRims) {
    for (bool rims : {false, true}) {
        WideScene w;
        w.sw.rims = rims;
        flat_picture(w);
        // Vertices 0 and 2 are the left corners of the flat picture. At x 0 they put a farther
        // edge behind the panel, which makes the panel a rim.
        w.scene.vertices[0].x = w.scene.vertices[2].x = 0;  // the frame behind is at the edge
        w.textured_quad(kOpaque, w.plain(kWhite), 0, 300, 50, 500, 0.5f);
        w.run();
        // The panel reaches y 500, below the picture's 480, so a vertex at (0, 500) shows that the
        // panel itself was carried.
        EXPECT_EQ(w.has_vertex(0, 500), rims);
    }
}

TEST(WideSides, BackgroundPlaneShownAndContinued) {
    const float red[4] = {1, 0, 0, 1};
    WideScene w;
    // The plane runs from blue at the left to red at the right, so a colour read from it tells the
    // x it was taken at.
    w.background(0, 0, 1, red);
    w.textured_quad(kOpaque, w.plain(kWhite), -20, 0, 660, 480, 0.3f);
    auto flags = w.run();
    EXPECT_TRUE(flags.sides_shown);
    EXPECT_TRUE(w.logged("ws: sides show the background plane (picture depth 0.3; plane E0000000 20800000, colour "
                         "0.00 0.00 1.00 1.00)\n"))
        << w.log;
    // The plane spans the screen, so the first pass took it to the new
    // edges; the band's inner corner has the gradient's colour there.
    const auto& t = w.scene.triangles[kTranslucent][0];
    const auto& v = w.scene.vertices[t.v[1]];
    EXPECT_EQ(v.x, kM);
    // The gradient now runs over 0 to 854, so at x 107 red is 107 / 854 = 0.125 and blue 0.875.
    EXPECT_NEAR(v.col[0], kM / 854, 1e-5);
    EXPECT_NEAR(v.col[2], 1 - kM / 854, 1e-5);
    // The band sits a hair farther than the picture's depth of 0.3, so it stays behind the
    // picture. The vertices and the triangle's own depth must agree on this.
    EXPECT_FLOAT_EQ(v.z, 0.3f * 0.99999f);
    EXPECT_FLOAT_EQ(t.depth, 0.3f * 0.99999f);
}

TEST(WideSides, OneCellMissingKeepsBlackSides) {
    WideScene w;
    w.background(0, 0, 1);
    // A bottom at 467 fills only 3 of the 16 pixels of the last row, so its 40 cells don't count.
    // Without full cover the plane is not shown, and no band is added to the translucent list.
    w.textured_quad(kOpaque, w.plain(kWhite), -20, 0, 660, 467, 0.3f);
    auto flags = w.run();
    EXPECT_FALSE(flags.sides_shown);
    EXPECT_TRUE(w.scene.triangles[kTranslucent].empty());
}

TEST(WideShift, EveryVertexEndsShiftedBySideWidth) {
    WideScene w;
    w.textured_quad(kOpaque, w.plain(kWhite), 100, 100, 200, 200, 0.5f);
    w.quad(w.polygon(kOpaque, 0, 0x20800000u, true), 50, 50, 600, 400, 0.7f);
    // Volume triangles hold their own coordinates instead of vertex numbers, so the shift has to
    // reach them separately.
    w.scene.volume_triangles.push_back({{1, 2, 3}, {0, 0, 0}, {0, 0, 0}});
    naomi2::rend::Scene before = w.scene;
    w.run();
    // Nothing here touches an edge and game_wide is off, so the shift is the only change. Only the
    // vertices from before the run are compared.
    for (size_t i = 0; i < before.vertices.size(); ++i) EXPECT_EQ(w.scene.vertices[i].x, before.vertices[i].x + kM);
    EXPECT_EQ(w.scene.volume_triangles[0].x[2], 3 + kM);
}

// A picture the game draws wide itself is stretched by its aspect over 4:3. With aspect 2, a
// game_aspect of 0 means 16:9, k = 1.333, and x 0 ends at 320 - 426.7 + 107 = 0.3. A game_aspect
// of 2 gives k = 1.5 and -53. With aspect 0 nothing is stretched, and x 0 ends at 107.
TEST(WideShift, GameWide3dIsStretchedAboutTheMiddle) {
    struct Case {
        int32_t aspect;
        float game_aspect, k;
    } cases[] = {{2, 0, (16.0f / 9) / 1.3333334f}, {2, 2.0f, 2.0f / 1.3333334f}, {0, 0, 1.0f}};
    for (const Case& c : cases) {
        WideScene w;
        w.in.game_wide = 1;
        w.in.aspect = c.aspect;
        w.in.game_aspect = c.game_aspect;
        uint32_t n = w.quad(w.polygon(kOpaque, 0, 0x20800000u, true), 0, 50, 600, 400, 0.7f);
        w.run();
        EXPECT_NEAR(x_of(w, n), 320 - 320 * c.k + kM, 1e-3) << c.aspect << " " << c.game_aspect;
    }
}

// At 640 columns the sides are 0 wide. The bar would be a strip in a wider picture, but here
// nothing moves and nothing is logged, although debug is 1.
TEST(WideShift, NoRepairAt640) {
    WideScene w;
    uint32_t n = w.quad(w.polygon(kOpaque, w.plain(kWhite)), 0, 0, 640, 40, 0.5f);
    w.run(640);
    EXPECT_EQ(x_of(w, n), 0);
    EXPECT_TRUE(w.log.empty());
}

// Each switch against a scene where its step shows.
TEST(WideSwitches, EverySwitchTurnsItsStepOff) {
    struct Case {
        const char* name;
        // Setting the field to true turns the step off, for black_sides too. Because of this one
        // check, ran equal to not on, serves every case.
        bool naomi2::rend::WideSwitches::*field;
        std::function<void(WideScene&)> build;
        std::function<bool(const WideScene&)> ran;
    };
    auto strip = [](WideScene& w) {
        uint32_t t = w.plain(kWhite);
        w.quad(w.polygon(kOpaque, t), 0, 400, 320, 440, 0.5f);
        w.quad(w.polygon(kOpaque, t), 320, 400, 640, 440, 0.5f);
    };
    // The count of edge panels is logged even when it is 0, so the edge case looks for the words
    // alone: with the switch on, the whole line must be gone.
    auto frame = [](WideScene& w) {
        flat_picture(w);
        w.textured_quad(kOpaque, w.plain(kWhite), -10, 100, 40, 300, 0.5f);
    };
    auto card = [](WideScene& w) { w.textured_quad(kOpaque, w.plain(0xFF2828C8u), 0, 100, 100, 300, 0.5f); };
    using S = naomi2::rend::WideSwitches;
    const Case cases[] = {
        {"rows", &S::no_rows, strip, [](const WideScene& w) { return w.logged("strip in pieces"); }},
        {"backdrop", &S::no_backdrop,
         [](WideScene& w) {
             uint32_t t = w.plain(kWhite);
             for (int i = 0; i < 40; ++i) w.textured_quad(kOpaque, t, float(16 * i), 0, float(16 * i + 16), 480, 0.1f);
         },
         [](const WideScene& w) { return w.logged("ws: backdrop 80"); }},
        {"oval", &S::no_oval, [](WideScene& w) { qvtest::title_screen(w); },
         [](const WideScene& w) { return w.state.analyses == 1; }},
        {"flat", &S::no_flat,
         [](WideScene& w) {
             w.background(0, 0, 0);
             // 400 / 16 = 25 full rows of 40 cells. That is short of full cover but enough for a
             // flat picture, and only in a flat picture is the frame piece below carried.
             w.textured_quad(kOpaque, w.plain(kWhite), -20, 0, 660, 400, 0.1f);  // 1000 cells
             w.textured_quad(kOpaque, w.plain(kWhite), -10, 100, 40, 300, 0.5f);
         },
         [](const WideScene& w) { return w.logged("ws: 1 edge panels"); }},
        {"edge", &S::no_edge, frame, [](const WideScene& w) { return w.logged("edge panels"); }},
        {"card", &S::no_card, card, [](const WideScene& w) { return w.logged("card tiles"); }},
        {"smear", &S::no_smear,
         [](WideScene& w) {
             flat_picture(w);
             w.textured_quad(kOpaque, jumpy_texture(w, 10), 0, 100, 100, 300, 0.5f);
         },
         [](const WideScene& w) { return w.jumpy == 1; }},
        {"black sides", &S::black_sides,
         [](WideScene& w) {
             w.background(0, 0, 1);
             w.textured_quad(kOpaque, w.plain(kWhite), -20, 0, 660, 480, 0.3f);
         },
         [](const WideScene& w) { return w.flags.sides_shown == 1; }},
    };
    for (const Case& c : cases)
        for (bool on : {false, true}) {
            // Each run gets a new scene, since the analysis count, the jumpy flag and the log
            // would otherwise carry over from the run before.
            WideScene w;
            w.sw.*c.field = on;
            c.build(w);
            w.run();
            EXPECT_EQ(c.ran(w), !on) << c.name << (on ? " on" : " off") << "\n" << w.log;
        }
}

TEST(WideSwitches, DebugLevels) {
    for (int level : {0, 1, 2}) {
        WideScene w;
        w.sw.debug = level;
        w.textured_quad(kOpaque, w.plain(kWhite), 100, 100, 200, 200, 0.5f);
        w.run();
        // Cells count by area. The square touches 6 columns and 6 rows for at least three
        // quarters, but the corner cell is filled only 12 x 12 of 16 x 16, or 56 percent, so 35
        // cells count and not 36.
        EXPECT_EQ(w.logged("ws: 2D cover 35 of 1200 cells; background plane untextured\n"), level >= 1) << w.log;
        EXPECT_EQ(w.logged("ws: 2D poly 0 list 0 tex 1 x 100.0..200.0 y 100.0..200.0\n"), level >= 2) << w.log;
    }
}

// Odd scenes (huge, NaN and far-off coordinates, bad indices, every list)
// go through every repair without a fault; the sanitizer build checks it.
TEST(WideRobust, OddScenesPassEveryRepair) {
    uint32_t seed = 12345;
    // A fixed seed and unsigned arithmetic, which wraps at 32 bits, make the numbers repeat from
    // run to run.
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    const float odd[] = {0, 0.5f, 639.5f, 640, -16, 656, 1e20f, -1e20f, NAN, 480, 496, 1e-11f};
    for (int round = 0; round < 40; ++round) {
        WideScene w;
        w.sw.debug = 2;
        w.in.game_wide = 1;
        // The rounds mix the base scenes: odd ones have a bright background plane, every third a
        // title screen, and some have both or neither.
        if (round % 2) w.background(1, 0.1f, 0.1f);
        if (round % 3 == 0) qvtest::title_screen(w);
        const uint32_t tex[] = {0, w.plain(0xFF2828C8u), w.plain(0x10101010u), jumpy_texture(w, 10)};
        for (int i = 0; i < 60; ++i) {
            const uint8_t lists[] = {kOpaque, kTranslucent, naomi2::rend::kPunchThrough};
            int32_t p = w.polygon(lists[next() % 3], tex[next() % 4], next(), next() % 5 == 0);
            // Three of four coordinates lie between -30 and 669, on or near the screen, so that
            // the repairs find work; the fourth comes from the odd values, among them NaN.
            auto pick = [&] { return next() % 4 ? float(next() % 700) - 30 : odd[next() % 12]; };
            w.quad(p, pick(), pick(), pick(), pick(), next() % 3 ? 0.5f : odd[next() % 12]);
        }
        // A vertex number past the end, then a polygon number of -1 and one past the end: each
        // repair that walks the triangle lists meets them.
        w.scene.triangles[kOpaque].push_back({{0, 1, 999999}, 0, 0});
        w.scene.triangles[kTranslucent].push_back({{0, 1, 2}, -1, 0});
        w.scene.triangles[kTranslucent].push_back({{0, 1, 2}, 999999, 0});
        w.run(round % 4 == 0 ? 1138 : 854);
        EXPECT_FALSE(w.log.empty());
    }
}

}  // namespace
