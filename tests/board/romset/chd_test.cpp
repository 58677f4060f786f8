// The CHD reader on the fixture images in tests/data/chd and on images of our own writer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <random>
#include <set>

#include "board/chd/cd_ecc.h"
#include "board/chd/chd.h"
#include "board/chd/sha1.h"
#include "tests/board/romset/temp_dir.h"
#include "tests/support/chd_writer.h"
#include "tests/support/zip_writer.h"

namespace {

// The build has to define QV_SOURCE_DIR. The closing slash lets the tests append relative names
// directly.
const std::string fixtures = std::string(QV_SOURCE_DIR) + "/tests/data/chd/";

// A failure is recorded here but does not stop the test, and the pointer returned may then be
// null. Callers therefore check it with ASSERT_TRUE before they use it.
std::unique_ptr<chd::File> open_ok(const std::string& path) {
    std::unique_ptr<chd::File> f;
    chd::Error e = chd::File::open(path, f);
    EXPECT_EQ(e, chd::Error::none) << path << ": " << chd::error_string(e);
    return f;
}

// Also checks the contract of open: the pointer is null exactly when an error is returned.
chd::Error open_error(const std::string& path) {
    std::unique_ptr<chd::File> f;
    chd::Error e = chd::File::open(path, f);
    EXPECT_EQ(f == nullptr, e != chd::Error::none);
    return e;
}

// Every hunk, cut to the logical size.
std::vector<uint8_t> expand(chd::File& f) {
    const chd::Header& h = f.header();
    // The buffer holds whole hunks, since read_hunk fills a full hunk even for the last one. The
    // count is widened first, so that the product is not computed in 32 bits.
    std::vector<uint8_t> out(size_t(h.hunk_count) * h.hunk_bytes);
    for (uint32_t i = 0; i < h.hunk_count; ++i) {
        chd::Error e = f.read_hunk(i, &out[size_t(i) * h.hunk_bytes]);
        EXPECT_EQ(e, chd::Error::none) << "hunk " << i << ": " << chd::error_string(e);
        // Gives up at the first bad hunk. The empty result then fails the caller's comparison too,
        // without one message for each of thousands of hunks.
        if (e != chd::Error::none) return {};
    }
    // For example, 12 hunks of 4096 bytes with 49052 logical bytes: 49152 are read and the last
    // 100 are dropped.
    out.resize(size_t(h.logical_bytes));
    return out;
}

std::string sha1_of(const std::vector<uint8_t>& v) {
    chd::Sha1 s;
    s.update(v.data(), v.size());
    uint8_t d[20];
    s.final(d);
    return chd::hex(d, 20);
}

// Joins the codec tags in slot order and skips empty slots. A header with four zero slots gives
// "none", the spelling used in the images table.
std::string codecs_of(const chd::Header& h) {
    std::string s;
    for (uint32_t c : h.compressors)
        if (c) s += (s.empty() ? "" : " ") + chd::tag_text(c);
    return s.empty() ? "none" : s;
}

// What the header of one fixture must say; codecs is in the form that codecs_of returns.
struct Image {
    const char* file;
    const char* codecs;
    uint32_t hunks;
    uint32_t hunk_bytes;
    uint32_t unit_bytes;
};

// A CD hunk is 8 frames of 2448 bytes, 19584 in all. 5629 hunks make 45032 frames: the tracks of
// 40, 44960 and 30 frames, with the last one padded to 32 because CHD tracks fill up to a multiple
// of four. The raw images are 40 hunks of 8 units.
const Image images[] = {
    {"gdrom-default.chd", "cdlz cdzl cdfl", 5629, 19584, 2448},
    {"gdrom-cdlz.chd", "cdlz", 5629, 19584, 2448},
    {"gdrom-cdzl.chd", "cdzl", 5629, 19584, 2448},
    {"gdrom-cdfl.chd", "cdfl", 5629, 19584, 2448},
    {"gdrom-none.chd", "none", 5629, 19584, 2448},
    {"gdrom2048-default.chd", "cdlz cdzl cdfl", 5629, 19584, 2448},
    {"raw-huff.chd", "huff", 40, 4096, 512},
    {"raw-flac.chd", "flac", 40, 4096, 512},
    {"raw-lzma.chd", "lzma", 40, 4096, 512},
    {"raw-zlib.chd", "zlib", 40, 4096, 512},
};

TEST(Chd, FixtureImagesExpandToTheirRawSha1) {
    std::string gdrom_sha1;
    for (const Image& im : images) {
        auto f = open_ok(fixtures + "images/" + im.file);
        ASSERT_TRUE(f) << im.file;
        const chd::Header& h = f->header();
        EXPECT_EQ(h.version, 5u);
        EXPECT_EQ(codecs_of(h), im.codecs) << im.file;
        EXPECT_EQ(h.hunk_count, im.hunks) << im.file;
        EXPECT_EQ(h.hunk_bytes, im.hunk_bytes) << im.file;
        EXPECT_EQ(h.unit_bytes, im.unit_bytes) << im.file;
        // These images fill their last hunk, so the cut in expand takes nothing off here. The
        // partial last hunk is covered by the writer tests.
        EXPECT_EQ(h.logical_bytes, uint64_t(h.hunk_count) * h.hunk_bytes) << im.file;
        std::string got = sha1_of(expand(*f));
        // A zero in the first codec slot marks an uncompressed file.
        if (h.compressors[0]) {
            EXPECT_EQ(got, chd::hex(h.raw_sha1, 20)) << im.file;
        } else {
            // Uncompressed files carry no digest: compare with the compressed copy.
            EXPECT_EQ(chd::hex(h.raw_sha1, 20), std::string(40, '0'));
            // Kept for the check after the loop. If the table had no uncompressed row, this string
            // would stay empty and that check would fail.
            gdrom_sha1 = got;
        }
    }
    auto def = open_ok(fixtures + "images/gdrom-default.chd");
    ASSERT_TRUE(def);
    EXPECT_EQ(gdrom_sha1, chd::hex(def->header().raw_sha1, 20));
}

// The SHA-1 test shows agreement with the digest in the same file. This one compares with the
// input file itself, so it does not depend on the header.
TEST(Chd, RawImagesHoldTheInputFile) {
    const auto raw = zipw::read_file(fixtures + "inputs/raw/raw.bin");
    ASSERT_EQ(raw.size(), 163840u);
    for (const char* name : {"raw-huff.chd", "raw-flac.chd", "raw-lzma.chd", "raw-zlib.chd"}) {
        auto f = open_ok(fixtures + "images/" + name);
        ASSERT_TRUE(f);
        EXPECT_TRUE(expand(*f) == raw) << name;
    }
}

TEST(Chd, GdromTrackOneHoldsItsRawSectors) {
    // The CD codecs drop sync and parity of valid Mode 1 sectors; regenerated
    // frames must equal the input's sectors byte for byte.
    const auto track = zipw::read_file(fixtures + "inputs/gdrom/track01.bin");
    ASSERT_EQ(track.size(), 40u * 2352);
    for (const char* name : {"gdrom-cdlz.chd", "gdrom-cdzl.chd", "gdrom-cdfl.chd"}) {
        auto f = open_ok(fixtures + "images/" + name);
        ASSERT_TRUE(f);
        // One buffer is used for 8 frames in turn and is refilled whenever the frame number
        // reaches a multiple of 8.
        std::vector<uint8_t> hunk(f->header().hunk_bytes);
        for (int frame = 0; frame < 40; ++frame) {
            if (frame % 8 == 0) {
                ASSERT_EQ(f->read_hunk(uint32_t(frame / 8), hunk.data()), chd::Error::none);
            }
            // Each 2448-byte slot is a 2352-byte sector followed by 96 bytes of subcode, which the
            // comparison leaves out. Frame 11 is slot 3 of hunk 1: offset 7344 in the hunk against
            // 25872 in the track file.
            ASSERT_EQ(std::memcmp(&hunk[size_t(frame % 8) * 2448], &track[size_t(frame) * 2352], 2352), 0)
                << name << " frame " << frame;
        }
    }
}

TEST(Chd, EccRegenerationRestoresInputSectors) {
    const auto track = zipw::read_file(fixtures + "inputs/gdrom/track01.bin");
    ASSERT_GE(track.size(), 2352u * 4);
    for (int i = 0; i < 4; ++i) {
        uint8_t s[2352];
        std::memcpy(s, &track[size_t(i) * 2352], sizeof s);
        // Has to be asked before the bytes are wiped, as the answer depends on them.
        EXPECT_TRUE(chd::cd_sector_has_ecc(s));
        // Wipes the 12 sync bytes and then 0x81C to 0x92F, the 276 bytes of P and Q parity. The
        // header, the data and the EDC between them stay, because the parity is computed from
        // them.
        std::memset(s, 0, 12);
        std::memset(s + 0x81C, 0, 0x930 - 0x81C);
        chd::cd_regenerate_sector(s);
        EXPECT_EQ(std::memcmp(s, &track[size_t(i) * 2352], sizeof s), 0) << i;
    }
    uint8_t zero[2352] = {};
    // The parity of all-zero data is itself zero, so a check of the parity alone would accept this
    // sector. It must be refused for its missing sync pattern.
    EXPECT_FALSE(chd::cd_sector_has_ecc(zero));
}

TEST(Chd, GdromMetadataLines) {
    const char* lines[] = {
        "TRACK:1 TYPE:MODE1_RAW SUBTYPE:NONE FRAMES:40 PAD:0 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0",
        "TRACK:2 TYPE:AUDIO SUBTYPE:NONE FRAMES:44960 PAD:44947 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0",
        "TRACK:3 TYPE:MODE1_RAW SUBTYPE:NONE FRAMES:30 PAD:0 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0",
    };
    auto f = open_ok(fixtures + "images/gdrom-default.chd");
    ASSERT_TRUE(f);
    for (uint32_t i = 0; i < 3; ++i) {
        // The same index must give the same entry for the exact tag and for the wildcard. This
        // holds as long as no entry with another tag stands before the track entries.
        for (uint32_t tag : {chd::gdrom_track_tag, chd::any_tag}) {
            chd::Metadata m;
            ASSERT_EQ(f->metadata(tag, i, m), chd::Error::none);
            EXPECT_EQ(m.tag, chd::gdrom_track_tag);
            // Bit 0 is the CHD flag for metadata that is included in the overall SHA-1.
            EXPECT_EQ(m.flags & 1, 1);
            ASSERT_EQ(m.data.size(), std::strlen(lines[i]) + 1);  // with its NUL
            EXPECT_EQ(m.data.back(), 0);
            EXPECT_EQ(std::string(m.data.begin(), m.data.end() - 1), lines[i]);
        }
    }
    // Index 3 is one past the last track. The CD tag finds nothing either, since GD-ROM tracks
    // have a tag of their own, and the raw image has no metadata at all.
    chd::Metadata m;
    EXPECT_EQ(f->metadata(chd::gdrom_track_tag, 3, m), chd::Error::metadata_not_found);
    EXPECT_EQ(f->metadata(chd::cd_track_tag, 0, m), chd::Error::metadata_not_found);
    auto raw = open_ok(fixtures + "images/raw-zlib.chd");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->metadata(chd::any_tag, 0, m), chd::Error::metadata_not_found);
}

TEST(Chd, NegativeImages) {
    EXPECT_EQ(open_error(fixtures + "negative/cd-small-truncated-map.chd"), chd::Error::map_crc);
    EXPECT_EQ(open_error(fixtures + "negative/gdrom-truncated.chd"), chd::Error::truncated);
    EXPECT_EQ(open_error(fixtures + "negative/not-a-chd.chd"), chd::Error::not_a_chd);
    EXPECT_EQ(open_error(fixtures + "negative/none.chd"), chd::Error::file_not_found);
    EXPECT_EQ(open_error(fixtures + "negative"), chd::Error::not_regular);
    // A FIFO with no writer: refused at once rather than waited on.
    TempDir d;
    ASSERT_EQ(::mkfifo(d.file("disc.chd").c_str(), 0600), 0);
    EXPECT_EQ(open_error(d.file("disc.chd")), chd::Error::not_regular);
    // A character device that gives zeros without end, so it must be refused by its file type and
    // not by its content.
    EXPECT_EQ(open_error("/dev/zero"), chd::Error::not_regular);

    // Opening succeeds, because the hunk data is not checked until a hunk is read.
    auto f = open_ok(fixtures + "negative/cd-bad-hunk-crc.chd");
    ASSERT_TRUE(f);
    std::vector<uint8_t> hunk(f->header().hunk_bytes);
    // Hunk 3 alone fails. The hunks after it still decode, so one bad hunk must not leave the
    // reader in a broken state.
    for (uint32_t i = 0; i < f->header().hunk_count; ++i)
        EXPECT_EQ(f->read_hunk(i, hunk.data()), i == 3 ? chd::Error::hunk_crc : chd::Error::none) << i;
    // The count itself is the first index out of range.
    EXPECT_EQ(f->read_hunk(f->header().hunk_count, hunk.data()), chd::Error::hunk_out_of_range);
    chd::Metadata m;
    EXPECT_EQ(f->metadata(chd::gdrom_track_tag, 0, m), chd::Error::metadata_not_found);
    EXPECT_EQ(f->metadata(chd::cd_track_tag, 1, m), chd::Error::none);
}

TEST(Chd, ErrorTextsAreDistinct) {
    std::set<std::string> seen;
    // Goes through the values from 0 to hunk_crc. An error placed after hunk_crc is not covered
    // unless this bound moves with it.
    for (int e = 0; e <= int(chd::Error::hunk_crc); ++e)
        EXPECT_TRUE(seen.insert(chd::error_string(chd::Error(e))).second) << e;
    EXPECT_NE(std::string(chd::error_string(chd::Error::old_version)).find("version 5"),
              std::string::npos);
}

// A data image of mixed content: text, zeros, random, repeats.
std::vector<uint8_t> mixed_data(size_t hunks, size_t hunk_bytes) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    // Ends 100 bytes before a hunk boundary, so that the last hunk is a partial one.
    std::vector<uint8_t> v(hunks * hunk_bytes - 100);
    for (size_t i = 0; i < v.size(); ++i) {
        size_t h = i / hunk_bytes;
        // The kind of content goes by hunk number modulo 4: 0 is text, 1 is zeros, 2 and 3 are
        // random. Six hunks thus hold text, zeros, random, random, text, zeros, which gives a
        // codec both easy data and data it can't shrink.
        v[i] = h % 4 == 0 ? uint8_t("hunk text "[i % 10]) : h % 4 == 1 ? 0 : uint8_t(rng());
    }
    return v;
}

// A CD image of valid Mode 1 sectors, zero frames and random frames.
std::vector<uint8_t> cd_data(int frames) {
    std::mt19937 rng(9);
    // The buffer starts as zeros, and frames with i % 3 == 2 are left that way.
    std::vector<uint8_t> v(size_t(frames) * 2448, 0);
    for (int i = 0; i < frames; ++i) {
        uint8_t* f = &v[size_t(i) * 2448];
        if (i % 3 == 0) {
            uint8_t data[2048];
            // Values below 16 use half of each byte, so these sectors compress while the random
            // frames do not.
            for (auto& b : data) b = uint8_t(rng() % 16);
            chdw::mode1_sector(i, data, f);
        } else if (i % 3 == 1) {
            for (int k = 0; k < 2448; ++k) f[k] = uint8_t(rng());
        }
    }
    return v;
}

TEST(Chd, WriterImagesOfEveryCodecItCanWrite) {
    // The largest hunk is 2448 * 28 = 68544 bytes, which no longer fits a 2-byte length (at most
    // 65535). The other CD cases, with 19584 bytes, stay below that limit.
    struct Case {
        uint32_t codec;
        uint32_t hunk_bytes;
        bool cd;
    } cases[] = {
        {chd::codec_zstd, 4096, false}, {chd::codec_zlib, 4096, false},
        {chd::codec_cdzs, 19584, true}, {chd::codec_cdzl, 19584, true},
        {chd::codec_cdzs, 2448 * 28, true},  // 3-byte length field
        {0, 4096, false},                    // every hunk stored
    };
    TempDir d;
    int n = 0;
    for (const Case& c : cases) {
        auto data = c.cd ? cd_data(int(c.hunk_bytes / 2448) * 5) : mixed_data(12, c.hunk_bytes);
        if (c.cd) data.insert(data.end(), data.begin(), data.begin() + c.hunk_bytes);  // a repeat
        chdw::Options o{.hunk_bytes = c.hunk_bytes, .unit_bytes = c.cd ? 2448u : 512u, .codec = c.codec};
        chdw::Layout lay;
        std::string p = d.put("w" + std::to_string(n++) + ".chd",
                              chdw::make_chd(data, {{chd::cd_track_tag, "TRACK:1"}}, o, &lay));
        auto f = open_ok(p);
        ASSERT_TRUE(f) << chd::tag_text(c.codec);
        EXPECT_TRUE(expand(*f) == data) << chd::tag_text(c.codec) << " " << c.hunk_bytes;
        // Holds for codec 0 as well: this writer stores the digest there, unlike the uncompressed
        // fixture.
        EXPECT_EQ(sha1_of(data), chd::hex(f->header().raw_sha1, 20));
    }
}

// Builds a small valid image, then lets a test break it.
struct Broken {
    std::vector<uint8_t> bytes;
    // Offsets of the map and the hunks in bytes. They depend on how well the data compressed, so
    // the tests take them from here and use plain numbers just for the fixed header and the
    // metadata right behind it.
    chdw::Layout layout;
    // Six hunks and two metadata entries with the same tag. The broken map and metadata cases
    // count on exactly this content.
    Broken() {
        chdw::Options o{.hunk_bytes = 4096, .unit_bytes = 512, .codec = chd::codec_zstd};
        bytes = chdw::make_chd(mixed_data(6, 4096), {{chd::cd_track_tag, "A"}, {chd::cd_track_tag, "B"}},
                               o, &layout);
    }
    // Writes the low n bytes of v with the highest first, as CHD stores its numbers: put(12, 4, 4)
    // writes 00 00 00 04. The vector does not grow, so at + n must not pass its end.
    void put(size_t at, uint64_t v, int n) {
        for (int i = 0; i < n; ++i) bytes[at + size_t(i)] = uint8_t(v >> (8 * (n - 1 - i)));
    }
};

TEST(Chd, BrokenHeadersAreRefusedAtOpen) {
    // The offsets are those of the version 5 header: 8 length, 12 version, 16 codecs, 32 logical
    // bytes, 40 map offset, 48 metadata offset, 56 hunk bytes, 60 unit bytes, 104 parent SHA-1.
    // "map cut short" also rewrites the map length to fit the smaller file; without that the case
    // would end as truncated and not reach the CRC.
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas can't capture anything and work on their
        // argument alone.
        void (*change)(Broken&);
        chd::Error error;
    } cases[] = {
        {"version 4", [](Broken& b) { b.put(12, 4, 4); }, chd::Error::old_version},
        {"version 3", [](Broken& b) { b.put(12, 3, 4); }, chd::Error::old_version},
        {"version 1", [](Broken& b) { b.put(12, 1, 4); }, chd::Error::old_version},
        {"version 6", [](Broken& b) { b.put(12, 6, 4); }, chd::Error::unsupported_version},
        {"header length", [](Broken& b) { b.put(8, 108, 4); }, chd::Error::invalid_header},
        {"parent", [](Broken& b) { b.bytes[110] = 1; }, chd::Error::requires_parent},
        {"hunk bytes 0", [](Broken& b) { b.put(56, 0, 4); }, chd::Error::invalid_header},
        {"hunk bytes huge", [](Broken& b) { b.put(56, 0x80000000u, 4); }, chd::Error::invalid_header},
        {"unit bytes 0", [](Broken& b) { b.put(60, 0, 4); }, chd::Error::invalid_header},
        {"unknown codec", [](Broken& b) { b.put(20, chd::make_tag('a', 'v', 'h', 'u'), 4); },
         chd::Error::unsupported_codec},
        {"logical bytes beyond any map",
         [](Broken& b) { b.put(32, 4096ull * 0x3FFFFF, 8); }, chd::Error::invalid_map},
        {"hunk count beyond 32 bits", [](Broken& b) { b.put(32, ~0ull, 8); }, chd::Error::invalid_header},
        {"more hunks than the map holds",
         [](Broken& b) { b.put(32, 4096 * 7, 8); }, chd::Error::map_crc},
        {"map CRC", [](Broken& b) { b.bytes[b.layout.map_offset + 11] ^= 1; }, chd::Error::map_crc},
        {"map offset beyond the file", [](Broken& b) { b.put(40, b.bytes.size() - 8, 8); },
         chd::Error::truncated},
        {"map length beyond the file", [](Broken& b) { b.put(b.layout.map_offset, 0xFFFFFF, 4); },
         chd::Error::truncated},
        {"metadata beyond the file", [](Broken& b) { b.put(48, b.bytes.size(), 8); },
         chd::Error::truncated},
        {"map cut short", [](Broken& b) { b.bytes.resize(b.bytes.size() - 3); b.put(b.layout.map_offset, b.bytes.size() - b.layout.map_offset - 16, 4); },
         chd::Error::map_crc},
        {"empty file", [](Broken& b) { b.bytes.clear(); }, chd::Error::not_a_chd},
        {"only the magic", [](Broken& b) { b.bytes.resize(16); }, chd::Error::truncated},
    };
    TempDir d;
    int n = 0;
    for (const Case& c : cases) {
        // A new image for each case, because the changes are not undone.
        Broken b;
        c.change(b);
        std::string p = d.put("b" + std::to_string(n++) + ".chd", b.bytes);
        EXPECT_EQ(open_error(p), c.error) << c.what;
    }
}

TEST(Chd, BrokenHunksAndMetadataFailOnRead) {
    TempDir d;
    {
        Broken b;
        b.bytes[b.layout.hunk_offset[0] + 5] ^= 0x55;  // inside a zstd frame
        auto f = open_ok(d.put("hunk.chd", b.bytes));
        ASSERT_TRUE(f);
        std::vector<uint8_t> hunk(4096);
        chd::Error e = f->read_hunk(0, hunk.data());
        // Both results are right: the decoder may notice the damage itself, or it may produce
        // wrong bytes that the CRC then catches.
        EXPECT_TRUE(e == chd::Error::decompression_error || e == chd::Error::hunk_crc) << int(e);
        EXPECT_EQ(f->read_hunk(2, hunk.data()), chd::Error::none);
    }
    {
        Broken b;
        // The first entry's next pointer back at itself: a loop, not a hang.
        b.put(124 + 8, 124, 8);
        auto f = open_ok(d.put("loop.chd", b.bytes));
        ASSERT_TRUE(f);
        chd::Metadata m;
        EXPECT_EQ(f->metadata(chd::cd_track_tag, 0, m), chd::Error::none);
        // An entry is 4 bytes of tag, 1 of flags, 3 of length and 8 of next pointer, and the first
        // one starts at 124, after the header. As it points at itself, each step meets a matching
        // tag again, so the walk must end with an error instead of counting up to index 1000000.
        EXPECT_EQ(f->metadata(chd::cd_track_tag, 1000000, m), chd::Error::invalid_metadata);
    }
    {
        Broken b;
        // Writes the three length bytes and spares the flags byte before them. Opening still
        // succeeds, since the length of an entry is checked when the entry is read.
        b.put(124 + 5, 0xFFFFFF, 3);  // data length past the end
        auto f = open_ok(d.put("len.chd", b.bytes));
        ASSERT_TRUE(f);
        chd::Metadata m;
        EXPECT_EQ(f->metadata(chd::cd_track_tag, 0, m), chd::Error::invalid_metadata);
    }
}

TEST(Chd, CloseReleasesTheFile) {
    auto f = open_ok(fixtures + "images/raw-zlib.chd");
    ASSERT_TRUE(f);
    f->close();
    std::vector<uint8_t> hunk(4096);
    // The object may still be called after close, and a read must then report an error. Which
    // error it is stays open.
    EXPECT_NE(f->read_hunk(0, hunk.data()), chd::Error::none);
}

}  // namespace
