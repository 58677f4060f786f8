#pragma once
// Everything the customise page reaches outside the looks store: what the
// running version can dress, the item lists and stages, and the callbacks
// the front end fills (save, show a look, draw the preview picture, swatches,
// unlock records). All members are called on the main thread.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "game/looks.h"
#include "ui/cards/swatches.h"
#include "ui/profile/looks_store.h"
#include "ui/profile/unlocks.h"

namespace ui {
class game_menu;
}

namespace customise {

struct Host {
    ui::game_menu* menu = nullptr;
    looks::Store* looks = nullptr;
    bool has_items = true;
    int32_t colour_count = 16;
    bool has_vf1 = false;
    bool has_moves = false;
    bool has_hair_eyes = true;
    bool has_hair_eye_rgb = false;
    bool has_rgb = true;
    std::function<std::vector<unsigned char>(int, int)> item_list;
    std::function<void()> changed;
    std::function<void(int, int, const naomi2::Vf4Look&)> show_look;
    std::function<int()> preview_state;
    std::function<void(SDL_Renderer*, const SDL_FRect&)> draw_picture;
    std::function<void(float, float, float)> move_camera;
    std::function<float()> picture_fit;
    std::vector<int32_t> stages;
    int32_t stage = 0;
    std::function<void(int)> set_stage;
    std::function<bool(int, int, swatches::Set&)> swatches;
    std::function<const unlocks::Fighter*(int, int)> unlocks;
    std::function<bool()> all_items_open;
};

// The running game as the capability refresh reads it.
struct HostGame {
    bool known = false;      // the version has a record
    uint32_t serial = 0;     // the header's serial word, 0 when the header is short
    bool header_whole = false;  // the header holds at least 312 bytes
    bool gdrom = false;
    bool twenty_colours = false;
    bool vf1 = false;
    bool moves = false;
    bool hair_eyes = false;
    std::vector<int32_t> stage_numbers;  // in the game's stage order
};
HostGame host_game(const naomi2::Board& board);

// The flags, the stages and the stage (the setting `customize_stage` goes
// back to 0 when it names no stage of the list). Nothing without a record.
void refresh_host(Host& host, const HostGame& game, int32_t& customize_stage);

// The unlock record of (profile, fighter), null out of range.
const unlocks::Fighter* host_unlocks(unlocks::Store& store, int profile, int fighter);

// The fighters as the page lists them.
inline constexpr int kPageFighters[15] = {0, 5, 2, 9, 4, 7, 12, 14, 1, 6, 3, 8, 10, 11, 15};
// The swatch keys worth making next: the shown fighter, then its page
// neighbours outwards, in the shown costume and then the other.
std::vector<int> swatch_key_list(int fighter, int costume);
// The item jobs of every profile's active looks with an own hair or eye colour.
std::vector<swatches::Book::Under> swatch_item_jobs(const looks::Store& store);

// show_look's swatch half (no book: nothing): the shown set first, its
// item jobs, then the background lists; returns the new last_look_ms.
uint64_t show_look_swatches(swatches::Book* book, const looks::Store& store, int fighter, int costume,
                            const naomi2::Vf4Look& look, uint64_t now_ms, uint64_t last_look_ms);
// The swatches member: false without a book.
bool host_swatches(swatches::Book* book, int fighter, int costume, swatches::Set& set);

// The values draw_picture, move_camera and picture_fit share.
struct PictureState {
    uint64_t last_draw_ms = 0;
    int32_t last_state = -1;
    uint64_t book_generation = 0;
    SDL_Texture* texture = nullptr;
    int32_t texture_width = 0, texture_height = 0;
    std::vector<uint32_t> pixels;
    uint64_t picture_number = 0;
    float zoom = 1.0f;
    float aim_height = 0.5f;
    float aim_mid = 0.0f;
    float fit = 1.0f;
    int32_t render_scale = 3;
    uint64_t scale_time_ms = 0;
    bool fixed_scale = false;
    uint64_t last_look_ms = 0;
    uint64_t test_pictures = 0, test_draws = 0, test_window_ms = 0;
};

// move_camera's part of the picture: distances under 3.6 magnify.
void camera_to_picture(PictureState& s, float distance, float height);
// The render scale for an output of `rows` with the ready picture's zoom v;
// true when it changed (rises at once, falls after a second of less need).
bool adapt_render_scale(PictureState& s, int rows, float v, uint64_t now_ms);

}  // namespace customise
