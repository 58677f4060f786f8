#pragma once
// The seeds the build writes for fuzz targets that random bytes cannot
// start from: each made with the program's own writers or the tests'
// builders, never committed. One function per target.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fuzz_seeds {

using Bytes = std::vector<std::uint8_t>;
using Seeds = std::vector<std::pair<std::string, Bytes>>;

Bytes text_bytes(const std::string& text);
Bytes join(std::initializer_list<Bytes> parts);
// One event of the online fuzzers: kind, status pick, seed, count, the
// bytes after their 16-bit length.
Bytes event(std::uint8_t kind, std::uint8_t status, std::uint8_t seed, std::uint8_t count, const Bytes& bytes);
// One record of the viewer fuzzer: a kind byte and a 24-bit length.
Bytes record(std::uint8_t kind, const Bytes& bytes);

// The watch records and what reads them.
Seeds watch_record();
Seeds watch_snapshot();
Seeds watch_viewer();
Seeds watch_live_stream();
Seeds online_watch();
Seeds online_publish();
// The ROM sets.
Seeds romset_zip();
Seeds romset_chd();
Seeds romset_gdrom();
// The lobby's other answers, the sockets and the files.
Seeds rooms2_poll();
Seeds online_room_socket();
Seeds ws_socket();
Seeds update_answer();
Seeds room2_place();
Seeds data_folder_note();
Seeds net_state();
Seeds rec_lists();
Seeds looks_file();

}  // namespace fuzz_seeds
