// FLAC hunks through libFLAC. CHD stores bare frames, so a made-up STREAMINFO
// block (stereo, 44.1 kHz, 16 bits) is fed in front of them.
#include <FLAC/stream_decoder.h>

#include <cstring>

#include "board/chd/codecs.h"

namespace chd {
namespace {

// Decodes FLAC hunks by presenting them to libFLAC as a complete stream in memory. flac_samples
// fills a FlacRun and passes it as the context of the callbacks: read_cb serves the made-up header
// and then the hunk's bytes, write_cb packs decoded blocks into dst, and bad blocks or decoder
// errors set failed. The driving loop runs until done reaches out_samples. src and dst are
// borrowed for the length of the call.
struct FlacRun {
    uint8_t head[42];
    const uint8_t* src;
    size_t n;
    size_t pos = 0;  // in head + src
    uint8_t* dst;
    size_t out_samples;  // per channel
    size_t done = 0;
    bool big_endian;
    bool failed = false;

    size_t total() const { return sizeof head + n; }
};

FLAC__StreamDecoderReadStatus read_cb(const FLAC__StreamDecoder*, FLAC__byte buffer[],
                                      size_t* bytes, void* ctx) {
    auto* r = static_cast<FlacRun*>(ctx);
    size_t want = *bytes, got = 0;
    while (got < want && r->pos < r->total()) {
        buffer[got++] = r->pos < sizeof r->head ? r->head[r->pos] : r->src[r->pos - sizeof r->head];
        ++r->pos;
    }
    *bytes = got;
    return got ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE
               : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
}

// libFLAC needs this to work out the decode position that flac_samples asks for.
FLAC__StreamDecoderTellStatus tell_cb(const FLAC__StreamDecoder*, FLAC__uint64* at, void* ctx) {
    *at = static_cast<FlacRun*>(ctx)->pos;
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__bool eof_cb(const FLAC__StreamDecoder*, void* ctx) {
    auto* r = static_cast<FlacRun*>(ctx);
    return r->pos >= r->total();
}

FLAC__StreamDecoderWriteStatus write_cb(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                        const FLAC__int32* const buffer[], void* ctx) {
    auto* r = static_cast<FlacRun*>(ctx);
    // Only whole blocks are accepted, so one reaching past the end of dst fails the hunk. done
    // never exceeds out_samples, so the subtraction cannot wrap.
    if (frame->header.channels != 2 || frame->header.bits_per_sample != 16 ||
        frame->header.blocksize > r->out_samples - r->done) {
        r->failed = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    uint8_t* p = r->dst + r->done * 4;
    for (unsigned i = 0; i < frame->header.blocksize; ++i) {
        for (int c = 0; c < 2; ++c) {
            uint16_t v = uint16_t(buffer[c][i]);
            if (r->big_endian) {
                *p++ = uint8_t(v >> 8);
                *p++ = uint8_t(v);
            } else {
                *p++ = uint8_t(v);
                *p++ = uint8_t(v >> 8);
            }
        }
    }
    r->done += frame->header.blocksize;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void error_cb(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* ctx) {
    // libFLAC would go on by looking for the next frame, but a hunk with a gap is of no use, so an
    // error ends the run.
    static_cast<FlacRun*>(ctx)->failed = true;
}

void make_streaminfo(uint8_t* h, uint32_t block) {
    std::memset(h, 0, 42);
    std::memcpy(h, "fLaC", 4);
    h[4] = 0x80;  // last metadata block, type STREAMINFO
    h[7] = 34;
    h[8] = uint8_t(block >> 8);
    h[9] = uint8_t(block);
    h[10] = uint8_t(block >> 8);
    h[11] = uint8_t(block);
    // 20 bits of rate, 3 of channels - 1, 5 of bits per sample - 1, 36 of total.
    const uint32_t rate = 44100;
    // 44100 is 0xAC44, so these four bytes become 0A C4 42 F0. The total sample count stays zero,
    // which FLAC reads as unknown.
    h[18] = uint8_t(rate >> 12);
    h[19] = uint8_t(rate >> 4);
    h[20] = uint8_t((rate & 0xF) << 4 | (2 - 1) << 1 | (16 - 1) >> 4);
    h[21] = uint8_t(((16 - 1) & 0xF) << 4);
}

}  // namespace

bool flac_samples(const uint8_t* src, size_t n, uint8_t* dst, size_t out, bool big_endian,
                  uint32_t block_size, size_t* used) {
    if (out % 4 || block_size == 0 || block_size > 65535) return false;
    FlacRun r{};
    make_streaminfo(r.head, block_size);
    r.src = src;
    r.n = n;
    r.dst = dst;
    r.out_samples = out / 4;
    r.big_endian = big_endian;
    FLAC__StreamDecoder* d = FLAC__stream_decoder_new();
    if (!d) return false;
    bool ok = false;
    if (FLAC__stream_decoder_init_stream(d, read_cb, nullptr, tell_cb, nullptr, eof_cb, write_cb,
                                         nullptr, error_cb, &r) ==
        FLAC__STREAM_DECODER_INIT_STATUS_OK) {
        while (!r.failed && r.done < r.out_samples) {
            if (!FLAC__stream_decoder_process_single(d)) break;
            FLAC__StreamDecoderState st = FLAC__stream_decoder_get_state(d);
            // process_single also succeeds at the end of the stream, so without this test a short
            // hunk would loop forever.
            if (st == FLAC__STREAM_DECODER_END_OF_STREAM || st == FLAC__STREAM_DECODER_ABORTED)
                break;
        }
        ok = !r.failed && r.done == r.out_samples;
        if (ok && used) {
            FLAC__uint64 pos = 0;
            // The position counts the made-up header, which has to come off: position 1042 means
            // 1000 bytes of src were used. It must be asked for before the decoder is deleted.
            ok = FLAC__stream_decoder_get_decode_position(d, &pos) && pos >= sizeof r.head &&
                 pos - sizeof r.head <= n;
            if (ok) *used = size_t(pos - sizeof r.head);
        }
    }
    FLAC__stream_decoder_delete(d);
    return ok;
}

bool flac_decode(const uint8_t* src, size_t n, uint8_t* dst, size_t out) {
    if (n < 1 || (src[0] != 'L' && src[0] != 'B')) return false;
    // For out = 16384 that is 4096 samples, halved once to 2048. An empty hunk gives 0, which
    // flac_samples refuses.
    uint32_t block = uint32_t(out / 4);
    while (block > 2048) block /= 2;
    return flac_samples(src + 1, n - 1, dst, out, src[0] == 'B', block, nullptr);
}

}  // namespace chd
