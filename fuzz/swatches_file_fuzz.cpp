// swatches.txt on raw bytes. The first byte's bit 0 picks 16 or 20 colour
// choices. With bit 1 clear the reader takes the text: what it keeps must
// write out and read back to the same text. With it set the bytes are the
// file in the game's folder, read as the card page reads it with a file
// limit the second byte picks: the book gets the sets of the file's first
// bytes up to the limit, and nothing beyond.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "ui/cards/swatches.h"

namespace {

const std::string& folder() {
    static const std::string path = [] {
        char t[] = "/tmp/qv-swatches-fuzz-XXXXXX";
        if (!mkdtemp(t))
            std::abort();
        return std::string(t);
    }();
    return path;
}

void from_file(const uint8_t* data, size_t size, int choices) {
    if (size < 1)
        return;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (std::FILE* f = std::fopen((folder() + "/swatches.txt").c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    } else {
        std::abort();
    }
    static uint64_t n = 0;
    std::unique_ptr<swatches::Book> book;
    std::string made_for;
    swatches::FileRequest q;
    q.facts.known = true;
    q.facts.choices = choices;
    q.owner = &book;
    q.made_for = &made_for;
    q.game_path = "game" + std::to_string(++n);
    q.game_folder = folder();
    q.limits.mask_bytes = 8u << 20;
    q.limits.file_bytes = 1 + uint64_t(data[0]) * 97;
    swatches::read_swatch_file(q);
    if (!book || made_for != q.game_path)
        std::abort();
    std::map<int, swatches::Set> want;
    swatches::parse_swatch_text(text.substr(0, q.limits.file_bytes), choices, want, q.limits);
    if (swatches::swatch_file_text(book->sets, choices) != swatches::swatch_file_text(want, choices))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!size) return 0;
    const int choices = (data[0] & 1) ? 20 : 16;
    if (data[0] & 2) {
        from_file(data + 1, size - 1, choices);
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    swatches::FileLimits limits;
    limits.mask_bytes = 8u << 20;
    std::map<int, swatches::Set> sets;
    swatches::parse_swatch_text(text, choices, sets, limits);
    const std::string once = swatches::swatch_file_text(sets, choices);
    std::map<int, swatches::Set> again;
    swatches::parse_swatch_text(once, choices, again, limits);
    if (swatches::swatch_file_text(again, choices) != once) std::abort();
    return 0;
}
