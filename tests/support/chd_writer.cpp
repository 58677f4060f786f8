// CHD version 5 files for tests. The map uses a fixed tree (16 codes of 4 bits)
// and no runs; copies are explicit self references.
#include "tests/support/chd_writer.h"

#include <zlib.h>
#include <zstd.h>

#include <cstring>
#include <map>

#include "board/chd/cd_ecc.h"
#include "board/chd/chd.h"
#include "board/chd/chd_internal.h"
#include "board/chd/sha1.h"

namespace chdw {
namespace {

// Packs fields with the highest bit first and starts a new byte when the last one is full. Writing
// 1 and then 4 in four bits each gives 0x14; unused low bits of the last byte stay 0.
class BitWriter {
public:
    void put(uint64_t v, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if (n_ % 8 == 0) bytes.push_back(0);
            if (v >> i & 1) bytes.back() |= uint8_t(0x80 >> (n_ % 8));
            ++n_;
        }
    }
    std::vector<uint8_t> bytes;

private:
    uint64_t n_ = 0;
};

// Overwrites n bytes in place with the highest first; the vector must already reach at + n.
void put_be(std::vector<uint8_t>& v, size_t at, uint64_t x, int n) {
    for (int i = 0; i < n; ++i) v[at + size_t(i)] = uint8_t(x >> (8 * (n - 1 - i)));
}

std::vector<uint8_t> deflate_raw(const uint8_t* p, size_t n) {
    z_stream z{};
    // Negative window bits ask zlib for a bare deflate stream without header or checksum. The
    // output buffer is sized from deflateBound, so a single Z_FINISH call can complete it.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&z, uLong(n)) + 16);
    z.next_in = const_cast<Bytef*>(p);
    z.avail_in = uInt(n);
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::vector<uint8_t> zstd(const uint8_t* p, size_t n) {
    std::vector<uint8_t> out(ZSTD_compressBound(n));
    out.resize(ZSTD_compress(out.data(), out.size(), p, n, 3));
    return out;
}

// Splits each frame into sector and subcode and packs the two streams apart. The result is the ECC
// bitmap, the length of the packed sectors, the sectors and then the subcode, whose length is not
// stored.
std::vector<uint8_t> compress_cd(uint32_t codec, const uint8_t* hunk, size_t bytes) {
    const size_t frames = bytes / chd::cd_frame_bytes;
    std::vector<uint8_t> sectors, subcode, ecc((frames + 7) / 8);
    for (size_t i = 0; i < frames; ++i) {
        const uint8_t* f = hunk + i * chd::cd_frame_bytes;
        uint8_t s[chd::cd_sector_bytes];
        std::memcpy(s, f, sizeof s);
        if (chd::cd_sector_has_ecc(s)) {
            // One bit per frame, lowest first: frame 10 sets 0x04 in byte 1. The sync and parity
            // bytes can be rebuilt from the rest, so a marked sector has them zeroed to pack
            // better.
            ecc[i / 8] |= uint8_t(1 << (i % 8));
            std::memset(s, 0, 12);
            std::memset(s + 0x81C, 0, 0x930 - 0x81C);
        }
        sectors.insert(sectors.end(), s, s + sizeof s);
        subcode.insert(subcode.end(), f + chd::cd_sector_bytes, f + chd::cd_frame_bytes);
    }
    std::vector<uint8_t> a, b;
    if (codec == chd::codec_cdzs) {
        a = zstd(sectors.data(), sectors.size());
        b = zstd(subcode.data(), subcode.size());
    } else {
        a = deflate_raw(sectors.data(), sectors.size());
        b = deflate_raw(subcode.data(), subcode.size());
    }
    std::vector<uint8_t> out = ecc;
    // The width of the length field depends on the unpacked hunk size, not on the packed one: from
    // 65536 bytes up it takes 3 bytes.
    const int len_bytes = bytes < 65536 ? 2 : 3;
    for (int i = len_bytes - 1; i >= 0; --i) out.push_back(uint8_t(a.size() >> (8 * i)));
    out.insert(out.end(), a.begin(), a.end());
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

std::vector<uint8_t> compress(uint32_t codec, const uint8_t* p, size_t n) {
    switch (codec) {
        case chd::codec_zlib: return deflate_raw(p, n);
        case chd::codec_zstd: return zstd(p, n);
        default: return compress_cd(codec, p, n);
    }
}

uint32_t edc(const uint8_t* p, size_t n) {
    uint32_t c = 0;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int b = 0; b < 8; ++b) c = (c & 1) ? (c >> 1) ^ 0xD8018001u : c >> 1;
    }
    return c;
}

uint8_t bcd(int v) { return uint8_t((v / 10) << 4 | (v % 10)); }

}  // namespace

// Builds the file front to back: header, metadata chain, hunks, then the map. Positions known only
// later are patched into the header as they become known.
std::vector<uint8_t> make_chd(const std::vector<uint8_t>& logical, const std::vector<Meta>& meta,
                              const Options& o, Layout* layout) {
    const uint32_t hb = o.hunk_bytes;
    const uint32_t hunks = uint32_t((logical.size() + hb - 1) / hb);
    std::vector<uint8_t> f(124, 0);
    std::memcpy(f.data(), "MComprHD", 8);
    put_be(f, 8, 124, 4);
    put_be(f, 12, 5, 4);
    // With no codec the header still names zlib, but each hunk that is not a copy is then stored
    // raw.
    put_be(f, 16, o.codec ? o.codec : chd::codec_zlib, 4);
    put_be(f, 32, logical.size(), 8);
    put_be(f, 56, hb, 4);
    put_be(f, 60, o.unit_bytes, 4);
    chd::Sha1 sha;
    // The digest covers the logical bytes only, not the zeros that fill the last hunk.
    sha.update(logical.data(), logical.size());
    uint8_t digest[20];
    sha.final(digest);
    std::memcpy(&f[64], digest, 20);

    if (!meta.empty()) put_be(f, 48, f.size(), 8);
    for (size_t i = 0; i < meta.size(); ++i) {
        size_t at = f.size();
        f.resize(at + 16);
        put_be(f, at, meta[i].tag, 4);
        f[at + 4] = 1;
        put_be(f, at + 5, meta[i].text.size() + 1, 3);
        f.insert(f.end(), meta[i].text.begin(), meta[i].text.end());
        f.push_back(0);
        // Each entry links to the next by file offset; the last keeps 0, which ends the chain.
        if (i + 1 < meta.size()) put_be(f, at + 8, f.size(), 8);
    }

    Layout lay;
    lay.data_start = f.size();
    struct Entry {
        int kind;
        uint32_t length = 0;
        uint64_t offset = 0;
        uint16_t crc = 0;
    };
    std::vector<Entry> entries;
    std::map<std::vector<uint8_t>, uint32_t> seen;
    std::vector<uint8_t> hunk(hb);
    for (uint32_t i = 0; i < hunks; ++i) {
        std::fill(hunk.begin(), hunk.end(), 0);
        size_t at = size_t(i) * hb;
        std::memcpy(hunk.data(), &logical[at], std::min<size_t>(hb, logical.size() - at));
        if (o.copy_repeats) {
            auto it = seen.find(hunk);
            if (it != seen.end()) {
                // A copy refers to the index of an earlier hunk, not to a file position. Only
                // first occurrences enter seen, so a copy never points at another copy.
                entries.push_back({.kind = 5, .offset = it->second});
                // The placeholder keeps hunk_offset lined up with the hunk numbers.
                lay.hunk_offset.push_back(0);
                continue;
            }
            seen.emplace(hunk, i);
        }
        Entry e;
        e.crc = chd::crc16(hunk.data(), hb);
        e.offset = f.size();
        std::vector<uint8_t> packed;
        if (o.codec) packed = compress(o.codec, hunk.data(), hb);
        // Packed data is used only when it is smaller than the hunk; an equal size is stored raw.
        if (o.codec && packed.size() < hb) {
            e.kind = 0;
            e.length = uint32_t(packed.size());
            f.insert(f.end(), packed.begin(), packed.end());
        } else {
            e.kind = 4;
            e.length = hb;
            f.insert(f.end(), hunk.begin(), hunk.end());
        }
        lay.hunk_offset.push_back(e.offset);
        entries.push_back(e);
    }

    BitWriter bw;
    // Tree: every one of the 16 symbols gets a 4-bit code, so code = symbol.
    bw.put(1, 4);
    bw.put(4, 4);
    // The run count is stored less 3, so 13 covers all 16 symbols.
    bw.put(13, 4);
    // All kinds come first and their fields follow in a second pass, so the two loops must run
    // over the same entries in the same order.
    for (const Entry& e : entries) bw.put(uint64_t(e.kind), 4);
    std::vector<uint8_t> raw;
    for (const Entry& e : entries) {
        if (e.kind == 0) {
            bw.put(e.length, 24);
            bw.put(e.crc, 16);
        } else if (e.kind == 4) {
            bw.put(e.crc, 16);
        } else {
            bw.put(e.offset, 32);
        }
        // The unpacked 12-byte form of the entry: kind, 24-bit length, 48-bit offset, CRC. It is
        // not written to the file and serves only for the map checksum.
        uint8_t r[12] = {uint8_t(e.kind)};
        uint32_t len = e.kind == 5 ? 0 : e.length;
        uint16_t crc = e.kind == 5 ? 0 : e.crc;
        for (int b = 0; b < 3; ++b) r[1 + b] = uint8_t(len >> (16 - 8 * b));
        for (int b = 0; b < 6; ++b) r[4 + b] = uint8_t(e.offset >> (40 - 8 * b));
        r[10] = uint8_t(crc >> 8);
        r[11] = uint8_t(crc);
        raw.insert(raw.end(), r, r + 12);
    }
    lay.map_offset = f.size();
    put_be(f, 40, lay.map_offset, 8);
    size_t mh = f.size();
    f.resize(mh + 16);
    put_be(f, mh, bw.bytes.size(), 4);
    // Stored hunks have no offset in the packed map; a reader adds up lengths from here, so the
    // hunks must lie back to back in order.
    put_be(f, mh + 4, lay.data_start, 6);
    put_be(f, mh + 10, chd::crc16(raw.data(), raw.size()), 2);
    // These widths must match the 24 bits used for lengths and the 32 bits used for copies above.
    f[mh + 12] = 24;
    f[mh + 13] = 32;
    f[mh + 14] = 0;
    f.insert(f.end(), bw.bytes.begin(), bw.bytes.end());
    if (layout) *layout = lay;
    return f;
}

void mode1_sector(int32_t lba, const uint8_t* data, uint8_t* s) {
    std::memset(s, 0, chd::cd_sector_bytes);
    // Disc time runs 150 frames ahead of the sector number: sector 45000 becomes 45150, which is
    // 10:02:00.
    const int a = lba + 150;
    s[12] = bcd(a / 75 / 60);
    s[13] = bcd(a / 75 % 60);
    s[14] = bcd(a % 75);
    s[15] = 1;
    std::memcpy(s + 16, data, 2048);
    uint32_t e = edc(s, 0x810);
    for (int i = 0; i < 4; ++i) s[0x810 + i] = uint8_t(e >> (8 * i));
    chd::cd_regenerate_sector(s);
}

std::vector<uint8_t> disc_frames(const std::vector<Track>& tracks, std::vector<Meta>& meta) {
    std::vector<uint8_t> out;
    int32_t lba = 0;
    for (const Track& t : tracks) {
        // Track 3 starts at 45000 whatever came before it; other tracks follow the end of the
        // previous one.
        const int32_t start = t.number == 3 ? 45000 : lba;
        const size_t sectors = t.sectors.size() / 2048;
        // Frames are padded to a multiple of 4, so 5 become 8. The padding takes room in the
        // output, but neither the metadata nor the next start counts it.
        const int padded = (t.frames + 3) / 4 * 4;
        for (int i = 0; i < padded; ++i) {
            uint8_t frame[chd::cd_frame_bytes] = {};
            // Frames past the track's data stay zero, and a trailing piece shorter than 2048 bytes
            // is dropped by the division above.
            if (size_t(i) < sectors) {
                const uint8_t* d = &t.sectors[size_t(i) * 2048];
                if (t.type.find("RAW") != std::string::npos)
                    mode1_sector(start + i, d, frame);
                else
                    std::memcpy(frame, d, 2048);
            }
            out.insert(out.end(), frame, frame + sizeof frame);
        }
        meta.push_back({chd::gdrom_track_tag,
                        "TRACK:" + std::to_string(t.number) + " TYPE:" + t.type +
                            " SUBTYPE:NONE FRAMES:" + std::to_string(t.frames) +
                            " PAD:0 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0"});
        lba = start + t.frames;
    }
    return out;
}

}  // namespace chdw
