// The front end's side of the host's picture members: the preview picture
// drawn into a page box, the spinner, the camera, and the idling that lets
// the preview and the swatch book rest while the page is not shown.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>

#include "ui/customise/host.h"
#include "ui/preview/preview.h"

namespace customise {

struct PictureHost {
    PictureState state;
    std::unique_ptr<vf4preview::Preview>* preview = nullptr;  // the page's preview, may hold none
    std::unique_ptr<swatches::Book>* book = nullptr;          // the running game's, may hold none
    ui::game_menu* menu = nullptr;
    std::function<uint64_t()> ticks_ms;  // SDL_GetTicks64 when none
    std::function<int64_t()> now_ns;     // the preview's steady clock when none
    int pictures_per_field = 1;
    // Test hooks, read once when the host is made.
    const char* dump_path = nullptr;  // OMBREL_PREVIEW_DUMP
    std::FILE* dump = nullptr;
    bool test_log = false;    // OMBREL_TEST_LOG
    bool no_spinner = false;  // OMBREL_NO_SPINNER
    float logged_aim = -1.0f;

    PictureHost();
    ~PictureHost();
    PictureHost(const PictureHost&) = delete;
    PictureHost& operator=(const PictureHost&) = delete;

    vf4preview::Preview* board() const { return preview ? preview->get() : nullptr; }
    swatches::Book* swatch_book() const { return book ? book->get() : nullptr; }
    uint64_t ticks() const;
    int64_t now() const;
};

// The display's refresh over the board's field rate, rounded, in 1..4; 1
// when the refresh is not known.
int pictures_per_field(double refresh_hz);

int preview_state(const PictureHost& h);
void draw_picture(PictureHost& h, SDL_Renderer* r, const SDL_FRect& box);
void move_camera(PictureHost& h, float yaw, float distance, float height);
// Under the preview's mutex: drops pictures overtaken by a due third one,
// takes the front one when it is due within a quarter field, and copies a
// new shown picture into the state; true when one was copied.
bool take_preview_picture(vf4preview::Preview& p, PictureState& s, int64_t now_ns);
// A three-quarter ring turning once a second, soft at both edges and ends.
void draw_spinner(SDL_Renderer* r, SDL_FPoint centre, float radius, float width, uint64_t ticks_ms);
// The front end's pass: the preview idles 500 ms after the last draw, the
// book's background work is emptied 500 ms after the last look.
void picture_idling(PictureHost& h, uint64_t now_ms);

}  // namespace customise
