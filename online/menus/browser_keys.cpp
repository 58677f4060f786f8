// The browser's keys beyond the menu's own: refresh, the Room page or the
// name, the wheel, paging, Left and Right within a group, Up and Down at
// the list's edges; and the Room page of a listed room.
#include <algorithm>

#include "online/menus/menu_texts.h"
#include "online/menus/online_page.h"
#include "online/menus/online_pages.h"
#include "online/menus/room_view.h"

namespace online_menu {

// Turns keyboard, pad and wheel events into moves of the menu selection, and builds the page for a
// single listed room. browser_keys maps an event through key_of, works out the target row and, for
// rooms, goes through select_room, which limits the index and scrolls the shared window just
// enough to show it: from top 0, index 12 gives top 3. An empty list leaves select_room without
// effect. Handlers return true for events they used and false for the rest.
void select_room(ui::game_menu& menu, int count, int index) {
    if (count <= 0)
        return;
    BrowserState& s = browser_state();
    index = std::clamp(index, 0, count - 1);
    if (index < s.top)
        s.top = index;
    else if (index >= s.top + 10)
        s.top = index - 9;
    menu.select(index + 8);
}

namespace {

enum class key { none, refresh, room, up, down, left, right, page_up, page_down };

// Gives keyboard and pad one set of commands. Key repeats are not filtered out, so a held arrow or
// page key keeps moving.
key key_of(const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN) {
        switch (e.key.keysym.scancode) {
        case SDL_SCANCODE_F5: return key::refresh;
        case SDL_SCANCODE_TAB: return key::room;
        case SDL_SCANCODE_UP: return key::up;
        case SDL_SCANCODE_DOWN: return key::down;
        case SDL_SCANCODE_LEFT: return key::left;
        case SDL_SCANCODE_RIGHT: return key::right;
        case SDL_SCANCODE_PAGEUP: return key::page_up;
        case SDL_SCANCODE_PAGEDOWN: return key::page_down;
        default: return key::none;
        }
    }
    if (e.type == SDL_CONTROLLERBUTTONDOWN) {
        switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_X: return key::refresh;
        case SDL_CONTROLLER_BUTTON_Y: return key::room;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return key::up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return key::down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return key::left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return key::right;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return key::page_up;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return key::page_down;
        default: return key::none;
        }
    }
    return key::none;
}

}  // namespace

std::function<bool(const SDL_Event&)> browser_keys(Online& online, OnlineSettings& settings, ui::game_menu& menu,
                                                   changed_fn changed, std::vector<Online::RoomRow> rows) {
    // The handler may be copied as a std::function; the shared pointer lets the copies use one
    // list. It holds the same rows, in the same order, as the page it belongs to.
    auto list = std::make_shared<const std::vector<Online::RoomRow>>(std::move(rows));
    return [&online, &settings, &menu, changed, list](const SDL_Event& e) {
        const int count = static_cast<int>(list->size());
        const int sel = menu.selection();
        // Index into the list, negative on the fixed rows: row 11 is room 3, row 5 gives -3. Check
        // sel >= 8 and r < count before indexing with it.
        const int r = sel - 8;
        BrowserState& s = browser_state();
        if (e.type == SDL_MOUSEWHEEL) {
            if (count <= 0)
                return false;
            // From a fixed row the wheel starts at the top of the visible window, so scrolling
            // carries on from what is on screen.
            int base = sel >= 8 ? r : s.top;
            select_room(menu, count, e.wheel.y > 0 ? base - 3 : base + 3);
            return true;
        }
        switch (key_of(e)) {
        case key::refresh:
            // Passes true where the page and the per-frame refresh pass false. No rebuild is done
            // here; refresh_browser does that once browse_changes moves.
            online.browse_poll(settings, true);
            return true;
        case key::room:
            if (sel >= 8 && r < count)
                menu.push(pages::room_view(online, settings, menu, changed, (*list)[static_cast<std::size_t>(r)]));
            else
                menu.push(pages::name_page(settings, menu, changed, {}));
            return true;
        case key::page_up:
        case key::page_down: {
            if (count <= 0)
                return false;
            // From a fixed row paging counts from the first room, so Page Down picks index 10 and
            // Page Up ends at 0 after clamping. From room 3 of 25, Page Down picks 13.
            int base = sel >= 8 ? r : 0;
            select_room(menu, count, key_of(e) == key::page_up ? base - 10 : base + 10);
            return true;
        }
        case key::left:
        case key::right: {
            if (sel < 1 || sel > 7)
                return false;
            // Rows 1 to 4 and 5 to 7 are two horizontal groups. The clamp stops at the ends
            // instead of crossing over: Right on row 4 stays on 4, Left on row 5 stays on 5.
            int lo = sel <= 4 ? 1 : 5, hi = sel <= 4 ? 4 : 7;
            menu.select(std::clamp(sel + (key_of(e) == key::left ? -1 : 1), lo, hi));
            return true;
        }
        case key::up:
        case key::down: {
            bool up = key_of(e) == key::up;
            if (sel >= 8) {
                if (r >= count)
                    return false;
                // Leaving the list upwards lands on the filter in force; with rooms_filter 2 that
                // is row 7. The clamp keeps an out-of-range setting within the three filter rows.
                if (up && r == 0) {
                    s.top = 0;
                    menu.select(5 + std::clamp(settings.rooms_filter, 0, 2));
                    return true;
                }
                // On the last room, Down is clamped back to the same room and still reported as
                // handled, so the selection stays there.
                select_room(menu, count, up ? r - 1 : r + 1);
                return true;
            }
            if (sel >= 5 && sel <= 7) {
                if (up) {
                    menu.select(1);
                    return true;
                }
                if (count <= 0)
                    return false;
                // Enters at the first visible room, not the first of the list, so the window
                // doesn't jump.
                select_room(menu, count, s.top);
                return true;
            }
            return false;
        }
        case key::none: return false;
        }
        return false;
    };
}

namespace pages {

// Offers Watch, Join or both, depending on the room, and Back in each case. The row is a reference
// to the caller's list, so the actions capture their own copies.
ui::menu_page room_view(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed,
                        const Online::RoomRow& row) {
    ui::menu_page p;
    p.title = tr::str(tr::text{text_id::P_ROOM});
    auto status = std::make_shared<std::string>();
    // Returns the new row's index, which the renderer needs because the rows vary: a watchable
    // named match gives 0, 1, 2, while an open random room has Back alone at 0.
    auto add = [&p](std::uint16_t label, std::function<void()> action) {
        ui::menu_item it;
        it.label = tr::str(tr::text{label});
        it.action = std::move(action);
        p.rows.push_back(std::move(it));
        return static_cast<int>(p.rows.size()) - 1;
    };
    int watch = -1, join = -1;
    // Same condition as offers_watch in the browser's renderer; change both together, or the list
    // and this page will offer different things.
    if (row.playing && online.browse_watch && !row.room2)
        watch = add(text_id::BUTTON_WATCH, [&online, &settings, &menu, changed, row, status] {
            room_act(online, settings, menu, changed, row, status, false);
        });
    if (!row.random)
        join = add(text_id::BUTTON_JOIN, [&online, &settings, &menu, changed, row, status] {
            room_act(online, settings, menu, changed, row, status, true);
        });
    int back = add(tr::BACK, [&menu] { menu.back(); });
    p.selection = watch >= 0 ? watch : join >= 0 ? join : back;
    p.render = room_view_html(row, watch, join, back, status);
    p.on_event = [&menu](const SDL_Event& e) {
        bool east = e.type == SDL_CONTROLLERBUTTONDOWN && e.cbutton.button == SDL_CONTROLLER_BUTTON_B;
        // Repeats are skipped so that holding the key down doesn't trigger this handler's back
        // step again and again.
        bool key = e.type == SDL_KEYDOWN && !e.key.repeat &&
                   (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_BACKSPACE);
        if (!east && !key)
            return false;
        menu.back();
        return true;
    };
    return p;
}

}  // namespace pages

}  // namespace online_menu
