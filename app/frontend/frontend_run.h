#pragma once
// The program: quorvane [options] [game.zip].
#include <cstdint>
#include <functional>
#include <vector>

#include "base/safe_file.h"
#include "board/ta/ta.h"

namespace ui {
class game_menu;
}
namespace naomi2 {
struct Vf4HookState;
}

namespace frontend {

// A seam for the in-process tests: called once a pass after the present,
// with the fields run so far and the window's centre pixel as read back
// from the renderer before the present (bytes R, G, B, A in memory order); returning false quits as at a window
// close.
struct TestHooks {
    std::function<bool(uint64_t fields, uint32_t centre)> each_pass;
    // The same with the pixel where a toast shows and the menus, when set.
    std::function<bool(uint64_t fields, uint32_t centre, uint32_t toast, ui::game_menu& menu)> each_menu_pass;
    // Each new picture's size, on the main thread before it is shown.
    std::function<void(uint64_t fields, uint32_t width, uint32_t height)> each_picture;
    // Each field's samples before and after the volume, on the game thread.
    std::function<void(const std::vector<int16_t>& before, const std::vector<int16_t>& after)> each_sound;
    // The hook's shared state once a pass, before its reports are taken.
    std::function<void(naomi2::Vf4HookState& state, uint64_t fields)> each_hook_state;
    // The looks file's save steps; the profiles' changed flags after the saves at quit.
    SaveFileOps looks_save_ops;
    std::function<void(bool looks_changed, bool unlocks_changed)> at_quit;
    // Each captured frame the drawing thread is given (not the boot frame),
    // on the game thread.
    std::function<void()> each_frame;
    // On the drawing thread before each picture: may point the frame and
    // video memory it draws elsewhere (a heavier scene for the benchmark).
    std::function<void(const naomi2::Ta::Frame*& frame, const uint8_t*& vram)> draw_instead;
    // Once a pass: whether the swatch worker renders a job now.
    std::function<void(bool job_running)> each_swatch_state;
    // The centre and toast pixels are read back from the renderer (a wait
    // for the GPU each pass); the program benchmark goes without.
    bool read_back = true;
};

int run_front_end(int argc, char** argv, TestHooks* hooks = nullptr);

}  // namespace frontend
