/*
 * Turns the two players' card values into HTML for the overlay's "panels" element. A 640 x 480
 * design space is first fitted to the picture's rectangle, then one of two builders, chosen by
 * kind, appends a div for each shown side. Outer boxes carry the picture's origin and inner boxes
 * are relative to their parent. The menu method compares the finished string with the last one and
 * touches the document only when they differ.
 */
#include "ui/overlay/player_card.h"

#include "ui/doc/doc.h"
#include "ui/menu.h"

namespace ui {

// The rect is left, top, width, height. Height alone sets the scale, and the leftover width is
// split evenly: for {0, 0, 1920, 1080} s is 2.25 and ox is (1920 - 1440) / 2 = 240, so x 0 to 640
// covers 240 to 1680.
CardSpace card_space(const float rect[4]) {
    CardSpace c;
    c.s = rect[3] / 480.0f;
    c.ox = ((rect[3] * -4.0f) / 3.0f + rect[2]) * 0.5f + rect[0];
    c.oy = rect[1];
    return c;
}

std::string panel_rect_style(const CardSpace& c, float x, float y, float w, float h) {
    const float left = x * c.s + c.ox, top = y * c.s + c.oy, width = w * c.s, height = h * c.s;
    return "left:" + css_px(left) + ";top:" + css_px(top) + ";width:" + css_px(width) + ";height:" + css_px(height) +
           ";";
}

// Leaves out ox and oy, since the parent panel's own position already holds them; adding them here
// would shift the box twice.
std::string inner_rect_style(const CardSpace& c, float x, float y, float w, float h) {
    const float left = x * c.s, top = y * c.s, width = w * c.s, height = h * c.s;
    return "left:" + css_px(left) + ";top:" + css_px(top) + ";width:" + css_px(width) + ";height:" + css_px(height) +
           ";";
}

std::string font_style(const CardSpace& c, float size) {
    const float px = c.s * size, line = (size * c.s) * 1.1f;
    return "font-size:" + css_px(px) + ";line-height:" + css_px(line) + ";";
}

namespace {

// Compact moves the plate up from 26 to 5 and drops the "plate" class.
void plate(std::string& m, const CardSpace& c, const PlayerCardPanel& p, int side, bool compact) {
    const float left = compact ? (side ? 386 : 12) : (side ? 392 : 6);
    const float top = compact ? 5 : 26;
    const float bx = compact ? (side ? 4 : 18) : (side ? 4 : 10);
    const float record_w = side ? 122 : 136;
    const float bw = p.word ? 46 : 26;
    m += "<div class=\"cpanel";
    m += side ? " right" : "";
    m += compact ? "" : " plate";
    m += "\" style=\"" + panel_rect_style(c, left, top, 241, 62) + "\">";
    if (!p.badge.empty()) {
        m += "<div class=\"cbadge";
        m += p.word ? " word" : "";
        m += "\" style=\"" + inner_rect_style(c, bx, 3, bw, 26) + "\"><div class=\"big\" style=\"" +
             font_style(c, p.word ? 9.5f : 15.0f) + "\">" + html_escape(p.badge) + "</div>";
        // Nested in the badge test, so a unit without a badge is not drawn.
        if (!p.badge_unit.empty())
            m += "<div class=\"small\" style=\"" + font_style(c, 6) + "\">" + html_escape(p.badge_unit) + "</div>";
        m += "</div>";
    }
    // The width shrinks as the left edge moves, so the name box ends at 220 for both badge widths:
    // bx 10 and bw 26 give left 42 and width 178. The badge's room is kept even when there is no
    // badge.
    m += "<div class=\"cname\" style=\"" + inner_rect_style(c, bx + bw + 6, 6, 214 - bx - bw, 24) + font_style(c, 19) +
         "\">" + html_escape(p.name) + "</div>";
    m += "<div class=\"crank\" style=\"" + inner_rect_style(c, bx + 2, 41, 110, 20) + font_style(c, 13) + "\">" +
         html_escape(p.rank) + "</div>";
    m += "<div class=\"crec\" style=\"" + inner_rect_style(c, 100, 42, record_w, 20) + font_style(c, 12) + "\">" +
         html_escape(p.record) + "</div></div>";
}

void match_block(std::string& m, const CardSpace& c, const PlayerCardPanel& p, int side, bool panel_flag) {
    m += "<div class=\"cfight";
    m += side ? " right" : "";
    m += "\" style=\"" + panel_rect_style(c, side ? 382 : 8, 80, 250, panel_flag ? 54 : 18) + "\">";
    m += "<div class=\"cline\" style=\"" + font_style(c, 11) + "\">" + html_escape(p.name);
    // The bytes are a middle dot in UTF-8. An empty rank drops the separator too; with panel_flag
    // the rank gets its own title line below.
    if (!p.rank.empty() && !panel_flag)
        m += "  \xC2\xB7  " + html_escape(p.rank);
    m += "</div>";
    if (panel_flag)
        m += "<div class=\"ctitle\" style=\"" + font_style(c, 22) + "\">" + html_escape(p.rank) +
             "</div><div class=\"cline rec\" style=\"" + font_style(c, 11) + "\">" + html_escape(p.record) + "</div>";
    m += "</div>";
}

}  // namespace

std::string player_card_markup(std::uint32_t kind, std::int32_t panel_flag, const PlayerCardPanel cards[2],
                               const float rect[4], std::int32_t compact) {
    const CardSpace c = card_space(rect);
    std::string m;
    // Written as a negated test so that a NaN scale fails as well. The empty result clears cards
    // shown before.
    if (!(c.s > 0) || (kind != 1 && kind != 2))
        return m;
    for (int side = 0; side < 2; ++side) {
        if (!cards[side].shown)
            continue;
        // Only the low byte of the flag counts: 0x100 reads as off.
        if (kind == 1)
            plate(m, c, cards[side], side, (compact & 0xFF) != 0);
        else
            match_block(m, c, cards[side], side, (panel_flag & 0xFF) != 0);
    }
    return m;
}

void game_menu::show_player_card(std::uint32_t kind, std::int32_t panel_flag, const PlayerCardPanel* cards,
                                 const float* rect, std::int32_t compact) {
    if (!overlay_)
        return;
    const std::string m = is_open() ? std::string() : player_card_markup(kind, panel_flag, cards, rect, compact);
    // An unchanged frame costs one comparison and no layout.
    if (m == panels_markup_)
        return;
    panels_markup_ = m;
    if (overlay_->exists("panels"))
        overlay_->set_inner("panels", m);
}

}  // namespace ui
