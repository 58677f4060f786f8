#pragma once
// Key presses for the front end's in-process runs: a press and a release
// of the key, queued as SDL events.
#include <SDL.h>

namespace qv {

inline void push_key(SDL_Keycode k) {
    for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(k);
        SDL_PushEvent(&e);
    }
}

}  // namespace qv
