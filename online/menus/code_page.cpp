// The code page: six room-code letters, joined by themselves at the sixth.
#include "online/menus/menu_texts.h"
#include "online/menus/online_page.h"
#include "online/menus/online_pages.h"
#include "online/menus/online_starts.h"
#include "ui/doc/doc.h"
#include "ui/entry/text_entry.h"

namespace online_menu::pages {

namespace {

// Both the join check and the length handed to the entry helpers. The entry box in the renderer
// has its own literal 6, so the two must change together.
constexpr unsigned long code_length = 6;

std::string esc(std::uint16_t id) { return ui::html_escape(tr::str(tr::text{id})); }

// The paste note: the keys close the text's element and open the next;
// empty elements a placeholder at either end leaves are dropped.
std::string paste_line() {
    // The kit takes Ctrl or Cmd; this system's key is Ctrl.
    const std::string keys = "</div><div class=\"key\">Ctrl</div><div>+</div><div class=\"key\">V</div><div>";
    // The text is escaped before the keys go in. Escaping the finished string instead would show
    // the key markup as plain characters.
    std::string out = "<div>" + tr::format_pairs(esc(text_id::CODE_PASTE), {{"keys", keys}}) + "</div>";
    // 11 is the length of the empty element searched for. A text that starts with the placeholder
    // yields such an element in front of the Ctrl key, and one that ends with it yields another
    // after V; the loop runs until none is found.
    for (std::size_t at; (at = out.find("<div></div>")) != std::string::npos;)
        out.erase(at, 11);
    return out;
}

}  // namespace

// The rows, the event handler and the renderer share one Entry through its shared pointer, so a
// letter from any of them shows at the next draw. The online object, settings and menu are held by
// reference and must outlive the page.
ui::menu_page code_page(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed) {
    auto e = std::make_shared<Entry>();
    std::function<void()> join = [&online, &settings, &menu, e, changed] {
        // The letter rows and the full callback test the length before calling, but entry_keys
        // also receives join directly, so a short code has to be turned away here with a message.
        if (e->text.size() != code_length) {
            e->problem = tr::str(tr::text{text_id::CODE_NEEDS_6});
            return;
        }
        tr::line why;
        if (starts().room2_join_code(online, settings, e->text, why, false)) {
            back_to_online(online, settings, menu, changed);
            return;
        }
        e->problem = tr::render(why, tr::current_language());
    };
    ui::menu_page p;
    p.title = tr::str(tr::text{text_id::P_ENTER_CODE});
    p.selection = 0;
    p.text_entry = true;
    // One row per letter in the order of room_code_letters, with the delete row after the last.
    // The on-screen keyboard is drawn from the same letters and the selected row number, so this
    // order must stay.
    for (char c : room_code_letters) {
        ui::menu_item it;
        it.label = std::string(1, c);
        // A press on a code that is already full also sees six letters, so the result of
        // keep_alphabet decides whether that press joins again.
        it.action = [e, c, join] {
            if (keep_alphabet(*e, room_code_letters, code_length, std::string(1, c)) && e->text.size() == code_length)
                join();
        };
        p.rows.push_back(std::move(it));
    }
    ui::menu_item del;
    del.label = tr::str(tr::text{text_id::KEY_DELETE});
    // pop_back on an empty string is undefined, hence the test. The problem text goes even when
    // there was no letter to delete.
    del.action = [e] {
        if (!e->text.empty())
            e->text.pop_back();
        e->problem.clear();
    };
    p.rows.push_back(std::move(del));
    // full stays silent below six letters, whereas join would report a short code. Both reach
    // entry_keys so that it can treat the two cases differently.
    p.on_event = [&menu, e, join](const SDL_Event& ev) {
        auto full = [e, join] {
            if (e->text.size() == code_length)
                join();
        };
        return entry_keys(menu.text_input_just_on(), *e, room_code_letters, code_length, ev, join, [&menu] { menu.back(); },
                          full);
    };
    p.render = [e](int selected, bool pad) {
        std::string out = "<div class=\"scr\"><div class=\"col\"><div class=\"title\">" + esc(text_id::CODE_TITLE) +
                          "</div><div class=\"sub\">" + esc(text_id::CODE_SUB) + "</div>";
        out += std::string("<div style=\"margin-top: ") + (pad ? "36dp" : "64dp") + "\">" +
               entry_box_html(e->text, 6, "", true, true, "set") + "</div>";
        if (pad)
            out += keyboard_html(room_code_letters, 11, selected, false, "code");
        else
            out += "<div class=\"typed\"><div class=\"line\">" + paste_line() + "</div><div class=\"small\">" +
                   esc(text_id::CODE_JOINS_ITSELF) + "</div></div>";
        if (!e->problem.empty())
            out += "<div class=\"problem\">" + ui::html_escape(e->problem) + "</div>";
        out += "</div>";
        // Both sets are built on each draw though just one is shown, so both are destroyed below,
        // after foot_html has produced its string.
        KeyHint pad_hints[] = {{"A", "", tr::make_line(tr::text{text_id::HINT_TYPE})},
                               {"X", "", tr::make_line(tr::text{text_id::HINT_DELETE})},
                               {"Y", "", tr::make_line(tr::text{text_id::HINT_PASTE})},
                               {"B", "", tr::make_line(tr::text{text_id::HINT_BACK})}};
        KeyHint key_hints[] = {{"", "Backspace", tr::make_line(tr::text{text_id::HINT_DELETE})},
                               {"", "Esc", tr::make_line(tr::text{text_id::HINT_BACK})}};
        out += pad ? foot_html(true, pad_hints, 4) : foot_html(false, key_hints, 2);
        for (KeyHint& h : pad_hints)
            hints_destroy(h);
        for (KeyHint& h : key_hints)
            hints_destroy(h);
        return out + "</div>";
    };
    return p;
}

}  // namespace online_menu::pages
