// The online name page (the kit's text page) and the room-name page, which
// types on the room-name letters and shows one line with its caret.
#include <cctype>

#include "app/settings/settings.h"
#include "online/menus/menu_texts.h"
#include "online/menus/online_page.h"
#include "online/menus/online_pages.h"
#include "online/online_text.h"
#include "ui/doc/doc.h"
#include "ui/entry/text_entry.h"
#include "ui/entry/text_pages.h"

namespace online_menu {

namespace {

// Checks and stores the two names a player can type, the online name and the room name. Both are
// first brought into their stored form and then refused if no letter or digit is left, so what is
// tested is exactly what is saved. The name page leaves typing and drawing to text_page() and
// supplies just the check, while the room-name page builds its own rows, event handler and
// renderer around one shared Entry.
std::string str(std::uint16_t id) { return tr::str(tr::text{id}); }
std::string esc(std::uint16_t id) { return ui::html_escape(str(id)); }

// Refuses names made of spaces or punctuation alone, and empty ones. The cast keeps isalnum()
// defined for bytes above 127.
bool has_letter_or_digit(const std::string& s) {
    for (char c : s)
        if (std::isalnum(static_cast<unsigned char>(c)))
            return true;
    return false;
}

}  // namespace

std::string default_room_name(const OnlineSettings& settings) {
    if (!settings.room_name.empty())
        return settings.room_name;
    // ANNA gives ANNA'S ROOM before cleaning. The result is returned without being stored, so it
    // follows the online name until a room name is saved.
    return clean_room_name(settings.name + "'S ROOM");
}

namespace pages {

ui::menu_page name_page(OnlineSettings& settings, ui::game_menu& menu, changed_fn changed,
                        std::function<void()> done) {
    // Returns false with the reason in problem, and in that case settings are left untouched and
    // changed() is not called.
    entry_check check = [&settings, changed](const std::string& typed, std::string& problem) {
        std::string name = normalise_player_name(typed);
        if (!has_letter_or_digit(name)) {
            problem = str(text_id::NAME_NEEDS);
            return false;
        }
        settings.name = name;
        changed();
        return true;
    };
    // name_gate() passes its waiting action as done, which is why the check must have stored the
    // name by the time done runs.
    return text_page(menu, str(text_id::P_YOUR_NAME), str(text_id::NAME_SUB), settings.name, 10, check,
                     str(text_id::NAME_TITLE), std::move(done));
}

ui::menu_page room_name_page(OnlineSettings& settings, ui::game_menu& menu, changed_fn changed) {
    constexpr unsigned long limit = 16;
    auto e = std::make_shared<Entry>();
    // The starting text goes through the same letters and limit as typed text, so it cannot hold
    // what the player could not type.
    keep_alphabet(*e, room_name_letters, limit, default_room_name(settings));
    ui::menu_page p;
    p.title = str(text_id::P_ROOM_NAME);
    p.selection = 0;
    p.text_entry = true;
    // Used by both the OK row and the event handler, so neither way in can skip the check. The
    // page is left only after a name was stored.
    std::function<void()> ok = [&settings, &menu, e, changed] {
        std::string name = clean_room_name(e->text);
        if (!has_letter_or_digit(name)) {
            e->problem = str(text_id::ROOM_NAME_NEEDS);
            return;
        }
        settings.room_name = name;
        changed();
        menu.back();
    };
    // The on-screen keys come from room_name_keys, while room_name_letters decides what is
    // accepted from either source.
    for (char c : room_name_keys) {
        ui::menu_item it;
        it.label = std::string(1, c);
        it.action = [e, c] { keep_alphabet(*e, room_name_letters, limit, std::string(1, c)); };
        p.rows.push_back(std::move(it));
    }
    ui::menu_item del;
    del.label = str(text_id::KEY_DELETE);
    del.action = [e] {
        if (!e->text.empty())
            e->text.pop_back();
    };
    p.rows.push_back(std::move(del));
    ui::menu_item okay;
    okay.label = str(text_id::KEY_OK);
    okay.action = ok;
    p.rows.push_back(std::move(okay));
    p.on_event = [&menu, e, ok](const SDL_Event& ev) {
        return entry_keys(menu.text_input_just_on(), *e, room_name_letters, limit, ev, ok, [&menu] { menu.back(); },
                          {});
    };
    p.render = [e](int selected, bool pad) {
        std::string out = "<div class=\"scr\"><div class=\"col\"><div class=\"title\">" + esc(text_id::ROOM_NAME_TITLE) +
                          "</div><div class=\"sub\">" + esc(text_id::ROOM_NAME_SUB) + "</div>";
        // The caret follows the text directly, because typing and deleting happen only at the end.
        out += "<div class=\"roomname\">" + ui::html_escape(e->text) + "<span class=\"caret\"></span></div>";
        if (pad)
            out += keyboard_html(room_name_keys, 14, selected, true, "name");
        else
            out += "<div class=\"typed\"><div>" + esc(text_id::JUST_TYPE_IT) + "</div><div class=\"small\">" +
                   esc(text_id::ROOM_NAME_LETTERS) + "</div></div>";
        if (!e->problem.empty())
            out += "<div class=\"problem\">" + ui::html_escape(e->problem) + "</div>";
        return out + "</div>" + entry_foot_html(pad) + "</div>";
    };
    return p;
}

}  // namespace pages

}  // namespace online_menu
