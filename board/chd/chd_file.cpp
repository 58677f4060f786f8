// Opening a CHD version 5 file, its metadata chain and hunk reads.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "board/chd/chd.h"
#include "board/chd/chd_internal.h"
#include "board/chd/codecs.h"

namespace chd {

// Everything an open file needs between calls. It owns the descriptor, so every early return in
// open() and the reset in close() release it through the destructor. read_hunk() reuses `packed`
// and the one-hunk cache, so reading a hunk changes this state even though the file is read-only.
struct File::State {
    int fd = -1;
    uint64_t size = 0;
    Header h;
    std::vector<MapEntry> map;
    std::vector<uint8_t> packed;  // compressed bytes of the hunk being read
    // The last hunk expanded: copies of one hunk (the zero padding of a disc)
    // are common, and each would otherwise be decompressed again.
    int64_t last_hunk = -1;
    std::vector<uint8_t> last_data;

    ~State() {
        if (fd >= 0) ::close(fd);
    }

    // Fills all `n` bytes or returns false; a partial read is never reported as success. The range
    // test subtracts rather than adding `at + n`, which could wrap with a 64-bit offset taken from
    // the file.
    bool read_at(uint64_t at, void* dst, size_t n) const {
        if (at > size || n > size - at) return false;
        auto* p = static_cast<uint8_t*>(dst);
        while (n) {
            ssize_t r = ::pread(fd, p, n, off_t(at));
            if (r < 0 && errno == EINTR) continue;
            // Zero means the data ended before the size recorded at opening; without leaving here
            // the loop would never finish.
            if (r <= 0) return false;
            p += r;
            at += uint64_t(r);
            n -= size_t(r);
        }
        return true;
    }
};

namespace {

constexpr char magic[8] = {'M', 'C', 'o', 'm', 'p', 'r', 'H', 'D'};
constexpr uint32_t v5_header_bytes = 124;
// A copy of a copy of ... is followed at most this far before it counts as a loop.
constexpr int max_copy_depth = 64;

// Reads the first 16 bytes alone, because they are enough to identify the format and version. A
// short file of an older version thus gets the version error, not a truncation error. load_map()
// relies on the limits checked here.
Error parse_header(File::State& s) {
    uint8_t b[v5_header_bytes] = {};
    if (s.size < 16 || !s.read_at(0, b, 16)) return Error::not_a_chd;
    if (std::memcmp(b, magic, sizeof magic) != 0) return Error::not_a_chd;
    Header& h = s.h;
    h.length = uint32_t(get_be(b + 8, 4));
    h.version = uint32_t(get_be(b + 12, 4));
    if (h.version >= 1 && h.version <= 4) return Error::old_version;
    if (h.version != 5) return Error::unsupported_version;
    if (h.length != v5_header_bytes) return Error::invalid_header;
    if (!s.read_at(0, b, v5_header_bytes)) return Error::truncated;
    for (int i = 0; i < 4; ++i) h.compressors[i] = uint32_t(get_be(b + 16 + 4 * i, 4));
    h.logical_bytes = get_be(b + 32, 8);
    h.map_offset = get_be(b + 40, 8);
    h.meta_offset = get_be(b + 48, 8);
    h.hunk_bytes = uint32_t(get_be(b + 56, 4));
    h.unit_bytes = uint32_t(get_be(b + 60, 4));
    std::memcpy(h.raw_sha1, b + 64, 20);
    std::memcpy(h.sha1, b + 84, 20);
    std::memcpy(h.parent_sha1, b + 104, 20);

    // Any nonzero byte in the parent hash marks an image that stores only differences from another
    // one.
    bool parent = false;
    for (uint8_t c : h.parent_sha1) parent |= c != 0;
    if (parent) return Error::requires_parent;
    if (h.hunk_bytes == 0 || h.hunk_bytes > max_hunk_bytes || h.unit_bytes == 0 ||
        h.unit_bytes > h.hunk_bytes)
        return Error::invalid_header;
    // Rounds up without adding to logical_bytes first, which could overflow: 50000 bytes in hunks
    // of 19584 give 2 full hunks plus 1 partial, so 3. The limit is tested before the count is
    // narrowed to 32 bits.
    uint64_t hunks = h.logical_bytes / h.hunk_bytes + (h.logical_bytes % h.hunk_bytes != 0);
    if (hunks > max_hunks) return Error::invalid_header;
    h.hunk_count = uint32_t(hunks);
    // A zero code is an empty slot. An unknown code is refused at opening even if no hunk uses
    // that slot.
    for (int i = 0; i < 4; ++i)
        if (h.compressors[i] != 0 && !known_codec(h.compressors[i])) return Error::unsupported_codec;
    // Offset 0 means there is no metadata; otherwise at least one 16-byte entry header must fit.
    if (h.meta_offset != 0 && (h.meta_offset > s.size || s.size - h.meta_offset < 16))
        return Error::truncated;
    return Error::none;
}

// Builds one MapEntry per hunk. An empty first compressor slot selects the plain table; otherwise
// the packed map is decoded. Must run after parse_header(), whose hunk count, hunk size and map
// offset it uses.
Error load_map(File::State& s) {
    const Header& h = s.h;
    if (h.compressors[0] == 0) {
        // Uncompressed: one 32-bit hunk number per hunk, 0 for nothing stored.
        uint64_t bytes = uint64_t(h.hunk_count) * 4;
        if (h.map_offset > s.size || bytes > s.size - h.map_offset) return Error::truncated;
        std::vector<uint8_t> raw(static_cast<size_t>(bytes));
        if (!s.read_at(h.map_offset, raw.data(), raw.size())) return Error::read_error;
        s.map.assign(h.hunk_count, MapEntry{});
        for (uint32_t i = 0; i < h.hunk_count; ++i) {
            uint64_t v = get_be(&raw[size_t(i) * 4], 4);
            MapEntry& e = s.map[i];
            if (v == 0) continue;
            e.kind = kind_stored;
            e.length = h.hunk_bytes;
            // The table counts in whole hunks: value 3 with 4096-byte hunks means file offset
            // 12288. `v` is 64 bits wide so the product isn't cut to 32. The offset isn't compared
            // with the file size here; read_at() does that when the hunk is read.
            e.offset = v * h.hunk_bytes;
        }
        return Error::none;
    }
    if (h.map_offset > s.size || s.size - h.map_offset < 16) return Error::truncated;
    uint8_t mh[16];
    if (!s.read_at(h.map_offset, mh, sizeof mh)) return Error::read_error;
    uint64_t map_bytes = get_be(mh, 4);
    // The subtraction can't wrap, since at least 16 bytes were found after map_offset above.
    if (map_bytes > s.size - h.map_offset - 16) return Error::truncated;
    std::vector<uint8_t> raw(static_cast<size_t>(16 + map_bytes));
    if (!s.read_at(h.map_offset, raw.data(), raw.size())) return Error::read_error;
    Error e = decode_compressed_map(raw.data(), raw.size(), h, s.map);
    if (e != Error::none) return e;
    // Kinds up to kind_codec3 serve as indexes into `compressors`, so each must name a filled slot
    // before read_hunk() passes that code to decompress().
    for (const MapEntry& m : s.map) {
        if (m.kind <= kind_codec3 && h.compressors[m.kind] == 0) return Error::unsupported_codec;
        if (m.kind == kind_parent) return Error::requires_parent;
    }
    return Error::none;
}

}  // namespace

const char* error_string(Error e) {
    switch (e) {
        case Error::none: return "no error";
        case Error::file_not_found: return "file not found";
        case Error::cannot_open: return "file cannot be opened for reading";
        case Error::not_regular: return "is not a regular file";
        case Error::read_error: return "read error";
        case Error::not_a_chd: return "not a CHD file";
        case Error::old_version:
            return "CHD versions 1 to 4 are not supported (only version 5 is read)";
        case Error::unsupported_version: return "unsupported CHD version";
        case Error::invalid_header: return "invalid CHD header";
        case Error::requires_parent: return "CHD needs a parent image, which is not supported";
        case Error::truncated: return "file is truncated (map or metadata lies beyond its end)";
        case Error::invalid_map: return "invalid hunk map";
        case Error::map_crc: return "hunk map CRC-16 mismatch";
        case Error::unsupported_codec: return "unsupported compression codec";
        case Error::invalid_metadata: return "invalid metadata";
        case Error::metadata_not_found: return "metadata not found";
        case Error::hunk_out_of_range: return "hunk number out of range";
        case Error::decompression_error: return "decompression error";
        case Error::hunk_crc: return "hunk CRC-16 mismatch";
    }
    // Reached only by a value outside the enumeration, such as a cast integer.
    return "unknown error";
}

// Takes the highest byte first, the reverse of make_tag(): 0x43484744 gives "CHGD". Bytes outside
// printable ASCII become '?', so the text can go into a message.
std::string tag_text(uint32_t tag) {
    if (tag == 0) return "none";
    std::string s;
    for (int i = 3; i >= 0; --i) {
        char c = char(tag >> (8 * i));
        s += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return s;
}

File::File(std::unique_ptr<State> s) : s_(std::move(s)) {}
File::~File() = default;

// `out` is set only once header and map have both been accepted; after any error it is null.
Error File::open(const std::string& path, std::unique_ptr<File>& out) {
    out.reset();
    auto s = std::make_unique<State>();
    // Non-blocking until fstat shows a regular file: opening a FIFO with no
    // writer would otherwise wait for ever.
    s->fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (s->fd < 0) return errno == ENOENT ? Error::file_not_found : Error::cannot_open;
    struct stat st {};
    if (::fstat(s->fd, &st) != 0) return Error::read_error;
    if (!S_ISREG(st.st_mode)) return Error::not_regular;
    const int flags = ::fcntl(s->fd, F_GETFL);
    // Hunk and metadata reads then work on an ordinary blocking descriptor.
    if (flags < 0 || ::fcntl(s->fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return Error::cannot_open;
    s->size = uint64_t(st.st_size);
    Error e = parse_header(*s);
    if (e == Error::none) e = load_map(*s);
    if (e != Error::none) return e;
    s->packed.reserve(s->h.hunk_bytes);
    // The constructor is private, so std::make_unique can't be used here.
    out.reset(new File(std::move(s)));
    return Error::none;
}

const Header& File::header() const { return s_->h; }

// Walks the linked entries from meta_offset, each giving the file offset of the next, until one of
// 0. Only matching entries use up `index`: with tags A, B, A, asking for A at index 1 skips B and
// returns the third entry.
Error File::metadata(uint32_t tag, uint32_t index, Metadata& out) const {
    if (!s_) return Error::metadata_not_found;
    const State& s = *s_;
    uint64_t at = s.h.meta_offset;
    // Every entry takes 16 bytes or more, so a chain longer than this loops.
    uint64_t steps = s.size / 16 + 1;
    while (at != 0) {
        if (steps-- == 0) return Error::invalid_metadata;
        uint8_t eh[16];
        if (at > s.size || s.size - at < 16 || !s.read_at(at, eh, 16)) return Error::invalid_metadata;
        uint32_t t = uint32_t(get_be(eh, 4));
        // The length has 24 bits; the byte before it holds the flags.
        uint32_t len = uint32_t(get_be(eh + 5, 3));
        uint64_t next = get_be(eh + 8, 8);
        if (tag == any_tag || t == tag) {
            if (index == 0) {
                if (s.size - at - 16 < len) return Error::invalid_metadata;
                out.tag = t;
                out.flags = eh[4];
                out.data.resize(len);
                if (len && !s.read_at(at + 16, out.data.data(), len)) return Error::read_error;
                return Error::none;
            }
            --index;
        }
        at = next;
    }
    return Error::metadata_not_found;
}

// Follows copies to the hunk that holds the data, expands it and checks its CRC. On an error
// `dest` may already be partly overwritten.
Error File::read_hunk(uint32_t hunk, uint8_t* dest) {
    if (!s_) return Error::hunk_out_of_range;
    State& s = *s_;
    const Header& h = s.h;
    for (int depth = 0; depth < max_copy_depth; ++depth) {
        if (hunk >= h.hunk_count) return Error::hunk_out_of_range;
        const MapEntry& e = s.map[hunk];
        switch (e.kind) {
            case kind_zero:
                std::memset(dest, 0, h.hunk_bytes);
                return Error::none;
            case kind_self:
                // Here `offset` is a hunk number, tested at its full 64 bits before narrowing so
                // that a large value can't turn into a valid one.
                if (e.offset >= h.hunk_count) return Error::invalid_map;
                hunk = uint32_t(e.offset);
                // Continues the depth loop with the new hunk number, whereas `break` below only
                // leaves the switch, towards the CRC check.
                continue;
            case kind_parent:
                return Error::requires_parent;
            case kind_stored:
                if (!s.read_at(e.offset, dest, h.hunk_bytes)) return Error::read_error;
                break;
            default: {
                // `hunk` is the number after following copies, so several copies of one hunk all
                // hit the cache. The initial -1 equals no 32-bit hunk number.
                if (s.last_hunk == int64_t(hunk)) {
                    std::memcpy(dest, s.last_data.data(), h.hunk_bytes);
                    return Error::none;
                }
                s.packed.resize(e.length);
                if (!s.read_at(e.offset, s.packed.data(), e.length)) return Error::read_error;
                if (!decompress(h.compressors[e.kind], s.packed.data(), e.length, dest,
                                h.hunk_bytes))
                    return Error::decompression_error;
                break;
            }
        }
        // Uncompressed maps carry no CRCs.
        if (h.compressors[0] != 0 && crc16(dest, h.hunk_bytes) != e.crc) return Error::hunk_crc;
        // Only decompressed hunks that passed the CRC are kept; a stored hunk costs just one read.
        if (e.kind <= kind_codec3) {
            s.last_data.assign(dest, dest + h.hunk_bytes);
            s.last_hunk = hunk;
        }
        return Error::none;
    }
    return Error::invalid_map;
}

// Frees the map and buffers and closes the descriptor. Afterwards metadata() reports
// metadata_not_found and read_hunk() hunk_out_of_range.
void File::close() { s_.reset(); }

}  // namespace chd
