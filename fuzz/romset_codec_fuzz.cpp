// Fuzzes the hunk codecs directly: the map's CRC would hide most of them from
// a fuzzer that must go through a whole file. Byte 0 picks the codec, byte 1
// the hunk size in CD frames or 1 KB steps.
#include <cstdint>
#include <vector>

#include "board/chd/chd.h"
#include "board/chd/codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static const uint32_t codecs[] = {chd::codec_zlib, chd::codec_lzma, chd::codec_huff,
                                      chd::codec_flac, chd::codec_zstd, chd::codec_cdzl,
                                      chd::codec_cdlz, chd::codec_cdfl, chd::codec_cdzs};
    const uint32_t codec = codecs[data[0] % 9];
    const bool cd = data[0] % 9 >= 5;
    const size_t out = cd ? size_t(data[1] % 32 + 1) * 2448 : size_t(data[1] % 64 + 1) * 1024;
    std::vector<uint8_t> hunk(out);
    chd::decompress(codec, data + 2, size - 2, hunk.data(), hunk.size());
    return 0;
}
