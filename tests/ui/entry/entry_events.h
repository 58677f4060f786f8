/*
 * Makes the SDL events the entry tests feed to the code, so keys, typed text and pad buttons need
 * no real device, and readies SDL's clipboard for them. Key events go through one maker that fills
 * in a key press; text and pad buttons have their own. Fields a maker doesn't set stay zero.
 */
#pragma once
// SDL events for the typing pages' tests.
#include <SDL.h>

#include <cstring>
#include <string>

namespace entry_test {

inline SDL_Event key(SDL_Scancode sc, SDL_Keycode sym, Uint16 mod = 0, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

inline SDL_Event letter(char c, Uint16 mod = 0, bool repeat = false) {
    // SDL's scancodes put 1 to 9 in a row with 0 after them, so 0 needs its own case; '4' gives
    // SDL_SCANCODE_1 + 3. Pass a lower-case letter or a digit only.
    auto sc = c >= 'a' && c <= 'z' ? static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a'))
              : c == '0'           ? SDL_SCANCODE_0
                                   : static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (c - '1'));
    return key(sc, c, mod, repeat);
}

inline SDL_Event text(const std::string& t) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // Copying one byte less than the field holds leaves the last zero in place; longer text is
    // cut.
    std::strncpy(e.text.text, t.c_str(), sizeof e.text.text - 1);
    return e;
}

inline SDL_Event button(SDL_GameControllerButton b) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = static_cast<Uint8>(b);
    return e;
}

inline SDL_Event backspace(bool repeat = false) { return key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, repeat); }
inline SDL_Event enter() { return key(SDL_SCANCODE_RETURN, SDLK_RETURN); }
inline SDL_Event escape() { return key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); }
inline SDL_Event paste_keys(Uint16 mod = KMOD_LCTRL, bool repeat = false) {
    return key(SDL_SCANCODE_V, SDLK_v, mod, repeat);
}

// SDL's clipboard needs the video part; the dummy driver keeps it in memory.
struct video : ::testing::Environment {
    void SetUp() override {
        // SDL reads the driver name when video starts, so it must be set first.
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
};

}  // namespace entry_test
