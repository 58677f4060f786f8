#pragma once
// The players' cards as markup on the overlay, for when the game's own
// artwork is not there: a plate per player while the game shows its plates,
// a line or a rank block per player in a match. Main thread only.
#include <cstdint>
#include <string>

namespace ui {

struct PlayerCardPanel {
    bool shown = false;
    std::string name;
    std::string badge;       // a kyu or dan number, or the rank's title word
    std::string badge_unit;  // the small text under the number; empty for a word
    std::string rank;        // the rank's full name
    std::string record;      // the win-loss line
    bool word = false;       // the badge is a title word
};

// The 640 x 480 space over the picture's 4:3 middle.
struct CardSpace {
    float s = 0, ox = 0, oy = 0;
};
CardSpace card_space(const float rect[4]);
std::string panel_rect_style(const CardSpace& c, float x, float y, float w, float h);
std::string inner_rect_style(const CardSpace& c, float x, float y, float w, float h);
std::string font_style(const CardSpace& c, float size);

// Both players' pieces (empty when nothing shows).
std::string player_card_markup(std::uint32_t kind, std::int32_t panel_flag, const PlayerCardPanel cards[2],
                               const float rect[4], std::int32_t compact);

}  // namespace ui
