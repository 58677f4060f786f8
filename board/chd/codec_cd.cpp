// CD codecs: the 2352-byte sectors of a hunk's frames and their 96-byte
// subcodes are compressed as two streams; sectors whose sync and parity the
// compressor dropped are flagged in a bitmap and regenerated here.
#include <cstring>
#include <vector>

#include "board/chd/cd_ecc.h"
#include "board/chd/chd.h"
#include "board/chd/codecs.h"

namespace chd {
namespace {

// Rebuilds CD hunks: cd_decode splits the input into a sector stream and a subcode stream, unpacks
// each into its own buffer, and interleave weaves them into frames of sector, then subcode.
// Regeneration works on the separate sector buffer and so comes before the weaving. dst is written
// only by interleave, so a hunk that fails to decode leaves it untouched.
void interleave(const uint8_t* sectors, const uint8_t* subcode, uint32_t frames, uint8_t* dst) {
    for (uint32_t i = 0; i < frames; ++i) {
        std::memcpy(dst + size_t(i) * cd_frame_bytes, sectors + size_t(i) * cd_sector_bytes,
                    cd_sector_bytes);
        std::memcpy(dst + size_t(i) * cd_frame_bytes + cd_sector_bytes,
                    subcode + size_t(i) * cd_subcode_bytes, cd_subcode_bytes);
    }
}

}  // namespace

bool cd_decode(uint32_t codec, const uint8_t* src, size_t n, uint8_t* dst, size_t out) {
    if (out == 0 || out % cd_frame_bytes) return false;
    const uint32_t frames = uint32_t(out / cd_frame_bytes);
    const size_t sector_bytes = size_t(frames) * cd_sector_bytes;
    const size_t subcode_bytes = size_t(frames) * cd_subcode_bytes;
    std::vector<uint8_t> sectors(sector_bytes), subcode(subcode_bytes);

    if (codec == codec_cdfl) {
        // The block size is derived from the hunk size: 8 frames hold 18816 sector bytes, or 4704
        // stereo samples, halved once to 2352.
        uint32_t block = uint32_t(sector_bytes / 4);
        while (block > 2352) block /= 2;
        size_t used = 0;
        if (!flac_samples(src, n, sectors.data(), sector_bytes, true, block, &used)) return false;
        // This layout has no length field for the FLAC part; used tells where the deflated subcode
        // begins.
        if (!inflate_raw(src + used, n - used, subcode.data(), subcode_bytes)) return false;
        interleave(sectors.data(), subcode.data(), frames, dst);
        return true;
    }

    const size_t ecc_bytes = (frames + 7) / 8;
    // The width of the length field follows the hunk size: 26 frames are 63648 bytes and use 2, 27
    // frames are 66096 and use 3.
    const size_t len_bytes = out < 65536 ? 2 : 3;
    if (n < ecc_bytes + len_bytes) return false;
    size_t sector_len = 0;
    for (size_t i = 0; i < len_bytes; ++i) sector_len = sector_len << 8 | src[ecc_bytes + i];
    const uint8_t* s = src + ecc_bytes + len_bytes;
    size_t rest = n - ecc_bytes - len_bytes;
    // Checked before sub_len is computed, which would otherwise wrap below zero.
    if (sector_len > rest) return false;
    const uint8_t* sub = s + sector_len;
    size_t sub_len = rest - sector_len;

    bool ok;
    if (codec == codec_cdlz)
        ok = lzma_decode(s, sector_len, sectors.data(), sector_bytes) &&
             inflate_raw(sub, sub_len, subcode.data(), subcode_bytes);
    else if (codec == codec_cdzl)
        ok = inflate_raw(s, sector_len, sectors.data(), sector_bytes) &&
             inflate_raw(sub, sub_len, subcode.data(), subcode_bytes);
    else if (codec == codec_cdzs)
        ok = zstd_decode(s, sector_len, sectors.data(), sector_bytes) &&
             zstd_decode(sub, sub_len, subcode.data(), subcode_bytes);
    else
        return false;
    if (!ok) return false;

    // Flags run from the lowest bit up: frame 10 is bit 2 of src[1].
    for (uint32_t i = 0; i < frames; ++i)
        if (src[i >> 3] >> (i & 7) & 1) cd_regenerate_sector(&sectors[size_t(i) * cd_sector_bytes]);
    interleave(sectors.data(), subcode.data(), frames, dst);
    return true;
}

}  // namespace chd
