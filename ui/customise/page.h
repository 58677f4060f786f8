#pragma once
// The customise page: each fighter's looks per profile, edited in place in
// the looks store, with the preview's picture beside the rows. The state
// lives for the whole run so the page reopens where it was left. Main
// thread only.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "game/looks.h"
#include "ui/customise/host.h"
#include "ui/menu.h"

namespace customise {

// The game fighters in page order; Dural (13) is not offered.
inline constexpr int32_t fighter_order[15] = {0, 5, 2, 9, 4, 7, 12, 14, 1, 6, 3, 8, 10, 11, 15};
inline constexpr int kRows = 105;
inline constexpr int kFirstCell = 19;
inline constexpr int kCells = 84;
inline constexpr int kMaxItems = 83;
inline constexpr int kVf1Row = 103;
inline constexpr int kStageRow = 104;

extern int32_t profile;      // 0..3
extern int32_t category;     // 0..3 item places, 4 Colors, 5 Hair & eyes, 6 Moves
extern uint8_t costume;      // 0 Type A, 1 Type B
extern int32_t fighter_pos;  // into fighter_order
extern int32_t trying;       // the cell the picture tries on, -1 none
extern std::string pasteboard;  // the clipboard under OMBREL_HIDDEN
extern std::mt19937 rng;

// Seeds rng once from the system's random source; tests seed it themselves.
void seed_rng(uint32_t seed);
uint32_t draw_rng();

int32_t page_fighter();
// The number of categories the host offers: 7, 6 or 5.
int32_t category_count(const Host& host);
naomi2::Vf4Look& slot_look(Host& host);
const naomi2::Vf4Look& slot_look(const Host& host);
// The slot's look with costume B laid over when it is shown and its own.
naomi2::Vf4Look current_look(const Host& host);
// The current look made single-costume: what the preview is given.
naomi2::Vf4Look single_costume(const naomi2::Vf4Look& current);
naomi2::Vf4Look shown_look(const Host& host);
// An edited current look back into the slot (Type B starts as Type A).
void write_back(Host& host, const naomi2::Vf4Look& current);

const unlocks::Fighter* page_record(const Host& host);
bool items_open(const Host& host);
int32_t page_rank(const Host& host);  // -1 without a record
bool choice_exists(const Host& host, int32_t cat, int32_t cell);
bool is_locked_choice(const Host& host, int32_t cat, int32_t cell);
// The VF1 model worn and not held back, and held back by the rank.
bool vf1_in_use(const Host& host);
bool vf1_locked(const Host& host);

// A cell's choice put on a look, nothing written back.
void put_choice(const Host& host, naomi2::Vf4Look& look, int32_t cat, int32_t cell);
void apply_choice(Host& host, int32_t cat, int32_t cell);
void remove_choice(Host& host, int32_t cell);
// The action of cell rows: own colours open their entry, locked ones toast.
void put_on_cell(Host& host, int32_t cell);
void step_fighter(Host& host, int32_t delta);
void step_stage(Host& host, int32_t delta);
void step_profile(Host& host, int32_t delta);
void choose_slot(Host& host, int32_t slot);
void toggle_vf1(Host& host);
void random_look(Host& host);
// part 0..3 a colour part, 4 the eyes, 5 the hair.
void edit_own_colour(Host& host, int32_t part);
bool own_colour_check(Host& host, int32_t part, const std::string& text, std::string& problem);
void copy_to_next(Host& host);
void clear_slot(Host& host);
void share_code(Host& host);
void paste_code(Host& host);
// The shown look to the host's show_look, only when it changed.
void apply_look(Host& host, const naomi2::Vf4Look& look);
void forget_shown_look();
void show(Host& host);
void refresh(Host& host);
std::string colour_hex(uint32_t value);

ui::menu_page options_page(Host& host);
ui::menu_page make_page(Host& host);
void page(Host& host);

// The view.
std::string page_html(Host& host, int selected, bool pad);
std::string key_hint(const std::string& key, uint16_t text);
std::string look_display_name(const Host& host, int32_t slot);
std::string two_digits(int n);
int earned_count(const Host& host, int32_t place);
bool is_current_choice(const Host& host, int32_t cat, int32_t index);
const char* stage_text_name(int32_t stage);  // "" for no name
const char* move_name(int32_t fighter, int32_t move, int32_t option);  // null for none

// Keys, camera and try-on.
struct Camera {
    float yaw = 135.0f, distance = 2.8f, height = 0.5f;
    bool operator==(const Camera&) const = default;
};
extern int32_t last_row;
extern uint64_t row_time_ns;
extern Camera cam, cam_target, cam_sent;
extern int32_t cam_for_category, cam_for_fighter;
extern uint8_t cam_for_closeup;
extern float cam_for_fit, picture_fit;
extern uint8_t cam_animating, cam_resetting;
extern uint64_t last_frame_ns;
extern uint8_t dragging;
extern uint8_t held_keys[10];  // M, U, K, I, L, J, S, W, D, A
extern SDL_FRect picture_box;
// The nanosecond clock (SDL's by default) and the pointer in render pixels.
extern std::function<uint64_t()> clock_ns;
extern std::function<bool(float&, float&)> pointer_position;

Camera set_camera(int32_t cat, int32_t fighter, bool closeup);
void place_camera(Host& host);
void on_select(Host& host, int row);
bool on_event(Host& host, const SDL_Event& e);
void on_picture(Host& host, SDL_Renderer* r, const SDL_FRect& box);

}  // namespace customise
