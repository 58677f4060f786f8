// The watch record readers on any bytes. The first byte picks the start
// reader (even) or the lobby frames reader (odd). A taken start record must
// hold only kept characters within their limits and write back to a record
// that reads the same; a taken frames record must fit the bytes it came
// from.
#include <cstdint>
#include <cstdlib>

#include "net/watch/record.h"

namespace {

using namespace vfnet::watch;

bool printable(const std::string& s, size_t limit) {
  if (s.size() > limit)
    return false;
  for (unsigned char c : s)
    if (c < 0x20 || c > 0x7E)
      return false;
  return true;
}

void start(const uint8_t* data, size_t size) {
  StartInfo s;
  if (!read_start(data, size, s))
    return;
  const MatchInfo& m = s.info;
  if (s.id == 0 || m.game.empty() || s.boot.size() > max_boot || s.boot.size() > size ||
      !printable(m.game, 16) || !printable(m.terms, 64) || !printable(m.content, 32) ||
      !printable(m.build, 64) || !printable(m.p1, 10) || !printable(m.p2, 10) || !printable(m.c1, 2) ||
      !printable(m.c2, 2))
    std::abort();
  StartInfo back;
  if (!read_start(write_start(s), back) || back.id != s.id || back.boot != s.boot || back.info.game != m.game ||
      back.info.terms != m.terms || back.info.content != m.content || back.info.build != m.build ||
      back.info.p1 != m.p1 || back.info.p2 != m.p2 || back.info.c1 != m.c1 || back.info.c2 != m.c2 ||
      back.info.snap != m.snap)
    std::abort();
}

void frames(const uint8_t* data, size_t size) {
  FrameBatch b;
  if (!read_frames(data, size, b))
    return;
  const size_t count = b.words.size() / 2;
  if (b.words.size() % 2 || count > max_lobby_frames || uint64_t(b.first) + count > max_frame ||
      b.lobby_frames > max_frame || header_size + 28 + 4 * count + 12 * b.hashes.size() > size)
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  if (data[0] & 1)
    frames(data + 1, size - 1);
  else
    start(data + 1, size - 1);
  return 0;
}
