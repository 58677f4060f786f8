// Fuzzes the recompiler's lists file. With the first byte even, any text
// after it is read or refused with a reason, and lists that were read write
// out as a file that reads back as the same lists and writes out the same
// again. With it odd the text is a file read as a run reads it: the same
// lists as the text gives, or none for a damaged one; its bit 1 grows the
// file (sparsely) past the largest size read, which is then ignored
// whatever it holds.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cpu/rec/rec_lists.h"

namespace {

const std::string& path() {
    // In memory where there is such a file system.
    static const std::string p = [] {
        char shm[] = "/dev/shm/qv-rec-lists-fuzz-XXXXXX", tmp[] = "/tmp/qv-rec-lists-fuzz-XXXXXX";
        int fd = mkstemp(shm);
        char* made = shm;
        if (fd < 0) {
            fd = mkstemp(tmp);
            made = tmp;
        }
        if (fd < 0) std::abort();
        ::close(fd);
        return std::string(made);
    }();
    return p;
}

void from_file(uint8_t head, const std::string& text) {
    const int fd = ::open(path().c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != ssize_t(text.size())) std::abort();
    // Past the cap by 1 to 64 bytes, the input's text at its start.
    const bool grown = head & 2;
    if (grown && ::ftruncate(fd, off_t(sh4rec::kRecListsMaxBytes + 1 + (head >> 2))) != 0) std::abort();
    ::close(fd);
    const sh4rec::Rec::Lists got = sh4rec::read_rec_lists(path());
    sh4rec::Rec::Lists want;
    std::string error;
    if (grown || text.size() > sh4rec::kRecListsMaxBytes || !sh4rec::parse_rec_lists(text, want, error)) want = {};
    if (got.entries != want.entries || got.boots != want.boots) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1), error;
    if (data[0] & 1) {
        from_file(data[0], text);
        return 0;
    }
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
