#pragma once
// Reader of CHD version 5 disc and data images: read-only, without a parent.
// Older versions are refused. Every failure is an Error with a fixed text.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace chd {

enum class Error : int {
    none = 0,
    file_not_found,
    cannot_open,
    not_regular,  // a FIFO, device or folder: never read
    read_error,
    not_a_chd,
    old_version,
    unsupported_version,
    invalid_header,
    requires_parent,
    truncated,
    invalid_map,
    map_crc,
    unsupported_codec,
    invalid_metadata,
    metadata_not_found,
    hunk_out_of_range,
    decompression_error,
    hunk_crc,
};

const char* error_string(Error e);

constexpr uint32_t make_tag(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 |
           uint32_t(uint8_t(d));
}

// Metadata tags a disc reader asks for; 0 matches any tag.
constexpr uint32_t any_tag = 0;
constexpr uint32_t gdrom_track_tag = make_tag('C', 'H', 'G', 'D');
constexpr uint32_t cd_track_tag = make_tag('C', 'H', 'T', '2');

// Codec codes as stored in the header.
constexpr uint32_t codec_zlib = make_tag('z', 'l', 'i', 'b');
constexpr uint32_t codec_lzma = make_tag('l', 'z', 'm', 'a');
constexpr uint32_t codec_huff = make_tag('h', 'u', 'f', 'f');
constexpr uint32_t codec_flac = make_tag('f', 'l', 'a', 'c');
constexpr uint32_t codec_zstd = make_tag('z', 's', 't', 'd');
constexpr uint32_t codec_cdzl = make_tag('c', 'd', 'z', 'l');
constexpr uint32_t codec_cdlz = make_tag('c', 'd', 'l', 'z');
constexpr uint32_t codec_cdfl = make_tag('c', 'd', 'f', 'l');
constexpr uint32_t codec_cdzs = make_tag('c', 'd', 'z', 's');

// The four characters of a tag or codec code ("none" for 0).
std::string tag_text(uint32_t tag);

struct Header {
    uint32_t length = 0;
    uint32_t version = 0;
    uint32_t compressors[4] = {};
    uint64_t logical_bytes = 0;
    uint64_t map_offset = 0;
    uint64_t meta_offset = 0;
    uint32_t hunk_bytes = 0;
    uint32_t unit_bytes = 0;
    uint32_t hunk_count = 0;
    uint8_t raw_sha1[20] = {};
    uint8_t sha1[20] = {};
    uint8_t parent_sha1[20] = {};
};

struct Metadata {
    uint32_t tag = 0;
    uint8_t flags = 0;
    std::vector<uint8_t> data;
};

class File {
public:
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // Opens a CHD for reading. Images that need a parent are refused.
    static Error open(const std::string& path, std::unique_ptr<File>& out);

    const Header& header() const;

    // The index-th entry (counting from 0) whose tag is `tag` (any_tag: every entry).
    Error metadata(uint32_t tag, uint32_t index, Metadata& out) const;

    // Expands one hunk into `dest`, which holds header().hunk_bytes bytes.
    Error read_hunk(uint32_t hunk, uint8_t* dest);

    void close();

    struct State;

private:
    explicit File(std::unique_ptr<State> s);
    std::unique_ptr<State> s_;
};

}  // namespace chd
