#pragma once
// Builds small zip files in memory for tests, broken ones included.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zipw {

struct ZipMember {
    std::string name = {};
    std::vector<uint8_t> data = {};
    uint16_t method = 8;  // 8 deflates `data`; any other value stores it under that code
    // For broken files: the payload as written (instead of deflating `data`) and
    // the sizes the directory records.
    std::optional<std::vector<uint8_t>> payload = std::nullopt;
    std::optional<uint32_t> packed_size = std::nullopt;
    std::optional<uint32_t> unpacked_size = std::nullopt;
    std::optional<uint32_t> crc = std::nullopt;  // the CRC-32 recorded instead of data's
};

struct ZipOptions {
    size_t trailing_bytes = 0;        // after the end record (its comment, then more)
    std::optional<uint16_t> entries = std::nullopt;// total the end record claims
    size_t cut_to = SIZE_MAX;         // keep only this many bytes of the file
};

std::vector<uint8_t> make_zip(const std::vector<ZipMember>& members, const ZipOptions& o = {});

// Raw deflate of `data`.
std::vector<uint8_t> deflate_raw(const std::vector<uint8_t>& data);

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> read_file(const std::string& path);

}  // namespace zipw
