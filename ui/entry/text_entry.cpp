// The typing kit: letter sets, adding and deleting, the event table and the
// markup of typed boxes, on-screen keyboard and footer.
#include "ui/entry/text_entry.h"

#include <cctype>

#include "ui/doc/doc.h"
#include "ui/entry/entry_texts.h"

namespace online_menu {

const std::string room_code_letters = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
const std::string name_letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .-!?";
const std::string address_letters = "0123456789.:abcdefghijklmnopqrstuvwxyz-[]";
const std::string name_keys = "ABCDEFGHIJKLMNOPQRSTUVWXYZ!.0123456789-";
const std::string address_keys = "0123456789.:ABCDEFGHIJKLMNOPQRSTUVWXYZ-[]";
const std::string room_name_letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .-!?'";
const std::string room_name_keys = "ABCDEFGHIJKLMNOPQRSTUVWXYZ!.0123456789-'";

bool keep_alphabet(Entry& e, const std::string& allowed, unsigned long limit, const std::string& input) {
    bool added = false;
    for (char c : input) {
        char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // A zero byte is never a letter, though find() would match the end.
        if (up != 0 && allowed.find(up) != std::string::npos && e.text.size() < limit) {
            e.text += up;
            added = true;
        }
    }
    if (added)
        e.problem.clear();
    return added;
}

void entry_paste(Entry& e, const std::string& allowed, unsigned long limit) {
    char* clip = SDL_GetClipboardText();
    if (!clip)
        return;
    keep_alphabet(e, allowed, limit, clip);
    SDL_free(clip);
}

namespace {

void delete_last(Entry& e) {
    if (!e.text.empty())
        e.text.pop_back();
    e.problem.clear();
}

void call(const std::function<void()>& f) {
    if (f)
        f();
}

}  // namespace

bool entry_keys(bool type_from_keys, Entry& e, const std::string& allowed, unsigned long limit,
                const SDL_Event& ev, const std::function<void()>& ok, const std::function<void()>& cancel,
                const std::function<void()>& added) {
    if (ev.type == SDL_KEYDOWN) {
        const SDL_Keysym& k = ev.key.keysym;
        bool ctrl = (k.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
        if (k.scancode == SDL_SCANCODE_BACKSPACE) {
            delete_last(e);
            return true;
        }
        if (ev.key.repeat)
            return true;
        if (k.scancode == SDL_SCANCODE_V && ctrl) {
            entry_paste(e, allowed, limit);
            call(added);
            return true;
        }
        if (k.scancode == SDL_SCANCODE_RETURN || k.scancode == SDL_SCANCODE_KP_ENTER) {
            call(ok);
            return true;
        }
        if (k.scancode == SDL_SCANCODE_ESCAPE) {
            call(cancel);
            return true;
        }
        bool alnum = (k.sym >= 'a' && k.sym <= 'z') || (k.sym >= '0' && k.sym <= '9');
        if (type_from_keys && alnum && !ctrl && (k.mod & KMOD_SHIFT) == 0) {
            if (keep_alphabet(e, allowed, limit, std::string(1, static_cast<char>(k.sym))))
                call(added);
            return true;
        }
        return k.sym >= 32 && k.sym <= 126 && !ctrl;
    }
    if (ev.type == SDL_TEXTINPUT) {
        if (keep_alphabet(e, allowed, limit, ev.text.text))
            call(added);
        return true;
    }
    if (ev.type == SDL_CONTROLLERBUTTONDOWN) {
        switch (ev.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_B: call(cancel); return true;
        case SDL_CONTROLLER_BUTTON_X: delete_last(e); return true;
        case SDL_CONTROLLER_BUTTON_Y:
            entry_paste(e, allowed, limit);
            call(added);
            return true;
        case SDL_CONTROLLER_BUTTON_START: call(ok); return true;
        default: return false;
        }
    }
    return false;
}

std::string entry_box_html(const std::string& text, unsigned boxes, const std::string& style, bool caret, bool dash,
                           const std::string& filled) {
    std::string out = style == "nm" ? "<div class=\"codes name\">" : "<div class=\"codes\">";
    for (unsigned i = 0; i < boxes; ++i) {
        if (dash && i == 3)
            out += style == "big" ? "<div class=\"dash y\"></div>" : "<div class=\"dash\"></div>";
        std::string cls = "box";
        if (!style.empty())
            cls += " " + style;
        if (i < text.size()) {
            if (!filled.empty())
                cls += " " + filled;
            out += "<div class=\"" + cls + "\">" + ui::html_escape(std::string(1, text[i])) + "</div>";
        } else if (caret && i == text.size()) {
            out += "<div class=\"" + cls + " on\"><div class=\"caret\"></div></div>";
        } else {
            out += "<div class=\"" + cls + "\"></div>";
        }
    }
    return out + "</div>";
}

std::string keyboard_html(const std::string& keys, unsigned columns, int selected, bool with_ok,
                          const std::string& style) {
    if (columns == 0)
        columns = 1;
    std::size_t n = keys.size();
    std::size_t rows = (n + 2 + (with_ok ? 1 : 0) + columns - 1) / columns;
    if (rows < 1)
        rows = 1;
    std::string out = "<div class=\"kb " + style + "\">";
    std::size_t next = 0;
    for (std::size_t r = 0; r < rows; ++r) {
        out += "<div class=\"kbrow\">";
        for (unsigned c = 0; c < columns && next < n; ++c, ++next) {
            std::string face = keys[next] == ' ' ? "\u00b7" : ui::html_escape(std::string(1, keys[next]));
            out += "<div " + ui::menu_row_html(static_cast<int>(next), selected, "k") + ">" + face + "</div>";
        }
        if (r + 1 == rows) {
            int del = static_cast<int>(n);
            out += "<div " + ui::menu_row_html(del, selected, "k wide") + ">" +
                   ui::html_escape(tr::str(tr::text{text_id::KEY_DELETE})) + "</div>";
            if (with_ok)
                out += "<div " + ui::menu_row_html(del + 1, selected, "k ok") + ">" +
                       ui::html_escape(tr::str(tr::text{text_id::KEY_OK})) + "</div>";
        }
        out += "</div>";
    }
    return out + "</div>";
}

std::string foot_html(bool pad, const KeyHint* hints, std::size_t count) {
    std::string out = "<div class=\"foot\">";
    for (std::size_t i = 0; i < count; ++i) {
        const char* word = pad ? hints[i].pad_key : hints[i].key;
        if (!word || !*word)
            continue;
        out += "<div class=\"hint\"><div class=\"key\">" + ui::html_escape(word) + "</div><div>" +
               ui::html_escape(tr::render(hints[i].text, tr::current_language())) + "</div></div>";
    }
    return out + "</div>";
}

void hints_destroy(KeyHint& h) {
    h.text = tr::line();
}

std::string entry_foot_html(bool pad) {
    KeyHint hints[] = {
        {"A", nullptr, tr::make_line(tr::text{text_id::HINT_TYPE})},
        {"X", nullptr, tr::make_line(tr::text{text_id::HINT_DELETE})},
        {"Start", "Enter", tr::make_line(tr::text{text_id::HINT_SAVE})},
        {nullptr, "Backspace", tr::make_line(tr::text{text_id::HINT_DELETE})},
        {"B", "Esc", tr::make_line(tr::text{text_id::HINT_CANCEL})},
    };
    std::string out = foot_html(pad, hints, std::size(hints));
    for (KeyHint& h : hints)
        hints_destroy(h);
    return out;
}

}  // namespace online_menu
