// Where the X server has the stage's window, asked of the server itself
// (Xlib stays in this file: its macros clash with other headers).
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "tests/app/frontend/x11_stage.h"

namespace x11test {

bool window_place(SDL_Window* win, WindowPlace& out) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* d = info.info.x11.display;
    XSync(d, False);
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, info.info.x11.window, &a))
        return false;
    Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(d, info.info.x11.window, a.root, 0, 0, &x, &y, &child);
    out = {x, y, a.width, a.height};
    return true;
}

void x_sync(SDL_Window* win) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(win, &info) && info.subsystem == SDL_SYSWM_X11)
        XSync(info.info.x11.display, False);
}

}  // namespace x11test
