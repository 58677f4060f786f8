/*
 * Tests the document layer from markup text to finished pixels. The text helpers are checked on
 * plain strings; then documents are loaded with a page and a sheet, changed through their ids, and
 * measured by box, by row hit or by drawn pixel. The paint tests leave documents out and compare a
 * quick way of blending or redrawing with a slower one that must give the same bytes. A size is
 * set before each load, since dp lengths depend on the scale given with it.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/doc/doc.h"
#include "ui/doc/doc_fonts.h"
#include "ui/doc/doc_ops.h"

namespace {

std::shared_ptr<ui::fonts> faces() {
    // The static loads the fonts on the first call and shares that one set between the tests,
    // which therefore must not change it.
    static std::shared_ptr<ui::fonts> f = ui::load_fonts("");
    return f;
}

// Pixels with any cover inside a box.
int lit(const ui::rgba_image& img, const ui::box& b) {
    int n = 0;
    // The box is cut to the image first, so one that hangs over an edge reads no pixel outside the
    // buffer.
    for (int y = std::max(0, b.y); y < std::min(img.h, b.y + b.h); ++y)
        for (int x = std::max(0, b.x); x < std::min(img.w, b.x + b.w); ++x)
            n += img.alpha(x, y) != 0;
    return n;
}

// The drawing test relies on these alphas: the panel's last byte 80 is 128, and the selected row
// is opaque red. The panel's corner at 10,20 is what the box and row checks count from.
const char* sheet =
    "body{font-size:16dp;color:#ffffffff}"
    "#panel{position:absolute;left:10dp;top:20dp;width:200dp;background-color:#20304080}"
    ".row{height:20dp}.row.selected{background-color:#ff0000ff}"
    ".hidden{display:none}";

const char* page =
    "<rml><body><div id=\"panel\"><div id=\"title\">T</div>"
    "<div class=\"row\" id=\"r0\">One</div><div class=\"row\" id=\"r1\">Two</div>"
    "<div class=\"row\" id=\"r2\">Three</div></div></body></rml>";

TEST(Markup, Helpers) {
    struct Case {
        double v;
        const char* px;
    };
    // Halves round away from zero, so -0.5 gives -1 and 0.5 gives 1. Values beyond the range of
    // int stop at its ends, since converting such a double straight to int is undefined.
    for (Case c : {Case{14.25, "14px"}, Case{15.675, "16px"}, Case{-0.5, "-1px"}, Case{0.5, "1px"},
                   Case{1e12, "2147483647px"}, Case{-1e12, "-2147483648px"}})
        EXPECT_EQ(ui::css_px(c.v), c.px) << c.v;
    EXPECT_EQ(ui::html_escape("a<b>&\"c'"), "a&lt;b&gt;&amp;\"c'");
    // The row is marked selected when its number equals the second argument. The result is only
    // the attributes, so the caller writes the tag around them.
    EXPECT_EQ(ui::menu_row_html(3, 3, ""), "class=\"row selected\" id=\"r3\"");
    EXPECT_EQ(ui::menu_row_html(2, 3, "info wide"), "class=\"row info wide\" id=\"r2\"");
}

TEST(Markup, RewritesDpColoursAndTheRoot) {
    // At scale 2, 2dp becomes 4px and -1.5dp becomes -3px. The colour's last byte 40 is 64, and 64
    // / 255 gives the 0.251.
    EXPECT_EQ(ui::rewrite_markup("border: 2dp #ffffff40; left:-1.5dp", 2.0),
              "border: 4px rgba(255,255,255,0.251); left:-3px");
    // Lengths are rewritten only where they stand alone: the 10dp inside r10dp and the 5dp at the
    // start of 5dpx stay, as does the three-digit colour. The root tag changes name at both ends.
    EXPECT_EQ(ui::rewrite_markup("<rml><p id=\"r10dp\">5dpx #abc</p></rml>", 1.5),
              "<html><p id=\"r10dp\">5dpx #abc</p></html>");
    EXPECT_EQ(ui::rewrite_markup("width:10.5dp", 1.0), "width:11px");
}

TEST(Markup, StyleCommentsAreTakenOut) {
    struct Case {
        const char* in;
        const char* css;
    };
    for (Case c : {Case{"a{x:1}/* c */b{y:2}", "a{x:1} b{y:2}"}, Case{"x/* never closed", "x"},
                   Case{"/**/", " "}, Case{"a/*/b*/c", "a c"}, Case{"no comment", "no comment"}})
        EXPECT_EQ(ui::strip_css_comments(c.in), c.css) << c.in;
    // Only text inside style elements is touched, whatever the case of the tag. The second style
    // has neither an end tag nor a closed comment, and both simply run to the end of the text.
    EXPECT_EQ(ui::strip_style_comments("<p>/* kept */</p><STYLE media=x>a/*b*/c</style><style>d/*"),
              "<p>/* kept */</p><STYLE media=x>a c</style><style>d");
}

// A comment left open one character into a style sheet, in the sheet or in
// the markup's own style element, once made litehtml loop forever.
TEST(Document, AStyleCommentLeftOpenLoadsTheDocument) {
    ASSERT_TRUE(faces());
    for (const char* sheet_text : {"x/* never closed", "body{}"}) {
        ui::document d(faces());
        d.set_size(320, 200, 1.0);
        // The first letter of the sheet picks the case: with the plain body{} sheet the open
        // comment goes into the markup's own style element, so each pass has one open comment, in
        // a different place.
        std::string markup = std::string("<rml><body>") + (sheet_text[0] == 'b' ? "<style>x/* open</style>" : "") +
                             "<div id=\"r0\">One</div></body></rml>";
        ASSERT_TRUE(d.load(markup, sheet_text)) << sheet_text;
        EXPECT_TRUE(d.element_box("r0")) << sheet_text;
    }
}

TEST(Document, BoxesClassesInnerAndRows) {
    ASSERT_TRUE(faces());
    ui::document d(faces());
    d.set_size(640, 360, 1.0);
    ASSERT_TRUE(d.load(page, sheet));
    auto panel = d.element_box("panel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->x, 10);
    EXPECT_EQ(panel->y, 20);
    EXPECT_EQ(panel->w, 200);
    auto r1 = d.element_box("r1");
    ASSERT_TRUE(r1);
    EXPECT_EQ(r1->h, 20);
    // A hit gives the number from the row's id, here r1. The point 5,5 lies left of and above the
    // panel, so no row is there and the answer is -1.
    EXPECT_EQ(d.row_at(r1->x + 5, r1->y + 5), 1);
    EXPECT_EQ(d.row_at(5, 5), -1);

    // Twice the scale doubles the dp sizes.
    d.set_size(1280, 720, 2.0);
    EXPECT_EQ(d.element_box("panel")->w, 400);
    EXPECT_EQ(d.element_box("r1")->h, 40);
    d.set_size(640, 360, 1.0);

    d.set_class("r2", "hidden", true);
    EXPECT_TRUE(d.has_class("r2", "hidden"));
    EXPECT_TRUE(d.has_class("r2", "row"));
    // A hidden element still has a box, of height 0, so reading the result without a check works
    // here.
    EXPECT_EQ(d.element_box("r2")->h, 0);
    d.set_class("r2", "hidden", false);
    EXPECT_FALSE(d.has_class("r2", "hidden"));
    EXPECT_EQ(d.element_box("r2")->h, 20);

    d.set_inner("panel", "<div class=\"row\" id=\"r7\">x</div>");
    EXPECT_FALSE(d.exists("r1"));
    EXPECT_TRUE(d.element_box("r7"));
    // The new row is the panel's only child, so it starts at 10,20 and is 20 high; 15,25 falls
    // inside it.
    EXPECT_EQ(d.row_at(15, 25), 7);
    // The title went with the panel's old children. Setting its text must neither fail nor create
    // the element again.
    ui::set_title_text(d, "<no>");
    EXPECT_FALSE(d.exists("title"));

    d.set_property("panel", "left", "100dp");
    EXPECT_EQ(d.element_box("panel")->x, 100);
    // This call takes the override away, so the sheet's 10dp applies again.
    d.set_property("panel", "left", "");
    EXPECT_EQ(d.element_box("panel")->x, 10);
    EXPECT_FALSE(d.set_inner("nothing", "x"));
}

TEST(Document, DrawsColoursTextAndOpacity) {
    ui::document d(faces());
    d.set_size(320, 200, 1.0);
    ASSERT_TRUE(d.load(page, sheet));
    d.set_class("r1", "selected", true);
    ui::rgba_image img;
    img.resize(320, 200);
    d.draw(img);
    ui::box r1 = *d.element_box("r1"), r0 = *d.element_box("r0");
    // The selected row's red shows; the panel's half-see-through colour elsewhere.
    auto at = [&](int x, int y) { return &img.px[(static_cast<std::size_t>(y) * img.w + x) * 4]; };
    // Two pixels in from the right edge the short word doesn't reach, so the samples show
    // background alone.
    EXPECT_EQ(at(r1.x + r1.w - 2, r1.y + 2)[0], 255);
    EXPECT_EQ(at(r1.x + r1.w - 2, r1.y + 2)[3], 255);
    EXPECT_EQ(at(r0.x + r0.w - 2, r0.y + 2)[3], 128);
    EXPECT_EQ(img.alpha(5, 5), 0);
    // Text draws white glyphs over the row.
    int white = 0;
    // The panel's red is 32 and its green 48, so neither it nor the empty image passes 200; what
    // is counted is white glyph cover.
    for (int y = r0.y; y < r0.y + r0.h; ++y)
        for (int x = r0.x; x < r0.x + 60; ++x)
            white += at(x, y)[0] > 200 && at(x, y)[1] > 200;
    EXPECT_GT(white, 10);

    d.set_opacity("panel", 0.5f);
    // The image still holds the first drawing, which would add to the alpha of the second.
    img.clear();
    d.draw(img);
    // Half of 255 is 127.5, which may round either way, hence the tolerance of one. Half of 128 is
    // exactly 64.
    EXPECT_NEAR(at(r1.x + r1.w - 2, r1.y + 2)[3], 128, 1);
    EXPECT_EQ(at(r0.x + r0.w - 2, r0.y + 2)[3], 64);
}

// A text's operation keeps its glyphs' box within the clips of the elements
// around it, whether those cut into it, and is kept when off the image.
TEST(Document, TextOperationsTellTheirInkAndCuts) {
    ui::document d(faces());
    d.set_size(200, 100, 1.0);
    ASSERT_TRUE(d.load("<rml><body><div id=\"a\">Whole</div><div id=\"b\">Clipped</div>"
                       "<div id=\"c\">Off</div></body></rml>",
                       "body{font-size:16dp;color:#ffffffff}#a{position:absolute;left:10dp;top:10dp}"
                       "#b{position:absolute;left:10dp;top:40dp;width:30dp;overflow:hidden;white-space:nowrap}"
                       "#c{position:absolute;left:250dp;top:10dp}"));
    ui::paint_list ops;
    d.record(ops, 200, 100);
    // The pointer returned points into ops, so the list must not grow while it is in use. Null
    // means no text operation holds exactly that word.
    auto find = [&ops](const char* word) -> const ui::paint_op* {
        for (const ui::paint_op& op : ops)
            if (op.kind == ui::paint_op::text && op.utf8 == word)
                return &op;
        return nullptr;
    };
    const ui::paint_op *whole = find("Whole"), *cut = find("Clipped"), *off = find("Off");
    // The pointers are read below, so a missing operation has to end the test here.
    ASSERT_TRUE(whole && cut && off);
    EXPECT_FALSE(whole->cut);
    EXPECT_EQ(whole->ink, whole->bounds);
    EXPECT_TRUE(cut->cut);  // it runs past its box's 30 dp
    // The clipping box starts at 10 and is 30 wide, so the ink may reach x 40 at the furthest.
    EXPECT_LE(cut->ink.x + cut->ink.w, 40);
    EXPECT_FALSE(off->cut);
    EXPECT_GE(off->ink.x, 200);  // wholly off the image, yet recorded
    // Bounds are cut to the image and come out empty, while ink keeps the place the text has
    // beyond the right edge.
    EXPECT_EQ(off->bounds.w * off->bounds.h, 0);
}

TEST(Document, CjkTextDrawsThroughTheFallbackFace) {
    ui::document d(faces());
    d.set_size(400, 100, 1.0);
    ASSERT_TRUE(d.load("<rml><body><div id=\"t\" style=\"color:#ffffffff\">日本語 한국어 简体</div></body></rml>",
                       "body{font-size:20dp}"));
    ui::rgba_image img;
    img.resize(400, 100);
    d.draw(img);
    auto b = d.element_box("t");
    ASSERT_TRUE(b);
    // The sheet sets no background, so pixels with cover inside the box can come only from glyphs.
    EXPECT_GT(lit(img, *b), 200);
}

// A span blended at once leaves what blending its pixels one by one leaves,
// over runs of one value of every length (the runs are worked out once, and
// four pixels at a time) broken by other values.
TEST(Paint, SpansBlendAsPixelByPixel) {
    const std::uint8_t unders[][4] = {{0, 0, 0, 0},     {9, 8, 7, 0},       {0, 0, 0, 128}, {200, 10, 10, 240},
                                      {0, 0, 0, 128},   {255, 255, 255, 255}, {12, 34, 56, 1}};
    std::vector<std::uint8_t> row;
    // Builds runs of 1 to 11 equal pixels, 66 in total, so lengths fall below, on and between
    // multiples of four. Neighbouring runs take different entries: run 6 uses entry 6, run 7 entry
    // 0 and run 8 entry 1.
    for (int run = 1; run <= 11; ++run)
        for (int k = 0; k < run; ++k)
            row.insert(row.end(), unders[run % 7], unders[run % 7] + 4);
    const int n = static_cast<int>(row.size() / 4);
    const std::uint8_t colours[][4] = {{16, 32, 64, 0}, {16, 32, 64, 1}, {0, 0, 0, 128}, {12, 20, 32, 240},
                                       {26, 74, 133, 255}};
    for (const auto& c : colours)
        for (int from : {0, 1, 3})
            for (int len : {0, 1, 5, n - from}) {
                // Both copies are compared whole, so a span that writes before its start or past
                // its end fails too. Starting at 0, 1 or 3 and stopping early cuts through runs,
                // and a length of 0 must change nothing.
                std::vector<std::uint8_t> span = row, one = row;
                ui::blend_span(span.data() + 4 * from, len, c[0], c[1], c[2], c[3]);
                for (int i = from; i < from + len; ++i)
                    ui::blend_px(one.data() + 4 * i, c[0], c[1], c[2], c[3]);
                EXPECT_EQ(span, one) << "alpha " << int(c[3]) << " from " << from << " for " << len;
            }
}

// Drawing an area again over whatever it held leaves what clearing it and
// replaying the operations leaves, whether or not a fill covers the area
// first, and nothing outside the area changes.
TEST(Paint, RedrawEqualsClearThenReplay) {
    ASSERT_TRUE(faces());
    auto fill = [](ui::box b, std::uint8_t a) {
        ui::paint_op op;
        op.kind = ui::paint_op::fill;
        op.r = 40;
        op.g = 80;
        op.b = 120;
        op.a = a;
        op.area = op.bounds = b;
        return op;
    };
    ui::paint_op text;
    text.kind = ui::paint_op::text;
    text.r = text.g = text.b = text.a = 255;
    text.size = 16;
    text.x = 10;
    text.baseline = 30;
    text.utf8 = "Text";
    text.area = text.bounds = {0, 0, 80, 60};
    const ui::paint_list lists[] = {
        {fill({0, 0, 80, 60}, 128), fill({5, 5, 50, 30}, 240), text},
        {fill({0, 0, 80, 60}, 255), text},
        {fill({10, 10, 30, 30}, 128), text},  // covers only part of the area
        {text, fill({0, 0, 80, 60}, 128)},    // a fill over everything, but last
        {},
    };
    // The last area reaches past the 80 by 60 image; only its 20 by 20 corner from 60,40 is
    // inside.
    const ui::box areas[] = {{0, 0, 80, 60}, {4, 4, 40, 30}, {60, 40, 40, 40}};
    for (std::size_t l = 0; l < std::size(lists); ++l)
        for (const ui::box& area : areas) {
            ui::rgba_image a, b;
            a.resize(80, 60);
            // The uneven pattern wraps at 256 and gives the image varied old content, so a pixel
            // that redraw forgets to clear shows up as a difference.
            for (std::size_t i = 0; i < a.px.size(); ++i)
                a.px[i] = static_cast<std::uint8_t>(i * 37 + 11);
            b = a;
            ui::redraw(lists[l], *faces(), a, area);
            // Cutting the area to the image keeps the clearing loop from writing past the buffer.
            const ui::box in = ui::intersect(area, {0, 0, 80, 60});
            for (int y = in.y; y < in.y + in.h; ++y)
                for (int x = in.x; x < in.x + in.w; ++x)
                    std::fill_n(&b.px[(static_cast<std::size_t>(y) * 80 + x) * 4], 4, std::uint8_t{0});
            ui::replay(lists[l], *faces(), b, area);
            // The whole image is compared. Outside the area b still holds the pattern, so a stray
            // write by redraw fails here as well.
            EXPECT_EQ(a.px, b.px) << "list " << l << " area " << area.x << "," << area.y;
        }
}

}  // namespace
