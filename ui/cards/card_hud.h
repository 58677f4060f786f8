#pragma once
// The players' cards drawn over the game with its own artwork: name plates
// while the game shows its plate phase, name lines, streaks and a rank panel
// in a match. Drawn on a 640 x 480 space over the picture's 4:3 middle;
// nothing survives from one frame to the next. Main thread only.
#include <SDL.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cards {

struct CardHudPlayer {
    std::uint8_t present = 0;
    std::string name;
    std::int32_t rank = -1;  // 0-30; -1 none shown
    std::string rank_text;   // plain-letter mode only
    std::int32_t wins = 0, losses = 0;
    std::uint8_t panels = 0;  // the card_panels setting: the full layout
    std::int32_t streak = 0;
};

// The 640 x 480 space on the screen.
struct HudView {
    SDL_Renderer* r = nullptr;
    float s = 1, x0 = 0, y0 = 0;
    bool sprites = true;  // false: plain letters
};
HudView hud_view(SDL_Renderer* r, const SDL_FRect& game, bool sprites);

// kind 1 plate phase, 2 match phase; anything else draws nothing.
void card_hud_draw(SDL_Renderer* r, int kind, bool panel_flag, const CardHudPlayer players[2], const SDL_FRect& game,
                   bool compact, bool sprites);

// Runs of the name font and of the card font; their widths in the space.
float draw_name_text(const HudView& v, const std::string& text, float x, float y, float size, bool right);
float draw_card_text(const HudView& v, const std::string& text, float x, float y, float size, bool right);
void draw_record_line(const HudView& v, const CardHudPlayer& p, bool right, float x, float y, float size);
// (wins x 100 + total / 2) / total in 64 bits; 0 without matches.
std::int64_t record_rate(std::int32_t wins, std::int32_t losses);
std::string record_text(const CardHudPlayer& p, bool card_font);
// "1 WIN", "2 WINS".
std::string streak_text(std::int32_t streak);

// (table, cell) pairs of the rank's glyphs; built once.
const std::vector<std::pair<int, int>>& rank_glyph_list(int rank);
void draw_rank_plate(const HudView& v, const CardHudPlayer& p, float right_limit, float centre);
void draw_rank_beside_name(const HudView& v, const CardHudPlayer& p, float x, bool right);
void draw_rank_panel(const HudView& v, const CardHudPlayer& p, float x, bool right);

// False when OMBREL_CARD_LETTERS is set; read once.
bool card_sprites_wanted();

}  // namespace cards
