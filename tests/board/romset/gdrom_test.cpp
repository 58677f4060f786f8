// The GD-ROM disc reader and the game file loader, on the fixture sets and on
// discs built here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "board/chd/chd.h"
#include "board/romset/gdrom_disc.h"
#include "board/romset/romset.h"
#include "tests/board/romset/iso_image.h"
#include "tests/board/romset/temp_dir.h"
#include "tests/support/chd_writer.h"
#include "tests/support/zip_writer.h"

namespace {

// Ends in a slash because the tests append relative names straight to it, as in fixtures +
// "images/gdrom-none.chd".
const std::string fixtures = std::string(QV_SOURCE_DIR) + "/tests/data/chd/";

// Test bytes that differ from one sector to the next. Since 7 * 2048 is a multiple of 256, i * 7
// alone would repeat exactly in each 2048-byte sector, and a read of the wrong sector would go
// unnoticed. The i >> 11 term adds the sector number: with seed 3, byte 0 is 3 and byte 2048 is 4.
// Different seeds give different data at every position.
std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + seed + (i >> 11));
    return v;
}

// Builds the expected game image: the file followed by zeros up to the image size. A total below
// v.size() would cut the data instead, so callers pass the rounded-up size.
std::vector<uint8_t> with_zeros(std::vector<uint8_t> v, size_t total) {
    v.resize(total, 0);
    return v;
}

// Builds a 16384-byte PIC image holding a file name of up to 14 characters; further characters are
// dropped. The name is split into two halves of seven, stored in every second byte from 0x7C0 and
// from 0x7E0. For "GAME.BIN" the first half is "GAME.BI", the N lands at 0x7E0 and a zero at
// 0x7E2. The bytes between keep the 0x5A filler, so a reader with the wrong stride picks up wrong
// characters.
std::vector<uint8_t> make_pic(const std::string& name, uint8_t layout) {
    std::vector<uint8_t> pic(16384, 0x5A);
    for (size_t i = 0; i < 7; ++i) {
        pic[0x7C0 + 2 * i] = i < name.size() ? uint8_t(name[i]) : 0;
        pic[0x7E0 + 2 * i] = 7 + i < name.size() ? uint8_t(name[7 + i]) : 0;
    }
    // In these tests 0 selects the file system at sector 45000 and 1 the "ROM" layout on track 1.
    pic[0x6EE] = layout;
    return pic;
}

// Sets the recorded length of `name` in every directory record of an image.
void patch_length(std::vector<uint8_t>& iso, const std::string& name, uint32_t length) {
    for (size_t at = 0; at + name.size() <= iso.size(); ++at) {
        // A match needs the identifier's length in the byte before it, at offset 32 of a directory
        // record, with the identifier itself at offset 33. The at < 33 test must come first, or
        // iso[at - 1] and &iso[at - 33] would reach before the buffer. Pass the full recorded
        // name, such as "GAME.BIN;1"; the plain "GAME.BIN" text inside INDIR.DAT then does not
        // match.
        if (at < 33 || iso[at - 1] != name.size() || std::memcmp(&iso[at], name.data(), name.size()))
            continue;
        uint8_t* r = &iso[at - 33];
        for (int i = 0; i < 4; ++i) {
            // The length is stored little-endian at 10 to 13 and big-endian at 14 to 17, and both
            // copies are kept equal. For 0x100000 the byte 0x10 goes to r[12] and r[15]. The
            // file's data and sector count stay as they were.
            r[10 + i] = uint8_t(length >> (8 * i));
            r[17 - i] = uint8_t(length >> (8 * i));
        }
    }
}

// What make_disc puts on a disc. The defaults give a disc with two tracks and no file system; a
// test sets just the fields it is about.
struct DiscPlan {
    std::vector<uint8_t> low = {};   // sectors of track 1 (an ISO for the "ROM" layout)
    std::vector<uint8_t> high = {};  // sectors of track 3, from disc sector 45,000
    std::string high_type = "MODE1_RAW";
    int low_frames = 0;  // 0: as many as sectors
    int audio_frames = 7;
    // Above 0, this creates track 3 even when `high` is empty, which suits tests that look at
    // track positions alone.
    int high_frames = 0;
    // Eight frames of 2448 bytes. A value that is not a multiple of 2448 makes make_disc switch
    // codec.
    uint32_t hunk_bytes = 19584;
    bool gdrom_tag = true;
};

// Lays out track 1, a silent-by-default audio track 2 and, if asked for, track 3, then packs the
// frames into a CHD. The metadata from disc_frames describes the same tracks, so data and track
// list agree.
std::vector<uint8_t> make_disc(const DiscPlan& s) {
    std::vector<chdw::Track> tracks;
    auto frames = [](int want, const std::vector<uint8_t>& v) {
        // An explicit count wins, then the number of whole 2048-byte sectors, and 20 if there is
        // no data. Twenty frames are enough for sector 16 of track 1 to exist on a disc without a
        // file system there.
        return want ? want : int(v.size() / 2048) ? int(v.size() / 2048) : 20;
    };
    tracks.push_back({1, "MODE1_RAW", frames(s.low_frames, s.low), s.low});
    tracks.push_back({2, "AUDIO", s.audio_frames, {}});
    // Without data or a frame count there is no track 3 at all, which the "no high-density track"
    // case relies on.
    if (!s.high.empty() || s.high_frames)
        tracks.push_back({3, s.high_type, frames(s.high_frames, s.high), s.high});
    std::vector<chdw::Meta> meta;
    auto data = chdw::disc_frames(tracks, meta);
    // Retagging the finished metadata leaves the track texts alone, so the tag is what separates
    // this disc from a GD-ROM.
    if (!s.gdrom_tag)
        for (auto& m : meta) m.tag = chd::cd_track_tag;
    // A unit may not exceed its hunk, so with 2048-byte hunks the unit shrinks to 2048 as well.
    chdw::Options o{.hunk_bytes = s.hunk_bytes, .unit_bytes = std::min(s.hunk_bytes, 2448u),
                    .codec = chd::codec_cdzs};
    // The CD codec works on whole 2448-byte frames; 2048-byte hunks hold none, so they use plain
    // zstd.
    if (s.hunk_bytes % 2448) o.codec = chd::codec_zstd;
    return chdw::make_chd(data, meta, o);
}

// The usual high-density disc: GAME.BIN, INDIR.DAT naming it, and a directory.
std::vector<uint8_t> high_iso(const std::vector<uint8_t>& game) {
    // INDIR.DAT is exactly 256 bytes with the target name at offset 192, zero-filled after it. The
    // name is written without ";1", the form in which the loader looks files up.
    std::vector<uint8_t> indirect(256, 0);
    std::memcpy(&indirect[192], "GAME.BIN", 8);
    return make_iso(45000, {{.name = "GAME.BIN;1", .data = game},
                            {.name = "INDIR.DAT;1", .data = indirect},
                            {.name = "SUB", .directory = true}});
}

struct Load {
    std::vector<uint8_t> out;
    std::string error;
};

// Loads a set and checks, for every caller, that exactly one of image and error is filled: success
// leaves the error empty, failure leaves the image empty.
Load load(const std::string& zip) {
    Load l;
    naomi2::load_gdrom_game(l.out, zip, l.error);
    EXPECT_EQ(l.out.empty(), !l.error.empty()) << l.error;
    return l;
}

// `set` may include a folder: "ld/vf4" writes ld/vf4.zip, and the disc is then looked for relative
// to that zip. The PIC is the zip's sole member.
std::string put_set(TempDir& d, const std::string& set, const std::vector<uint8_t>& pic,
                    const std::string& pic_name = "317-0314-com.pic") {
    return d.put(set + ".zip", zipw::make_zip({{.name = pic_name, .data = pic}}));
}

TEST(GdromGame, FixtureSetsGiveTheirGameImages) {
    const auto game = zipw::read_file(fixtures + "inputs/gdrom/GAME.BIN.expected");
    const auto rom = zipw::read_file(fixtures + "inputs/gdrom/ROM.BIN.expected");
    // Pins the sizes behind the padded lengths below: 5000 rounds up to 8192 and 3000 to 4096.
    ASSERT_EQ(game.size(), 5000u);
    ASSERT_EQ(rom.size(), 3000u);
    Load hd = load(fixtures + "sets/hd-direct/vf4.zip");
    EXPECT_TRUE(hd.out == with_zeros(game, 8192)) << hd.error;
    Load ld = load(fixtures + "sets/ld-rom/vf4.zip");
    EXPECT_TRUE(ld.out == with_zeros(rom, 4096)) << ld.error;
}

TEST(GdromDisc, FixtureTrackListAndSectors) {
    struct Want {
        int32_t number, frames, start_lba, chd_offset;
        const char* type;
    };
    // The audio track fills the gap up to the fixed start of track 3: 40 + 44960 = 45000. All
    // frame counts before it are multiples of four, so disc sector and CHD offset coincide here;
    // TrackPositionsFromTheMetadata covers the case where they part.
    const Want want[] = {
        {1, 40, 0, 0, "MODE1_RAW"}, {2, 44960, 40, 40, "AUDIO"}, {3, 30, 45000, 45000, "MODE1_RAW"}};
    for (const char* image : {"gdrom-default.chd", "gdrom-none.chd", "gdrom2048-default.chd"}) {
        GdromDisc disc;
        ASSERT_TRUE(disc.open_disc(fixtures + "images/" + image)) << disc.error;
        ASSERT_EQ(disc.tracks.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            const DiscTrack& t = disc.tracks[i];
            EXPECT_EQ(t.number, want[i].number);
            EXPECT_EQ(t.frames, want[i].frames);
            EXPECT_EQ(t.start_lba, want[i].start_lba);
            EXPECT_EQ(t.chd_offset, want[i].chd_offset);
            // One fixture stores its third track as plain MODE1, with the same positions and frame
            // counts as the others.
            if (i < 2 || std::strcmp(image, "gdrom2048-default.chd") != 0)
                EXPECT_EQ(t.type, want[i].type) << image;
            else
                EXPECT_EQ(t.type, "MODE1") << image;
        }
        uint8_t s[2048];
        // Both file systems' descriptors: raw sectors from byte 16, MODE1 from byte 0.
        ASSERT_TRUE(disc.read_disc_sector(16, s)) << image;
        EXPECT_EQ(std::memcmp(s + 1, "CD001", 5), 0) << image;
        ASSERT_TRUE(disc.read_disc_sector(45016, s)) << image;
        EXPECT_EQ(std::memcmp(s + 1, "CD001", 5), 0) << image;
        EXPECT_TRUE(disc.read_disc_sector(44999, s));  // audio, still a sector
        // Track 3 covers 45000 to 45029, so this is the first sector past the disc's end.
        EXPECT_FALSE(disc.read_disc_sector(45030, s));
        EXPECT_FALSE(disc.read_disc_sector(-1, s));
        // After close the same sector that was readable above must fail, rather than be served
        // from a held hunk.
        disc.close();
        EXPECT_FALSE(disc.read_disc_sector(16, s));
    }
}

TEST(GdromDisc, ImagesThatAreNoGdrom) {
    // One object serves all the opens below, so each failure has to replace the error left by the
    // one before.
    GdromDisc disc;
    // This file opens as a CHD but carries no GD-ROM tracks, hence a message other than the
    // "cannot open" of the next file.
    std::string cd = fixtures + "negative/cd-bad-hunk-crc.chd";
    EXPECT_FALSE(disc.open_disc(cd));
    EXPECT_EQ(disc.error, cd + ": not a GD-ROM image (no GD-ROM track list)");
    std::string bad = fixtures + "negative/not-a-chd.chd";
    EXPECT_FALSE(disc.open_disc(bad));
    EXPECT_EQ(disc.error, "cannot open " + bad + ": not a CHD file");

    TempDir d;
    std::string small = d.put("small.chd", make_disc({.hunk_bytes = 2048}));
    EXPECT_FALSE(disc.open_disc(small));
    EXPECT_EQ(disc.error, "cannot open " + small + ": hunks are smaller than one 2448-byte frame");

    // An overlong type field is not copied past its 31 characters.
    std::vector<chdw::Meta> meta = {
        {chd::gdrom_track_tag, "TRACK:1 TYPE:" + std::string(200, 'R') +
                                   " SUBTYPE:NONE FRAMES:4 PAD:0 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0"}};
    std::string odd = d.put("odd.chd", chdw::make_chd(std::vector<uint8_t>(4 * 2448), meta, {}));
    EXPECT_FALSE(disc.open_disc(odd));
    EXPECT_EQ(disc.error, odd + ": not a GD-ROM image (no GD-ROM track list)");
}

TEST(GdromDisc, TrackPositionsFromTheMetadata) {
    // Inside the CHD each track is padded to a multiple of four frames, while disc sectors are
    // not. With 999 frames in track 1 the audio starts at sector 999 but at CHD frame 1000. With 4
    // and 1 frames, track 3 lies at CHD frame 4 + 4 = 8. Its disc sector is 45000 in every case.
    struct Case {
        int low_frames, audio_frames;
        int32_t audio_lba, audio_offset, high_offset;
    } cases[] = {
        {1000, 2000, 1000, 1000, 3000},
        {999, 2000, 999, 1000, 3000},
        {4, 1, 4, 4, 8},
    };
    TempDir d;
    int n = 0;
    for (const Case& c : cases) {
        DiscPlan s{.low_frames = c.low_frames, .audio_frames = c.audio_frames, .high_frames = 4};
        std::string p = d.put("t" + std::to_string(n++) + ".chd", make_disc(s));
        GdromDisc disc;
        ASSERT_TRUE(disc.open_disc(p)) << disc.error;
        ASSERT_EQ(disc.tracks.size(), 3u);
        EXPECT_EQ(disc.tracks[0].start_lba, 0);
        EXPECT_EQ(disc.tracks[0].chd_offset, 0);
        EXPECT_EQ(disc.tracks[1].start_lba, c.audio_lba);
        EXPECT_EQ(disc.tracks[1].chd_offset, c.audio_offset);
        EXPECT_EQ(disc.tracks[2].start_lba, 45000);
        EXPECT_EQ(disc.tracks[2].chd_offset, c.high_offset);
    }
}

TEST(GdromDisc, RawAndPlainTracksReadTheirUserData) {
    // Eight sectors, each with different bytes, so a sector returned in place of its neighbour
    // fails the comparison.
    const auto data = pattern(8 * 2048, 3);
    TempDir d;
    for (const char* type : {"MODE1_RAW", "MODE1"}) {
        // Tracks 1 and 2 take 20 and 7 frames, the latter padded to 8, so track 3 starts at CHD
        // frame 28. With eight frames to a hunk, its sectors 0 to 3 end one hunk and 4 to 7 begin
        // the next, and the loop crosses that boundary.
        std::string p = d.put(std::string(type) + ".chd", make_disc({.high = data, .high_type = type}));
        GdromDisc disc;
        ASSERT_TRUE(disc.open_disc(p)) << disc.error;
        for (int i = 7; i >= 0; --i) {  // backwards: the one-hunk cache must follow
            uint8_t s[2048];
            ASSERT_TRUE(disc.read_disc_sector(45000 + i, s));
            EXPECT_EQ(std::memcmp(s, &data[size_t(i) * 2048], 2048), 0) << type << " " << i;
        }
    }
}

TEST(GdromDisc, FindIsoFile) {
    auto iso = make_iso(0, {{.name = "GAME.BIN;1", .data = pattern(5000, 1)},
                            {.name = "DIRNAME", .directory = true},
                            {.name = "PLAIN", .data = pattern(10, 2)}});
    // With base 0, make_iso puts the root directory at sector 19.
    const uint8_t* root = &iso[19 * 2048];
    // A lookup name omits the recorded ";1" and must otherwise match in full; directories are not
    // returned as files.
    struct Case {
        const char* name;
        bool found;
        uint32_t length;
    } cases[] = {
        {"GAME.BIN", true, 5000}, {"GAME.BIN;1", false, 0}, {"GAME.BI", false, 0},
        {"GAME.BINX", false, 0},  {"DIRNAME", false, 0},    {"PLAIN", true, 10},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        // Starting at 99 shows that a failed lookup sets both results to 0. A sector of 0 is how
        // callers learn that nothing was found.
        uint32_t lba = 99, length = 99;
        find_iso_file(c.name, root, lba, length);
        EXPECT_EQ(lba != 0, c.found) << c.name;
        EXPECT_EQ(length, c.length) << c.name;
    }

    // Records must lie inside the sector with their identifier; the walk
    // ends at one that does not.
    auto record = [](uint8_t* r, uint8_t len, const char* id, uint8_t id_len) {
        // Writes just the fields the lookup needs, with one-byte values. The copy goes by the
        // length of `id` and not by id_len, so a test can record a false identifier length.
        r[0] = len;
        r[2] = 20;  // first sector
        r[10] = 10;  // length
        r[32] = id_len;
        std::memcpy(r + 33, id, std::strlen(id));
    };
    // The last record starts at 2000, leaving 48 bytes in the sector. A length of 100 runs past
    // that, 30 is less than the 33 bytes before the identifier, and 41 cannot hold 33 + 9.
    struct Bad {
        const char* what;
        uint8_t len;
        uint8_t id_len;
    } bad[] = {{"record past the sector", 100, 8}, {"short record", 30, 8},
               {"identifier past the record", 41, 9}};
    for (const Bad& b : bad) {
        uint8_t sector[2048] = {};
        // Ten valid records of 200 bytes lead the walk up to offset 2000, where the record under
        // test sits.
        for (int i = 0; i < 10; ++i) record(sector + 200 * i, 200, "A", 1);
        record(sector + 2000, b.len, "GAME.BIN", b.id_len);
        uint32_t lba = 1, length = 1;
        find_iso_file("GAME.BIN", sector, lba, length);
        EXPECT_EQ(lba, 0u) << b.what;
        EXPECT_EQ(length, 0u) << b.what;
        // The same place with a well-formed record, 33 + 8 = 41 bytes, is found. This shows the
        // walk does get there, so the misses above come from the bad field alone.
        record(sector + 2000, 41, "GAME.BIN", 8);
        find_iso_file("GAME.BIN", sector, lba, length);
        EXPECT_EQ(lba, 20u) << b.what;
    }
}

TEST(GdromGame, ImageSizeIsAPowerOfTwoOfAtLeast4096) {
    // Covers both sides of a power of two: 4096 stays as it is, while 8193 needs 16384. A one-byte
    // file still gets the minimum of 4096.
    struct Case {
        size_t file, image;
    } cases[] = {{5000, 8192}, {4096, 4096}, {1, 4096}, {3u << 20, 4u << 20}, {8193, 16384}};
    for (const Case& c : cases) {
        TempDir d;
        const auto game = pattern(c.file, 5);
        d.put("gds-0012c.chd", make_disc({.high = high_iso(game)}));
        Load l = load(put_set(d, "vf4", make_pic("GAME.BIN", 0)));
        EXPECT_EQ(l.out.size(), c.image) << c.file << " " << l.error;
        EXPECT_TRUE(l.out == with_zeros(game, c.image)) << c.file;
    }
}

TEST(GdromGame, WaysToTheGameFile) {
    const auto game = pattern(6000, 9), rom = pattern(3000, 4);
    TempDir d;
    // Two files share the name ROM.BIN but differ in content and padded size, so picking the one
    // in the root would show up as an 8192-byte image.
    auto low = make_iso(0, {{.dir = "ROM", .name = "ROM.BIN;1", .data = rom},
                            {.name = "ROM.BIN;1", .data = game}});
    d.put("ld/gds-0012c.chd", make_disc({.low = low}));
    // The "ROM" layout ignores the PIC's name and reads ROM/ROM.BIN.
    Load l = load(put_set(d, "ld/vf4", make_pic("IGNORED", 1)));
    EXPECT_TRUE(l.out == with_zeros(rom, 4096)) << l.error;

    d.put("hd/gds-0012c.chd", make_disc({.high = high_iso(game)}));
    // A 256-byte file of the PIC's name holds the name of the game file.
    l = load(put_set(d, "hd/vf4", make_pic("INDIR.DAT", 0)));
    EXPECT_TRUE(l.out == with_zeros(game, 8192)) << l.error;
    // A 14-character name uses both halves of the PIC's name field.
    d.put("long/gds-0012c.chd",
          make_disc({.high = make_iso(45000, {{.name = "ABCDEFGHIJKLMN;1", .data = rom}})}));
    // A to G fill the first half and H to N the second, so neither half has a zero to end it and
    // the reader must stop at seven characters.
    l = load(put_set(d, "long/vf4", make_pic("ABCDEFGHIJKLMN", 0)));
    EXPECT_TRUE(l.out == with_zeros(rom, 4096)) << l.error;
}

TEST(GdromGame, DiscInTheSetFolderIsPreferred) {
    // Same length, different seed: only the contents tell which disc was read.
    const auto a = pattern(5000, 1), b = pattern(5000, 2);
    TempDir d;
    d.put("vf4/gds-0012c.chd", make_disc({.high = high_iso(a)}));
    d.put("gds-0012c.chd", make_disc({.high = high_iso(b)}));
    std::string zip = put_set(d, "vf4", make_pic("GAME.BIN", 0));
    EXPECT_TRUE(load(zip).out == with_zeros(a, 8192));
    // The now empty folder stays behind and must not stop the search from going on to the disc
    // beside the zip.
    std::filesystem::remove(d.file("vf4/gds-0012c.chd"));
    EXPECT_TRUE(load(zip).out == with_zeros(b, 8192));
    // A broken disc in the folder falls back to the one beside the zip.
    d.put("vf4/gds-0012c.chd", std::vector<uint8_t>(500, 1));
    EXPECT_TRUE(load(zip).out == with_zeros(b, 8192));
}

TEST(GdromGame, RevisionRowUsesItsOwnDiscAndTheSharedPic) {
    const auto game = pattern(5000, 8);
    TempDir d;
    // A decoy: the other revision's disc is present too, with other contents, so loading it by
    // mistake fails the comparison.
    d.put("gds-0012c.chd", make_disc({.high = high_iso(pattern(5000, 1))}));
    d.put("vf4b/gds-0012b.chd", make_disc({.high = high_iso(game)}));
    Load l = load(put_set(d, "vf4b", make_pic("GAME.BIN", 0)));
    EXPECT_TRUE(l.out == with_zeros(game, 8192)) << l.error;
}

TEST(GdromGame, EveryFailureHasItsMessage) {
    const auto game = pattern(5000, 6);
    // One failure scenario: `build` fills an empty directory and returns the zip to load, and
    // `message` is the complete expected error.
    struct Case {
        const char* what;
        std::function<std::string(TempDir&)> build;  // returns the zip path
        std::string message;                         // "@" is the directory
    };
    // The cases follow the order in which loading proceeds: set name, PIC, disc, file system,
    // file. The cartridge set's zip is an empty file, yet the error is about the name, so the name
    // is checked before the zip is read.
    const std::vector<Case> cases = {
        {"cartridge set", [](TempDir& d) { return d.put("vf4cart.zip"); },
         "vf4cart is not a GD-ROM set this build knows"},
        {"no zip", [](TempDir& d) { return d.file("vf4.zip"); },
         "317-0314-com.pic not found in @vf4.zip: can't open @vf4.zip"},
        {"no PIC member", [](TempDir& d) { return put_set(d, "vf4", {1}, "other.pic"); },
         "317-0314-com.pic not found in @vf4.zip: 317-0314-com.pic not found in @vf4.zip"},
        {"short PIC", [](TempDir& d) { return put_set(d, "vf4", std::vector<uint8_t>(16383, 1)); },
         "317-0314-com.pic has the wrong size: 16383 bytes, expected 16384"},
        {"no disc", [](TempDir& d) { return put_set(d, "vf4", make_pic("GAME.BIN", 0)); },
         "the disc image gds-0012c.chd was not found in @vf4/ or @"},
        {"disc that is no CHD",
         [](TempDir& d) {
             // There is no second disc beside the zip to fall back on, so the error of the disc in
             // the folder is what gets reported.
             d.put("vf4/gds-0012c.chd", {1, 2, 3});
             return put_set(d, "vf4", make_pic("GAME.BIN", 0));
         },
         "cannot open @vf4/gds-0012c.chd: not a CHD file"},
        {"CD image without GD-ROM tracks",
         [&](TempDir& d) {
             d.put("gds-0012c.chd", make_disc({.high = high_iso(game), .gdrom_tag = false}));
             return put_set(d, "vf4", make_pic("GAME.BIN", 0));
         },
         "@gds-0012c.chd: not a GD-ROM image (no GD-ROM track list)"},
        {"no high-density track",
         [](TempDir& d) {
             // The default plan has no track 3, so sector 45016, the descriptor's place at 45000 +
             // 16, cannot be read.
             d.put("gds-0012c.chd", make_disc({}));
             return put_set(d, "vf4", make_pic("GAME.BIN", 0));
         },
         "cannot read sector 45016 of @gds-0012c.chd (the disc's volume descriptor)"},
        {"no file system at the start",
         [&](TempDir& d) {
             // Layout 1 sends the loader to track 1. Its 20 frames include sector 16, so the read
             // succeeds and it is the missing descriptor that gets reported, unlike in the case
             // above.
             d.put("gds-0012c.chd", make_disc({.high = high_iso(game)}));
             return put_set(d, "vf4", make_pic("GAME.BIN", 1));
         },
         "the disc's volume descriptor is not where expected"},
        {"no such file",
         [&](TempDir& d) {
             d.put("gds-0012c.chd", make_disc({.high = high_iso(game)}));
             return put_set(d, "vf4", make_pic("NOPE.BIN", 0));
         },
         "the game's file NOPE.BIN was not found on the disc"},
        {"no ROM directory",
         [&](TempDir& d) {
             // ROM.BIN does exist, but in the root; the "ROM" layout must not settle for it.
             d.put("gds-0012c.chd", make_disc({.low = make_iso(0, {{.name = "ROM.BIN;1", .data = game}})}));
             return put_set(d, "vf4", make_pic("ROM.BIN", 1));
         },
         "the game's file ROM.BIN was not found on the disc"},
        {"file larger than any DIMM",
         [&](TempDir& d) {
             auto iso = high_iso(game);
             // One byte above the limit of 0x20000000, so the file is refused for its recorded
             // size, before the missing sectors matter.
             patch_length(iso, "GAME.BIN;1", 0x20000001);
             d.put("gds-0012c.chd", make_disc({.high = iso}));
             return put_set(d, "vf4", make_pic("GAME.BIN", 0));
         },
         "the game's file GAME.BIN is larger than the largest DIMM size"},
        {"file past the track's end",
         [&](TempDir& d) {
             auto iso = high_iso(game);
             // The file claims 1 MB, or 512 sectors, but the image has 24 in all: 20 before the
             // file, three for its 5000 bytes and one for INDIR.DAT. The first sector that cannot
             // be read is therefore 45024.
             patch_length(iso, "GAME.BIN;1", 0x100000);
             d.put("gds-0012c.chd", make_disc({.high = iso}));
             return put_set(d, "vf4", make_pic("GAME.BIN", 0));
         },
         "cannot read sector " + std::to_string(45000 + high_iso(game).size() / 2048) + " of @gds-0012c.chd"},
        {"file of the largest DIMM size on a small disc",
         [&](TempDir& d) {
             auto iso = high_iso(game);
             // Exactly the limit, so the size check lets it pass and the load ends at the same
             // missing sector as above.
             patch_length(iso, "GAME.BIN;1", 0x20000000);
             d.put("gds-0012c.chd", make_disc({.high = iso}));
             return put_set(d, "vf4", make_pic("GAME.BIN", 0));
         },
         "cannot read sector " + std::to_string(45000 + high_iso(game).size() / 2048) + " of @gds-0012c.chd"},
    };
    for (const Case& c : cases) {
        // A new directory for each case, so no disc or zip of an earlier case can be found.
        TempDir d;
        std::string zip = c.build(d);
        Load l = load(zip);
        std::string want = c.message;
        // Some messages name the directory twice, so the replacement repeats until no "@" is left.
        for (size_t at; (at = want.find('@')) != std::string::npos;) want.replace(at, 1, d.path());
        EXPECT_TRUE(l.out.empty()) << c.what;
        EXPECT_EQ(l.error, want) << c.what;
    }
}

}  // namespace
