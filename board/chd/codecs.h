#pragma once
// Hunk codecs. Each expands `n` bytes at `src` into exactly `out` bytes at
// `dst` and answers false for anything else: bad data, short or long output.
#include <cstddef>
#include <cstdint>

namespace chd {

bool inflate_raw(const uint8_t* src, size_t n, uint8_t* dst, size_t out);
bool lzma_decode(const uint8_t* src, size_t n, uint8_t* dst, size_t out);
bool zstd_decode(const uint8_t* src, size_t n, uint8_t* dst, size_t out);
bool huff_decode(const uint8_t* src, size_t n, uint8_t* dst, size_t out);
// The flac codec: a byte-order byte ('L' or 'B'), then FLAC frames.
bool flac_decode(const uint8_t* src, size_t n, uint8_t* dst, size_t out);
// Headerless FLAC frames of 16-bit stereo; `used` gets the bytes the frames took.
bool flac_samples(const uint8_t* src, size_t n, uint8_t* dst, size_t out, bool big_endian,
                  uint32_t block_size, size_t* used);
// cdlz, cdzl, cdzs and cdfl: hunks of whole 2448-byte CD frames.
bool cd_decode(uint32_t codec, const uint8_t* src, size_t n, uint8_t* dst, size_t out);

// By codec code; false for codes this reader does not know.
bool known_codec(uint32_t codec);
bool decompress(uint32_t codec, const uint8_t* src, size_t n, uint8_t* dst, size_t out);

}  // namespace chd
