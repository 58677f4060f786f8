#pragma once
// SDL's names for keyboard scancodes and gamepad buttons, as SDL2 gives them
// (the same as SDL3's), so that settings.ini can be read without SDL.
namespace sdl_names {

inline constexpr int scancode_count = 512;

// Indexed by scancode; null where SDL has no name.
extern const char* const scancode_names[scancode_count];

// Indexed by gamepad button number.
extern const char* const gamepad_button_names[];
extern const int gamepad_button_count;

// The SDL version the tables were generated from.
extern const char* const generated_from;

}  // namespace sdl_names
