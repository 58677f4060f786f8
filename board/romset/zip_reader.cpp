// The program's own zip reader: stored and deflated members only. The last zip
// read is kept in memory, because a load reads many members of one zip in a row.
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <mutex>

#include "base/byte_order.h"
#include "base/regular_file.h"
#include "board/romset/romset.h"

namespace {

std::mutex zip_mutex;
std::string cached_path;
std::vector<uint8_t> cached_bytes;

constexpr uint32_t end_signature = 0x06054B50;
constexpr uint32_t central_signature = 0x02014B50;
constexpr size_t end_record_bytes = 22;
constexpr size_t max_comment_bytes = 65536;
constexpr size_t central_entry_bytes = 46;
constexpr size_t local_header_bytes = 30;
// Deflate cannot expand a byte into more than 1032 (a 258-byte match in two
// bits); a member claiming more is refused before anything is allocated.
constexpr uint64_t max_deflate_ratio = 1032;
// The largest set zip is a few hundred megabytes; a file far beyond that is
// not read into memory whole.
constexpr uint64_t max_zip_bytes = 1ull << 30;

// Loads zip_path into the cache unless it is already there; "" or a message.
std::string load_zip(const std::string& zip_path) {
    if (!cached_path.empty() && zip_path == cached_path) return {};
    cached_path.clear();
    cached_bytes.clear();
    cached_bytes.shrink_to_fit();
    std::string error;
    uint64_t size = 0;
    std::FILE* f = open_regular_file(zip_path, error, &size);
    if (!f) return error.find(" is not a regular file") != std::string::npos ? error : "can't open " + zip_path;
    if (size > max_zip_bytes) {
        std::fclose(f);
        return "can't read " + zip_path;
    }
    // Read up to the size fstat gave and one byte more, so a file that grows
    // meanwhile is refused rather than read without end.
    std::vector<uint8_t> bytes(static_cast<size_t>(size) + 1);
    size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    if (got != size) return "can't read " + zip_path;
    bytes.pop_back();
    cached_bytes = std::move(bytes);
    cached_path = zip_path;
    return {};
}

// Inflates into `out` (sized to what the caller wants plus one byte); the
// number of bytes produced, or -1 when the data is no whole deflate stream
// that ends within `out`.
int64_t inflate_member(const uint8_t* src, size_t n, std::vector<uint8_t>& out) {
    if (n > UINT_MAX || out.size() > UINT_MAX) return -1;
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return -1;
    z.next_in = const_cast<Bytef*>(src);
    z.avail_in = uInt(n);
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    int r = inflate(&z, Z_FINISH);
    const int64_t produced = r == Z_STREAM_END ? int64_t(z.total_out) : -1;
    inflateEnd(&z);
    return produced;
}

}  // namespace

ZipStatus read_zip_member(std::vector<uint8_t>& out, const std::string& zip_path, const std::string& member,
                          size_t expected, std::string& error, uint64_t* recorded_size) {
    std::lock_guard<std::mutex> lock(zip_mutex);
    out.clear();
    std::string fail = load_zip(zip_path);
    if (!fail.empty()) {
        error = fail;
        return ZipStatus::failed;
    }
    const std::vector<uint8_t>& z = cached_bytes;
    const size_t size = z.size();

    size_t end = SIZE_MAX;
    if (size >= end_record_bytes) {
        size_t top = size - end_record_bytes;
        size_t bottom = top > max_comment_bytes ? top - max_comment_bytes : 0;
        for (size_t at = top + 1; at-- > bottom;) {
            if (naomi2::load_le32(&z[at]) == end_signature) {
                end = at;
                break;
            }
        }
    }
    if (end == SIZE_MAX) {
        error = zip_path + " is not a zip";
        return ZipStatus::failed;
    }

    const uint32_t entries = naomi2::load_le16(&z[end + 10]);
    uint64_t at = naomi2::load_le32(&z[end + 16]);
    bool found = false;
    uint32_t method = 0, crc = 0;
    uint64_t packed = 0, unpacked = 0, local = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        if (at + central_entry_bytes > size) break;
        const uint8_t* e = &z[size_t(at)];
        if (naomi2::load_le32(e) != central_signature) break;
        uint32_t name_len = naomi2::load_le16(e + 28);
        if (at + central_entry_bytes + name_len > size) break;
        if (name_len == member.size() &&
            std::equal(member.begin(), member.end(), e + central_entry_bytes)) {
            method = naomi2::load_le16(e + 10);
            crc = naomi2::load_le32(e + 16);
            packed = naomi2::load_le32(e + 20);
            unpacked = naomi2::load_le32(e + 24);
            local = naomi2::load_le32(e + 42);
            found = true;
            break;
        }
        at += central_entry_bytes + name_len + naomi2::load_le16(e + 30) + naomi2::load_le16(e + 32);
    }
    if (!found) {
        error = member + " not found in " + zip_path;
        return ZipStatus::failed;
    }
    if (recorded_size) *recorded_size = unpacked;
    // The caller knows the size: a member recording another is refused
    // before anything is read, whatever it claims.
    if (unpacked != expected) {
        error = member + " has the wrong size: " + std::to_string(unpacked) + " bytes, expected " +
                std::to_string(expected);
        return ZipStatus::wrong_size;
    }

    if (local + local_header_bytes > size) {
        error = member + ": truncated";
        return ZipStatus::failed;
    }
    const uint64_t data = local + local_header_bytes + naomi2::load_le16(&z[size_t(local) + 26]) +
                          naomi2::load_le16(&z[size_t(local) + 28]);
    if (data > size || packed > size - data) {
        error = member + ": truncated";
        return ZipStatus::failed;
    }
    const uint8_t* src = z.data() + data;

    std::vector<uint8_t> bytes;
    if (method == 8) {
        if (unpacked > packed * max_deflate_ratio + 258) {
            error = member + ": bad deflate data";
            return ZipStatus::failed;
        }
        // One byte past the expected size tells a stream that runs on.
        bytes.assign(expected + 1, 0);
        if (inflate_member(src, size_t(packed), bytes) != int64_t(expected)) {
            error = member + ": bad deflate data";
            return ZipStatus::failed;
        }
        bytes.pop_back();
    } else if (method == 0) {
        // Both recorded sizes must agree, or the copy length is a guess.
        if (packed != unpacked) {
            error = member + ": truncated";
            return ZipStatus::failed;
        }
        bytes.assign(src, src + packed);
    } else {
        error = member + ": unknown compression";
        return ZipStatus::failed;
    }
    if (uint32_t(crc32(0, bytes.data(), uInt(bytes.size()))) != crc) {
        error = member + ": crc mismatch";
        return ZipStatus::failed;
    }
    out = std::move(bytes);
    return ZipStatus::ok;
}
