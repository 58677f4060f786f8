/*
 * Checks that leaving out style rules a page's markup cannot match does not change how the page
 * lays out. The first two tests call the filter directly: they read class and id names from markup
 * text and count the rules kept for it. The last test loads a document, changes its classes and
 * inner markup, and reads box heights back after each change. The rules in the shared sheet set
 * different heights, so a height tells which rule won.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/doc/doc.h"
#include "ui/doc/doc_styles.h"

namespace {

std::shared_ptr<ui::fonts> faces() {
    static std::shared_ptr<ui::fonts> f = ui::load_fonts("");
    return f;
}

TEST(SheetRules, MarkupNamesReadEveryWayATagWritesThem) {
    struct Case {
        const char* html;
        std::vector<std::string> names;
    };
    for (const Case& c : {
             Case{"<div class=\"a b\" id=\"x\">", {".a", ".b", "#x"}},
             Case{"<div class='a'\tid='x'>", {".a", "#x"}},
             Case{"<div class=a id=x>", {".a", "#x"}},
             Case{"<DIV CLASS = \"Big\tWide\" ID=Top>", {".big", ".wide", "#top"}},
             Case{"<img src=\"f.png\" class=\"flag\"/><p>class=\"no\" id=\"no\"</p>", {".flag"}},
             Case{"<br/><span data-class=\"no\">x</span><hr id=\"h\">", {"#h"}},
         }) {
        auto names = ui::markup_names(c.html);
        ASSERT_TRUE(names) << c.html;
        // Equal sizes plus the membership checks below make the two sets equal, so an extra name
        // fails here and a wrong one there.
        EXPECT_EQ(names->size(), c.names.size()) << c.html;
        for (const std::string& n : c.names)
            EXPECT_TRUE(names->count(n)) << c.html << " lacks " << n;
    }
    // An entity could spell any name: nothing is left out then.
    EXPECT_FALSE(ui::markup_names("<div class=\"a&#98;\">"));
}

const char* sheet =
    ".box{height:10dp}.big{height:40dp}#late{height:50dp}"
    ".outer .inner{height:30dp}.two.ones{height:60dp}";

int height(ui::document& d, const char* id) {
    auto b = d.element_box(id);
    // An id without a box gives -1, which matches no height in the sheets, so the comparison fails
    // instead of an empty result being read.
    return b ? b->h : -1;
}

TEST(SheetRules, OnlyRulesTheMarkupCanMatchAreKept) {
    ui::sheet_rules r;
    // The added div rule names no class or id, so it is kept even for a bare <div>; with the
    // sheet's five rules the total is six.
    r.parse(std::string("div{display:block}") + sheet);
    ASSERT_EQ(r.total(), 6u);
    struct Case {
        const char* html;
        std::size_t kept;
    };
    // A rule needs all its names present. "inner two" keeps only the div rule, because .outer
    // .inner lacks outer and .two.ones lacks ones. The last case writes its class with an entity,
    // so the names can't be read and all six rules stay.
    for (Case c : {Case{"<div>", 1}, Case{"<div class=\"box\">", 2}, Case{"<div class=\"inner two\">", 1},
                   Case{"<div class=\"outer\"><p class=\"inner\" id=\"late\">", 3},
                   Case{"<div class=\"two ones big\">", 3}, Case{"<div class=\"&#98;ig\">", 6}}) {
        ASSERT_TRUE(r.for_markup(c.html)) << c.html;
        EXPECT_EQ(r.kept(), c.kept) << c.html;
    }
}

// Rules naming a class or id the markup lacks are left out of a build;
// each change of the markup must bring back the ones it now needs.
TEST(SheetRules, RulesComeBackWhenTheMarkupNamesThem) {
    ASSERT_TRUE(faces());
    ui::document d(faces());
    d.set_size(320, 240, 1.0);
    ASSERT_TRUE(d.load("<rml><body><div id=\"o\"><div class=\"box inner\" id=\"a\"></div></div>"
                       "<div class=\"box two\" id=\"b\"></div><div id=\"slot\"></div></body></rml>",
                       sheet));
    EXPECT_EQ(height(d, "a"), 10);
    EXPECT_EQ(height(d, "b"), 10);

    // The element has both box and big here. The two selectors weigh the same, so the later .big
    // rule wins with 40, and removing big gives 10 again.
    d.set_class("a", "big", true);
    EXPECT_EQ(height(d, "a"), 40);
    d.set_class("a", "big", false);
    EXPECT_EQ(height(d, "a"), 10);

    d.set_class("o", "outer", true);  // the ancestor the rule names
    // Two classes in .outer .inner outweigh the single .box, so 30 wins although a itself did not
    // change.
    EXPECT_EQ(height(d, "a"), 30);

    d.set_class("b", "ones", true);
    EXPECT_EQ(height(d, "b"), 60);

    d.set_inner("slot", "<div class='box' id='late'></div>");
    EXPECT_EQ(height(d, "late"), 50);
    // The class is unquoted and in upper case, yet must still bring back the .big rule and match
    // it.
    d.set_inner("slot", "<div class=BIG id=c></div>");
    EXPECT_EQ(height(d, "c"), 40);

    // A new sheet with the same markup is used whole.
    ASSERT_TRUE(d.load(d.markup(), ".inner{height:5dp}.two{height:7dp}"));
    EXPECT_EQ(height(d, "a"), 5);
    EXPECT_EQ(height(d, "b"), 7);
}

}  // namespace
