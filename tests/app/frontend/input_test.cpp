// Keyboard events through the front end's input record: key state, the
// players' words, the menu request and one cabinet player.
#include <gtest/gtest.h>

#include <SDL.h>

#include "app/frontend/frontend_input.h"

namespace {

SDL_Event key(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    return e;
}

TEST(InputEvents, KeysBecomeBothPlayersWords) {
    Settings s;
    frontend::Input in;
    struct Step {
        SDL_Scancode code;
        bool down;
        uint32_t p1, p2;
    } steps[] = {
        {SDL_SCANCODE_X, true, frontend::bit_punch, 0},
        {SDL_SCANCODE_N, true, frontend::bit_punch, frontend::bit_punch},
        {SDL_SCANCODE_X, false, 0, frontend::bit_punch},
        {SDL_SCANCODE_1, true, frontend::bit_start, frontend::bit_punch},
        {SDL_SCANCODE_N, false, frontend::bit_start, 0},
        {SDL_SCANCODE_1, false, 0, 0},
    };
    for (const Step& st : steps) {
        EXPECT_TRUE(in.handle(key(st.code, st.down), s));
        const std::array<uint32_t, 2> w = in.words(s);
        EXPECT_EQ(w[0], st.p1) << SDL_GetScancodeName(st.code);
        EXPECT_EQ(w[1], st.p2) << SDL_GetScancodeName(st.code);
    }
    in.handle(key(SDL_SCANCODE_N, true), s);
    s.cabinet_players = 1;
    EXPECT_EQ(in.words(s)[1], 0u);  // one cabinet player: player 2 stays idle
}

TEST(InputEvents, EscapeAndTheMenuKeyRaiseTheMenuRequest) {
    Settings s;
    s.controls[1].keys[control_menu] = SDL_SCANCODE_F10;
    frontend::Input in;
    in.handle(key(SDL_SCANCODE_Z, true), s);
    EXPECT_FALSE(in.menu_requested);
    in.handle(key(SDL_SCANCODE_ESCAPE, true), s);
    EXPECT_TRUE(in.menu_requested);
    in.menu_requested = false;
    in.handle(key(SDL_SCANCODE_F10, true), s);
    EXPECT_TRUE(in.menu_requested);
}

}  // namespace
