// The menu's input, in order: pad mode, text input, a capture, the page's
// own hook, then act / back / clear / change / moves, then mouse clicks.
#include <climits>
#include <cstdlib>

#include "ui/menu.h"

namespace ui {

namespace {

constexpr int axis_threshold = 16000;

enum class verb { none, act, back, clear, left, right, up, down, close };

verb key_verb(SDL_Keycode k) {
    switch (k) {
    case SDLK_RETURN: case SDLK_KP_ENTER: case SDLK_SPACE: return verb::act;
    case SDLK_ESCAPE: case SDLK_BACKSPACE: return verb::back;
    case SDLK_DELETE: return verb::clear;
    case SDLK_LEFT: return verb::left;
    case SDLK_RIGHT: return verb::right;
    case SDLK_UP: return verb::up;
    case SDLK_DOWN: return verb::down;
    default: return verb::none;
    }
}

verb button_verb(Uint8 b) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return verb::act;
    case SDL_CONTROLLER_BUTTON_B: return verb::back;
    case SDL_CONTROLLER_BUTTON_Y: return verb::clear;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return verb::left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return verb::right;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return verb::up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return verb::down;
    case SDL_CONTROLLER_BUTTON_BACK: case SDL_CONTROLLER_BUTTON_GUIDE: case SDL_CONTROLLER_BUTTON_START:
        return verb::close;
    default: return verb::none;
    }
}

}  // namespace

bool game_menu::sync_text_input() {
    bool want = !stack_.empty() && stack_.back().page.text_entry && stack_.back().page.render && !pad_mode_;
    if (want == text_input_on_)
        return false;
    text_input_on_ = want;
    if (want)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
    return want;
}

bool game_menu::capture_event(const SDL_Event& e) {
    bool key = e.type == SDL_KEYDOWN && !e.key.repeat;
    if (key && e.key.keysym.sym == SDLK_ESCAPE) {
        cancel_capture();
        build();
        return true;
    }
    bool theirs = key || e.type == SDL_TEXTINPUT || e.type == SDL_CONTROLLERAXISMOTION ||
                  e.type == SDL_CONTROLLERBUTTONDOWN || e.type == SDL_JOYBUTTONDOWN || e.type == SDL_JOYAXISMOTION ||
                  e.type == SDL_JOYHATMOTION;
    if (theirs && capture_->handler && capture_->handler(e)) {
        capture_.reset();
        build();
    }
    return theirs || e.type == SDL_KEYDOWN;
}

bool game_menu::handle_event(const SDL_Event& e) {
    // Only the key that switches text input on gets no text event of its own.
    text_input_just_on_ = false;
    if (stack_.empty())
        return false;
    // Pad mode follows the last device used.
    bool was_pad = pad_mode_;
    if (e.type == SDL_KEYDOWN)
        pad_mode_ = false;
    else if (e.type == SDL_CONTROLLERBUTTONDOWN ||
             (e.type == SDL_CONTROLLERAXISMOTION && std::abs(e.caxis.value) > axis_threshold))
        pad_mode_ = true;
    if (was_pad != pad_mode_) {
        text_input_just_on_ = sync_text_input();
        if (stack_.back().page.render)
            build();
    }
    if (capture_)
        return capture_event(e);
    if (stack_.back().page.on_event) {
        // A copy: the hook may leave its page (an entry page's OK or Esc).
        auto hook = stack_.back().page.on_event;
        if (hook(e)) {
            build();
            return true;
        }
        if (stack_.empty())
            return true;
    }
    entry& top = stack_.back();
    verb v = verb::none;
    if (e.type == SDL_KEYDOWN) {
        v = key_verb(e.key.keysym.sym);
    } else if (e.type == SDL_CONTROLLERBUTTONDOWN) {
        v = button_verb(e.cbutton.button);
    } else if (e.type == SDL_CONTROLLERAXISMOTION &&
               (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)) {
        // One move each time the stick passes the threshold.
        int a = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 1;
        int dir = e.caxis.value > axis_threshold ? 1 : e.caxis.value < -axis_threshold ? -1 : 0;
        if (dir != axis_dir_[a] && dir != 0)
            v = a == 0 ? (dir < 0 ? verb::left : verb::right) : (dir < 0 ? verb::up : verb::down);
        axis_dir_[a] = dir;
    } else if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_RIGHT) {
        v = verb::back;
    } else if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
        int row = row_at(e.button.x, e.button.y);
        if (row < 0 || !top.page.rows[row].selectable())
            return false;
        select(row);
        act();
        return true;
    }
    // The game's own Menu key or button closes the whole menu, as it opened
    // it, where it means nothing else here (a key being typed into an entry
    // page is the page's).
    if (v == verb::none && menu_key && !(e.type == SDL_KEYDOWN && top.page.text_entry) && menu_key(e))
        v = verb::close;
    // On a drawn screen Left and Right move, unless the row has a change.
    const bool moves = top.page.render && !(top.selected >= 0 && top.selected < static_cast<int>(top.page.rows.size()) &&
                                            top.page.rows[top.selected].change);
    switch (v) {
    case verb::act: act(); break;
    case verb::back: back(); break;
    case verb::clear: clear_row(); break;
    case verb::left: moves ? move(-1, 0) : change(-1); break;
    case verb::right: moves ? move(1, 0) : change(1); break;
    case verb::up: move(0, -1); break;
    case verb::down: move(0, 1); break;
    case verb::close: close(); break;
    case verb::none: return e.type == SDL_KEYDOWN || e.type == SDL_TEXTINPUT;
    }
    return true;
}

void game_menu::act() {
    if (stack_.empty())
        return;
    entry& top = stack_.back();
    if (top.selected < 0 || top.selected >= static_cast<int>(top.page.rows.size()))
        return;
    std::size_t depth = stack_.size();
    menu_item& it = top.page.rows[top.selected];
    if (it.action) {
        // The action may push, replace or close: the row may be gone after it.
        auto action = it.action;
        action();
    } else if (it.change) {
        // A change may rebuild the whole menu (the language): call a copy.
        auto change = it.change;
        change(1);
    } else {
        return;
    }
    if (stack_.size() == depth && !stack_.empty())
        build();
}

void game_menu::change(int d) {
    entry& top = stack_.back();
    if (top.selected < 0 || top.selected >= static_cast<int>(top.page.rows.size()))
        return;
    menu_item& it = top.page.rows[top.selected];
    if (it.change) {
        // A change may rebuild the whole menu (the language): call a copy.
        auto change = it.change;
        change(d);
        build();
    }
}

void game_menu::clear_row() {
    entry& top = stack_.back();
    if (top.selected < 0 || top.selected >= static_cast<int>(top.page.rows.size()))
        return;
    menu_item& it = top.page.rows[top.selected];
    if (it.clear) {
        it.clear();
        build();
    }
}

bool game_menu::spatial(int dx, int dy) {
    entry& top = stack_.back();
    auto from = screen_->element_box("r" + std::to_string(top.selected));
    if (!from)
        return false;
    auto cx = [](const box& b) { return b.x * 2 + b.w; };  // centres in half pixels
    auto cy = [](const box& b) { return b.y * 2 + b.h; };
    long best = LONG_MAX;
    int best_row = -1;
    for (int i = 0; i < static_cast<int>(top.page.rows.size()); ++i) {
        if (i == top.selected || !top.page.rows[i].selectable())
            continue;
        auto b = screen_->element_box("r" + std::to_string(i));
        if (!b || b->w == 0 || b->h == 0)
            continue;
        long ax = cx(*b) - cx(*from), ay = cy(*b) - cy(*from);
        long ahead = dx != 0 ? ax * dx : ay * dy;
        long side = std::labs(dx != 0 ? ay : ax);
        if (ahead < 8)  // at least 4 px ahead
            continue;
        long score = ahead + 3 * side;
        if (score < best) {  // ties keep the lower row
            best = score;
            best_row = i;
        }
    }
    if (best_row >= 0)
        select(best_row);
    return true;
}

void game_menu::move(int dx, int dy) {
    entry& top = stack_.back();
    if (top.page.render) {
        spatial(dx, dy);
        return;
    }
    int n = static_cast<int>(top.page.rows.size());
    for (int step = 1; step <= n; ++step) {
        int row = ((top.selected + dy * step) % n + n) % n;
        if (top.page.rows[row].selectable()) {
            select(row);
            return;
        }
    }
}

}  // namespace ui
