// Edits made on the laid-out document draw what a document built from the
// edited markup draws, and a change of colours only is drawn without
// laying anything out again.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ui/doc/doc.h"

namespace {

// The fonts are loaded once and shared, so a document edited in place and one built anew use the
// same faces and can be compared pixel by pixel.
std::shared_ptr<ui::fonts> faces() {
    static std::shared_ptr<ui::fonts> f = ui::load_fonts("");
    return f;
}

// The classes fall into two kinds. "selected", "info", "tint" and "warn" change only colours,
// while "big", "gone", "pad", "thick", "wide" and "small" can move boxes. The last two act through
// descendants, so the element given the class is not the one that changes size. A property added
// to a rule here can change which cases need a layout.
const char* sheet =
    "body{font-size:16dp;color:#ffffffff}"
    "#panel{position:absolute;left:10dp;top:20dp;width:300dp;background-color:#20304080}"
    ".row{display:table;width:100%;padding-left:4dp}"
    ".row.selected,.selected{background-color:#ff0000ff}"
    ".row.info{color:#a0a0a0ff}"
    ".row.selected .cell{color:#000000ff}"
    ".cell{display:table-cell;width:40%}"
    ".big{font-size:24dp}.gone{display:none}.pad{padding-top:6dp}"
    ".thick{border:3dp solid #ffffffff}.tint{border-color:#00ff00ff}"
    "#help{font-size:12dp;color:#c0c0c0ff}#help.warn{color:#ff8080ff}"
    "#after{background-color:#0000ffff}"
    ".wide .cell{width:60%}.small #help{font-size:10dp}";

std::string page() {
    std::string s = "<rml><body><div id=\"panel\"><div id=\"title\">Title</div>";
    for (int i = 0; i < 4; ++i)
        s += "<div class=\"row\" id=\"r" + std::to_string(i) + "\"><span class=\"cell\">Label " +
             std::to_string(i) + "</span><span class=\"cell\">v" + std::to_string(i * 7) + "</span></div>";
    return s + "<div id=\"help\">Help</div><div id=\"after\">Below</div></div></body></rml>";
}

// The panel's inner markup as a page of rows writes it again: the selected
// row, the values (none when shift is negative), the classes of row 1 and the
// help's attributes.
std::string panel_rows(int selected, int shift, int rows = 4, const char* row1 = "row",
                       const char* help = "id=\"help\"", const char* cell = "") {
    // This must keep the structure that page() gives the panel. With four rows and the default
    // arguments only classes and texts differ, which is what lets the edit be made in place.
    std::string s = "<div id=\"title\">Title</div>";
    for (int i = 0; i < rows; ++i) {
        s += "<div class=\"" + std::string(i == 1 ? row1 : "row") + (i == selected ? " selected" : "") + "\" id=\"r" +
             std::to_string(i) + "\"><span class=\"cell\">Label " + std::to_string(i) + "</span><span class=\"cell\">";
        // The extra markup goes into the first row only, before its value. With shift 5 the values
        // are v5, v12, v19 and v26, and a negative shift leaves every value cell empty, the extra
        // markup included.
        if (shift >= 0)
            s += (i == 0 ? cell : "") + std::string("v") + std::to_string(i * 7 + shift);
        s += "</span></div>";
    }
    return s + "<div " + help + ">Help</div><div id=\"after\">Below</div>";
}

ui::rgba_image drawn(ui::document& d) {
    // Each call draws into a new image of the size the big test gives its documents, so pixels of
    // an earlier drawing cannot hide a difference.
    ui::rgba_image img;
    img.resize(400, 300);
    d.draw(img);
    return img;
}

TEST(DocumentInPlace, EditsDrawWhatABuildOfTheirMarkupDraws) {
    ASSERT_TRUE(faces());
    ui::document kept(faces());
    kept.set_size(400, 300, 1.0);
    ASSERT_TRUE(kept.load(page(), sheet));
    // The first drawing happens before any counter is read, so the layout of the load is not
    // charged to the first case.
    drawn(kept);
    struct Case {
        const char* what;
        std::function<void(ui::document&)> edit;
        bool laid_out;  // a layout is needed
    };
    const std::string long_help(30, 'w');
    // All cases edit the same document, one after the other, so each starts from the state the
    // last one left. Moving, adding or removing a case can change whether a later one needs a
    // layout.
    const Case cases[] = {
        {"a row selected", [](ui::document& d) { d.set_class("r1", "selected", true); }, false},
        {"the selection moved",
         [](ui::document& d) {
             // Two edits come before a single drawing, and colours alone still must not cause a
             // layout.
             d.set_class("r1", "selected", false);
             d.set_class("r2", "selected", true);
         },
         false},
        {"a colour the cells inherit", [](ui::document& d) { d.set_class("r3", "info", true); }, false},
        {"the help's colour", [](ui::document& d) { d.set_class("help", "warn", true); }, false},
        {"a border colour without a border", [](ui::document& d) { d.set_class("r0", "tint", true); }, false},
        {"a bigger font", [](ui::document& d) { d.set_class("r0", "big", true); }, true},
        {"a row hidden", [](ui::document& d) { d.set_class("r2", "gone", true); }, true},
        {"the row shown again", [](ui::document& d) { d.set_class("r2", "gone", false); }, true},
        {"padding", [](ui::document& d) { d.set_class("r1", "pad", true); }, true},
        {"a border", [](ui::document& d) { d.set_class("r3", "thick", true); }, true},
        {"a width a rule gives the children", [](ui::document& d) { d.set_class("r1", "wide", true); }, true},
        {"a font a rule gives a descendant", [](ui::document& d) { d.set_class("panel", "small", true); }, true},
        {"the descendant's font taken back", [](ui::document& d) { d.set_class("panel", "small", false); },
         true},
        {"a class on an element without one", [](ui::document& d) { d.set_class("after", "big", true); }, true},
        {"the help's text", [](ui::document& d) { d.set_inner("help", "Other help &amp; 20dp"); }, true},
        {"a help that wraps",
         [&long_help](ui::document& d) { d.set_inner("help", long_help + " " + long_help + " " + long_help); },
         true},
        {"a help in Japanese", [](ui::document& d) { d.set_inner("help", "日本語のヘルプ text"); }, true},
        {"a help starting with a space", [](ui::document& d) { d.set_inner("help", "  spaced out "); }, true},
        {"tabs and new lines", [](ui::document& d) { d.set_inner("help", "a\tb\n\nc  d"); }, true},
        {"escapes", [](ui::document& d) { d.set_inner("help", "&lt;tag&gt; &amp;&amp; A & B"); }, true},
        {"another entity", [](ui::document& d) { d.set_inner("help", "x&nbsp;y &copy; z"); }, true},
        {"Korean and Chinese", [](ui::document& d) { d.set_inner("help", "한국어 简体中文字"); }, true},
        {"no help", [](ui::document& d) { d.set_inner("help", ""); }, true},
        {"a help with markup", [](ui::document& d) { d.set_inner("help", "<b>bold</b> then"); }, true},
        {"text where markup was", [](ui::document& d) { d.set_inner("help", "plain again"); }, true},
        {"the selection after a build",
         [](ui::document& d) {
             // Row 2 has been selected since the second case and must still be found after the
             // help's markup was replaced, and the move must again be a matter of paint alone.
             d.set_class("r2", "selected", false);
             d.set_class("r0", "selected", true);
         },
         false},
        {"an id a selector would misread",
         [](ui::document& d) {
             // Read as a selector, "#x.y" means the element x with the class y, which is the
             // second span. The class has to land on the first, whose id is literally "x.y".
             d.set_inner("after", "<span id=\"x.y\">odd</span> <span id=\"x\" class=\"y\">x</span>");
             // Laying out here means that the class is set on the new spans once they are laid
             // out, not in the same pending change as the new markup.
             d.layout();
             d.set_class("x.y", "selected", true);
         },
         true},
        // A page of rows written again: in place where only classes and
        // texts differ, else built again.
        {"the panel's rows written again", [](ui::document& d) { d.set_inner("panel", panel_rows(0, 0)); }, true},
        {"the rows with another selection", [](ui::document& d) { d.set_inner("panel", panel_rows(2, 0)); },
         false},
        {"the rows with other values", [](ui::document& d) { d.set_inner("panel", panel_rows(2, 5)); }, true},
        {"the values emptied", [](ui::document& d) { d.set_inner("panel", panel_rows(1, -1)); }, true},
        {"the values back", [](ui::document& d) { d.set_inner("panel", panel_rows(1, 3)); }, true},
        {"a class that moves boxes",
         [](ui::document& d) { d.set_inner("panel", panel_rows(1, 3, 4, "row big")); }, true},
        {"that class taken back", [](ui::document& d) { d.set_inner("panel", panel_rows(1, 3)); }, true},
        {"a colour a class gives",
         [](ui::document& d) { d.set_inner("panel", panel_rows(3, 3, 4, "row info")); }, false},
        {"a row more", [](ui::document& d) { d.set_inner("panel", panel_rows(3, 3, 5)); }, true},
        {"a style attribute added",
         [](ui::document& d) {
             // The row count stays at 5, as in the case before, so the style attribute is the one
             // thing that differs.
             d.set_inner("panel", panel_rows(3, 3, 5, "row", "id=\"help\" style=\"padding-top:2dp\""));
         },
         true},
        {"a style attribute changed",
         [](ui::document& d) {
             // The same attributes are present as in the case before. Only the value of the style
             // differs, 9dp instead of 2dp, and that moves what follows.
             d.set_inner("panel", panel_rows(3, 3, 5, "row", "id=\"help\" style=\"padding-top:9dp\""));
         },
         true},
        {"markup in a cell where text was",
         [](ui::document& d) { d.set_inner("panel", panel_rows(3, 3, 5, "row", "id=\"help\"", "<b>b</b>")); },
         true},
        {"escapes in a cell",
         [](ui::document& d) { d.set_inner("panel", panel_rows(3, 3, 5, "row", "id=\"help\"", "&lt;&amp;")); },
         true},
        {"the id of a row changed",
         [](ui::document& d) {
             // Row r4 exists only because five rows are written, and the 7 replaced characters are
             // the whole attribute, quotes included. The number of tags and the classes stay the
             // same, so only the id gives the change away.
             std::string m = panel_rows(3, 3, 5);
             m.replace(m.find("id=\"r4\""), 7, "id=\"r9\"");
             d.set_inner("panel", m);
         },
         true},
        {"a colour and a text at once",
         [](ui::document& d) {
             d.set_class("r0", "selected", false);
             d.set_class("r1", "selected", true);
             // The text needs a layout, so the colour change made just before is drawn along with
             // it and must not be lost.
             d.set_inner("help", "Help of the second row");
         },
         true},
    };
    for (const Case& c : cases) {
        // Both counters are read before the edit, as a layout may come with the edit itself or
        // wait until the drawing.
        const std::uint64_t layouts = kept.layouts(), revision = kept.revision();
        c.edit(kept);
        const ui::rgba_image in_place = drawn(kept);
        // Every edit must move the revision, even one that only repaints.
        EXPECT_NE(kept.revision(), revision) << c.what;
        // What counts is whether any layout took place, not how many. The check works both ways: a
        // needless layout for a colour fails just as a missing one does.
        EXPECT_EQ(kept.layouts() != layouts, c.laid_out) << c.what;
        ui::document built(faces());
        built.set_size(400, 300, 1.0);
        // The reference is built from the edited document's own markup, so markup() must carry
        // each class and text change. An edit that is drawn but not written back shows up as a
        // difference.
        ASSERT_TRUE(built.load(kept.markup(), sheet)) << c.what;
        const ui::rgba_image whole = drawn(built);
        // Differing bytes are counted so that a failure prints one number instead of two whole
        // images.
        size_t differ = 0;
        for (size_t i = 0; i < whole.px.size(); ++i)
            differ += whole.px[i] != in_place.px[i];
        EXPECT_EQ(differ, 0u) << c.what;
        // This element is the last in the panel, so a wrong height anywhere above it shows in its
        // box.
        EXPECT_EQ(kept.element_box("after"), built.element_box("after")) << c.what;
        EXPECT_EQ(kept.text_boxes("help"), built.text_boxes("help")) << c.what;
        // Looking up a row by position has to follow the edits too, since pixels alone would not
        // show a stale answer.
        EXPECT_EQ(kept.row_at(50, 60), built.row_at(50, 60)) << c.what;
    }
}

// A document with a style element of its own, or a sheet with rules that
// reach siblings, is built again on every change.
TEST(DocumentInPlace, StylesBeyondTheSubtreeBuildAgain) {
    ASSERT_TRUE(faces());
    struct Case {
        const char* what;
        const char* markup;
        const char* sheet;
    };
    // In both cases the new class changes only colours, which the test above expects to be drawn
    // without a layout. Here the style element, or the rule that reaches from "a" to its sibling
    // "b", calls for a build all the same.
    const Case cases[] = {
        {"a style element",
         "<rml><head><style>.on{background-color:#ff0000ff}</style></head><body>"
         "<div id=\"a\" style=\"height:20dp\">a</div><div id=\"b\">b</div></body></rml>",
         "body{font-size:16dp}"},
        {"a sibling rule",
         "<rml><body><div id=\"a\" style=\"height:20dp\">a</div><div id=\"b\">b</div></body></rml>",
         "body{font-size:16dp}.on{background-color:#ff0000ff}.on + div{background-color:#00ff00ff}"},
    };
    for (const Case& c : cases) {
        ui::document d(faces());
        d.set_size(200, 100, 1.0);
        ASSERT_TRUE(d.load(c.markup, c.sheet)) << c.what;
        // This drawing settles the first layout before the count is read, and its pixels serve as
        // the comparison below.
        const ui::rgba_image before = drawn(d);
        const std::uint64_t layouts = d.layouts();
        d.set_class("a", "on", true);
        const ui::rgba_image after = drawn(d);
        // The expectation is the reverse of the colour cases above: the count must change although
        // no box moves.
        EXPECT_NE(d.layouts(), layouts) << c.what;
        // Without this the test would also pass if the class had no effect in either document.
        EXPECT_NE(before.px, after.px) << c.what;
        ui::document built(faces());
        built.set_size(200, 100, 1.0);
        ASSERT_TRUE(built.load(d.markup(), c.sheet)) << c.what;
        EXPECT_EQ(drawn(built).px, after.px) << c.what;
    }
}

// Markup written again with as many tags, in the ways this layer does not
// write it itself (the parser's repairs, comments, void and self-closed
// tags, entities, other quotes, tables, text beside tags): whether edited
// in place or built again, it draws and lays out what a build of it does.
TEST(DocumentInPlace, OddMarkupWrittenAgainDrawsWhatABuildDraws) {
    ASSERT_TRUE(faces());
    struct Case {
        const char* what;
        const char* before;
        const char* after;
    };
    // The pairs are close enough to look like a change of classes and texts only, while the parser
    // may see another structure. In "a tag in another place", for one, both sides hold one b and
    // one i, but the second nests them.
    const Case cases[] = {
        {"a tag left open", "<span class=\"cell\">x</span><b>y</b>", "<span class=\"big\">x<span><b>y</b>"},
        {"closes that do not match", "<b class=\"cell\">x</b><i>y</i>", "<b class=\"big\">x</i><i>y</b>"},
        {"a comment", "<b>x</b><!-- a -->", "<b>y</b><!-- b -->"},
        {"a self-closed tag", "<span class=\"cell\"/>x", "<span class=\"big\"/>y"},
        {"an entity in a class", "<b class=\"cell\">x</b>", "<b class=\"big&amp;\">x</b>"},
        {"a void tag", "<br class=\"cell\">x", "<br class=\"big\">y"},
        {"single quotes", "<b class='cell'>x</b>", "<b class='big'>y</b>"},
        {"upper-case tags", "<SPAN class=\"cell\">x</SPAN>", "<SPAN class=\"selected\">yy</SPAN>"},
        {"a table", "<table><tr><td class=\"cell\">x</td></tr></table>",
         "<table><tr><td class=\"big\">y</td></tr></table>"},
        {"text beside a tag", "x<b>y</b>", "z<b>y</b>"},
        {"text around a tag", "<b>x<i>y</i></b>", "<b>z<i>y</i></b>"},
        {"paragraphs closed by the parser", "<p class=\"cell\">x<p>y", "<p class=\"big\">x<p>z"},
        {"an attribute without a value", "<span hidden class=\"cell\">x</span>", "<span hidden class=\"big\">x</span>"},
        {"a space before the end of a tag", "<b class=\"cell\" >x</b >", "<b class=\"selected\" >y</b >"},
        {"the spaces between tags", "<b>x</b> <b>y</b>", "<b>x</b>   <b>y</b>"},
        {"a tag in another place", "<b>x</b><i>y</i>", "<b>x<i>y</i></b>"},
        {"an id that names a row", "<b id=\"r7\">x</b>", "<b id=\"r8\">x</b>"},
        {"only classes, a paint", "<b class=\"cell\">x</b><i class=\"cell\">y</i>",
         "<b class=\"selected\">x</b><i class=\"selected\">y</i>"},
        {"a text emptied and one filled", "<b>x</b><i></i>", "<b></b><i>y</i>"},
    };
    // Each case has its own document, so a repair the parser makes to one piece of markup cannot
    // affect the next.
    for (const Case& c : cases) {
        // The help follows the box, so its position reveals a wrong height of the edited content,
        // and it shows whether an unclosed tag has swallowed it.
        const std::string doc = std::string("<rml><body><div id=\"panel\"><div id=\"box\">") + c.before +
                                "</div><div id=\"help\">Help</div></div></body></rml>";
        ui::document kept(faces());
        kept.set_size(400, 300, 1.0);
        ASSERT_TRUE(kept.load(doc, sheet)) << c.what;
        // Drawing first gives the edit a laid-out document to work on. Otherwise the new markup
        // would simply be part of the first build.
        drawn(kept);
        ASSERT_TRUE(kept.set_inner("box", c.after)) << c.what;
        const ui::rgba_image in_place = drawn(kept);
        ui::document built(faces());
        built.set_size(400, 300, 1.0);
        ASSERT_TRUE(built.load(kept.markup(), sheet)) << c.what;
        // No layout count is checked here, because either way of making the edit is allowed as
        // long as the result is the same.
        EXPECT_EQ(drawn(built).px, in_place.px) << c.what;
        EXPECT_EQ(kept.text_boxes("box"), built.text_boxes("box")) << c.what;
        EXPECT_EQ(kept.element_box("help"), built.element_box("help")) << c.what;
        // The panel starts at 20dp, so this point lies 10dp into the box. In the case with the
        // changed id, an old id kept by mistake would be found here as r7 instead of r8.
        EXPECT_EQ(kept.row_at(50, 30), built.row_at(50, 30)) << c.what;
    }
}

}  // namespace
