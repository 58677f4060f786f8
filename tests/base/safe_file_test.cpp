#include "base/safe_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <regex>

#include "tests/support/test_dir.h"

namespace {

int closes = 0;

// Each failing step sets errno as the C library does; the error flag alone
// carries no reason.
std::FILE* fail_open(const char*, const char*) {
    errno = EACCES;
    return nullptr;
}
std::size_t fail_write(const void*, std::size_t, std::size_t, std::FILE*) {
    errno = ENOSPC;
    return 0;
}
int fail_flush(std::FILE*) {
    errno = EDQUOT;
    return EOF;
}
int fail_error(std::FILE*) { return 1; }
int fail_sync(int) {
    errno = EIO;
    return -1;
}
int counted_close(std::FILE* f) {
    ++closes;
    return std::fclose(f);
}
int fail_close(std::FILE* f) {
    ++closes;
    std::fclose(f);
    errno = EIO;
    return EOF;
}
int fail_rename(const char*, const char*) {
    errno = EXDEV;
    return -1;
}

struct FailCase {
    const char* name;
    SaveFileOps ops;
    const char* why;  // after "couldn't save <path>: "; %s is the temporary
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }


SaveFileOps with(void (*set)(SaveFileOps&)) {
    SaveFileOps ops;
    ops.close = counted_close;
    set(ops);
    return ops;
}

class SafeFileFailure : public testing::TestWithParam<FailCase> {};

// Whichever step fails, the old file stays whole, no temporary is left,
// the file was closed once, and the log names the final path, the step
// that failed and the system's reason.
TEST_P(SafeFileFailure, KeepsTheOldFile) {
    TestDir dir;
    std::string path = dir.file("eeprom.bin");
    TestDir::write(path, "old content");
    closes = 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(save_file_whole(path, "new", 3, GetParam().ops));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(TestDir::read(path), "old content");
    EXPECT_EQ(dir.listing(), "eeprom.bin ");
    std::string why = GetParam().why;
    why.replace(why.find("%s"), 2, path + ".tmp");
    // The temporary's fresh suffix (none when the open is a stand-in) aside.
    EXPECT_EQ(std::regex_replace(log, std::regex("\\.tmp-\\w{6}"), ".tmp"),
              "couldn't save " + path + ": " + why + "\n");
    EXPECT_EQ(closes, GetParam().ops.open ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SafeFileFailure,
    testing::Values(
        FailCase{"open", with([](SaveFileOps& o) { o.open = fail_open; }), "cannot create %s: Permission denied"},
        FailCase{"write", with([](SaveFileOps& o) { o.write = fail_write; }),
                 "cannot write %s: No space left on device"},
        FailCase{"flush", with([](SaveFileOps& o) { o.flush = fail_flush; }), "cannot write %s: Disk quota exceeded"},
        FailCase{"error", with([](SaveFileOps& o) { o.error = fail_error; }),
                 "cannot write %s: the system gave no reason"},
        FailCase{"sync", with([](SaveFileOps& o) { o.sync = fail_sync; }), "cannot write %s: Input/output error"},
        FailCase{"close", with([](SaveFileOps& o) { o.close = fail_close; }), "cannot write %s: Input/output error"},
        FailCase{"rename", with([](SaveFileOps& o) { o.rename = fail_rename; }),
                 "cannot rename %s: Invalid cross-device link"}),
    [](const testing::TestParamInfo<FailCase>& i) { return i.param.name; });

TEST(SafeFile, ReplacesTheOldFileWhole) {
    TestDir dir;
    std::string path = dir.file("sram.bin");
    TestDir::write(path, "a much longer old content");
    std::string bytes("new\0bytes", 9);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(save_file_whole(path, bytes.data(), bytes.size()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(TestDir::read(path), bytes);
    EXPECT_EQ(dir.listing(), "sram.bin ");
    // A new file, and an empty content.
    EXPECT_TRUE(save_file_whole(dir.file("empty.bin"), nullptr, 0));
    EXPECT_EQ(TestDir::read(dir.file("empty.bin")), "");
}

TEST(SafeFile, FinishesACallersStream) {
    TestDir dir;
    std::string path = dir.file("looks.ini");
    std::string temp = path + ".new";
    TestDir::write(temp, "stale temporary from a crash");
    std::FILE* f = open_saved_file(temp, path, "w");
    ASSERT_NE(f, nullptr);
    std::fputs("looks\n", f);
    EXPECT_TRUE(finish_saved_file(f, temp, path));
    EXPECT_EQ(TestDir::read(path), "looks\n");
    EXPECT_EQ(dir.listing(), "looks.ini ");
}

// The temporary's name is the save's own: what another program's save (or
// a crash) left under the plain ".tmp" name is no obstacle and stays.
TEST(SafeFile, AnotherTemporaryInTheWay) {
    TestDir dir;
    std::string path = dir.file("unlocks.ini");
    TestDir::write(path, "old");
    std::filesystem::create_directory(path + ".tmp");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(save_file_whole(path, "new", 3));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(TestDir::read(path), "new");
    EXPECT_TRUE(std::filesystem::is_directory(path + ".tmp"));
    EXPECT_EQ(dir.listing(), "unlocks.ini unlocks.ini.tmp ");
}

// A link keeps being a link, its target gets the content; a read-only file
// or a folder in the file's place is not replaced, and the log says why.
TEST(SafeFile, LinksReadOnlyFilesAndFolders) {
    TestDir dir;
    const std::string real = dir.file("real.bin"), link = dir.file("sram.bin");
    TestDir::write(real, "old");
    std::filesystem::create_symlink(real, link);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(save_file_whole(link, "new", 3));
    std::FILE* f = open_saved_file(link + ".new", link, "w");
    ASSERT_NE(f, nullptr);
    std::fputs("streamed", f);
    EXPECT_TRUE(finish_saved_file(f, link + ".new", link));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(TestDir::read(real), "streamed");

    const std::string locked = dir.file("eeprom.bin");
    TestDir::write(locked, "mine");
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    const std::string folder = dir.file("settings.ini");
    std::filesystem::create_directory(folder);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(save_file_whole(locked, "new", 3));
    EXPECT_EQ(open_saved_file(locked + ".new", locked, "w"), nullptr);
    EXPECT_FALSE(save_file_whole(folder, "new", 3));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "couldn't save " + locked + ": it is read-only\n" +
                                                          "couldn't save " + locked + ": it is read-only\n" +
                                                          "couldn't save " + folder + ": it is not a regular file\n");
    EXPECT_EQ(TestDir::read(locked), "mine");
    struct stat st {};
    ASSERT_EQ(::stat(locked.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_EQ(dir.listing(), "eeprom.bin real.bin settings.ini sram.bin ");
}

// A replaced file keeps its permissions: a private one stays private.
TEST(SafeFile, TheModeIsKept) {
    TestDir dir;
    const std::string path = dir.file("eeprom.bin");
    TestDir::write(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    EXPECT_TRUE(save_file_whole(path, "new", 3));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A file size limit makes the writes fail the way a full disk does.
TEST(SafeFile, DiskFullDuringTheWrite) {
    TestDir dir;
    std::string path = dir.file("eeprom.bin");
    TestDir::write(path, "old");
    std::string big(1 << 16, 'x');
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit small = old_limit;
    small.rlim_cur = 1024;
    auto old_signal = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStderr();
    bool whole = save_file_whole(path, big.data(), big.size());
    // Buffered: the failure shows only when the stream is flushed.
    std::string temp = path + ".new";
    std::FILE* f = open_saved_file(temp, path, "w");
    if (f)
        std::fwrite(big.data(), 1, 900, f), std::fwrite(big.data(), 1, 900, f);
    bool finished = f && finish_saved_file(f, temp, path);
    // The streamed replacement says why.
    std::string error;
    bool replaced = replace_file(path, big.data(), big.size(), error);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_signal);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(whole);
    EXPECT_FALSE(finished);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(error, "cannot write " + path + ": File too large");
    EXPECT_TRUE(std::regex_match(log, std::regex("couldn't save " + path + ": cannot write " + path +
                                                 "\\.tmp-\\w+: File too large\n"
                                                 "couldn't save " + path + ": cannot write " + temp +
                                                 ": File too large\n")))
        << log;
    EXPECT_EQ(TestDir::read(path), "old");
    EXPECT_EQ(dir.listing(), "eeprom.bin ");
}

}  // namespace
