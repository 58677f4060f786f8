// The streamed file replacement and the regular-file opener.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "base/make_folder.h"
#include "base/regular_file.h"
#include "base/safe_file.h"
#include "tests/support/test_dir.h"

namespace {

std::size_t fail_write(const void*, std::size_t, std::size_t, std::FILE*) {
    errno = ENOSPC;
    return 0;
}
int fail_flush(std::FILE*) {
    errno = EIO;
    return EOF;
}
int fail_sync(int) {
    errno = EROFS;
    return -1;
}
// The real stream is closed first so that it doesn't leak, and errno is set afterwards because
// fclose may change it.
int fail_close(std::FILE* f) {
    std::fclose(f);
    errno = EDQUOT;
    return EOF;
}
int fail_rename(const char*, const char*) {
    errno = EXDEV;
    return -1;
}

// One failing step: ops replaces a single call and leaves the others at their defaults, and reason
// is the system's text for the errno which that call sets.
struct StepCase {
    const char* name;
    SaveFileOps ops;
    const char* reason;
};
// GoogleTest finds this by argument type and prints the name instead of the struct's raw bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class ReplacingFileFailure : public testing::TestWithParam<StepCase> {};

// Whichever step fails, the old file is whole, no temporary is left and the
// message names the file and the system's reason.
TEST_P(ReplacingFileFailure, KeepsTheOldFile) {
    TestDir dir;
    const std::string path = dir.file("state.bin");
    TestDir::write(path, "old content");
    std::string error;
    EXPECT_FALSE(replace_file(path, "new", 3, error, GetParam().ops));
    EXPECT_EQ(error, "cannot write " + path + ": " + GetParam().reason);
    EXPECT_EQ(TestDir::read(path), "old content");
    // The listing gives each name followed by a space, so a leftover temporary would show as a
    // second name.
    EXPECT_EQ(dir.listing(), "state.bin ");
}

// The lambda at the end makes the step's name part of the test's name, so a failure reads as
// write, flush and so on instead of an index.
INSTANTIATE_TEST_SUITE_P(Steps, ReplacingFileFailure,
                         testing::Values(StepCase{"write", {.write = fail_write}, "No space left on device"},
                                         StepCase{"flush", {.flush = fail_flush}, "Input/output error"},
                                         StepCase{"sync", {.sync = fail_sync}, "Read-only file system"},
                                         StepCase{"close", {.close = fail_close}, "Disk quota exceeded"},
                                         StepCase{"rename", {.rename = fail_rename}, "Invalid cross-device link"}),
                         [](const testing::TestParamInfo<StepCase>& i) { return i.param.name; });

TEST(ReplacingFile, WritesInPartsAndReplacesOnCommit) {
    TestDir dir;
    const std::string path = dir.file("out.wav");
    TestDir::write(path, "an older and longer content");
    std::string error;
    {
        ReplacingFile f;
        ASSERT_TRUE(f.open(path, error)) << error;
        ASSERT_TRUE(f.write("xxxx-body", 9, error));
        // Goes back over the four placeholder bytes, as a writer does that knows its header only
        // at the end: "xxxx-body" becomes "head-body".
        ASSERT_EQ(std::fseek(f.stream(), 0, SEEK_SET), 0);
        ASSERT_TRUE(f.write("head", 4, error));
        // Until the commit the new bytes are only in the temporary, so a reader of the path still
        // gets the old content.
        EXPECT_EQ(TestDir::read(path), "an older and longer content") << "untouched before the commit";
        ASSERT_TRUE(f.commit(error)) << error;
    }
    EXPECT_EQ(TestDir::read(path), "head-body");
    EXPECT_EQ(dir.listing(), "out.wav ");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask can only be read by setting one, so it is set to 0 and put back at once. It belongs
    // to the whole process: a file created in between would get too wide a mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a mask of 022, for example, this expects 0666 & ~022 = 0644.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "the mode of a plain create";
}

TEST(ReplacingFile, DroppedBeforeCommitLeavesNothing) {
    TestDir dir;
    const std::string path = dir.file("frame.qvta");
    std::string error;
    {
        // The inner block ends without a commit, so the destructor has to remove the temporary
        // before the listing is taken.
        ReplacingFile f;
        ASSERT_TRUE(f.open(path, error));
        ASSERT_TRUE(f.write("part", 4, error));
    }
    EXPECT_EQ(dir.listing(), "");
    // A folder that is not there: the message says why.
    ReplacingFile g;
    EXPECT_FALSE(g.open(dir.file("none/x.bin"), error));
    EXPECT_EQ(error, "cannot write " + dir.file("none/x.bin") + ": No such file or directory");
}

TEST(ReplacingFile, ReplacesThroughALinkAndRefusesDevices) {
    TestDir dir;
    const std::string real = dir.file("real.snap"), link = dir.file("link.snap");
    TestDir::write(real, "old");
    std::filesystem::create_symlink(real, link);
    std::string error;
    // The rename must land on the link's target; done on the link's own path it would put a plain
    // file in the link's place.
    ASSERT_TRUE(replace_file(link, "new", 3, error)) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays a link";
    EXPECT_EQ(TestDir::read(real), "new");

    const std::string fifo = dir.file("out.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Refused before the rename, which would otherwise swap the FIFO for a regular file.
    EXPECT_FALSE(replace_file(fifo, "x", 1, error));
    EXPECT_EQ(error, "cannot write " + fifo + ": it is not a regular file");
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ(dir.listing(), "link.snap out.fifo real.snap ");
}

TEST(RegularFile, OpensOnlyRegularFiles) {
    TestDir dir;
    const std::string file = dir.file("bios.bin");
    TestDir::write(file, "12345");
    std::string error;
    uint64_t size = 0;
    std::FILE* f = open_regular_file(file, error, &size);
    ASSERT_NE(f, nullptr) << error;
    EXPECT_EQ(size, 5u);
    char c = 0;
    EXPECT_EQ(std::fread(&c, 1, 1, f), 1u);
    std::fclose(f);

    // A FIFO with no writer would block a plain open for ever.
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO, a folder and a character device: three kinds that must be turned away with the same
    // message.
    for (const std::string& p : {fifo, dir.str(), std::string("/dev/zero")}) {
        // Cleared so that the text compared below comes from this call and not from the round
        // before.
        error.clear();
        EXPECT_EQ(open_regular_file(p, error), nullptr) << p;
        EXPECT_EQ(error, p + " is not a regular file");
    }
    // A missing file gets the system's reason, not the "not a regular file" text.
    EXPECT_EQ(open_regular_fd(dir.file("none"), error), -1);
    EXPECT_EQ(error, "cannot open " + dir.file("none") + ": No such file or directory");
}

// A whole-file read stops one byte past the size the caller knows, so a
// file claiming gigabytes costs no more than that; what is not a regular
// file is refused, and nothing at all is told apart from a refusal.
TEST(RegularFile, WholeReadsStopPastTheKnownSize) {
    TestDir dir;
    const std::string file = dir.file("eeprom.bin");
    TestDir::write(file, "");
    std::filesystem::resize_file(file, uint64_t(1) << 32);  // sparse: no disk taken
    std::string out, error;
    EXPECT_EQ(read_regular_file(file, out, error, 128), FileRead::too_long);
    // 128 + 1: the one extra byte is what tells a file that is too long from one that fits
    // exactly.
    EXPECT_EQ(out.size(), 129u);
    EXPECT_EQ(error, file + " is larger than 128 bytes");
    // Exactly at the limit of 128, which still counts as a full read.
    TestDir::write(file, std::string(128, 'x'));
    EXPECT_EQ(read_regular_file(file, out, error, 128), FileRead::ok);
    EXPECT_EQ(out, std::string(128, 'x'));
    // Without a limit the same file is read too.
    EXPECT_EQ(read_regular_file(file, out, error), FileRead::ok);

    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(read_regular_file(fifo, out, error, 128), FileRead::refused);
    EXPECT_EQ(error, fifo + " is not a regular file");
    // The 128 bytes of the read before are gone: a refusal must not leave old content for the
    // caller to take as this file's.
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(read_regular_file("/dev/zero", out, error, 128), FileRead::refused);
    EXPECT_EQ(read_regular_file(dir.file("none"), out, error, 128), FileRead::missing);
    std::filesystem::create_symlink(dir.file("gone"), dir.file("dangling"));
    // The link itself is there although its target is not, so this is refused and not missing. A
    // caller that treats missing as "start afresh" depends on that difference.
    EXPECT_EQ(read_regular_file(dir.file("dangling"), out, error, 128), FileRead::refused);
    EXPECT_FALSE(nothing_at(dir.file("dangling")));
    EXPECT_TRUE(nothing_at(dir.file("none")));
}

TEST(RegularFile, SameFileByDeviceAndInode) {
    TestDir dir;
    const std::string a = dir.file("a.chd");
    TestDir::write(a, "x");
    // Same content as a.chd but its own inode, so comparing bytes would wrongly call the two the
    // same file.
    TestDir::write(dir.file("b.chd"), "x");
    std::filesystem::create_hard_link(a, dir.file("link.chd"));
    EXPECT_TRUE(same_file(a, a));
    // Another spelling of the same path, which a comparison of the strings would miss.
    EXPECT_TRUE(same_file(a, dir.str() + "/./a.chd"));
    EXPECT_TRUE(same_file(a, dir.file("link.chd")));
    EXPECT_FALSE(same_file(a, dir.file("b.chd")));
    EXPECT_FALSE(same_file(a, dir.file("missing.chd")));
}

}  // namespace

namespace {

TEST(ReplacingFile, GivenAModeTheFileHasItFromItsFirstByte) {
    TestDir dir;
    const std::string path = dir.file("secret.txt");
    TestDir::write(path, "old");
    // Wider than the 0600 asked for below, so the old file's mode can't pass for the requested
    // one.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    std::string error;
    ReplacingFile f;
    ASSERT_TRUE(f.open(path, error, 0600)) << error;
    ASSERT_TRUE(f.write("new", 3, error));
    struct stat st {};
    // Asks through the open stream, which is the temporary: the path still names the old file
    // here. Had the mode been set only at the commit, others could have opened the new content
    // before then.
    ASSERT_EQ(::fstat(::fileno(f.stream()), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the temporary, before a byte is in place";
    ASSERT_TRUE(f.commit(error)) << error;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(TestDir::read(path), "new");
    // Without a mode the old file's stays.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // 0640 is neither the 0600 used before nor a usual default, so finding it afterwards shows
    // that it was taken from the old file.
    ASSERT_TRUE(replace_file(path, "x", 1, error)) << error;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace

namespace {

// A link that names nothing yet: its target is made (read against the
// link's folder when relative, through a chain of links), the link stays a
// link, and a target whose folder is not there fails with the reason.
TEST(ReplacingFile, ADanglingLinkHasItsTargetMade) {
    TestDir dir;
    std::filesystem::create_directory(dir.file("elsewhere"));
    std::filesystem::create_directory(dir.file("data"));
    // For relative.ini the link sits in data, so "../elsewhere/relative.ini" leads to
    // elsewhere/relative.ini whatever the working directory is. For chain.ini the way is
    // data/chain.ini, data/second-link, elsewhere/chained.ini.
    struct Case {
        const char* name;
        std::string link_to;  // the link data/<name> names this
        std::string made;     // and the save makes this file
    } cases[] = {
        {"absolute.ini", dir.file("elsewhere/absolute.ini"), dir.file("elsewhere/absolute.ini")},
        {"relative.ini", "../elsewhere/relative.ini", dir.file("elsewhere/relative.ini")},
        {"chain.ini", "second-link", dir.file("elsewhere/chained.ini")},
    };
    // Made before the loop because the chain case passes through it; its own target doesn't exist
    // yet either.
    std::filesystem::create_symlink("../elsewhere/chained.ini", dir.file("data/second-link"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string link = dir.file(std::string("data/") + c.name);
        std::filesystem::create_symlink(c.link_to, link);
        // Resolved while the target is still missing, so the answer must come from reading the
        // links and not from finding a file.
        EXPECT_EQ(save_target(link), c.made);
        std::string error;
        ASSERT_TRUE(replace_file(link, "new", 3, error)) << error;
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays a link";
        EXPECT_EQ(TestDir::read(c.made), "new");
    }
    EXPECT_EQ(TestDir::read(dir.file("data/chain.ini")), "new");
    // No temporary left beside the links or their targets.
    EXPECT_EQ(dir.listing(), "data elsewhere ");
    // The listing above shows only the top folder, so the targets' folder is looked through by
    // itself, and sorted because a directory iterator gives no fixed order.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.file("elsewhere")))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"absolute.ini", "chained.ini", "relative.ini"}));

    const std::string lost = dir.file("data/lost.ini");
    std::filesystem::create_symlink(dir.file("no-folder/lost.ini"), lost);
    std::string error;
    ReplacingFile f;
    EXPECT_FALSE(f.open(lost, error));
    // The message names the path the caller gave, while why() names the temporary that couldn't be
    // created beside the link's target.
    EXPECT_EQ(error, "cannot write " + lost + ": No such file or directory");
    EXPECT_EQ(f.why().rfind("cannot create " + dir.file("no-folder/lost.ini") + ".tmp-", 0), 0u) << f.why();
    EXPECT_TRUE(std::filesystem::is_symlink(lost));
    // Links in a loop name no file: the path itself is what is replaced.
    std::filesystem::create_symlink("loop-b", dir.file("data/loop-a"));
    // The two links name each other, so following them would never end without a stop.
    std::filesystem::create_symlink("loop-a", dir.file("data/loop-b"));
    EXPECT_EQ(save_target(dir.file("data/loop-a")), dir.file("data/loop-a"));
}

// The folders a save needs, made with the ones above them; something else
// in the way is named with the reason.
TEST(MakeFolder, MakesTheMissingOnesAndSaysWhyNot) {
    TestDir dir;
    std::string error;
    // None of the three folders exists yet, so a and a/b have to be made before c.
    EXPECT_TRUE(make_folder(dir.file("a/b/c"), error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("a/b/c")));
    EXPECT_TRUE(make_folder(dir.file("a/b/c/"), error)) << "an existing folder, a trailing slash";
    // The last part is taken as the file's name: only a/d is made, not a folder called file.bin.
    EXPECT_TRUE(make_folder_for(dir.file("a/d/file.bin"), error));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("a/d")));
    EXPECT_TRUE(make_folder_for("file.bin", error)) << "no folder to make";
    TestDir::write(dir.file("a/f"), "x");
    EXPECT_FALSE(make_folder(dir.file("a/f"), error));
    EXPECT_EQ(error, "cannot make " + dir.file("a/f") + ": Not a directory");
    // The file a/f stands where a parent folder is needed. The message names the folder asked for,
    // a/f/g, and not the file in the way.
    EXPECT_FALSE(make_folder_for(dir.file("a/f/g/file.bin"), error));
    EXPECT_EQ(error, "cannot make " + dir.file("a/f/g") + ": Not a directory");
    // Without the write bit nothing can be added to a/b. The mode is put back at the end, since a
    // plain user couldn't remove c from a/b otherwise.
    ASSERT_EQ(::chmod(dir.file("a/b").c_str(), 0555), 0);
    const bool root = ::geteuid() == 0;
    // Root is not held back by permission bits, so the call is expected to succeed for root and to
    // fail for others.
    EXPECT_EQ(make_folder(dir.file("a/b/new"), error), root);
    if (!root) {
        EXPECT_EQ(error, "cannot make " + dir.file("a/b/new") + ": Permission denied");
    }
    ::chmod(dir.file("a/b").c_str(), 0755);
}

}  // namespace
