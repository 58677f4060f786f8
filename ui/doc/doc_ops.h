#pragma once
// A document's picture as a list of paint operations in drawing order, so
// that a frame which changed a little is drawn again only where it changed:
// the operations of two frames are matched in order, and only the areas of
// the unmatched ones are cleared and drawn again from the new list. Any
// pixel outside those areas is touched by the same operations in the same
// order in both frames, so it already holds the new frame's value.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/doc/doc.h"

namespace ui {

class fonts;
struct picture;

struct paint_op {
    enum kind_t : std::uint8_t { fill, text, fade, image };
    kind_t kind = fill;
    bool bold = false;
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    unsigned k = 256;   // fade: alpha times k / 256
    int size = 0, x = 0, baseline = 0;
    box area;           // fill, image: the box, already clipped; text: the clip; fade: the box
    box bounds;         // every pixel the operation may change
    // text: the glyphs' box within the clips of the elements around it
    // (the image's edge aside), and whether those clips cut into it.
    box ink;
    bool cut = false;
    std::string utf8;
    // image: the picture's cell scaled to `place` by nearest sample; the
    // picture is kept by the document's images for as long as they live.
    const picture* pic = nullptr;
    box cell, place;
    bool operator==(const paint_op&) const = default;
};

using paint_list = std::vector<paint_op>;

// The operations touching `area`, drawn into it over what is there.
void replay(const paint_list& ops, fonts& f, rgba_image& out, const box& area);
// The area cleared, then replay() into it.
void redraw(const paint_list& ops, fonts& f, rgba_image& out, const box& area);
// The areas where `now` may differ from `before`; one box of the whole
// image when matching them does not pay.
std::vector<box> changed_areas(const paint_list& before, const paint_list& now, int w, int h);
box intersect(const box& a, const box& b);

}  // namespace ui
