#pragma once
// The kit every typing page is built from: the letter sets, the entry
// record, the shared event handler and the markup of boxes, on-screen
// keyboard and footer. Main thread only.
#include <SDL.h>

#include <cstddef>
#include <functional>
#include <string>

#include "ui/tr.h"

namespace online_menu {

extern const std::string room_code_letters;  // no I, L, O, 0 or 1
extern const std::string name_letters;       // what names accept, space included
extern const std::string address_letters;    // a host address, lower case
extern const std::string name_keys;          // the name keyboard, in order
extern const std::string address_keys;       // the address keyboard, upper case
extern const std::string room_name_letters;
extern const std::string room_name_keys;

// One entry page's state, shared by all of its callbacks.
struct Entry {
    std::string text;     // only allowed characters, never beyond the limit
    std::string problem;  // shown under the entry after a refused OK
};

// Adds the input's allowed characters (upper-cased) while the text is under
// the limit; true, with the problem cleared, when one was added.
bool keep_alphabet(Entry& e, const std::string& allowed, unsigned long limit, const std::string& input);
// The clipboard's text through keep_alphabet.
void entry_paste(Entry& e, const std::string& allowed, unsigned long limit);
// One event of a typing page; true when it was used. type_from_keys: the
// event is the key press that switched text input on (no text event follows).
bool entry_keys(bool type_from_keys, Entry& e, const std::string& allowed, unsigned long limit,
                const SDL_Event& ev, const std::function<void()>& ok, const std::function<void()>& cancel,
                const std::function<void()>& added);

std::string entry_box_html(const std::string& text, unsigned boxes, const std::string& style, bool caret, bool dash,
                           const std::string& filled);
std::string keyboard_html(const std::string& keys, unsigned columns, int selected, bool with_ok,
                          const std::string& style);

struct KeyHint {
    const char* pad_key = nullptr;  // null or empty: left out in pad mode
    const char* key = nullptr;      // null or empty: left out in keyboard mode
    tr::line text;
};
std::string foot_html(bool pad, const KeyHint* hints, std::size_t count);
void hints_destroy(KeyHint& h);

// The hints of a typing page for the mode.
std::string entry_foot_html(bool pad);

}  // namespace online_menu
