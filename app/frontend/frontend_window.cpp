// The main window and presentation (see frontend_window.h); the colour
// pass is in frontend_colour.cpp.
#include "app/frontend/frontend_window.h"

#include <SDL.h>
#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/frontend/bare_x11.h"
#include "app/frontend/frontend_fps.h"
#include "app/frontend/frontend_rules.h"
#include "base/make_folder.h"
#include "plat/png_file.h"
#include "plat/files.h"

namespace frontend {

Rect fit_rect(int window_w, int window_h, double aspect) {
    if (window_w <= 0 || window_h <= 0 || !(aspect > 0)) return {};
    int w = window_w, h = int(std::lround(window_w / aspect));
    if (h > window_h) {
        h = window_h;
        w = int(std::lround(window_h * aspect));
    }
    return {(window_w - w) / 2, (window_h - h) / 2, w, h};
}

Window::~Window() {
    if (filter_) SDL_DestroyTexture(filter_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

namespace {

// The usable area of the largest display, in points; 0 x 0 when no display
// tells it.
PixelSize largest_display() {
    PixelSize most;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayUsableBounds(i, &r) != 0 || r.w <= 0 || r.h <= 0) continue;
        if (int64_t(r.w) * r.h > int64_t(most.w) * most.h) most = {r.w, r.h};
    }
    return most;
}

}  // namespace

bool Window::open(Settings& s, std::string& error) {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    int w = 1280, h = 720, x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (s.window_w > 0 && s.window_h > 0) {
        w = s.window_w;
        h = s.window_h;
        x = s.window_x;
        y = s.window_y;
        if (s.window_maximised) flags |= SDL_WINDOW_MAXIMIZED;
        // A size no display can show (another machine's screen, a
        // hand-edited file) would only cost memory and time: the picture is
        // drawn at the window's size.
        const PixelSize most = largest_display();
        if (most.w > 0 && (w > most.w || h > most.h)) {
            const int was_w = w, was_h = h;
            w = std::min(w, most.w);
            h = std::min(h, most.h);
            x = y = SDL_WINDOWPOS_CENTERED;
            std::fprintf(stderr,
                         "window: the saved size %d x %d is larger than the largest screen (%d x %d), %d x %d "
                         "instead\n",
                         was_w, was_h, most.w, most.h, w, h);
            s.window_w = w;
            s.window_h = h;
        }
    }
    window_ = SDL_CreateWindow("Quorvane", x, y, w, h, flags);
    if (!window_ && s.window_w > 0) {
        // A remembered size the window system refuses (another screen, a
        // hand-edited file) must not stop every later start.
        std::fprintf(stderr, "window: the saved size %d x %d could not be opened (%s); the default size instead\n",
                     w, h, SDL_GetError());
        s.window_w = s.window_h = 0;
        s.window_maximised = false;
        flags &= ~Uint32(SDL_WINDOW_MAXIMIZED);
        window_ = SDL_CreateWindow("Quorvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, flags);
    }
    if (!window_) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return false;
    }
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    // Virtual displays report 0 Hz: 60 is taken then.
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0) {
        refresh_hz_ = mode.refresh_rate;
        refresh_known_ = true;
    }
    vsync_ = s.vsync;
    set_vsync(s.vsync);
    std::fprintf(stderr, "display %.2f Hz, vsync %s; the game runs by the clock at its own rate\n", refresh_hz_,
                 s.vsync ? "on" : "off");
    if (s.fullscreen) apply_window_mode(s);
    else if (s.window_w <= 0) apply_window_size(s);  // nothing for Free
    return true;
}

void Window::set_vsync(bool on) {
    vsync_ = on;
#if SDL_VERSION_ATLEAST(2, 0, 18)
    if (renderer_) SDL_RenderSetVSync(renderer_, on ? 1 : 0);
#endif
}

void Window::apply_window_mode(Settings& s) {
    if (!window_) return;
    const Uint32 before = SDL_GetWindowFlags(window_);
    const bool was_full = (before & SDL_WINDOW_FULLSCREEN) != 0;
    if (s.fullscreen && !was_full) {
        // Kept here, not in the settings: the window goes back to this
        // place whatever size settings.ini remembers.
        windowed_.maximised = (before & SDL_WINDOW_MAXIMIZED) != 0;
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    }
    const Uint32 mode = !s.fullscreen ? 0 : s.fullscreen_exclusive ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, mode);
    // Without a window manager nobody acts on SDL's request: SDL draws for
    // the whole screen while the X window keeps its size. It is placed by
    // hand then, over the display and back.
    const bool by_hand = bare_x11(window_);
    if (s.fullscreen) {
        SDL_Rect screen{};
        if (by_hand && SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &screen) == 0 &&
            place_x11_window(window_, screen))
            std::fprintf(stderr, "window: full screen by hand, %d x %d (no window manager)\n", screen.w, screen.h);
        return;
    }
    if (was_full && windowed_.w > 0 && windowed_.h > 0) {
        if (by_hand) place_x11_window(window_, SDL_Rect{windowed_.x, windowed_.y, windowed_.w, windowed_.h});
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        if (windowed_.maximised) SDL_MaximizeWindow(window_);
        std::fprintf(stderr, "window: back to %d x %d points at %d, %d%s\n", windowed_.w, windowed_.h, windowed_.x,
                     windowed_.y, windowed_.maximised ? ", maximised" : "");
    }
    apply_window_size(s);
}

int Window::most_window_scale(const Settings& s, double* density_out) const {
    if (density_out) *density_out = 1.0;
    if (!window_) return 1;
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GetWindowSizeInPixels(window_, &pw, &ph);
    SDL_GetWindowSize(window_, &ww, &wh);
    const double density = ww > 0 && pw > 0 ? double(pw) / ww : 1.0;
    if (density_out) *density_out = density;
    const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return 1;
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right);
    return max_window_scale(s.shape, density, {usable.w, usable.h}, {left + right, top + bottom});
}

bool Window::apply_window_size(Settings& s) {
    // Free leaves the window as the player made it.
    if (!window_ || s.window_scale <= 0 || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN)) return false;
    double density = 1.0;
    const int most = most_window_scale(s, &density);
    bool changed = false;
    if (s.window_scale > most) {
        std::fprintf(stderr, "window size %dx: larger than the screen, %s\n", s.window_scale,
                     most > 0 ? "the largest that fits" : "Free");
        s.window_scale = most;
        changed = true;
        if (most == 0) return true;
    }
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(window_);
    const PixelSize px = window_pixels(s.shape, s.window_scale);
    PixelSize pt = window_points(px, density);
    int ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ow, &oh);
    SDL_SetWindowSize(window_, pt.w, pt.h);
    // Rounding to points may miss the pixels by one.
    int pw = 0, ph = 0;
    SDL_GetWindowSizeInPixels(window_, &pw, &ph);
    if (pw != px.w || ph != px.h) {
        pt.w += pw < px.w ? 1 : pw > px.w ? -1 : 0;
        pt.h += ph < px.h ? 1 : ph > px.h ? -1 : 0;
        SDL_SetWindowSize(window_, pt.w, pt.h);
        SDL_GetWindowSizeInPixels(window_, &pw, &ph);
    }
    // A window that grew may no longer fit where it was.
    if (ow != pt.w || oh != pt.h) {
        const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    }
    std::fprintf(stderr, "window size %dx: %d x %d pixels (%d x %d points, density %.2f)\n", s.window_scale, pw, ph,
                 pt.w, pt.h, density);
    return changed;
}

double Window::fit_aspect() const {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSizeInPixels(window_, &w, &h);
    return clamp_fit_aspect(h > 0 ? double(w) / h : 0);
}

void Window::remember_placement(Settings& s) const {
    if (!window_) return;
    const Uint32 f = SDL_GetWindowFlags(window_);
    if (f & SDL_WINDOW_FULLSCREEN) return;
    s.window_maximised = (f & SDL_WINDOW_MAXIMIZED) != 0;
    if (s.window_maximised) return;
    SDL_GetWindowSize(window_, &s.window_w, &s.window_h);
    SDL_GetWindowPosition(window_, &s.window_x, &s.window_y);
}

FilterOverlay filter_overlay(int filter, int w, int h) {
    FilterOverlay o;
    if ((filter != 1 && filter != 2) || w <= 0 || h <= 0) return o;
    // Scanlines: the lines of the 480-line picture darkened at 45 %, laid on
    // whole screen lines so that they are even at any height: a period of
    // the picture's lines rounded (at least two screen lines), its lower
    // half dark. CRT: the same lines at 30 % and an aperture grille, one
    // screen column in three dimmed by 15 % more.
    const int period = std::max(2, int(std::lround(h / 480.0))), dark = period / 2;
    const uint32_t line_alpha = filter == 2 ? 77 : 115;
    o.width = filter == 2 ? w : 1;
    o.height = h;
    o.pixels.resize(size_t(o.width) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uint32_t line = y % period >= period - dark ? line_alpha : 0;
        for (int x = 0; x < o.width; ++x) {
            uint32_t a = line;
            if (filter == 2 && x % 3 == 2) a = std::min<uint32_t>(255, a + 38);
            o.pixels[size_t(y) * size_t(o.width) + size_t(x)] = a << 24;
        }
    }
    return o;
}

void Window::make_filter(int filter, int w, int h) {
    if (filter_) SDL_DestroyTexture(filter_);
    filter_ = nullptr;
    filter_kind_ = filter;
    filter_w_ = w;
    filter_h_ = h;
    // Built for the picture's size on the screen, one texel a pixel: a
    // small pattern stretched would band.
    const FilterOverlay o = filter_overlay(filter, w, h);
    if (o.pixels.empty()) return;
    filter_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, o.width, o.height);
    if (!filter_) return;
    SDL_UpdateTexture(filter_, nullptr, o.pixels.data(), o.width * 4);
    SDL_SetTextureBlendMode(filter_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(filter_, SDL_ScaleModeNearest);
}

namespace {

// Rows of RGBA pixels (R in the low byte) in the texture's format: as they
// are, or with red and blue trading places (R in the third byte).
void copy_rows(const uint32_t* from, uint32_t w, uint32_t h, void* to, int pitch, bool swap_red_blue) {
    for (uint32_t y = 0; y < h; ++y) {
        const uint32_t* in = from + size_t(y) * w;
        uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(to) + size_t(y) * size_t(pitch));
        if (!swap_red_blue) {
            std::memcpy(out, in, size_t(w) * 4);
            continue;
        }
        uint32_t x = 0;
        const __m128i ga = _mm_set1_epi32(int32_t(0xFF00FF00u)), rb = _mm_set1_epi32(0x00FF00FF);
        for (; x + 4 <= w; x += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
            const __m128i r_b = _mm_and_si128(v, rb);
            const __m128i b_r = _mm_or_si128(_mm_slli_epi32(r_b, 16), _mm_srli_epi32(r_b, 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(_mm_and_si128(v, ga), b_r));
        }
        for (; x < w; ++x) {
            const uint32_t v = in[x];
            out[x] = (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
        }
    }
}

}  // namespace

uint32_t picture_texture_format(SDL_Renderer* renderer, SDL_Window* window) {
    // SDL's software renderer stretches a texture straight onto the window
    // only in the window's own format; in another it converts the whole
    // picture into a buffer it makes for each present first. The other
    // renderers take bytes R, G, B, A as they are.
    SDL_RendererInfo info{};
    if (!renderer || !window || SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE))
        return SDL_PIXELFORMAT_ABGR8888;
    const uint32_t f = SDL_GetWindowPixelFormat(window);
    switch (f) {
        case SDL_PIXELFORMAT_RGB888:
        case SDL_PIXELFORMAT_ARGB8888:
        case SDL_PIXELFORMAT_BGR888:
        case SDL_PIXELFORMAT_ABGR8888:
            return f;
        default:
            return SDL_PIXELFORMAT_ABGR8888;
    }
}

void Window::upload(const Picture& p) {
    if (!texture_ || tex_w_ != int(p.width) || tex_h_ != int(p.height)) {
        if (texture_) SDL_DestroyTexture(texture_);
        tex_format_ = picture_texture_format(renderer_, window_);
        texture_ = SDL_CreateTexture(renderer_, tex_format_, SDL_TEXTUREACCESS_STREAMING, int(p.width),
                                     int(p.height));
        // The pictures are opaque: drawn without blending, the same pixels
        // with less work.
        if (texture_) SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        tex_w_ = int(p.width);
        tex_h_ = int(p.height);
    }
    tex_content_ = 0;
    if (!texture_) return;
    const bool swap = tex_format_ == SDL_PIXELFORMAT_RGB888 || tex_format_ == SDL_PIXELFORMAT_ARGB8888;
    void* to = nullptr;
    int pitch = 0;
    if (!swap) {
        SDL_UpdateTexture(texture_, nullptr, p.pixels.data(), int(p.width) * 4);
    } else if (SDL_LockTexture(texture_, nullptr, &to, &pitch) == 0) {
        // Converted on the way in: the same one pass as a copy.
        copy_rows(p.pixels.data(), p.width, p.height, to, pitch, true);
        SDL_UnlockTexture(texture_);
    } else {
        return;
    }
    tex_content_ = p.content;
    tex_colours_ = p.colours;
}

void Window::textures_lost() {
    if (filter_) SDL_DestroyTexture(filter_);
    if (texture_) SDL_DestroyTexture(texture_);
    filter_ = texture_ = nullptr;
    filter_kind_ = -1;
    tex_content_ = 0;
}

std::vector<Rect> bars_around(int w, int h, const Rect& r) {
    std::vector<Rect> bars;
    if (r.w <= 0 || r.h <= 0) {
        if (w > 0 && h > 0) bars.push_back({0, 0, w, h});
        return bars;
    }
    const int right = r.x + r.w, bottom = r.y + r.h;
    if (r.y > 0) bars.push_back({0, 0, w, r.y});
    if (bottom < h) bars.push_back({0, bottom, w, h - bottom});
    if (r.x > 0) bars.push_back({0, r.y, r.x, r.h});
    if (right < w) bars.push_back({right, r.y, w - right, r.h});
    return bars;
}

void Window::clear_around(int w, int h, const Rect& r) {
    // The opaque picture covers its place: only the bars are cleared, not
    // the whole window under it (a pass over every pixel on a software
    // renderer). Black whatever blending the overlay left set.
    std::vector<SDL_Rect> bars;
    for (const Rect& b : bars_around(w, h, r)) bars.push_back({b.x, b.y, b.w, b.h});
    if (bars.empty()) return;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(renderer_, &mode);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRects(renderer_, bars.data(), int(bars.size()));
    SDL_SetRenderDrawBlendMode(renderer_, mode);
}

Rect Window::draw_picture(const Settings& s, int w, int h) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // The colours as the settings are now, also on the picture already
    // shown: the menu stands the game, so no new picture would carry them.
    const ColourSet want{s.crt_colours, s.brightness, s.gamma};
    if (!last_.pixels.empty() && (last_.colours != want || !texture_)) {
        recolour(last_, want);
        upload(last_);
    }
    if (!texture_) {
        SDL_RenderClear(renderer_);
        return {};
    }
    SDL_SetTextureScaleMode(texture_, s.upscale_sharp ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    const int shape = shape_override >= 0 ? shape_override : s.shape;
    const Rect r = fit_rect(w, h, shape_aspect(shape, h > 0 ? double(w) / h : 0));
    const SDL_Rect dst{r.x, r.y, r.w, r.h};
    clear_around(w, h, r);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    if (s.screen_filter != filter_kind_ || filter_w_ != r.w || filter_h_ != r.h) make_filter(s.screen_filter, r.w, r.h);
    if (filter_) SDL_RenderCopy(renderer_, filter_, nullptr, &dst);
    return r;
}

std::unique_ptr<Picture> Window::present(std::unique_ptr<Picture> p, const Settings& s) {
    if (!renderer_) return nullptr;
    std::unique_ptr<Picture> spent;
    if (p && p->width > 0 && p->height > 0) {
        std::swap(last_, *p);
        spent = std::move(p);
        // A picture of the drawing the texture holds needs no upload.
        const bool held = texture_ && last_.content != 0 && last_.content == tex_content_ &&
                          last_.colours == tex_colours_ && tex_w_ == int(last_.width) && tex_h_ == int(last_.height);
        if (!held) upload(last_);
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const Rect r = draw_picture(s, w, h);
    if (s.show_fps && r.h > 0) {
        const int dot = std::max(1, r.h / 320);
        draw_corner_text(renderer_, corner_text, r.x + 4 * dot, r.y + 4 * dot, dot);
    }
    if (overlay) {
        const SDL_FRect picture{float(r.x), float(r.y), float(r.w), float(r.h)};
        overlay(renderer_, w, h, picture, r.w > 0 && r.h > 0);
    }
    if (read_back_) {
        const SDL_Rect c{w / 2, h / 2, 1, 1};
        if (SDL_RenderReadPixels(renderer_, &c, SDL_PIXELFORMAT_ABGR8888, &centre_, 4) != 0) centre_ = 0;
        const SDL_Rect t{w / 2, h * 45 / 720, 1, 1};
        if (SDL_RenderReadPixels(renderer_, &t, SDL_PIXELFORMAT_ABGR8888, &toast_, 4) != 0) toast_ = 0;
    }
    SDL_RenderPresent(renderer_);
    return spent;
}

void Window::present_black() {
    if (!renderer_) return;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (overlay) overlay(renderer_, w, h, SDL_FRect{0, 0, float(w), float(h)}, false);
    SDL_RenderPresent(renderer_);
}

bool Window::presented_picture(const Settings& s, std::vector<uint32_t>& pixels, int& w, int& h) {
    if (!renderer_ || last_.pixels.empty()) return false;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    // Drawn again as the next present will show it; that present clears first.
    const Rect r = draw_picture(s, ow, oh);
    if (r.w <= 0 || r.h <= 0) return false;
    pixels.assign(size_t(r.w) * size_t(r.h), 0);
    const SDL_Rect box{r.x, r.y, r.w, r.h};
    if (SDL_RenderReadPixels(renderer_, &box, SDL_PIXELFORMAT_ABGR8888, pixels.data(), r.w * 4) != 0) return false;
    w = r.w;
    h = r.h;
    return true;
}

std::string save_screenshot(const std::string& folder, const std::string& stem, const uint32_t* pixels, int w,
                            int h, const SaveFileOps& ops) {
    std::string path = folder + "/" + stem + ".png";
    if (!make_folder_for_save(path)) return {};
    for (int i = 2; plat::exists(path) && i < 100; ++i) path = folder + "/" + stem + "-" + std::to_string(i) + ".png";
    std::string error;
    if (!write_png(path, pixels, uint32_t(w), uint32_t(h), error, ops)) {
        std::fprintf(stderr, "couldn't save the screenshot: %s\n", error.c_str());
        return {};
    }
    return path;
}

std::string Window::screenshot(const std::string& folder, const Settings& s) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (!presented_picture(s, px, w, h)) return {};
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char name[64];
    std::strftime(name, sizeof name, "quorvane-%Y%m%d-%H%M%S", &tm);
    return save_screenshot(folder, name, px.data(), w, h);
}

}  // namespace frontend
