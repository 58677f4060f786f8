// Writes the build's seeds of the named fuzz targets:
//   qv_fuzz_seeds DIR TARGET...
// into DIR/TARGET/, which tools/test hands each target beside its corpus.
#include <cstdio>
#include <filesystem>

#include "fuzz/seeds_gen/seeds.h"

namespace fuzz_seeds {

// Copies the characters without a terminating zero.
Bytes text_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// In the callers' lists a braced {0} is one byte of value 0, not an empty vector, because vector
// prefers its initializer-list constructor.
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// event(5, 0, 200, 6, {}) gives 05 00 C8 06 00 00. The length is low byte first and holds at most
// 65,535.
Bytes event(std::uint8_t kind, std::uint8_t status, std::uint8_t seed, std::uint8_t count, const Bytes& bytes) {
    Bytes out = {kind, status, seed, count, std::uint8_t(bytes.size()), std::uint8_t(bytes.size() >> 8)};
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

// record(2, {60}) gives 02 01 00 00 3C; the wider length leaves room for snapshots.
Bytes record(std::uint8_t kind, const Bytes& bytes) {
    Bytes out = {kind, std::uint8_t(bytes.size()), std::uint8_t(bytes.size() >> 8), std::uint8_t(bytes.size() >> 16)};
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

}  // namespace fuzz_seeds

int main(int argc, char** argv) {
    using namespace fuzz_seeds;
    // Keys are the target names given on the command line and also become folder names. A new
    // target needs its line here, or main stops with exit code 2.
    const std::map<std::string, std::function<Seeds()>> makers = {
        {"watch_record_fuzz", watch_record},
        {"watch_snapshot_fuzz", watch_snapshot},
        {"watch_viewer_fuzz", watch_viewer},
        {"watch_live_stream_fuzz", watch_live_stream},
        {"online_watch_fuzz", online_watch},
        {"online_publish_fuzz", online_publish},
        {"romset_zip_fuzz", romset_zip},
        {"romset_chd_fuzz", romset_chd},
        {"romset_gdrom_fuzz", romset_gdrom},
        {"rooms2_poll_fuzz", rooms2_poll},
        {"online_room_socket_fuzz", online_room_socket},
        {"ws_socket_fuzz", ws_socket},
        {"update_answer_fuzz", update_answer},
        {"room2_place_fuzz", room2_place},
        {"data_folder_note_fuzz", data_folder_note},
        {"net_state_fuzz", net_state},
        {"fuzz_rec_lists", rec_lists},
        {"looks_file_fuzz", looks_file},
    };
    if (argc < 3) {
        std::fprintf(stderr, "usage: qv_fuzz_seeds DIR TARGET...\n");
        return 2;
    }
    // Targets are written one by one, so those before an unknown name or a failed write stay on
    // disk.
    for (int i = 2; i < argc; ++i) {
        const auto it = makers.find(argv[i]);
        if (it == makers.end()) {
            std::fprintf(stderr, "qv_fuzz_seeds: no seeds for %s\n", argv[i]);
            return 2;
        }
        const std::filesystem::path dir = std::filesystem::path(argv[1]) / argv[i];
        std::filesystem::create_directories(dir);
        for (const auto& [name, bytes] : it->second()) {
            std::FILE* f = std::fopen((dir / name).c_str(), "wb");
            // fclose is part of the test because buffered bytes may only fail to reach the disk
            // there. An empty seed passes, as 0 bytes written equals its size.
            if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
                std::fprintf(stderr, "qv_fuzz_seeds: cannot write %s\n", (dir / name).c_str());
                return 1;
            }
        }
    }
    return 0;
}
