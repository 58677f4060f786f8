// The general-purpose hunk codecs on zlib, liblzma and libzstd.
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <climits>

#include "board/chd/chd.h"
#include "board/chd/codecs.h"

namespace chd {

// Unpacks hunks with one-shot wrappers around three libraries and picks the decoder for a codec
// code. Each wrapper sets up a fresh decoder, runs it until the output is full or it can get no
// further, frees it, and succeeds only when out bytes were written. decompress dispatches to these
// and to the huff, flac and CD decoders, and known_codec accepts the same codes, so the two lists
// must change together.
bool inflate_raw(const uint8_t* src, size_t n, uint8_t* dst, size_t out) {
    if (n > UINT_MAX || out > UINT_MAX) return false;
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(src);
    z.avail_in = uInt(n);
    z.next_out = dst;
    z.avail_out = uInt(out);
    int r = inflate(&z, Z_FINISH);
    // A full output counts even when zlib has not reached the end of the stream, which it reports
    // as Z_OK or Z_BUF_ERROR.
    bool ok = z.total_out == out && (r == Z_STREAM_END || r == Z_OK || r == Z_BUF_ERROR);
    inflateEnd(&z);
    return ok;
}

bool lzma_decode(const uint8_t* src, size_t n, uint8_t* dst, size_t out) {
    // The encoder's dictionary is the smallest 2^n or 3*2^n (n >= 11) that holds
    // the hunk; any size at least that large decodes.
    uint32_t dict = 1u << 11;
    // For out = 20000 dict doubles up to 16384, whose 3/2, 24576, is enough and ends the loop. The
    // 1 << 12 bound keeps the smallest such size at 3 * 2^11 = 6144.
    while (dict < out) {
        if (dict / 2 * 3 >= out && dict >= (1u << 12)) {
            dict = dict / 2 * 3;
            break;
        }
        dict <<= 1;
    }
    lzma_options_lzma opt{};
    // A raw stream has no header to carry its settings, so lc, lp and pb must equal the encoder's.
    // The preset call fills the remaining fields and returns true on failure.
    if (lzma_lzma_preset(&opt, 0)) return false;
    opt.dict_size = dict;
    opt.lc = 3;
    opt.lp = 0;
    opt.pb = 2;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_raw_decoder(&s, filters) != LZMA_OK) return false;
    s.next_in = src;
    s.avail_in = n;
    s.next_out = dst;
    s.avail_out = out;
    // No end marker: stop as soon as the hunk is full.
    lzma_ret r = LZMA_OK;
    while (s.avail_out > 0 && r == LZMA_OK) {
        size_t before_in = s.avail_in, before_out = s.avail_out;
        r = lzma_code(&s, s.avail_in ? LZMA_RUN : LZMA_FINISH);
        // A call that neither took input nor gave output would repeat forever, so it ends the
        // loop.
        if (r == LZMA_OK && before_in == s.avail_in && before_out == s.avail_out) break;
    }
    bool ok = s.avail_out == 0 && (r == LZMA_OK || r == LZMA_STREAM_END);
    lzma_end(&s);
    return ok;
}

bool zstd_decode(const uint8_t* src, size_t n, uint8_t* dst, size_t out) {
    ZSTD_DStream* z = ZSTD_createDStream();
    if (!z) return false;
    ZSTD_inBuffer in{src, n, 0};
    ZSTD_outBuffer ob{dst, out, 0};
    bool ok = false;
    while (true) {
        size_t r = ZSTD_decompressStream(z, &ob, &in);
        if (ZSTD_isError(r)) break;
        if (ob.pos == out) {
            ok = true;
            break;
        }
        // A finished frame or used-up input with room left in dst means the hunk came out short.
        if (r == 0 || in.pos == in.size) break;
    }
    ZSTD_freeDStream(z);
    return ok;
}

bool known_codec(uint32_t codec) {
    switch (codec) {
        case codec_zlib:
        case codec_lzma:
        case codec_huff:
        case codec_flac:
        case codec_zstd:
        case codec_cdzl:
        case codec_cdlz:
        case codec_cdfl:
        case codec_cdzs:
            return true;
        default:
            return false;
    }
}

bool decompress(uint32_t codec, const uint8_t* src, size_t n, uint8_t* dst, size_t out) {
    switch (codec) {
        case codec_zlib: return inflate_raw(src, n, dst, out);
        case codec_lzma: return lzma_decode(src, n, dst, out);
        case codec_huff: return huff_decode(src, n, dst, out);
        case codec_flac: return flac_decode(src, n, dst, out);
        case codec_zstd: return zstd_decode(src, n, dst, out);
        case codec_cdzl:
        case codec_cdlz:
        case codec_cdfl:
        case codec_cdzs: return cd_decode(codec, src, n, dst, out);
        default: return false;
    }
}

}  // namespace chd
