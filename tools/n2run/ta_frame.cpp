// n2run ta-frame FILE...: reads frames written by --dump-frames and prints
// one line each: the file, its FIFO and geometry byte counts, and the
// number of geometry records.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/byte_order.h"
#include "board/ta/ta_frame_file.h"
#include "tools/n2run/n2run.h"

namespace {

int ta_frame(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: n2run ta-frame FILE...\n");
        return 2;
    }
    int code = 0;
    naomi2::Ta::Frame frame;
    for (int i = 1; i < argc; ++i) {
        std::string error;
        if (!naomi2::read_ta_frame_file(argv[i], frame, error)) {
            std::fprintf(stderr, "n2run: %s\n", error.c_str());
            code = 1;
            continue;
        }
        size_t records = 0;
        size_t at = 0;
        const std::vector<uint8_t>& g = frame.geometry;
        while (g.size() - at >= 5) {
            const uint32_t n = naomi2::load_le32(&g[at + 1]);
            if (g.size() - at - 5 < n) break;
            ++records;
            at += 5 + size_t(n);
        }
        std::printf("%s fifo=%zu geometry=%zu records=%zu%s\n", argv[i], frame.fifo.size(), g.size(), records,
                    at == g.size() ? "" : " (geometry ends inside a record)");
    }
    return code;
}

}  // namespace

N2RUN_COMMAND("ta-frame", "ta-frame FILE...   (frames written by --dump-frames)", ta_frame);
