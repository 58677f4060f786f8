// n2run subcommands for ROM sets and disc images:
//   identify ZIP, gdrom-game ZIP OUT, chd-info FILE, chd-dump FILE OUT.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/regular_file.h"
#include "base/safe_file.h"
#include "board/chd/chd.h"
#include "board/chd/sha1.h"
#include "board/romset/romset.h"
#include "tools/n2run/game_roms.h"
#include "tools/n2run/n2run.h"

namespace {

// Looks into ROM set zips and CHD disc images and unpacks them. The two CHD commands open their
// file through one helper that prints the reason for a failure, so they need only test for null.
// The two commands that write a file first compare the output with their inputs, then read, and
// put the result in place through the safe file helpers. Each command returns 2 for a wrong
// argument count and 1 for any failure it reports.
std::unique_ptr<chd::File> open_chd(const char* path) {
    std::unique_ptr<chd::File> f;
    chd::Error e = chd::File::open(path, f);
    if (e == chd::Error::not_regular)
        std::fprintf(stderr, "n2run: %s is not a regular file\n", path);
    else if (e != chd::Error::none)
        std::fprintf(stderr, "%s: %s\n", path, chd::error_string(e));
    return f;
}

// An output that is also an input would be destroyed by the write (or, with
// the replacement, swapped for the output): refuse it before reading.
bool output_is_an_input(const std::string& out, const std::vector<std::string>& inputs) {
    for (const std::string& in : inputs) {
        if (!same_file(out, in)) continue;
        std::fprintf(stderr, "n2run: %s is the same file as the input %s; nothing was written\n", out.c_str(),
                     in.c_str());
        return true;
    }
    return false;
}

int chd_info(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: n2run chd-info FILE\n");
        return 2;
    }
    auto f = open_chd(argv[1]);
    if (!f) return 1;
    const chd::Header& h = f->header();
    std::printf("version: %u\n", h.version);
    std::printf("compressors:");
    for (uint32_t c : h.compressors)
        if (c) std::printf(" %s", chd::tag_text(c).c_str());
    // A zero in the first slot is taken to mean an uncompressed image, so the line never ends up
    // blank.
    if (!h.compressors[0]) std::printf(" none");
    std::printf("\n");
    std::printf("hunk bytes: %u\n", h.hunk_bytes);
    std::printf("hunks: %u\n", h.hunk_count);
    std::printf("unit bytes: %u\n", h.unit_bytes);
    std::printf("logical bytes: %llu\n", static_cast<unsigned long long>(h.logical_bytes));
    std::printf("raw sha1: %s\n", chd::hex(h.raw_sha1, 20).c_str());
    std::printf("sha1: %s\n", chd::hex(h.sha1, 20).c_str());
    // No count of the metadata entries is used: the index rises until metadata_not_found, which is
    // the normal end. Any other error ends the command with 1, after the header lines are already
    // printed.
    for (uint32_t i = 0;; ++i) {
        chd::Metadata m;
        chd::Error e = f->metadata(chd::any_tag, i, m);
        if (e == chd::Error::metadata_not_found) break;
        if (e != chd::Error::none) {
            std::fprintf(stderr, "%s: %s\n", argv[1], chd::error_string(e));
            return 1;
        }
        std::string text;
        bool printable = true;
        for (size_t k = 0; k < m.data.size(); ++k) {
            uint8_t c = m.data[k];
            // One closing zero byte is left out of the text but still counted in the size: "TYPE"
            // with its terminator prints as "5 bytes: TYPE". A zero anywhere else makes the entry
            // "(binary)".
            if (c == 0 && k + 1 == m.data.size()) break;
            if (c < 0x20 || c >= 0x7F) printable = false;
            text += char(c);
        }
        std::printf("metadata %s flags %u %zu bytes: %s\n", chd::tag_text(m.tag).c_str(), m.flags,
                    m.data.size(), printable ? text.c_str() : "(binary)");
    }
    return 0;
}

int chd_dump(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: n2run chd-dump FILE OUT\n");
        return 2;
    }
    // This must come before the output is opened, while the input is still untouched.
    if (output_is_an_input(argv[2], {argv[1]})) return 1;
    auto f = open_chd(argv[1]);
    if (!f) return 1;
    const chd::Header& h = f->header();
    std::string error;
    // Every failure below returns before commit, so a partly read image is never committed as the
    // output.
    ReplacingFile out;
    if (!out.open(argv[2], error)) {
        std::fprintf(stderr, "n2run: %s\n", error.c_str());
        return 1;
    }
    // One buffer serves all hunks, so memory use depends on the hunk size and not on the size of
    // the disc.
    std::vector<uint8_t> hunk(h.hunk_bytes);
    uint64_t left = h.logical_bytes;
    for (uint32_t i = 0; i < h.hunk_count; ++i) {
        chd::Error e = f->read_hunk(i, hunk.data());
        if (e != chd::Error::none) {
            std::fprintf(stderr, "%s: hunk %u: %s\n", argv[1], i, chd::error_string(e));
            return 1;
        }
        // The last hunk may reach past the end of the data. With 4096-byte hunks and 10000 logical
        // bytes, three hunks write 4096, 4096 and 1808 bytes, and the padding is dropped.
        size_t n = left < hunk.size() ? size_t(left) : hunk.size();
        if (!out.write(hunk.data(), n, error)) {
            std::fprintf(stderr, "n2run: %s\n", error.c_str());
            return 1;
        }
        left -= n;
    }
    if (!out.commit(error)) {
        std::fprintf(stderr, "n2run: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int identify(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: n2run identify ZIP\n");
        return 2;
    }
    const GameSet* found = nullptr;
    RomCheck r = identify_rom_file(argv[1], found);
    // The status line on standard output is for scripts; the words are for people.
    if (r.status == RomStatus::ok) {
        std::printf("%s\n", rom_status_name(r.status));
    } else {
        // The detail follows the status name on the same line, so a script can read the first word
        // alone.
        std::printf("%s %s\n", rom_status_name(r.status), r.detail.c_str());
        std::fprintf(stderr, "n2run: %s\n", n2run::rom_check_words(r).c_str());
    }
    return r.status == RomStatus::ok ? 0 : 1;
}

int gdrom_game(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: n2run gdrom-game ZIP OUT\n");
        return 2;
    }
    // The zip joins the disc paths that belong to it, so naming any of them as OUT is refused
    // before the load starts.
    std::vector<std::string> inputs = naomi2::gdrom_disc_paths(argv[1]);
    inputs.insert(inputs.begin(), argv[1]);
    if (output_is_an_input(argv[2], inputs)) return 1;
    std::vector<uint8_t> image;
    std::string error;
    naomi2::load_gdrom_game(image, argv[1], error);
    // An empty image is the sign of failure here; the message is printed as the loader worded it.
    if (image.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // The whole image is in memory by now and goes out in one call, unlike chd_dump, which writes
    // hunk by hunk.
    if (!replace_file(argv[2], image.data(), image.size(), error)) {
        std::fprintf(stderr, "n2run: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

// The macro builds its variable's name from the function's name, so each function can be
// registered only once in this file.
N2RUN_COMMAND("identify", "identify ZIP", identify);
N2RUN_COMMAND("gdrom-game", "gdrom-game ZIP OUT", gdrom_game);
N2RUN_COMMAND("chd-info", "chd-info FILE", chd_info);
N2RUN_COMMAND("chd-dump", "chd-dump FILE OUT", chd_dump);
