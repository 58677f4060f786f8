// The Online page's choice of form, the screens of a running activity (drawn
// by the menu host from their rows) and the ways back to the Online page.
#include "online/menus/online_page.h"

#include "online/menus/menu_texts.h"
#include "online/menus/online_pages.h"
#include "online/menus/screens.h"

namespace online_menu {

namespace {

// Picks the Online page's form from the current state and gives the other screens their ways of
// returning to it. The callbacks made here change Online first and then call open_online_page(),
// which asks page() afresh, so the new form follows from the new state. Titles are compared in
// translated form, which works because every form of the page carries the same title.
bool is_online_title(const std::string& title) { return title == tr::text{text_id::P_ONLINE}.c_str(); }

}  // namespace

// The order of the tests is the priority: a held room hides any activity, an activity hides a
// stored error, and an error hides the last match. The browser is what remains.
ui::menu_page page(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed) {
    if (online.room2)
        return pages::room2_page(online, settings, menu, changed);
    if (online.mode == online_mode::hosting || online.mode == online_mode::joining) {
        // Tested before lobby_matched, so a quick match gets its own screen even when both are
        // set.
        if (online.quick_match)
            return quick_match_screen(online, settings, menu, std::move(changed));
        if (online.lobby_matched)
            return room_code_screen(online, settings, menu, std::move(changed));
        return address_screen(online, settings, menu, std::move(changed));
    }
    if (online.mode == online_mode::watching)
        return watching_screen(online, settings, menu, std::move(changed));
    // An error counts as present when its text is not empty; there is no separate flag.
    if (!tr::render(online.error, tr::current_language()).empty())
        return failure_screen(online, settings, menu, std::move(changed));
    if (online.last_match.valid && online.last_match.watched)
        return watch_over_screen(online, settings, menu, std::move(changed));
    if (online.last_match.valid)
        return match_over_screen(online, settings, menu, std::move(changed));
    return pages::browser_page(online, settings, menu, std::move(changed));
}

void name_gate(OnlineSettings& settings, ui::game_menu& menu, const changed_fn& changed,
               const std::function<void()>& action) {
    if (!settings.name.empty()) {
        action();
        return;
    }
    // The action is handed on as the name page's done callback.
    menu.push(pages::name_page(settings, menu, changed, action));
}

void open_online_page(Online& online, OnlineSettings& settings, ui::game_menu& menu, const changed_fn& changed) {
    ui::menu_page p = page(online, settings, menu, changed);
    // replace() would push onto a closed menu.
    if (menu.is_open())
        menu.replace(std::move(p), -1);
}

void back_to_online(Online& online, OnlineSettings& settings, ui::game_menu& menu, const changed_fn& changed) {
    // The last page is never taken off, so the menu stays open and open_online_page() has a page
    // to replace, even if no Online title was found.
    while (menu.stack_count() >= 2 && !is_online_title(menu.top_title()))
        menu.back();
    open_online_page(online, settings, menu, changed);
}

std::function<void()> stop_and_return(Online& online, OnlineSettings& settings, ui::game_menu& menu,
                                      changed_fn changed) {
    return [&online, &settings, &menu, changed] {
        // The stop and the leaving come before the rebuild, since page() would otherwise still see
        // the room or the running mode and show its screen again.
        ++online.attempt;
        online.stop(false, 0);
        if (online.room2)
            online.room2_leave();
        open_online_page(online, settings, menu, changed);
    };
}

std::function<bool(const SDL_Event&)> close_on_back(ui::game_menu& menu) {
    return [&menu](const SDL_Event& e) {
        bool east = e.type == SDL_CONTROLLERBUTTONDOWN && e.cbutton.button == SDL_CONTROLLER_BUTTON_B;
        // Repeats are ignored, so an Escape key held down from an earlier page does not close the
        // menu.
        bool esc = e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_ESCAPE && !e.key.repeat;
        if (!east && !esc)
            return false;
        menu.close();
        return true;
    };
}

std::function<void()> forget_last_match(Online& online, OnlineSettings& settings, ui::game_menu& menu,
                                        changed_fn changed) {
    return [&online, &settings, &menu, changed] {
        // Cleared before the rebuild, because page() tests last_match.valid and would bring the
        // same screen back.
        online.last_match = Online::LastMatch{};
        open_online_page(online, settings, menu, changed);
    };
}

}  // namespace online_menu
