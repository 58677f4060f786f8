// settings_roundtrip IN OUT: reads a settings.ini as the program does at
// start-up and writes it back as the program would at quit. For tests, and
// for people who edit the file by hand and want to see how it is read.
// Device defaults (a Steam Deck) are not applied, so the output is the same
// on every machine.
#include <cstdio>
#include <string>

#include "app/settings/settings.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: settings_roundtrip IN OUT\n");
        return 2;
    }
    Settings s;
    if (!read_settings_file(argv[1], s)) {
        std::fprintf(stderr, "settings_roundtrip: can't read %s\n", argv[1]);
        return 1;
    }
    return write_settings(s, argv[2]) ? 0 : 1;
}
