#include "app/frontend/bare_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace frontend {

namespace {

bool x11_of(SDL_Window* window, Display*& display, Window& xwindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return display != nullptr;
}

}  // namespace

bool bare_x11(SDL_Window* window) {
    Display* d = nullptr;
    Window w = 0;
    if (!x11_of(window, d, w))
        return false;
    // A window manager names its check window on the root (EWMH).
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return true;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int got = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format,
                                       &items, &after, &data);
    const bool managed = got == Success && type == XA_WINDOW && items == 1;
    if (data)
        XFree(data);
    return !managed;
}

bool place_x11_window(SDL_Window* window, const SDL_Rect& place) {
    Display* d = nullptr;
    Window w = 0;
    if (!x11_of(window, d, w) || place.w <= 0 || place.h <= 0)
        return false;
    XMoveResizeWindow(d, w, place.x, place.y, static_cast<unsigned>(place.w), static_cast<unsigned>(place.h));
    XRaiseWindow(d, w);
    XSync(d, False);
    return true;
}

}  // namespace frontend
