#pragma once
// Edits made on a laid-out litehtml document in place of building it again
// from its markup: building (parse and style matching) is most of the
// cost, laying out a little, painting none. Internal to the document layer.
#include <litehtml.h>

#include <string_view>

namespace ui {

enum class live_result {
    paint,   // only colours and backgrounds changed: the layout stands
    layout,  // the boxes must be laid out again (render, no build)
    build,   // can't be done in place: build the document again
};

// The element's class attribute becomes `classes`; its subtree is styled
// again from the document's sheet. `build` when something that moves or
// sizes a box changed (display, margins, fonts...).
live_result live_set_classes(litehtml::context& styles, litehtml::element& el, std::string_view classes);

// Text (no tags, already rewritten for litehtml) in place of what the
// element holds, when it holds only text: `layout`, or `build` when this
// can't be done in place.
live_result live_set_text(litehtml::element& el, std::string_view html);

// The element's inner markup `before`, from which it was built, becomes
// `after` (both already rewritten for litehtml). Done in place when the two
// have the same tags and attributes and differ only in class values and in
// the texts of elements that hold only text (a page of rows built again with
// another selection or other values); else `build`.
live_result live_set_inner(litehtml::context& styles, litehtml::element& el, std::string_view before,
                           std::string_view after);

}  // namespace ui
