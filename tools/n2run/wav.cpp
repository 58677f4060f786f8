// n2run --wav: a canonical RIFF/WAVE file of 16-bit stereo PCM.
#include "tools/n2run/wav.h"

#include <cerrno>
#include <cstring>

#include "base/byte_order.h"

namespace n2run {

namespace {

// Streams 16-bit stereo samples into a WAV file whose sizes are known only at the end. open writes
// a 44-byte header with zero sizes, append adds sample data and counts it in data_bytes_, and
// finish seeks back to rewrite the header from that count, then commits the file. append and
// finish fail unless the file is open.
constexpr uint32_t kRate = 44100;
constexpr uint32_t kHeaderBytes = 44;
// The RIFF size fields are 32-bit: stop before the data would overflow them.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - kHeaderBytes;

void put16(uint8_t* p, uint32_t v) { naomi2::store_le16(p, static_cast<uint16_t>(v)); }
void put32(uint8_t* p, uint32_t v) { naomi2::store_le32(p, v); }

void header(uint8_t* h, uint32_t data_bytes) {
    std::memcpy(h, "RIFF", 4);
    // Counts what follows this field: the 44 header bytes less the first 8, plus the data. 400
    // data bytes give 436.
    put32(h + 4, 36 + data_bytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);            // PCM
    put16(h + 22, 2);            // stereo
    put32(h + 24, kRate);
    put32(h + 28, kRate * 4);    // bytes per second
    put16(h + 32, 4);            // bytes per frame
    put16(h + 34, 16);           // bits per sample
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, data_bytes);
}

}  // namespace

bool WavWriter::open(const std::string& path, std::string& error) {
    path_ = path;
    data_bytes_ = 0;
    uint8_t h[kHeaderBytes];
    header(h, 0);
    return file_.open(path, error) && file_.write(h, sizeof h, error);
}

bool WavWriter::append(std::vector<int16_t>& samples, std::string& error) {
    if (!file_.is_open()) {
        error = "no WAV file is open";
        return false;
    }
    // An odd last sample stays in the caller's vector for the next append: of 5 samples, 4 go out
    // as 8 bytes.
    const size_t count = samples.size() & ~size_t{1};  // whole pairs only
    if (data_bytes_ + 2 * count > kMaxDataBytes) {
        error = path_ + " would exceed the WAV format's 4 GB";
        return false;
    }
    std::vector<uint8_t> bytes(2 * count);
    for (size_t i = 0; i < count; ++i) put16(&bytes[2 * i], static_cast<uint16_t>(samples[i]));
    if (!file_.write(bytes.data(), bytes.size(), error)) return false;
    // Counted and erased only after the write succeeds, so a failed one leaves both as they were.
    data_bytes_ += bytes.size();
    samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(count));
    return true;
}

bool WavWriter::finish(std::string& error) {
    if (!file_.is_open()) {
        error = "no WAV file is open";
        return false;
    }
    uint8_t h[kHeaderBytes];
    // The cast cannot truncate: append keeps data_bytes_ within kMaxDataBytes.
    header(h, static_cast<uint32_t>(data_bytes_));
    if (std::fseek(file_.stream(), 0, SEEK_SET) != 0) {
        error = "cannot write " + path_ + ": " + std::strerror(errno);
        file_.discard();
        return false;
    }
    return file_.write(h, sizeof h, error) && file_.commit(error);
}

}  // namespace n2run
