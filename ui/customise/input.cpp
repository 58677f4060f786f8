// The customise page's selection callback and event hook: two-dimensional
// moves between tabs, slots and cells, the shortcut keys and pad buttons,
// and the camera's keys, drag and wheel.
#include <algorithm>
#include <cmath>

#include "ui/customise/page.h"

namespace customise {

namespace {

// held_keys order.
constexpr SDL_Scancode kCameraKeys[10] = {SDL_SCANCODE_M, SDL_SCANCODE_U, SDL_SCANCODE_K, SDL_SCANCODE_I,
                                          SDL_SCANCODE_L, SDL_SCANCODE_J, SDL_SCANCODE_S, SDL_SCANCODE_W,
                                          SDL_SCANCODE_D, SDL_SCANCODE_A};

// Handles the page's input in a fixed order: arrow moves, mouse, loss of focus, camera keys,
// shortcuts, then pad buttons. A true result from on_event means the event was used here, and
// false leaves it to the caller. Moves go through the menu's selection, and on_select turns the
// selected row into the category and the cell to try on. Drag and wheel change the shared camera
// directly, while keys are only recorded in held_keys for on_picture to apply over time.
void select_row(Host& host, int row) {
    if (host.menu)
        host.menu->select(row);
}

// Rows 12 to 17 are the six slots, so the stored active index is added to 12.
int active_slot_row(const Host& host) {
    return 12 + host.looks->profiles[static_cast<size_t>(profile & 3)].active[static_cast<size_t>(page_fighter())];
}

bool panel_has_cells(const Host& host) {
    if (category == 4)
        return host.colour_count > 0 || host.has_rgb;
    if (category == 5)
        return true;
    if (category == 6)
        return host.has_moves;
    return host.has_items;
}

// Tells whether a move left from this cell leaves the panel for the tabs; the answer depends on
// how each category lays out its cells.
bool first_column(const Host& host, int cell) {
    if (category <= 3) {
        int a = 0, w = 2;
        if (host.has_items && host.item_list) {
            const size_t size = host.item_list(page_fighter(), category).size();
            a = static_cast<int>(std::min<size_t>(size, kMaxItems));
            w = size >= 28 ? 3 : 2;
        }
        // Item cells run down the columns, and a items make a + 1 cells. The first column holds
        // that count over w, rounded up: 5 items in 2 columns give 6 cells, 3 in each, and (5 + 2)
        // / 2 = 3.
        return cell < (a + w) / w;
    }
    if (category == 4)
        return cell % 21 == 0;
    if (category == 5)
        return cell == 0 || cell == 16;
    return true;
}

// While the VF1 model is in use, up and down pass over every tab but Moves.
bool tab_skipped(const Host& host, int tab) {
    return tab != 6 && vf1_in_use(host);
}

void clamp_camera(Camera& c) {
    // fmod keeps the sign of its argument, so 360 is added before the second one: -30 becomes 330,
    // and 370 becomes 10.
    c.yaw = std::fmod(std::fmod(c.yaw, 360.0f) + 360.0f, 360.0f);
    c.distance = std::clamp(c.distance, 0.6f, 4.2f);
    c.height = std::clamp(c.height, 0.0f, 1.0f);
}

// Called before the mouse moves the camera, so that easing does not pull against the hand. A reset
// is left to run to its end.
void stop_easing() {
    if (!cam_resetting)
        cam_animating = 0;
}

// Eases back to the preset of the present category. cam_resetting keeps mouse, keys and sticks
// from ending the easing early.
void reset_camera(Host& host) {
    cam_target = set_camera(category, page_fighter(), cam_for_closeup != 0);
    cam_animating = 1;
    cam_resetting = 1;
    (void)host;
}

bool left_right(Host& host, int dx) {
    const int row = host.menu ? host.menu->selection() : -1;
    if (row >= 2 && row <= 8) {
        if (dx > 0 && panel_has_cells(host))
            select_row(host, kFirstCell);
        // Used up even when the panel has no cells, so the selection stays on the tab.
        return true;
    }
    if (dx < 0 && row >= kFirstCell && row < kVf1Row && first_column(host, row - kFirstCell)) {
        select_row(host, category + 2);
        return true;
    }
    return false;
}

bool up_down(Host& host, int dy) {
    const int row = host.menu ? host.menu->selection() : -1;
    if (dy < 0 && row >= 12 && row <= 18) {
        select_row(host, 11);
        return true;
    }
    if (dy > 0 && (row == 0 || row == 1 || row == 11)) {
        select_row(host, active_slot_row(host));
        return true;
    }
    if (row >= 2 && row <= 8) {
        const int n = category_count(host);
        // Searches past skipped tabs. With seven categories and the VF1 model in use, down from
        // row 2 lands on row 8. Up past the first tab goes to the active slot, and down past the
        // last one stays put.
        for (int tab = row - 2 + dy; tab >= 0 && tab < n; tab += dy)
            if (!tab_skipped(host, tab)) {
                select_row(host, 2 + tab);
                return true;
            }
        if (dy < 0)
            select_row(host, active_slot_row(host));
        return true;
    }
    return false;
}

bool shortcut_key(Host& host, const SDL_KeyboardEvent& k) {
    // C and V act only with Ctrl or the GUI key held; alone they are reported as not used.
    const bool command = (k.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
    switch (k.keysym.sym) {
    case SDLK_TAB: step_stage(host, (k.keysym.mod & KMOD_SHIFT) ? -1 : +1); return true;
    case SDLK_e: case SDLK_PAGEDOWN: step_fighter(host, +1); return true;
    case SDLK_q: case SDLK_PAGEUP: step_fighter(host, -1); return true;
    case SDLK_r: random_look(host); refresh(host); return true;
    case SDLK_HOME: reset_camera(host); return true;
    case SDLK_c:
        if (!command)
            return false;
        share_code(host);
        return true;
    case SDLK_v:
        if (!command)
            return false;
        paste_code(host);
        refresh(host);
        return true;
    default: return false;
    }
}

bool pad_button(Host& host, Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_X: {
        const int row = host.menu ? host.menu->selection() : -1;
        // Only the cell rows have a choice to take off, but the button counts as used on any row.
        if (row >= kFirstCell && row < kVf1Row) {
            remove_choice(host, row - kFirstCell);
            refresh(host);
        }
        return true;
    }
    case SDL_CONTROLLER_BUTTON_Y: random_look(host); refresh(host); return true;
    case SDL_CONTROLLER_BUTTON_BACK: step_stage(host, +1); return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: reset_camera(host); return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: step_fighter(host, -1); return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: step_fighter(host, +1); return true;
    default: return false;
    }
}

bool inside_box(float x, float y) {
    // The right and bottom edges are outside, so a box at 0 that is 100 wide takes 0 up to just
    // under 100.
    return x >= picture_box.x && y >= picture_box.y && x < picture_box.x + picture_box.w &&
           y < picture_box.y + picture_box.h;
}

}  // namespace

void on_select(Host& host, int row) {
    const int previous = last_row;
    last_row = row;
    // The picture does not change here: on_picture waits until the selection has rested since
    // row_time_ns.
    trying = row >= kFirstCell ? row - kFirstCell : -1;
    row_time_ns = clock_ns();
    if (row >= 2 && row <= 8 && row != category + 2) {
        // Coming from a cell or a later row onto another category's tab goes to the present
        // category's tab instead, so leaving the panel does not switch the category by accident.
        if (previous >= kFirstCell) {
            select_row(host, category + 2);
            return;
        }
        category = row - 2;
    }
    refresh(host);
}

bool on_event(Host& host, const SDL_Event& e) {
    // 1 and 2: moves.
    int dx = 0, dy = 0;
    if (e.type == SDL_KEYDOWN) {
        const SDL_Keycode s = e.key.keysym.sym;
        dx = s == SDLK_LEFT ? -1 : s == SDLK_RIGHT ? 1 : 0;
        dy = s == SDLK_UP ? -1 : s == SDLK_DOWN ? 1 : 0;
    } else if (e.type == SDL_CONTROLLERBUTTONDOWN) {
        const Uint8 b = e.cbutton.button;
        dx = b == SDL_CONTROLLER_BUTTON_DPAD_LEFT ? -1 : b == SDL_CONTROLLER_BUTTON_DPAD_RIGHT ? 1 : 0;
        dy = b == SDL_CONTROLLER_BUTTON_DPAD_UP ? -1 : b == SDL_CONTROLLER_BUTTON_DPAD_DOWN ? 1 : 0;
    }
    // Arrow keys and the d-pad end here whatever the result, so they do not reach the camera keys
    // or shortcuts below.
    if (dx != 0)
        return left_right(host, dx);
    if (dy != 0)
        return up_down(host, dy);
    // 3. The mouse.
    if (e.type == SDL_MOUSEMOTION) {
        if (!dragging)
            return false;
        stop_easing();
        // A drag of 100 pixels to the right turns the camera 40 degrees, and one of 100 pixels
        // down lowers its height by 0.3.
        cam.yaw += static_cast<float>(e.motion.xrel) * 0.4f;
        cam.height += static_cast<float>(e.motion.yrel) * -0.003f;
        clamp_camera(cam);
        return true;
    }
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
        // Button positions arrive in render pixels already.
        const float x = static_cast<float>(e.button.x), y = static_cast<float>(e.button.y);
        // A press where a menu row lies over the picture is left to that row and starts no drag.
        if (inside_box(x, y) && (!host.menu || host.menu->row_at(e.button.x, e.button.y) < 0)) {
            dragging = 1;
            return true;
        }
        return false;
    }
    if (e.type == SDL_MOUSEBUTTONUP) {
        if (!dragging)
            return false;
        dragging = 0;
        return true;
    }
    if (e.type == SDL_MOUSEWHEEL) {
        float x = -1, y = -1;
        // The pointer is asked for separately, in the render pixels that picture_box uses. Without
        // a position the wheel is left alone.
        if (!pointer_position(x, y) || !inside_box(x, y))
            return false;
        stop_easing();
        cam.distance += e.wheel.preciseY * -0.25f;
        clamp_camera(cam);
        return true;
    }
    // 4. Focus lost: nothing stays held.
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // The key and button releases may go to another window, so without this the camera could
        // go on turning. False lets others see the event too.
        std::fill(std::begin(held_keys), std::end(held_keys), uint8_t{0});
        dragging = 0;
        return false;
    }
    // 5. Camera keys by position, repeats counting as downs.
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
        for (int i = 0; i < 10; ++i)
            if (e.key.keysym.scancode == kCameraKeys[i]) {
                // A repeat only sets the flag to 1 again. A match returns here, so a key in a
                // camera position does not also work as a shortcut.
                held_keys[i] = e.type == SDL_KEYDOWN ? 1 : 0;
                return true;
            }
    }
    // 6. Shortcut keys by key code.
    if (e.type == SDL_KEYDOWN)
        return !e.key.repeat && shortcut_key(host, e.key);
    // 7. Pad buttons.
    if (e.type == SDL_CONTROLLERBUTTONDOWN)
        return pad_button(host, e.cbutton.button);
    return false;
}

}  // namespace customise
