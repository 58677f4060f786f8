// Zip files for tests: local headers, data, central directory, end record.
#include "tests/support/zip_writer.h"

#include <zlib.h>

#include <cstdio>

namespace zipw {
namespace {

// Low byte first, as zip fields are stored; bits above 15 are dropped.
void put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
    put16(v, x & 0xFFFF);
    put16(v, x >> 16);
}

}  // namespace

std::vector<uint8_t> deflate_raw(const std::vector<uint8_t>& data) {
    z_stream z{};
    // Negative window bits ask zlib for a bare deflate stream without its header and checksum,
    // which is what zip method 8 holds.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound leaves room for the whole result, so the single Z_FINISH call below can
    // complete.
    std::vector<uint8_t> out(deflateBound(&z, uLong(data.size())) + 16);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Local headers and payloads go to f while the matching central records gather in dir, which is
// appended after the last member. The optional fields of ZipMember and ZipOptions replace only the
// stated values, so a test can make headers disagree with the data.
std::vector<uint8_t> make_zip(const std::vector<ZipMember>& members, const ZipOptions& o) {
    std::vector<uint8_t> f, dir;
    for (const ZipMember& m : members) {
        // A given payload is stored as it is; otherwise method 8 deflates the data and other
        // methods store it unchanged.
        std::vector<uint8_t> payload =
            m.payload ? *m.payload : m.method == 8 ? deflate_raw(m.data) : m.data;
        // Taken over the uncompressed data, even when a payload is given.
        uint32_t crc = m.crc.value_or(uint32_t(crc32(0, m.data.data(), uInt(m.data.size()))));
        uint32_t packed = m.packed_size.value_or(uint32_t(payload.size()));
        uint32_t unpacked = m.unpacked_size.value_or(uint32_t(m.data.size()));
        // Must be read before the header is appended, since the central record points to the
        // header's start.
        uint32_t local = uint32_t(f.size());

        put32(f, 0x04034B50);
        put16(f, 20);
        put16(f, 0);
        put16(f, m.method);
        put32(f, 0);  // time and date
        put32(f, crc);
        put32(f, packed);
        put32(f, unpacked);
        put16(f, uint32_t(m.name.size()));
        put16(f, 0);
        f.insert(f.end(), m.name.begin(), m.name.end());
        f.insert(f.end(), payload.begin(), payload.end());

        put32(dir, 0x02014B50);
        put16(dir, 20);
        put16(dir, 20);
        put16(dir, 0);
        put16(dir, m.method);
        put32(dir, 0);
        put32(dir, crc);
        put32(dir, packed);
        put32(dir, unpacked);
        put16(dir, uint32_t(m.name.size()));
        put16(dir, 0);
        put16(dir, 0);
        put16(dir, 0);
        put16(dir, 0);
        put32(dir, 0);
        put32(dir, local);
        dir.insert(dir.end(), m.name.begin(), m.name.end());
    }
    // Likewise the directory's offset is f's size before dir goes in.
    uint32_t dir_at = uint32_t(f.size());
    f.insert(f.end(), dir.begin(), dir.end());
    uint16_t n = o.entries.value_or(uint16_t(members.size()));
    put32(f, 0x06054B50);
    put16(f, 0);
    put16(f, 0);
    put16(f, n);
    put16(f, n);
    put32(f, uint32_t(dir.size()));
    put32(f, dir_at);
    // The comment length field has 16 bits: 70000 trailing bytes are all written, but the field
    // says 65535.
    put16(f, uint32_t(o.trailing_bytes < 0xFFFF ? o.trailing_bytes : 0xFFFF));
    f.insert(f.end(), o.trailing_bytes, uint8_t('c'));
    // Cutting comes last, so it takes the comment and end record first.
    if (f.size() > o.cut_to) f.resize(o.cut_to);
    return f;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs even after a short write, and its result counts because buffered bytes may fail
    // only then.
    return std::fclose(f) == 0 && ok;
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
std::vector<uint8_t> read_file(const std::string& path) {
    std::vector<uint8_t> v;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return v;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) v.insert(v.end(), buf, buf + n);
    std::fclose(f);
    return v;
}

}  // namespace zipw
