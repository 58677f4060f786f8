// The room page's rows by where the player stands, their actions and the
// key hook. The rows are fixed when the page is built; the online driver
// builds it again whenever the room's state moves, and the row keys keep
// the player on the same button.
#include "online/menus/room2_page.h"

#include "online/menus/copy_note.h"
#include "online/menus/menu_texts.h"
#include "online/menus/online_pages.h"
#include "online/menus/room2_texts.h"
#include "online/online_texts.h"

namespace online_menu {

// Read when the page is built, to choose the row selected first.
bool auto_opened = false;

namespace {

// READY turned off this soon after it went on is a mashed Start, not a
// choice.
constexpr double ready_off_guard_ms = 4000;

ui::menu_item row(std::uint16_t label, const char* key, std::function<void()> action) {
    ui::menu_item it;
    it.label = tr::str(tr::text{label});
    it.key = key;
    it.action = std::move(action);
    return it;
}

// SDL_Event is a union, so the type decides which member may be read. Key repeats are ignored, so
// holding Escape counts as one press.
bool east_or_escape(const SDL_Event& e) {
    if (e.type == SDL_CONTROLLERBUTTONDOWN)
        return e.cbutton.button == SDL_CONTROLLER_BUTTON_B;
    return e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_ESCAPE && !e.key.repeat;
}

}  // namespace

namespace pages {

ui::menu_page room2_page(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed) {
    ui::menu_page p;
    p.title = tr::str(tr::text{text_id::P_ONLINE});
    p.selection = -1;

    const Online::Room2* r = online.room2.get();
    // True only when `r` is not null; the later uses of `r` rest on that.
    const bool in_room = r && !r->mid.empty() && r->has_state;
    // Copied into the renderer below, so the buttons drawn stay those of the rows built here even
    // if the call ends before the next rebuild.
    const bool called_form = in_room && r->called && !r->start_pressed;
    const bool watcher = in_room && r->watcher;
    const bool in_line = in_room && r->line_pos >= 1;
    const bool creator = in_room && !r->owner_key.empty();

    // Each action that changes the room ends on the Online page rebuilt.
    auto back = [&online, &settings, &menu, changed] { back_to_online(online, settings, menu, changed); };
    Room2Rows at;
    // The index is taken before the push, so it is the new row's own position.
    auto add = [&p](int& index, ui::menu_item it) {
        index = static_cast<int>(p.rows.size());
        p.rows.push_back(std::move(it));
    };

    if (called_form) {
        add(at.ready, row(text_id::BUTTON_READY_NOW, "r2.ready", [&online, back] {
                online.room2_start_pressed();
                back();
            }));
        add(at.not_now, row(text_id::BUTTON_NOT_NOW, "r2.notnow", [&online, &menu, back] {
                online.room2_set_ready(false, {});
                menu.toast(tr::render(tr::make_line(tr::text{online_text::ROOM2_AWAY_SAID}), tr::current_language()),
                           6);
                back();
            }));
    } else if (in_room && !watcher) {
        // The label comes from the state at build time, but the action looks the room up again,
        // since it may have changed or gone by the time the button is pressed.
        add(at.ready, row(r->ready ? text_id::BUTTON_READY_ON : text_id::BUTTON_READY_OFF, "r2.ready",
                          [&online, back] {
                              if (Online::Room2* s = online.room2.get()) {
                                  if (!s->ready) {
                                      online.room2_set_ready(true, {});
                                  } else if (s->line_pos == 0 || (s->called && !s->start_pressed) ||
                                             online.now_ms - s->ready_on_at < ready_off_guard_ms) {
                                      online.online_log(
                                          "Rooms 2: READY: off ignored (seated, called or just readied: a mashed "
                                          "Start)");
                                  } else {
                                      online.room2_set_ready(false, {});
                                  }
                              }
                              back();
                          }));
    }
    if (in_room && watcher)
        add(at.join, row(text_id::BUTTON_JOIN_LINE, "r2.join", [&online, back] {
                online.room2_line_op(true);
                back();
            }));
    // The first test comes first for a reason: both halves imply in_room, so `r` is not null when
    // the seats are read. A seated player gets no such row, and both seats must be taken.
    if ((at.join >= 0 || in_line) && online.mode != online_mode::watching && r->has_seat_a && r->has_seat_b)
        add(at.watch, row(text_id::BUTTON_WATCH, "r2.watch", [&online, &menu] {
                if (Online::Room2* s = online.room2.get()) {
                    // Both fields are set before room2_seat_step runs. This action then closes the
                    // menu instead of rebuilding the page.
                    s->line_moved = true;
                    s->watch_not_before = 0;
                    online.room2_seat_step();
                }
                menu.close();
            }));
    if (in_line)
        add(at.leave_line, row(text_id::BUTTON_LEAVE_LINE, "r2.leaveline", [&online, back] {
                online.room2_line_op(false);
                back();
            }));
    if (creator) {
        // A creator standing in line has LEAVE LINE and no copy row; the settings row stays either
        // way.
        if (at.leave_line < 0)
            add(at.copy, row(text_id::BUTTON_COPY_CODE, "r2.copy", [&online, &menu] { copy_room_code(online, menu); }));
        add(at.settings, row(text_id::BUTTON_ROOM_SETTINGS, "r2.settings", [&online, &settings, &menu, changed] {
                menu.push(room2_settings_page(online, settings, menu, changed));
            }));
    }
    // Added outside every condition, so even a player still entering can leave, and the selection
    // below always has a row to fall back on.
    add(at.leave, row(text_id::BUTTON_LEAVE_ROOM, "r2.leave", [&online, back] {
            online.room2_leave();
            back();
        }));

    // A page that opened by itself starts on WATCH or LEAVE, never on READY or JOIN, so a stray
    // press cannot change the player's place in line. Otherwise READY comes first, then JOIN for a
    // watcher.
    if (auto_opened)
        p.selection = at.watch >= 0 ? at.watch : at.leave;
    else
        p.selection = at.ready >= 0 ? at.ready : at.join >= 0 ? at.join : at.leave;

    // Closes the menu without calling room2_leave, so the player stays in the room.
    p.on_event = [&menu](const SDL_Event& e) {
        if (!east_or_escape(e))
            return false;
        menu.close();
        return true;
    };
    // The number of line rows drawn depends on the window's height.
    p.redraw_on_resize = true;
    p.no_notice_spinner = true;
    // `at` is copied, so this must come after the last add.
    p.render = [&online, &menu, called_form, at](int selected, bool pad) {
        return room2_html(online, menu, called_form, at, selected, pad);
    };
    return p;
}

}  // namespace pages

}  // namespace online_menu
