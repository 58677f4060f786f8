// data_folder.txt of any bytes, as the data folder's choice reads it: a
// reason counts as said only when its whole line is in the file, and a note
// written for a reason over it is read back as saying that reason.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/data/data_folder.h"

namespace {

using namespace data_folder;

void check(bool ok) {
    if (!ok)
        std::abort();
}

// A folder of this process's own, in memory where there is such a file
// system (the program's writers sync their files).
const std::string& folder() {
    static const std::string path = [] {
        char shm[] = "/dev/shm/qv-data-note-fuzz-XXXXXX", tmp[] = "/tmp/qv-data-note-fuzz-XXXXXX";
        const char* made = mkdtemp(shm);
        if (!made)
            made = mkdtemp(tmp);
        if (!made)
            std::abort();
        return std::string(made);
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string note = folder() + "/" + std::string(said_note_name);
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (std::FILE* f = std::fopen(note.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    } else {
        std::abort();
    }
    for (std::int32_t reason = hidden_copy; reason <= copy_failed; ++reason) {
        const std::string line = "said = " + std::string(reason_name(reason)) + "\n";
        check(said_before(folder(), reason) == (text.find(line) != std::string::npos));
    }
    // The note the program writes over it says its reason, whatever was there.
    Choice c;
    c.reason = hidden_copy + std::int32_t(size % (copy_failed - hidden_copy + 1));
    c.data_folder = folder();
    write_said_note(c);
    check(said_before(folder(), c.reason));
    for (std::int32_t other = hidden_copy; other <= copy_failed; ++other)
        check(other == c.reason || !said_before(folder(), other));
    return 0;
}
