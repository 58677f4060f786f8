// Quorvane: plays Virtua Fighter 4 by emulating the NAOMI 2 board. Until the
// front end exists the program chooses its data folder, says where it looks
// for ROM sets and what this build can do.
#include <cstdio>
#include <cstdlib>

#include "app/data_folder.h"
#include "app/rom_folders.h"
#include "app/settings.h"
#include "plat/files.h"

int main() {
    data_folder::Choice choice;
    {
        data_folder::Inputs in = data_folder::front_end_inputs();
        data_folder::System sys = data_folder::real_system(data_folder::os_kind(std::getenv("VF_DATA_OS")));
        data_folder::choose(choice, in, sys);
    }
    plat::create_directory(choice.data_folder);
    Settings settings;
    read_settings(choice.data_folder, settings);
    for (const std::string& line : choice.notes)
        std::fprintf(stderr, "%s\n", line.c_str());
    // The notice (choice.say) waits for the menus: saying it only here would
    // record it as said in data_folder.txt.
    std::string folders;
    for (const std::string& f : find_roms_folders(settings, choice.data_folder, choice.user_roms))
        folders += (folders.empty() ? "" : ", ") + f;
    std::fprintf(stderr, "roms: sets are looked for in %s\n", folders.c_str());
    std::puts("quorvane: this build emulates the NAOMI 2 board headlessly (SH-4 interpreter and recompiler, "
              "system block, tile-accelerator capture, Maple I/O board and card readers, cartridge and "
              "GD-ROM media board, AICA sound with its ARM7, snapshots) through build/tools/n2run; it has "
              "no window, picture, sound output, input or menus yet");
    return 0;
}
