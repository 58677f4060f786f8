#pragma once
// The main window: resizable or full screen, the picture drawn at its
// aspect with the screen filter, F12 screenshots; and the colour pass the
// drawing thread runs on each picture.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/frontend/frontend_draw.h"
#include "app/settings/settings.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_FRect;

namespace frontend {

// The colour pass: a 3x3 matrix in linear light (CRT colours 1 to 5),
// brightness and gamma; neutral settings leave the picture alone.
struct ColourPass {
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float brightness = 1.0f;
    float gamma = 1.0f;
    bool neutral = true;
};
ColourPass colour_pass_for(int crt_colours, int brightness_percent, int gamma_percent);
// Applies the pass in place to RGBA pixels (R in the low byte), on
// `threads` threads of the calling thread's worker pool (which must not be
// running a job of its own).
void apply_colour_pass(const ColourPass& c, uint32_t* pixels, size_t count, int32_t threads = 1);
// The same pass by its formula, pixel by pixel: what the tables above must
// give, and their stand-in for a matrix too large for them.
void apply_colour_pass_formula(const ColourPass& c, uint32_t* pixels, size_t count);
// Brings a picture to the colours wanted, from its pixels as drawn.
void recolour(Picture& p, const ColourSet& want, int32_t threads = 1);
// The name of a CRT colour profile, for the log.
const char* crt_profile_name(int crt_colours);

// The picture's place in a window of w x h pixels at the given aspect.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
};
Rect fit_rect(int window_w, int window_h, double aspect);
// The window of w x h pixels outside r, as at most four rectangles (the
// whole window when r is empty).
std::vector<Rect> bars_around(int w, int h, const Rect& r);
// The pixel format the picture's texture is made in for this renderer:
// the window's own on SDL's software renderer (so that it is drawn
// without a conversion), else bytes R, G, B, A.
uint32_t picture_texture_format(SDL_Renderer* renderer, SDL_Window* window);

// The screen filter's overlay for a picture drawn w x h pixels on the
// screen (0 Off, 1 Scanlines, 2 CRT): black with alpha, one texel per
// screen pixel, `width` wide (1 for Scanlines: the lines are the same
// across). Empty for Off.
struct FilterOverlay {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};
FilterOverlay filter_overlay(int filter, int w, int h);

// A picture (bytes R, G, B, A) as <folder>/<stem>.png, or <stem>-2.png and
// on when that name is taken: a screenshot is never written over a file.
// The folder is made first. The path written, or empty with the reason
// logged.
std::string save_screenshot(const std::string& folder, const std::string& stem, const uint32_t* pixels, int w,
                            int h, const SaveFileOps& ops = {});

class Window {
public:
    ~Window();
    bool open(Settings& s, std::string& error);
    // Fullscreen or windowed from the settings; leaving fullscreen puts the
    // window back where and as large as it was, then sizes it.
    void apply_window_mode(Settings& s);
    // The window_scale size; nothing for Free (0) or in fullscreen. True
    // when window_scale had to be lowered to what fits.
    bool apply_window_size(Settings& s);
    // The largest window multiple that fits the window's display now: 0
    // when none does, 1 when the display's bounds can't be read.
    int most_window_scale(const Settings& s, double* density = nullptr) const;
    // The window's pixel ratio, kept within 4/3 .. 3.6 for the Fit shape.
    double fit_aspect() const;
    // Draws the picture (or the last one again when null) with the colours,
    // filter and counter the settings ask for now, then the overlay, and
    // presents.
    // Returns the picture it showed before p, when p took its place, so that
    // its buffers can be drawn into again.
    std::unique_ptr<Picture> present(std::unique_ptr<Picture> p, const Settings& s);
    // A black window with the overlay over it, presented (a long online
    // start keeps the window alive with it).
    void present_black();
    // The picture as presented (colours and screen filter, not the menus)
    // as a PNG under folder; the path, or empty.
    std::string screenshot(const std::string& folder, const Settings& s);
    // The same pixels (bytes R, G, B, A); false when there is no picture yet.
    bool presented_picture(const Settings& s, std::vector<uint32_t>& pixels, int& w, int& h);
    // The renderer lost its textures (SDL's targets or device reset): they
    // are made again from the last picture at the next present.
    void textures_lost();
    // The shape the picture is drawn in, in place of the setting's (-1 none).
    int shape_override = -1;
    // Drawn in the picture's corner while show_fps is on.
    std::string corner_text;
    // Saves the placement into the settings.
    void remember_placement(Settings& s) const;
    double refresh_hz() const { return refresh_hz_; }
    bool refresh_known() const { return refresh_known_; }
    void set_vsync(bool on);
    SDL_Window* sdl() const { return window_; }
    // With read-back on, each present first reads the window's centre
    // pixel back from the renderer (bytes R, G, B, A in memory order).
    void set_read_back(bool on) { read_back_ = on; }
    uint32_t centre_pixel() const { return centre_; }
    // The pixel where a toast shows (the middle, 45/720 of the height down).
    uint32_t toast_pixel() const { return toast_; }
    // Drawn over the picture before each present (the cards, the menus),
    // with the picture's place and whether a picture was drawn.
    std::function<void(SDL_Renderer*, int w, int h, const SDL_FRect& picture, bool drawn)> overlay;

private:
    void upload(const Picture& p);
    void make_filter(int filter, int w, int h);
    // Black over the window outside the picture's place r.
    void clear_around(int w, int h, const Rect& r);
    // Clears and draws the picture and its filter; the picture's place.
    Rect draw_picture(const Settings& s, int w, int h);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Texture* filter_ = nullptr;
    int tex_w_ = 0, tex_h_ = 0, filter_kind_ = -1, filter_w_ = 0, filter_h_ = 0;
    uint32_t tex_format_ = 0;  // SDL's pixel format of texture_
    // The drawing and colours the texture holds (content 0: none known).
    uint64_t tex_content_ = 0;
    ColourSet tex_colours_ = kNeutralColours;
    Picture last_;
    struct Placement {
        int x = 0, y = 0, w = 0, h = 0;
        bool maximised = false;
    } windowed_;  // before fullscreen
    double refresh_hz_ = 60.0;
    bool vsync_ = true;
    bool refresh_known_ = false;
    bool read_back_ = false;
    uint32_t centre_ = 0;
    uint32_t toast_ = 0;
};

}  // namespace frontend
