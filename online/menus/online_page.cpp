// The Online page's choice of form, the screens of a running activity (drawn
// by the menu host from their rows) and the ways back to the Online page.
#include "online/menus/online_page.h"

#include "online/menus/menu_texts.h"
#include "online/menus/online_pages.h"

namespace online_menu {

namespace {

std::string str(std::uint16_t id) { return tr::str(tr::text{id}); }

ui::menu_item button(std::uint16_t label, std::function<void()> action) {
    ui::menu_item it;
    it.label = str(label);
    it.action = std::move(action);
    return it;
}

bool is_online_title(const std::string& title) { return title == tr::text{text_id::P_ONLINE}.c_str(); }

// The failure form until its screen comes: Back empties the error.
ui::menu_page failure_form(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed,
                           const std::string& why) {
    ui::menu_page p;
    p.title = str(text_id::P_ONLINE);
    p.help = why;
    p.rows.push_back(button(tr::BACK, [&online, &settings, &menu, changed] {
        online.error = tr::line{};
        open_online_page(online, settings, menu, changed);
    }));
    p.selection = 0;
    return p;
}

}  // namespace

ui::menu_page page(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed) {
    if (online.room2)
        return pages::room2_page(online, settings, menu, changed);
    ui::menu_page p;
    p.title = str(text_id::P_ONLINE);
    if (online.mode == 1 || online.mode == 2 || online.mode == 4) {
        // Watching, quick match, room code and address screens: STOP and the
        // key hook until their renderers come.
        p.rows.push_back(button(text_id::BUTTON_STOP, stop_and_return(online, settings, menu, changed)));
        p.selection = 0;
        p.on_event = close_on_back(menu);
        return p;
    }
    std::string why = tr::render(online.error, tr::current_language());
    if (!why.empty())
        return failure_form(online, settings, menu, changed, why);
    if (online.last_match.valid) {
        // The watch-over and match-over screens: Back alone so far.
        p.rows.push_back(button(tr::BACK, forget_last_match(online, settings, menu, changed)));
        p.selection = 0;
        p.on_event = close_on_back(menu);
        return p;
    }
    return pages::browser_page(online, settings, menu, std::move(changed));
}

void name_gate(OnlineSettings& settings, ui::game_menu& menu, const changed_fn& changed,
               const std::function<void()>& action) {
    if (!settings.name.empty()) {
        action();
        return;
    }
    menu.push(pages::name_page(settings, menu, changed, action));
}

void open_online_page(Online& online, OnlineSettings& settings, ui::game_menu& menu, const changed_fn& changed) {
    ui::menu_page p = page(online, settings, menu, changed);
    // replace() would push onto a closed menu.
    if (menu.is_open())
        menu.replace(std::move(p), -1);
}

void back_to_online(Online& online, OnlineSettings& settings, ui::game_menu& menu, const changed_fn& changed) {
    while (menu.stack_count() >= 2 && !is_online_title(menu.top_title()))
        menu.back();
    open_online_page(online, settings, menu, changed);
}

std::function<void()> stop_and_return(Online& online, OnlineSettings& settings, ui::game_menu& menu,
                                      changed_fn changed) {
    return [&online, &settings, &menu, changed] {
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
        online.last_match = Online::LastMatch{};
        open_online_page(online, settings, menu, changed);
    };
}

}  // namespace online_menu
