#pragma once
// The window on an X server that no window manager runs on (a bare X
// session, a kiosk): there nobody answers SDL's request for full screen,
// so the window is placed by hand.
struct SDL_Window;
struct SDL_Rect;

namespace frontend {

// True when the window is on X11 and no window manager (of the EWMH kind)
// runs there.
bool bare_x11(SDL_Window* window);
// Moves and sizes the X window itself; false when it is not on X11.
bool place_x11_window(SDL_Window* window, const SDL_Rect& place);

}  // namespace frontend
