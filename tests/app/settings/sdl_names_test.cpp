// The checked-in name tables against the SDL library they were made from.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "app/settings/controls.h"
#include "app/settings/controls_sdl_names.h"

namespace {

// Changes ASCII letters only, so the result does not depend on the locale as std::toupper would.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

TEST(SdlNames, ScancodesAsSdlNamesThem) {
    // Starts at 1 because key_name calls code 0 "none", a name SDL does not have.
    for (int code = 1; code < SDL_NUM_SCANCODES; ++code) {
        std::string sdl = SDL_GetScancodeName(static_cast<SDL_Scancode>(code));
        EXPECT_EQ(key_name(code), sdl.empty() ? "#" + std::to_string(code) : sdl) << code;
        if (sdl.empty())
            continue;
        // Compared with SDL's own lookup and not with code, since two scancodes may share a name
        // and the lookup then gives the first.
        for (const std::string& name : {sdl, upper(sdl), lower(sdl)})
            EXPECT_EQ(key_from_name(name), SDL_GetScancodeFromName(name.c_str())) << name;
    }
    for (const char* unknown : {"Banana", "Keypad", "Up "})
        EXPECT_EQ(key_from_name(unknown), SDL_GetScancodeFromName(unknown)) << unknown;
}

TEST(SdlNames, GamepadButtonsAsSdlNamesThem) {
    // The loop below walks SDL's range, so a table of another length has to stop the test here.
    ASSERT_EQ(sdl_names::gamepad_button_count, SDL_CONTROLLER_BUTTON_MAX);
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        const char* sdl = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(b));
        // Has to stop the test, because a std::string is built from this pointer below.
        ASSERT_NE(sdl, nullptr) << b;
        EXPECT_EQ(pad_button_name(b), sdl) << b;
        for (const std::string& name : {std::string(sdl), upper(sdl)})
            EXPECT_EQ(pad_button_from_name(name), SDL_GameControllerGetButtonFromString(name.c_str())) << name;
    }
    for (const char* unknown : {"none", "bogus", "paddle5"})
        EXPECT_EQ(pad_button_from_name(unknown), SDL_GameControllerGetButtonFromString(unknown)) << unknown;
}

}  // namespace
