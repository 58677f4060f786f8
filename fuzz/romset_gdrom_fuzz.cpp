// The game file of a GD-ROM set, as the board's loader finds it: the set's
// zip holds the PIC (the first byte's bit 0 its layout flag, the next 14
// bytes the game file's name) and the rest of the input is the disc image
// beside it. The loader walks the disc's volume descriptor, path table,
// directory and the 256-byte name file. It either fails with a message and
// nothing, or gives an image of a power of two of at least 4 KiB; it never
// allocates for sectors the disc does not have.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/romset/gdrom_disc.h"
#include "board/romset/romset.h"
#include "tests/support/zip_writer.h"

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

const std::string& folder() {
    static const std::string path = [] {
        char t[] = "/tmp/qv-gdrom-fuzz-XXXXXX";
        if (!mkdtemp(t))
            std::abort();
        return std::string(t);
    }();
    return path;
}

void put(const std::string& path, const std::uint8_t* data, std::size_t n) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (n)
        std::fwrite(data, 1, n, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 15)
        return 0;
    std::vector<std::uint8_t> pic(16384, 0x5A);
    for (std::size_t i = 0; i < 7; ++i) {
        pic[0x7C0 + 2 * i] = data[1 + i];
        pic[0x7E0 + 2 * i] = data[8 + i];
    }
    pic[0x6EE] = data[0] & 1;
    const std::string zip = folder() + "/vf4.zip";
    const std::vector<std::uint8_t> zip_bytes = zipw::make_zip({{.name = "317-0314-com.pic", .data = pic, .method = 0}});
    put(zip, zip_bytes.data(), zip_bytes.size());
    const std::string disc_path = folder() + "/gds-0012c.chd";
    put(disc_path, data + 15, size - 15);

    std::vector<std::uint8_t> out;
    std::string error;
    naomi2::load_gdrom_game(out, zip, error);
    check(out.empty() != error.empty());
    if (!out.empty()) {
        check(out.size() >= 4096 && (out.size() & (out.size() - 1)) == 0);
        // Never more than twice what the disc's tracks hold.
        GdromDisc disc;
        check(disc.open_disc(disc_path));
        std::uint64_t frames = 0;
        for (const DiscTrack& t : disc.tracks)
            frames += std::uint64_t(std::max(t.frames, 0));
        disc.close();
        check(out.size() <= std::max<std::uint64_t>(4096, 2 * frames * disc_sector_bytes));
    }
    // The zip reader keeps the last zip by path: drop it before the file changes.
    std::vector<std::uint8_t> none;
    read_zip_member(none, zip + ".none", "a", 1, error);
    return 0;
}
