// Reading and writing captured TA frames (layout in ta_frame_file.h).
#include "board/ta/ta_frame_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "base/byte_order.h"
#include "base/regular_file.h"
#include "base/safe_file.h"

#include <zstd.h>

namespace naomi2 {

namespace {

// Turns a Ta::Frame, with or without a video memory image, into one flat block of bytes and back,
// and moves such blocks to and from disk. Both encoders go through encode, which lays down the
// magic and three length-prefixed blocks; the one with video memory then fills the tail it
// reserved. The decoder walks the bytes with Reader and stores into the frame only after its
// checks have passed.
constexpr char kMagic[8] = {'Q', 'V', 'T', 'A', 'F', 'R', 'M', '1'};
constexpr char kMagicVram[8] = {'Q', 'V', 'T', 'A', 'F', 'R', 'M', '2'};
// Fast: a frame's video memory is mostly repeats and zeros.
constexpr int kZstdLevel = 1;
// Far more than a field's lists and a compressed video memory can fill (the
// TA's FIFO traffic for a frame is a few megabytes): a file beyond it is not
// a frame.
constexpr uint64_t kMaxFrameFileBytes = 256u << 20;

uint8_t* put32(uint8_t* p, uint32_t v) {
    store_le32(p, v);
    return p + 4;
}

uint8_t* put_bytes(uint8_t* p, const uint8_t* bytes, size_t n) {
    // The test keeps memcpy from getting the null pointer an empty vector may return, which is
    // undefined even for zero bytes.
    if (n) std::memcpy(p, bytes, n);
    return p + n;
}

// Bounded cursor over the input: left counts the bytes still readable at p, and a read that does
// not fit fails without moving either.
struct Reader {
    const uint8_t* p;
    size_t left;
    bool u32(uint32_t& v) {
        if (left < 4) return false;
        v = load_le32(p);
        p += 4;
        left -= 4;
        return true;
    }
    bool block(uint32_t n, const uint8_t*& out) {
        if (left < n) return false;
        out = p;
        p += n;
        left -= n;
        return true;
    }
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

namespace {

std::vector<uint8_t> encode(const char* magic, const Ta::Frame& frame, size_t tail) {
    // 8 bytes of magic plus three 4-byte lengths: 0x8000 register bytes, 64 FIFO bytes and no
    // geometry make 8 + 12 + 32768 + 64 = 32852 bytes before the tail, which stays zeroed for the
    // caller to fill.
    std::vector<uint8_t> out(8 + 12 + frame.regs.size() + frame.fifo.size() + frame.geometry.size() + tail);
    uint8_t* p = put_bytes(out.data(), reinterpret_cast<const uint8_t*>(magic), 8);
    p = put32(p, uint32_t(frame.regs.size()));
    p = put_bytes(p, frame.regs.data(), frame.regs.size());
    p = put32(p, uint32_t(frame.fifo.size()));
    p = put_bytes(p, frame.fifo.data(), frame.fifo.size());
    p = put32(p, uint32_t(frame.geometry.size()));
    put_bytes(p, frame.geometry.data(), frame.geometry.size());
    return out;
}

}  // namespace

std::vector<uint8_t> encode_ta_frame(const Ta::Frame& frame) { return encode(kMagic, frame, 0); }

std::vector<uint8_t> encode_ta_frame(const Ta::Frame& frame, const uint8_t* vram, size_t vram_size) {
    std::vector<uint8_t> padded;
    // The compressor below reads kTaFrameVramBytes whatever vram_size says, so a shorter image
    // must first be copied into a zero-filled one; a longer one is cut.
    if (vram_size != kTaFrameVramBytes) {
        padded.assign(kTaFrameVramBytes, 0);
        if (vram && vram_size) std::memcpy(padded.data(), vram, std::min(vram_size, kTaFrameVramBytes));
        vram = padded.data();
    }
    size_t bound = ZSTD_compressBound(kTaFrameVramBytes);
    std::vector<uint8_t> out = encode(kMagicVram, frame, 4 + bound);
    size_t head = out.size() - 4 - bound;
    size_t n = ZSTD_compress(out.data() + head + 4, bound, vram, kTaFrameVramBytes, kZstdLevel);
    if (ZSTD_isError(n)) n = 0;  // cannot happen with a bound-sized buffer
    put32(out.data() + head, uint32_t(n));
    // Gives back the unused part of the worst-case bound; the decoder refuses bytes after the last
    // block.
    out.resize(head + 4 + n);
    return out;
}

bool decode_ta_frame(const uint8_t* data, size_t size, Ta::Frame& frame, std::vector<uint8_t>* vram) {
    if (size < 8) return false;
    bool with_vram = std::memcmp(data, kMagicVram, 8) == 0;
    if (!with_vram && std::memcmp(data, kMagic, 8) != 0) return false;
    Reader r{data + 8, size - 8};
    uint32_t n_regs, n_fifo, n_geometry, n_vram = 0;
    const uint8_t *regs, *fifo, *geometry, *packed = nullptr;
    // The register length must match exactly, because the copy at the end goes into a block that
    // is not resized.
    if (!r.u32(n_regs) || n_regs != frame.regs.size() || !r.block(n_regs, regs)) return false;
    if (!r.u32(n_fifo) || !r.block(n_fifo, fifo)) return false;
    if (!r.u32(n_geometry) || !r.block(n_geometry, geometry)) return false;
    if (with_vram && (!r.u32(n_vram) || !r.block(n_vram, packed))) return false;
    if (r.left != 0) return false;
    if (with_vram && vram) {
        // Exactly 16 MiB, whatever the zstd frame claims about its size.
        std::vector<uint8_t> image(kTaFrameVramBytes);
        // Unpacks into a local image, so a damaged one leaves the caller's vram as it was. Without
        // vram the packed block is only stepped over.
        size_t n = ZSTD_decompress(image.data(), image.size(), packed, n_vram);
        if (ZSTD_isError(n) || n != kTaFrameVramBytes) return false;
        vram->swap(image);
    } else if (vram) {
        vram->clear();
    }
    std::memcpy(frame.regs.data(), regs, n_regs);
    frame.fifo.assign(fifo, fifo + n_fifo);
    frame.geometry.assign(geometry, geometry + n_geometry);
    return true;
}

std::string ta_frame_file_name(const std::string& dir, uint32_t index) {
    char name[32];
    // Six digits is a minimum: 1 gives frame-000001.qvta, 1000000 simply grows to seven, and the
    // ten digits of the largest index still fit the 32 bytes.
    std::snprintf(name, sizeof name, "frame-%06u.qvta", index);
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool write_ta_frame_file(const std::string& path, const Ta::Frame& frame, std::string& error) {
    std::vector<uint8_t> bytes = encode_ta_frame(frame);
    return replace_file(path, bytes.data(), bytes.size(), error);
}

bool write_ta_frame_file(const std::string& path, const Ta::Frame& frame, const uint8_t* vram, size_t vram_size,
                         std::string& error) {
    std::vector<uint8_t> bytes = encode_ta_frame(frame, vram, vram_size);
    return replace_file(path, bytes.data(), bytes.size(), error);
}

bool read_ta_frame_file(const std::string& path, Ta::Frame& frame, std::string& error, std::vector<uint8_t>* vram) {
    uint64_t size = 0;
    std::unique_ptr<std::FILE, FileCloser> f(open_regular_file(path, error, &size));
    if (!f) return false;
    if (size > kMaxFrameFileBytes) {
        error = path + " is too large for a TA frame file";
        return false;
    }
    // The size fstat gave bounds the read; the lengths inside are checked
    // against it by the decoder. One byte more tells a file that grew.
    std::vector<uint8_t> bytes(static_cast<size_t>(size) + 1);
    // For a size of 100 this asks for 101 bytes and must get exactly 100; a file that shrank
    // returns fewer, one that grew 101.
    const size_t n = std::fread(bytes.data(), 1, bytes.size(), f.get());
    if (std::ferror(f.get()) || n != size) {
        error = "cannot read " + path;
        return false;
    }
    bytes.pop_back();
    if (!decode_ta_frame(bytes.data(), bytes.size(), frame, vram)) {
        error = path + " is not a TA frame file";
        return false;
    }
    return true;
}

bool TaFrameDumper::install(Ta& ta, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    // Catches a path that exists but is no folder; the last !ec keeps an error of is_directory
    // itself from being overwritten.
    if (!ec && !std::filesystem::is_directory(dir_, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) {
        error = "cannot create the folder " + dir_ + ": " + ec.message();
        return false;
    }
    ta.capture = 1;
    ta.frame_sink = [this, &ta](const Ta::Frame& frame) {
        // After a failed write nothing more is written: the run is stopping.
        if (!error_.empty()) return;
        // The number moves on only after a successful write, so the files run without gaps. A unit
        // with no texture RAM passes size 0, which the encoder turns into an all-zero image.
        if (write_ta_frame_file(ta_frame_file_name(dir_, written_ + 1), frame, ta.texture_ram,
                                ta.texture_ram ? ta.texture_ram_size : 0, error_))
            ++written_;
    };
    return true;
}

}  // namespace naomi2
