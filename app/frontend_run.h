#pragma once
// The program: quorvane [options] [game.zip].
#include <cstdint>
#include <functional>

namespace ui {
class game_menu;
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
};

int run_front_end(int argc, char** argv, TestHooks* hooks = nullptr);

}  // namespace frontend
