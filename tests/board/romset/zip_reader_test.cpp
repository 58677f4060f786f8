// The zip member reader: members, its seven messages, bounds on bad files, cache.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <random>

#include "board/romset/romset.h"
#include "tests/board/romset/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace {

using zipw::ZipMember;
using zipw::ZipOptions;

// mt19937 gives the same sequence for a seed on every platform, so failures can be repeated. Such
// bytes hardly compress, which keeps the deflated payload about as long as the data.
std::vector<uint8_t> random_bytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = uint8_t(rng());
    return v;
}

// Repeats a ten-character phrase, so the result deflates to very little.
std::vector<uint8_t> text_bytes(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t("naomi two "[i % 10]);
    return v;
}

struct Read {
    std::vector<uint8_t> out;
    std::string error;
};

// `expected` is the size the caller wants; most members here are one byte.
Read read(const std::string& zip, const std::string& member, size_t expected = 1) {
    Read r;
    r.out = {1, 2, 3};  // must be emptied
    // A non-empty start value shows whether the reader wrote to the error: it must stay "earlier"
    // on success and be replaced, not extended, on failure.
    r.error = "earlier";
    read_zip_member(r.out, zip, member, expected, r.error);
    return r;
}

TEST(ZipReader, ReadsStoredAndDeflatedMembers) {
    TempDir d;
    // Covers both methods, an empty member, a one-byte member and a name containing a folder and a
    // space.
    const std::vector<ZipMember> members = {
        {.name = "empty.bin", .data = {}, .method = 0},
        {.name = "one.bin", .data = {0x42}, .method = 8},
        {.name = "text.bin", .data = text_bytes(200000), .method = 8},
        {.name = "random.bin", .data = random_bytes(70000, 1), .method = 0},
        {.name = "dir/deep name.bin", .data = random_bytes(5000, 2), .method = 8},
    };
    std::string zip = d.put("set.zip", zipw::make_zip(members));
    for (const ZipMember& m : members) {
        Read r = read(zip, m.name, m.data.size());
        EXPECT_EQ(r.out, m.data) << m.name;
        EXPECT_EQ(r.error, "earlier") << m.name;  // untouched on success
    }
}

TEST(ZipReader, MemberNamesCompareExactly) {
    TempDir d;
    std::string zip = d.put("set.zip", zipw::make_zip({{.name = "Epr-1.ic27", .data = {1}}}));
    // The near misses differ in case, by a missing last character, by an extra space, or are
    // empty.
    for (const char* name : {"epr-1.ic27", "Epr-1.ic2", "Epr-1.ic27 ", ""}) {
        Read r = read(zip, name);
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(r.error, std::string(name) + " not found in " + zip);
    }
}

TEST(ZipReader, EndRecordMayBeFollowedBy65536Bytes) {
    TempDir d;
    const std::vector<ZipMember> m = {{.name = "a", .data = text_bytes(100)}};
    // The two archives differ by a single trailing byte, so together they pin the limit exactly.
    std::string ok = d.put("ok.zip", zipw::make_zip(m, {.trailing_bytes = 65536}));
    std::string bad = d.put("bad.zip", zipw::make_zip(m, {.trailing_bytes = 65537}));
    EXPECT_EQ(read(ok, "a", 100).out, text_bytes(100));
    Read r = read(bad, "a", 100);
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(r.error, bad + " is not a zip");
}

TEST(ZipReader, FilesThatAreNoZip) {
    TempDir d;
    // The sizes surround the 22 bytes of an end record: 21 cannot hold one, 22 just could. At
    // 70000 the file is longer than the 65536 + 22 bytes in which an end record may lie.
    for (size_t n : {size_t(0), size_t(5), size_t(21), size_t(22), size_t(40), size_t(70000)}) {
        std::string p = d.put("junk" + std::to_string(n) + ".zip", text_bytes(n));
        Read r = read(p, "a");
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(r.error, p + " is not a zip") << n;
    }
    // Just the end record, with no room before it, is an empty zip.
    std::string tiny = d.put("tiny.zip", zipw::make_zip({}));
    EXPECT_EQ(read(tiny, "a").error, "a not found in " + tiny);
}

TEST(ZipReader, MissingFile) {
    TempDir d;
    Read r = read(d.file("none.zip"), "a");
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(r.error, "can't open " + d.file("none.zip"));
}

TEST(ZipReader, FileTooLargeToHoldIsNotRead) {
    TempDir d;
    std::string p = d.put("huge.zip");
    // One byte above 1 GiB. The file is extended without writing data, so the test needs little
    // disk space.
    std::filesystem::resize_file(p, (uintmax_t(1) << 30) + 1);  // sparse
    Read r = read(p, "a");
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(r.error, "can't read " + p);
}

TEST(ZipReader, UnknownMethodLeavesTheOtherMembersReadable) {
    TempDir d;
    // Method 12 must fail for the member that uses it alone; the walk still passes over it to
    // reach "ok".
    std::string zip = d.put("set.zip", zipw::make_zip({
                                           {.name = "bz", .data = text_bytes(10), .method = 12},
                                           {.name = "ok", .data = text_bytes(20)},
                                       }));
    Read r = read(zip, "bz", 10);
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(r.error, "bz: unknown compression");
    EXPECT_EQ(read(zip, "ok", 20).out, text_bytes(20));
}

TEST(ZipReader, BrokenMembersAreRefused) {
    const auto data = text_bytes(3000);
    const auto packed = zipw::deflate_raw(data);
    // Half a valid stream: it decodes properly at first and then runs out of input.
    auto cut = packed;
    cut.resize(packed.size() / 2);
    // Each case spoils one property of a 3000-byte member. Declaring 3001 asks for a byte the
    // stream does not have, and declaring 2999 leaves one over. The packed-size cases claim more
    // bytes than the archive contains.
    struct Case {
        const char* what;
        ZipMember member;
        ZipOptions options;
        const char* message;
    } cases[] = {
        {"deflate ends before the declared size",
         {.name = "m", .data = data, .unpacked_size = 3001}, {}, "m: bad deflate data"},
        {"deflate runs past the declared size",
         {.name = "m", .data = data, .unpacked_size = 2999}, {}, "m: bad deflate data"},
        {"deflate stream cut short",
         {.name = "m", .data = data, .payload = cut}, {}, "m: bad deflate data"},
        {"garbage instead of deflate",
         {.name = "m", .data = data, .payload = std::vector<uint8_t>(64, 0xFF)}, {},
         "m: bad deflate data"},
        {"declared size beyond what deflate can give",
         {.name = "m", .data = data, .unpacked_size = 0xFFFFFFF0u}, {}, "m: bad deflate data"},
        {"stored sizes differ",
         {.name = "m", .data = data, .method = 0, .unpacked_size = 2000}, {}, "m: truncated"},
        {"stored size claims more than the file",
         {.name = "m", .data = data, .method = 0, .packed_size = 0x7FFFFFFF,
          .unpacked_size = 0x7FFFFFFF},
         {}, "m: truncated"},
        {"deflated size claims more than the file",
         {.name = "m", .data = data, .packed_size = 0xFFFFFFFFu}, {}, "m: truncated"},
    };
    TempDir d;
    int n = 0;
    for (const Case& c : cases) {
        std::string zip = d.put("c" + std::to_string(n++) + ".zip",
                                zipw::make_zip({c.member}, c.options));
        // Asks for the size the member records, not its real one. Otherwise the size check would
        // answer first and the damage under test would not be reached.
        Read r = read(zip, "m", c.member.unpacked_size.value_or(uint32_t(c.member.data.size())));
        EXPECT_TRUE(r.out.empty()) << c.what;
        EXPECT_EQ(r.error, c.message) << c.what;
    }
}

// The caller's size bounds the work: a member recording another size is
// refused before anything is inflated, and one that inflates past what it
// records is cut off one byte after the expected size.
TEST(ZipReader, ExpectedSizeBoundsTheRead) {
    TempDir d;
    const std::vector<uint8_t> zeros(16u << 20, 0);
    const auto packed = zipw::deflate_raw(zeros);  // about 16 KB
    // The member records 4294967295 bytes while the caller wants 0x200000, which is 2097152. The
    // status wrong_size and the recorded size let the caller tell this apart from damaged data.
    const std::string claim = d.put("claim.zip", zipw::make_zip({{.name = "epr-23608c.ic27", .data = zeros,
                                                                  .unpacked_size = 0xFFFFFFFFu}}));
    uint64_t recorded = 0;
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_EQ(read_zip_member(out, claim, "epr-23608c.ic27", 0x200000, error, &recorded), ZipStatus::wrong_size);
    EXPECT_EQ(error, "epr-23608c.ic27 has the wrong size: 4294967295 bytes, expected 2097152");
    EXPECT_EQ(recorded, 0xFFFFFFFFu);
    EXPECT_TRUE(out.empty());

    // Records the PIC's 16 KB but inflates to 16 MB.
    const std::string runs_on = d.put("runs_on.zip", zipw::make_zip({{.name = "317-0314-com.pic", .data = zeros,
                                                                      .payload = packed,
                                                                      .unpacked_size = 16384}}));
    // Cleared so that the message checked below can only come from the second read.
    error.clear();
    // Here the recorded size equals the expected one, so the mismatch appears during inflation and
    // the status is failed, not wrong_size.
    EXPECT_EQ(read_zip_member(out, runs_on, "317-0314-com.pic", 16384, error), ZipStatus::failed);
    EXPECT_EQ(error, "317-0314-com.pic: bad deflate data");
    EXPECT_TRUE(out.empty());
}

TEST(ZipReader, CrcOfEveryMemberIsChecked) {
    TempDir d;
    const auto data = text_bytes(4000);
    const uint32_t good = 0x1234;  // anything but the real CRC
    // Runs the check for a stored and a deflated member, since both have to be compared with the
    // recorded CRC.
    for (uint16_t method : {uint16_t(0), uint16_t(8)}) {
        std::string zip = d.put("crc" + std::to_string(method) + ".zip",
                                zipw::make_zip({{.name = "bios.ic27", .data = data, .method = method, .crc = good}}));
        Read r = read(zip, "bios.ic27", data.size());
        EXPECT_TRUE(r.out.empty()) << method;
        EXPECT_EQ(r.error, "bios.ic27: crc mismatch") << method;
    }
    // Single bit flips in a deflated member: each read fails or gives the
    // member's own bytes, never other bytes.
    const auto random = random_bytes(20000, 7);
    const auto clean = zipw::make_zip({{.name = "m", .data = random}});
    // The local header is 30 bytes long and the name "m" one, so the payload starts at byte 31.
    const size_t payload_at = 30 + 1;
    const size_t payload_bytes = zipw::deflate_raw(random).size();
    std::mt19937 rng(3);
    int refused = 0;
    for (int i = 0; i < 200; ++i) {
        auto bytes = clean;
        // Picks a bit within the payload, leaving headers and directory intact. Bit 13, for
        // example, is byte 1 with mask 0x20.
        const size_t bit = rng() % (payload_bytes * 8);
        bytes[payload_at + bit / 8] ^= uint8_t(1u << (bit % 8));
        // Every flip gets its own file name. Under one shared name, the reader would answer from
        // the bytes it already holds for that path.
        std::string zip = d.put("flip" + std::to_string(i) + ".zip", bytes);
        Read r = read(zip, "m", random.size());
        if (r.out.empty()) {
            ++refused;
            EXPECT_TRUE(r.error == "m: crc mismatch" || r.error == "m: bad deflate data") << r.error;
        } else {
            EXPECT_EQ(r.out, random) << "flip " << bit;
        }
    }
    // Some bits do not influence the output, such as padding after the last block, so a few flips
    // may still give the right data. Requiring over 190 of 200 shows that damage is normally
    // noticed.
    EXPECT_GT(refused, 190);
}

TEST(ZipReader, OnlyRegularFilesAreOpened) {
    TempDir d;
    const std::string fifo = d.file("naomi2.zip");
    // Must succeed before going on, or the read would merely report a missing file.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Read r = read(fifo, "a");  // with no writer a plain open would block
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(r.error, fifo + " is not a regular file");
}

TEST(ZipReader, DirectoryThatRunsPastTheFileStopsTheWalk) {
    TempDir d;
    // More entries claimed than present: the walk ends at the end record.
    std::string more = d.put("more.zip", zipw::make_zip({{.name = "a", .data = {1}}},
                                                        {.entries = 500}));
    EXPECT_EQ(read(more, "a").out, std::vector<uint8_t>{1});
    EXPECT_EQ(read(more, "b").error, "b not found in " + more);

    // A local header offset beyond the file.
    auto bytes = zipw::make_zip({{.name = "a", .data = {1}}});
    // The archive ends with one directory entry of 46 bytes plus its one-byte name, followed by
    // the 22-byte end record, so this is where the entry starts.
    size_t cd = bytes.size() - 22 - (46 + 1);
    // Bytes 42 to 45 of the entry hold the local header's offset, low byte first. Setting the
    // lower two gives 65535, far beyond this small file.
    bytes[cd + 42] = 0xFF;
    bytes[cd + 43] = 0xFF;
    std::string far = d.put("far.zip", bytes);
    EXPECT_EQ(read(far, "a").error, "a: truncated");

    // A name length running past the end of the file.
    bytes = zipw::make_zip({{.name = "a", .data = {1}}});
    // `cd` still applies because the rebuilt archive is the same size. The name length becomes
    // 255, but after the entry's 46 fixed bytes only 1 + 22 = 23 bytes remain, so the entry is not
    // used.
    bytes[cd + 28] = 0xFF;
    std::string name = d.put("name.zip", bytes);
    EXPECT_EQ(read(name, "a").error, "a not found in " + name);
}

// The cache holds one zip, known by its path, and does not notice changes on disk. The two
// archives have the same member names with different bytes, so each value read reveals which copy
// answered.
TEST(ZipReader, SecondReadOfTheSameZipComesFromTheCache) {
    TempDir d;
    const auto one = zipw::make_zip({{.name = "a", .data = {1}}, {.name = "b", .data = {2}}});
    const auto two = zipw::make_zip({{.name = "a", .data = {9}}, {.name = "b", .data = {8}}});
    std::string zip = d.put("set.zip", one);
    std::string other = d.put("other.zip", two);
    EXPECT_EQ(read(zip, "a").out, std::vector<uint8_t>{1});
    // The file changes on disk: the held bytes still answer.
    d.put("set.zip", two);
    EXPECT_EQ(read(zip, "b").out, std::vector<uint8_t>{2});
    // Another zip in between drops them: the next read opens the file again.
    EXPECT_EQ(read(other, "a").out, std::vector<uint8_t>{9});
    // 8 comes from the replaced file; the bytes held earlier would have given 2.
    EXPECT_EQ(read(zip, "b").out, std::vector<uint8_t>{8});
    // Even a zip that fails to open drops the cache.
    d.put("set.zip", one);
    EXPECT_EQ(read(d.file("none.zip"), "a").error, "can't open " + d.file("none.zip"));
    // Without the failed open, the held copy of the second archive would still answer with 9.
    EXPECT_EQ(read(zip, "a").out, std::vector<uint8_t>{1});
}

}  // namespace
