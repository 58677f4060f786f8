#pragma once
// Show FPS: pictures shown and game fields run a second, counted by the
// main loop and drawn small in the picture's top-left corner.
#include <cstdint>
#include <string>

struct SDL_Renderer;

namespace frontend {

class FpsCounter {
public:
    // Once a pass: the totals so far at a time in nanoseconds. The rates
    // are taken over whole seconds, the first over the time so far.
    void add(int64_t now_ns, uint64_t pictures, uint64_t fields);
    // "FPS 60 FIELDS 60".
    std::string text() const;
    int pictures_a_second() const { return pictures_rate_; }
    int fields_a_second() const { return fields_rate_; }

private:
    int64_t start_ns_ = -1;
    uint64_t start_pictures_ = 0, start_fields_ = 0;
    int pictures_rate_ = 0, fields_rate_ = 0;
    bool whole_second_ = false;
};

// Draws text (digits, space and the letters of the counter) at x, y in
// blocks of `dot` pixels on a dark box; returns the box's width.
int draw_corner_text(SDL_Renderer* r, const std::string& text, int x, int y, int dot);

}  // namespace frontend
