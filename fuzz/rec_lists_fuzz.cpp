// Fuzzes the recompiler's lists file: any text is read or refused with a
// reason, and lists that were read write out as a file that reads back as
// the same lists and writes out the same again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cpu/rec/rec_lists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size), error;
    sh4rec::Rec::Lists lists;
    if (!sh4rec::parse_rec_lists(text, lists, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    std::string written = sh4rec::format_rec_lists(lists);
    sh4rec::Rec::Lists back;
    if (!sh4rec::parse_rec_lists(written, back, error)) std::abort();
    if (back.entries != lists.entries || back.boots != lists.boots) std::abort();
    if (sh4rec::format_rec_lists(back) != written) std::abort();
    return 0;
}
