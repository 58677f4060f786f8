// The name, comment and colour code pages: an Entry shared by key rows,
// DELETE, OK, the event hook and the screen builder.
#include "ui/entry/text_pages.h"

#include <cctype>
#include <memory>

#include "ui/doc/doc.h"
#include "ui/entry/entry_texts.h"
#include "ui/entry/text_entry.h"

namespace online_menu {

namespace {

using entry_ptr = std::shared_ptr<Entry>;

const std::string hex_digits = "0123456789ABCDEF";
const std::string comment_keys =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 !?.,'-:";

std::string text(std::uint16_t id) {
    return ui::html_escape(tr::str(tr::text{id}));
}

std::string trim_end(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::string trim_both(std::string s) {
    s = trim_end(std::move(s));
    std::size_t start = s.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : s.substr(start);
}

// Printable ASCII, case kept: the comment's typing rule.
bool keep_printable(Entry& e, unsigned long max, const std::string& input) {
    bool added = false;
    for (char c : input) {
        auto b = static_cast<unsigned char>(c);
        if (b >= 32 && b <= 126 && e.text.size() < max) {
            e.text += c;
            added = true;
        }
    }
    if (added)
        e.problem.clear();
    return added;
}

ui::menu_item key_row(std::string label, std::function<void()> action) {
    ui::menu_item it;
    it.label = std::move(label);
    it.action = std::move(action);
    return it;
}

// The key rows (each running add with its character), DELETE and OK.
void add_rows(ui::menu_page& p, const std::string& keys, const std::function<void(char)>& add,
              std::function<void()> del, std::function<void()> ok) {
    for (char c : keys)
        p.rows.push_back(key_row(std::string(1, c), [add, c] { add(c); }));
    p.rows.push_back(key_row(tr::str(tr::text{text_id::KEY_DELETE}), std::move(del)));
    p.rows.push_back(key_row(tr::str(tr::text{text_id::KEY_OK}), std::move(ok)));
}

std::string head_html(const std::string& title, const std::string& help) {
    return "<div class=\"scr\"><div class=\"col\"><div class=\"title\">" + ui::html_escape(title) +
           "</div><div class=\"sub\">" + ui::html_escape(help) + "</div>";
}

std::string margin_div(const char* dp, const std::string& inner) {
    return std::string("<div style=\"margin-top: ") + dp + "\">" + inner + "</div>";
}

std::string typed_note(const std::string& letters) {
    std::string out = "<div class=\"typed\"><div>" + text(text_id::JUST_TYPE_IT) + "</div>";
    if (!letters.empty())
        out += "<div class=\"small\">" + letters + "</div>";
    return out + "</div>";
}

std::string tail_html(const Entry& e, bool pad) {
    std::string out;
    if (!e.problem.empty())
        out += "<div class=\"problem\">" + ui::html_escape(e.problem) + "</div>";
    return out + "</div>" + entry_foot_html(pad) + "</div>";
}

// The page record every typing page shares: selection 0, text entry on.
ui::menu_page base_page(const std::string& title) {
    ui::menu_page p;
    p.title = title;
    p.selection = 0;
    p.text_entry = true;
    return p;
}

}  // namespace

ui::menu_page text_page(ui::game_menu& menu, const std::string& title, const std::string& help,
                        const std::string& initial, unsigned long max, entry_check check,
                        const std::string& heading, std::function<void()> after) {
    auto e = std::make_shared<Entry>();
    keep_alphabet(*e, name_letters, max, initial);
    ui::menu_page p = base_page(title);
    std::function<void()> ok = [&menu, e, check, after] {
        if (check(trim_end(e->text), e->problem)) {
            menu.back();
            if (after)
                after();
        }
    };
    add_rows(
        p, name_keys, [e, max](char c) { keep_alphabet(*e, name_letters, max, std::string(1, c)); },
        [e] {
            if (!e->text.empty())
                e->text.pop_back();
        },
        ok);
    p.on_event = [&menu, e, ok, max](const SDL_Event& ev) {
        return entry_keys(menu.text_input_just_on(), *e, name_letters, max, ev, ok, [&menu] { menu.back(); }, {});
    };
    p.render = [e, max, shown = heading.empty() ? title : heading, help](int selected, bool pad) {
        std::string out = head_html(shown, help);
        out += margin_div(pad ? "36dp" : "64dp", entry_box_html(e->text, static_cast<unsigned>(max), "nm", true,
                                                                false, "set"));
        out += pad ? keyboard_html(name_keys, 14, selected, true, "name") : typed_note(text(text_id::NAME_LETTERS));
        return out + tail_html(*e, pad);
    };
    return p;
}

ui::menu_page comment_page(ui::game_menu& menu, const std::string& title, const std::string& help,
                           const std::string& initial, unsigned long max, entry_check check) {
    auto e = std::make_shared<Entry>();
    keep_printable(*e, max, initial);
    ui::menu_page p = base_page(title);
    std::function<void()> ok = [&menu, e, check] {
        if (check(trim_both(e->text), e->problem))
            menu.back();
    };
    add_rows(
        p, comment_keys, [e, max](char c) { keep_printable(*e, max, std::string(1, c)); },
        [e] {
            if (!e->text.empty())
                e->text.pop_back();
        },
        ok);
    p.on_event = [&menu, e, ok, max](const SDL_Event& ev) {
        auto paste = [&] {
            if (char* clip = SDL_GetClipboardText()) {
                keep_printable(*e, max, clip);
                SDL_free(clip);
            }
        };
        if (ev.type == SDL_KEYDOWN) {
            const SDL_Keysym& k = ev.key.keysym;
            bool ctrl = (k.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
            if (k.scancode == SDL_SCANCODE_V && ctrl) {
                if (!ev.key.repeat)
                    paste();
                return true;
            }
            bool letter = k.sym >= 'a' && k.sym <= 'z', digit = k.sym >= '0' && k.sym <= '9';
            bool shift = (k.mod & KMOD_SHIFT) != 0;
            if (!ev.key.repeat && menu.text_input_just_on() && !ctrl && (k.mod & KMOD_ALT) == 0 &&
                (letter || (digit && !shift))) {
                char c = static_cast<char>(k.sym);
                if (letter && shift != ((k.mod & KMOD_CAPS) != 0))
                    c = static_cast<char>(c - 'a' + 'A');
                keep_printable(*e, max, std::string(1, c));
                return true;
            }
        } else if (ev.type == SDL_TEXTINPUT) {
            keep_printable(*e, max, ev.text.text);
            return true;
        } else if (ev.type == SDL_CONTROLLERBUTTONDOWN && ev.cbutton.button == SDL_CONTROLLER_BUTTON_Y) {
            paste();
            return true;
        }
        return entry_keys(menu.text_input_just_on(), *e, std::string(), max, ev, ok, [&menu] { menu.back(); }, {});
    };
    p.render = [e, max, title, help](int selected, bool pad) {
        unsigned long half = (max + 1) / 2;
        std::string one = e->text.substr(0, half), two = e->text.size() > half ? e->text.substr(half) : "";
        bool second = e->text.size() >= half;
        std::string out = head_html(title, help);
        out += margin_div(pad ? "24dp" : "48dp",
                          entry_box_html(one, static_cast<unsigned>(half), "nm", !second, false, "set"));
        out += margin_div("8dp", entry_box_html(two, static_cast<unsigned>(max - half), "nm", second, false, "set"));
        out += pad ? keyboard_html(comment_keys, 19, selected, true, "name") : typed_note("");
        return out + tail_html(*e, pad);
    };
    return p;
}

ui::menu_page hex_page(ui::game_menu& menu, const std::string& title, const std::string& help,
                       const std::string& initial, entry_check check) {
    constexpr unsigned long six = 6;
    auto e = std::make_shared<Entry>();
    keep_alphabet(*e, hex_digits, six, initial);
    auto fresh = std::make_shared<bool>(!e->text.empty());
    ui::menu_page p = base_page(title);
    std::function<void()> ok = [&menu, e, check] {
        if (check(e->text, e->problem))
            menu.back();
    };
    add_rows(
        p, hex_digits,
        [e, fresh](char c) {
            if (*fresh) {
                e->text.clear();
                *fresh = false;
            }
            keep_alphabet(*e, hex_digits, six, std::string(1, c));
        },
        [e, fresh] {
            *fresh = false;
            if (!e->text.empty())
                e->text.pop_back();
            e->problem.clear();
        },
        ok);
    p.on_event = [&menu, e, fresh, ok](const SDL_Event& ev) {
        if (*fresh) {
            auto is_hex = [](char c) {
                char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                return up != 0 && hex_digits.find(up) != std::string::npos;
            };
            if (ev.type == SDL_TEXTINPUT && is_hex(ev.text.text[0])) {
                e->text.clear();
                *fresh = false;
            } else if (ev.type == SDL_KEYDOWN && ev.key.keysym.scancode == SDL_SCANCODE_BACKSPACE) {
                *fresh = false;
            } else if (ev.type == SDL_KEYDOWN && (ev.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) == 0 &&
                       ((ev.key.keysym.sym >= '0' && ev.key.keysym.sym <= '9') ||
                        (ev.key.keysym.sym >= 'a' && ev.key.keysym.sym <= 'f'))) {
                e->text.clear();
                *fresh = false;
            } else if (ev.type == SDL_CONTROLLERBUTTONDOWN && ev.cbutton.button == SDL_CONTROLLER_BUTTON_X) {
                *fresh = false;
            }
        }
        return entry_keys(menu.text_input_just_on(), *e, hex_digits, six, ev, ok, [&menu] { menu.back(); }, {});
    };
    p.render = [e, title, help](int selected, bool pad) {
        std::string swatch = e->text.size() == six ? "#" + e->text : "transparent";
        std::string out = head_html(title, help);
        out += margin_div(pad ? "36dp" : "64dp", entry_box_html(e->text, six, "nm", true, false, "set"));
        out += "<div style=\"margin: 18dp auto 0dp auto; width: 160dp; height: 44dp; border-radius: 6dp; "
               "border: 2dp #ffffff40; background-color: " +
               ui::html_escape(swatch) + ";\"></div>";
        out += pad ? keyboard_html(hex_digits, 8, selected, true, "name") : typed_note(text(text_id::HEX_LETTERS));
        return out + tail_html(*e, pad);
    };
    return p;
}

}  // namespace online_menu
