// Mappings by GUID: only the pads present reach SDL, once per GUID; a long
// file costs no more than its reading; long lines are skipped, not cut.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/frontend/frontend_input.h"
#include "app/settings/settings.h"
#include "tests/support/test_dir.h"

namespace {

std::string guid_text(SDL_JoystickGUID g) {
    char text[64];
    SDL_JoystickGetGUIDString(g, text, sizeof text);
    return text;
}

// A GUID text with the name checksum (bytes 2-3) cleared, as database lines are.
std::string without_checksum(std::string text) {
    for (size_t i = 4; i < 8; ++i) text[i] = '0';
    return text;
}

struct Sdl {
    Sdl() { EXPECT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError(); }
    ~Sdl() { SDL_Quit(); }
};

// A joystick SDL has no mapping for, of a vendor and product of its own.
int attach_pad(uint16_t product, const char* name) {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    d.naxes = 2;
    d.nbuttons = 8;
    d.vendor_id = 0x1d79;
    d.product_id = product;
    d.name = name;
    return SDL_JoystickAttachVirtualEx(&d);
}

std::string filler_line(int i) {
    char line[160];
    std::snprintf(line, sizeof line, "030000004c0500%08x00000000,Filler %d,a:b0,b:b1,x:b2,y:b3,platform:%s,", i, i,
                  SDL_GetPlatform());
    return line;
}

TEST(PadMappings, OnlyThePadsPresentReachSdlOncePerGuid) {
    Sdl sdl;
    const int index = attach_pad(0x0301, "Made Pad");
    ASSERT_GE(index, 0) << SDL_GetError();
    const std::string guid = guid_text(SDL_JoystickGetDeviceGUID(index));
    ASSERT_FALSE(SDL_IsGameController(index));

    TestDir dir;
    {
        std::ofstream db(dir.file("gamecontrollerdb.txt"), std::ios::binary);
        // Many other pads, the same GUID many times, lines of other platforms
        // and the made pad's line as a database holds it.
        for (int i = 0; i < 20000; ++i) db << filler_line(i) << "\n";
        for (int i = 0; i < 2000; ++i) db << filler_line(7) << "\r\n";
        db << guid << ",Other Platform,a:b5,platform:Nowhere,\n";
        db << without_checksum(guid) << ",From The File,a:b0,b:b1,platform:" << SDL_GetPlatform() << ",\n";
    }
    Settings s;
    s.pad_mapping = {guid + ",From Settings,a:b1,b:b0,", "030000004c0500000000000000000001,Absent,a:b0,"};
    const int before = SDL_GameControllerNumMappings();
    frontend::Input in;
    in.start(s, dir.str());
    // The made pad's two lines, nothing of the absent pads.
    EXPECT_LE(SDL_GameControllerNumMappings() - before, 2);
    ASSERT_EQ(in.connected().size(), 1u);
    EXPECT_EQ(in.connected()[0].name, "From Settings");

    // A pad plugged in later gets its line when it comes.
    const int later = attach_pad(0x0302, "Later Pad");
    ASSERT_GE(later, 0) << SDL_GetError();
    const std::string later_guid = guid_text(SDL_JoystickGetDeviceGUID(later));
    frontend::Input in2;
    Settings s2;
    s2.pad_mapping = {later_guid + ",Later Mapped,a:b0,"};
    in2.start(s2, dir.str());
    SDL_Event e{};
    e.type = SDL_JOYDEVICEADDED;
    e.jdevice.which = later;
    in2.handle(e, s2);
    bool found = false;
    for (const auto& p : in2.connected()) found = found || p.name == "Later Mapped";
    EXPECT_TRUE(found);
}

TEST(PadMappings, LinesLongerThanTheLimitAreSkippedNotCut) {
    Sdl sdl;
    const int index = attach_pad(0x0303, "Long Pad");
    ASSERT_GE(index, 0) << SDL_GetError();
    const std::string guid = guid_text(SDL_JoystickGetDeviceGUID(index));
    std::string tail;
    while (tail.size() < 3000) tail += "a:b0,";

    struct Case {
        const char* name;
        bool in_settings;
    } cases[] = {{"settings.ini", true}, {"gamecontrollerdb.txt", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        {
            std::ofstream f(dir.file(c.name), std::ios::binary);
            if (c.in_settings) f << "pad_mapping = ";
            f << guid << ",Too Long," << tail << (c.in_settings ? "" : std::string("platform:") + SDL_GetPlatform() + ",")
              << "\n";
        }
        Settings s;
        if (c.in_settings) {
            ASSERT_TRUE(read_settings_file(dir.file(c.name), s));
            // Kept whole, to be written back as it was; the pads skip it.
            EXPECT_EQ(s.pad_mapping, std::vector<std::string>{guid + ",Too Long," + tail});
        }
        frontend::Input in;
        in.start(s, dir.str());
        EXPECT_TRUE(in.connected().empty());
        EXPECT_FALSE(SDL_IsGameController(index));
    }
}

}  // namespace
