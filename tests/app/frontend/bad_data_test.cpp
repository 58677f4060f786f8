// The program (build/quorvane, a child process) on hand-made data folders:
// files of the wrong size, FIFOs, devices and folders where files belong,
// links, read-only files, a file size limit standing in for a full disk,
// and the quit signals. Each case checks the exit status, the log lines,
// the files left and, where a file claims much, the child's peak memory.
// SDL's dummy video driver, no sound, a fixed number of fields.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/tied_process.h"

namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void write_all(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}
std::string pattern(size_t n, int seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char(i * 7 + seed);
    return s;
}
// A file of that length that takes no disk (its bytes read as zero).
void sparse(const fs::path& p, uint64_t n) {
    write_all(p, "");
    fs::resize_file(p, n);
}

// One data folder and what the program left in it.
struct Folder {
    fs::path dir, data, set;
    explicit Folder(const std::string& name)
        : dir(fs::path(QV_BINARY_DIR) / "tests" / "frontend-bad-data" / name), data(dir / "data"),
          set(data / "vf4cart") {
        fs::remove_all(dir);
        fs::create_directories(set);
        // Nothing may go off the machine.
        write_all(data / "settings.ini", "update_check = 0\n");
    }
};

struct Outcome {
    int status = -1;      // exit status, or 128 + signal
    long peak_kb = 0;     // the child's largest resident size
    std::string log;      // log.txt, or standard error when there is none
    std::string stderr_text;
};

struct Limits {
    rlim_t file_size = RLIM_INFINITY;  // a full disk, as the writes see it
    int signal = 0;                    // sent once the game runs
    bool recompiled = false;           // the recompiler, which keeps its lists
    bool own_zip = false;              // the set's zip is <dir>/roms/vf4cart.zip, as the case made it
};

// Runs the program on the folder. A child that does not end within two
// minutes is killed and counted as hung: a guard, not a measure.
Outcome run_program(const Folder& f, const Limits& lim) {
    std::vector<std::string> args = {QV_QUORVANE, "--no-sound"};
    if (!lim.recompiled) args.push_back("--interp");
    if (!lim.signal) args.insert(args.end(), {"--fields", "60"});
    args.push_back(lim.own_zip ? (f.dir / "roms" / "vf4cart.zip").string() : std::string(QV_DEMO_SET));
    // Standard error through a pipe, which no file size limit touches.
    int err[2];
    if (::pipe(err) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        qvtest::tie_to_parent(parent);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("OMBREL_NO_DIALOGS", "1", 1);
        setenv("OMBREL_NO_RELAUNCH", "1", 1);
        setenv("OMBREL_HIDDEN", "1", 1);
        unsetenv("OMBREL_NO_LOG_FILE");
        setenv("VF4_CLOCK", "fixed", 1);
        setenv("VF4_DATA", f.data.c_str(), 1);
        std::freopen("/dev/null", "w", stdout);
        ::dup2(err[1], STDERR_FILENO);
        ::close(err[0]);
        ::close(err[1]);
        if (lim.file_size != RLIM_INFINITY) {
            // Past the limit a write fails as on a full disk instead of
            // ending the process.
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit r{lim.file_size, lim.file_size};
            ::setrlimit(RLIMIT_FSIZE, &r);
        }
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Outcome o;
    ::close(err[1]);
    ::fcntl(err[0], F_SETFL, O_NONBLOCK);
    auto drain = [&] {
        char buf[4096];
        ssize_t n;
        while ((n = ::read(err[0], buf, sizeof buf)) > 0) o.stderr_text.append(buf, size_t(n));
    };
    bool signalled = false;
    int wstatus = 0;
    rusage ru{};
    for (int waited = 0;; ++waited) {
        drain();
        const pid_t r = ::wait4(pid, &wstatus, WNOHANG, &ru);
        if (r == pid) break;
        if (lim.signal && !signalled && read_all(f.data / "log.txt").find("game: vf4cart from") != std::string::npos) {
            ::kill(pid, lim.signal);
            signalled = true;
        }
        if (waited == 12000) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &wstatus, 0, &ru);
            ADD_FAILURE() << "the program hung";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    o.peak_kb = ru.ru_maxrss;
    drain();
    ::close(err[0]);
    o.log = fs::exists(f.data / "log.txt") ? read_all(f.data / "log.txt") : o.stderr_text;
    return o;
}

// A run on good files takes some 440 MB; a file that claims a size is read
// no further than one byte past the size it should have, so a bad one adds
// nothing near its length (the cases below claim 100 MB and more).
constexpr long kPeakBoundKb = 520 * 1024;

struct Case {
    const char* name = "";
    std::function<void(const Folder&)> make = {};
    Limits limits = {};
    int status = 0;
    std::vector<std::string> lines = {};  // regular expressions the log must match
    std::function<void(const Folder&)> check = {};
    bool measure = false;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const std::string kEeprom = pattern(128, 1), kSram = pattern(32768, 5);

bool is_link(const fs::path& p) { return fs::is_symlink(fs::symlink_status(p)); }
mode_t mode_of(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode : 0;
}
// The set's folder holds exactly these names (no temporary left).
void listing_is(const fs::path& dir, const std::string& want) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string got;
    for (const std::string& n : names) got += n + " ";
    EXPECT_EQ(got, want) << dir;
}
// A backup file the program saved: the memory's size.
void saved(const fs::path& p, uintmax_t size) {
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(p))) << p;
    EXPECT_EQ(fs::file_size(p), size) << p;
}

// A legacy look in settings.ini: with no looks.ini, it is due at the first save.
void add_legacy_look(const Folder& f) {
    std::ofstream(f.data / "settings.ini", std::ios::app) << "look_2 = 1 2 3 4 1 2 3 4 1 1\n";
}
// A looks file the program wrote, with the legacy look in it.
void holds_looks(const fs::path& p) {
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(p))) << p;
    const std::string text = read_all(p);
    EXPECT_NE(text.find("profile = PLAYER 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("slot = 2 0 1 2 3 4 1 2 3 4 1 1 \n"), std::string::npos) << text;
}
// A mapping of some 3000 bytes for a pad that is not there.
std::string long_mapping() {
    std::string m = "03000000de0000000000000000000000,Long Pad,";
    while (m.size() < 3000) m += "a:b0,";
    return m;
}

const Case kCases[] = {
    {.name = "good_files",
     .make = [](const Folder& f) {
         write_all(f.set / "eeprom.bin", kEeprom);
         write_all(f.set / "sram.bin", kSram);
     },
     .status = 0,
     .lines = {"game: eeprom.bin read", "game: sram.bin read", "quitting: eeprom.bin and sram.bin saved"},
     .check = [](const Folder& f) { listing_is(f.set, "eeprom.bin sram.bin "); },
     .measure = true},
    {.name = "eeprom_127_bytes",
     .make = [](const Folder& f) { write_all(f.set / "eeprom.bin", pattern(127, 3)); },
     .status = 0,
     .lines = {"game: eeprom.bin is 127 bytes, not 128; kept as eeprom.bin.bad"},
     .check = [](const Folder& f) {
         EXPECT_EQ(read_all(f.set / "eeprom.bin.bad"), pattern(127, 3));
         saved(f.set / "eeprom.bin", 128);
         listing_is(f.set, "eeprom.bin eeprom.bin.bad sram.bin ");
     }},
    {.name = "empty_eeprom_beside_an_older_bad_one",
     .make = [](const Folder& f) {
         write_all(f.set / "eeprom.bin", "");
         write_all(f.set / "eeprom.bin.bad", "older");
     },
     .status = 0,
     .lines = {"game: eeprom.bin is 0 bytes, not 128; kept as eeprom.bin.bad.1"},
     .check = [](const Folder& f) {
         EXPECT_EQ(read_all(f.set / "eeprom.bin.bad"), "older");
         EXPECT_EQ(fs::file_size(f.set / "eeprom.bin.bad.1"), 0u);
         saved(f.set / "eeprom.bin", 128);
     }},
    {.name = "sram_of_another_size",
     .make = [](const Folder& f) { write_all(f.set / "sram.bin", pattern(4096, 9)); },
     .status = 0,
     .lines = {"game: sram.bin is 4096 bytes, not 32768; kept as sram.bin.bad"},
     .check = [](const Folder& f) {
         EXPECT_EQ(read_all(f.set / "sram.bin.bad"), pattern(4096, 9));
         saved(f.set / "sram.bin", 32768);
     }},
    {.name = "eeprom_of_100_mb",
     .make = [](const Folder& f) { sparse(f.set / "eeprom.bin", 100000000); },
     .status = 0,
     .lines = {"game: eeprom.bin is 100000000 bytes, not 128; kept as eeprom.bin.bad"},
     .check = [](const Folder& f) {
         EXPECT_EQ(fs::file_size(f.set / "eeprom.bin.bad"), 100000000u);
         saved(f.set / "eeprom.bin", 128);
     },
     .measure = true},
    {.name = "sram_of_512_mb",
     .make = [](const Folder& f) { sparse(f.set / "sram.bin", uint64_t(512) << 20); },
     .status = 0,
     .lines = {"game: sram.bin is 536870912 bytes, not 32768; kept as sram.bin.bad"},
     .check = [](const Folder& f) { saved(f.set / "sram.bin", 32768); },
     .measure = true},
    {.name = "eeprom_a_fifo",
     .make = [](const Folder& f) { ASSERT_EQ(::mkfifo((f.set / "eeprom.bin").c_str(), 0644), 0); },
     .status = 0,
     .lines = {"game: .*/eeprom.bin is not a regular file; kept as eeprom.bin.bad"},
     .check = [](const Folder& f) {
         EXPECT_TRUE(fs::is_fifo(f.set / "eeprom.bin.bad"));
         saved(f.set / "eeprom.bin", 128);
     }},
    {.name = "eeprom_a_link_to_dev_zero",
     .make = [](const Folder& f) { fs::create_symlink("/dev/zero", f.set / "eeprom.bin"); },
     .status = 0,
     .lines = {"game: .*/eeprom.bin is not a regular file; kept as eeprom.bin.bad"},
     .check = [](const Folder& f) {
         EXPECT_TRUE(is_link(f.set / "eeprom.bin.bad"));
         saved(f.set / "eeprom.bin", 128);
     },
     .measure = true},
    {.name = "sram_a_folder",
     .make = [](const Folder& f) { fs::create_directory(f.set / "sram.bin"); },
     .status = 0,
     .lines = {"game: .*/sram.bin is not a regular file; kept as sram.bin.bad"},
     .check = [](const Folder& f) {
         EXPECT_TRUE(fs::is_directory(f.set / "sram.bin.bad"));
         saved(f.set / "sram.bin", 32768);
     }},
    {.name = "settings_a_fifo",
     .make = [](const Folder& f) {
         fs::remove(f.data / "settings.ini");
         ASSERT_EQ(::mkfifo((f.data / "settings.ini").c_str(), 0644), 0);
     },
     .status = 1,
     .lines = {"settings: .*/settings.ini is not a regular file; the defaults are used",
               "couldn't save .*/settings.ini: it is not a regular file", "ending with status 1"},
     .check = [](const Folder& f) {
         EXPECT_TRUE(fs::is_fifo(f.data / "settings.ini"));
         saved(f.set / "eeprom.bin", 128);
     }},
    {.name = "settings_a_folder",
     .make = [](const Folder& f) {
         fs::remove(f.data / "settings.ini");
         fs::create_directory(f.data / "settings.ini");
     },
     .status = 1,
     .lines = {"settings: .*/settings.ini is not a regular file; the defaults are used",
               "couldn't save .*/settings.ini: it is not a regular file"},
     .check = [](const Folder& f) { EXPECT_TRUE(fs::is_directory(f.data / "settings.ini")); }},
    {.name = "rec_lists_a_fifo",
     .make = [](const Folder& f) { ASSERT_EQ(::mkfifo((f.set / "reclists.txt").c_str(), 0644), 0); },
     .limits = {.recompiled = true},
     .status = 1,
     .lines = {"rec: ignoring recompiler lists: .*/reclists.txt is not a regular file",
               "couldn't save .*/reclists.txt: it is not a regular file"},
     .check = [](const Folder& f) { EXPECT_TRUE(fs::is_fifo(f.set / "reclists.txt")); }},
    {.name = "rec_lists_past_the_cap",
     .make = [](const Folder& f) {
         std::string text = "quorvane recompiler lists 1\n";
         char line[32];
         for (uint32_t a = 0x0C000000; text.size() <= (8u << 20); a += 2) {
             std::snprintf(line, sizeof line, "entry %08X\n", a);
             text += line;
         }
         write_all(f.set / "reclists.txt", text);
     },
     .limits = {.recompiled = true},
     .status = 0,
     .lines = {"rec: ignoring recompiler lists .*/reclists.txt: larger than 8388608 bytes"},
     .check = [](const Folder& f) {
         // The run's own lists, not the file's taken back whole.
         EXPECT_LT(fs::file_size(f.set / "reclists.txt"), 1u << 20);
     }},
    {.name = "links_are_kept",
     .make = [](const Folder& f) {
         fs::create_directories(f.dir / "elsewhere");
         write_all(f.dir / "elsewhere" / "settings.ini", "update_check = 0\n");
         write_all(f.dir / "elsewhere" / "sram.bin", kSram);
         fs::remove(f.data / "settings.ini");
         fs::create_symlink(f.dir / "elsewhere" / "settings.ini", f.data / "settings.ini");
         fs::create_symlink(f.dir / "elsewhere" / "sram.bin", f.set / "sram.bin");
     },
     .status = 0,
     .lines = {"game: sram.bin read", "quitting: eeprom.bin and sram.bin saved"},
     .check = [](const Folder& f) {
         EXPECT_TRUE(is_link(f.data / "settings.ini"));
         EXPECT_TRUE(is_link(f.set / "sram.bin"));
         EXPECT_NE(read_all(f.dir / "elsewhere" / "settings.ini").find("# Quorvane's settings"), std::string::npos)
             << "the link's target was written";
         EXPECT_EQ(read_all(f.dir / "elsewhere" / "sram.bin"), kSram);
         listing_is(f.dir / "elsewhere", "settings.ini sram.bin ");
     }},
    {.name = "read_only_eeprom",
     .make = [](const Folder& f) {
         write_all(f.set / "eeprom.bin", kEeprom);
         fs::permissions(f.set / "eeprom.bin", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
     },
     .status = 1,
     .lines = {"game: eeprom.bin read", "couldn't save .*/eeprom.bin: it is read-only", "ending with status 1"},
     .check = [](const Folder& f) {
         EXPECT_EQ(read_all(f.set / "eeprom.bin"), kEeprom);
         EXPECT_EQ(mode_of(f.set / "eeprom.bin") & 0777, 0444u);
         saved(f.set / "sram.bin", 32768);
         listing_is(f.set, "eeprom.bin sram.bin ");
     }},
    {.name = "others_temporaries_in_the_way",
     .make = [](const Folder& f) {
         // What another program's save of the same names, or a crash, leaves.
         fs::create_directory(f.data / "settings.ini.tmp");
         fs::create_directory(f.set / "eeprom.bin.tmp");
         fs::create_directory(f.set / "sram.bin.tmp");
     },
     .status = 0,
     .lines = {"quitting: eeprom.bin and sram.bin saved"},
     .check = [](const Folder& f) {
         saved(f.set / "eeprom.bin", 128);
         EXPECT_NE(read_all(f.data / "settings.ini").find("# Quorvane's settings"), std::string::npos);
         listing_is(f.set, "eeprom.bin eeprom.bin.tmp sram.bin sram.bin.tmp ");
     }},
    {.name = "full_disk",
     .make = [](const Folder& f) {
         write_all(f.set / "eeprom.bin", kEeprom);
         write_all(f.set / "sram.bin", kSram);
     },
     .limits = {.file_size = 0},
     .status = 1,
     .lines = {"log: cannot write .*/log.txt: File too large",
               "couldn't save .*/eeprom.bin: cannot write .*/eeprom.bin.tmp-\\w+: File too large",
               "couldn't save .*/settings.ini: cannot write .*/settings.ini.tmp-\\w+: File too large",
               "ending with status 1"},
     .check = [](const Folder& f) {
         EXPECT_FALSE(fs::exists(f.data / "log.txt")) << "no empty log left";
         EXPECT_EQ(read_all(f.set / "eeprom.bin"), kEeprom);
         EXPECT_EQ(read_all(f.set / "sram.bin"), kSram);
         listing_is(f.set, "eeprom.bin sram.bin ");
     }},
    // The looks file: written through a temporary of a fresh name, so
    // nothing at the old fixed one (looks.ini.new) matters; links are
    // written through; its mode is kept; a refusal ends with status 1.
    {.name = "looks_new_a_fifo",
     .make = [](const Folder& f) {
         add_legacy_look(f);
         ASSERT_EQ(::mkfifo((f.data / "looks.ini.new").c_str(), 0644), 0);
     },
     .status = 0,
     .lines = {"quitting: eeprom.bin and sram.bin saved"},
     .check = [](const Folder& f) {
         EXPECT_TRUE(fs::is_fifo(f.data / "looks.ini.new"));
         holds_looks(f.data / "looks.ini");
         EXPECT_NE(read_all(f.data / "settings.ini").find("# Quorvane's settings"), std::string::npos);
     }},
    {.name = "looks_new_a_link",
     .make = [](const Folder& f) {
         add_legacy_look(f);
         fs::create_directories(f.dir / "elsewhere");
         write_all(f.dir / "elsewhere" / "victim", "someone else's");
         fs::create_symlink(f.dir / "elsewhere" / "victim", f.data / "looks.ini.new");
     },
     .status = 0,
     .check = [](const Folder& f) {
         EXPECT_EQ(read_all(f.dir / "elsewhere" / "victim"), "someone else's");
         EXPECT_TRUE(is_link(f.data / "looks.ini.new"));
         EXPECT_FALSE(is_link(f.data / "looks.ini"));
         holds_looks(f.data / "looks.ini");
     }},
    {.name = "looks_a_link_to_nothing_yet",
     .make = [](const Folder& f) {
         add_legacy_look(f);
         fs::create_directories(f.dir / "elsewhere");
         fs::create_symlink("../elsewhere/looks.ini", f.data / "looks.ini");
     },
     .status = 0,
     .check = [](const Folder& f) {
         EXPECT_TRUE(is_link(f.data / "looks.ini"));
         holds_looks(f.dir / "elsewhere" / "looks.ini");
     }},
    {.name = "looks_private",
     .make = [](const Folder& f) {
         // Both players on one profile: the start moves player 2 on.
         write_all(f.data / "looks.ini", "player1 = 0\nplayer2 = 0\n");
         fs::permissions(f.data / "looks.ini", fs::perms::owner_read | fs::perms::owner_write);
     },
     .status = 0,
     .check = [](const Folder& f) {
         EXPECT_EQ(mode_of(f.data / "looks.ini") & 0777, 0600u);
         EXPECT_NE(read_all(f.data / "looks.ini").find("player2 = 1\n"), std::string::npos);
     }},
    {.name = "looks_read_only",
     .make = [](const Folder& f) {
         write_all(f.data / "looks.ini", "player1 = 0\nplayer2 = 0\n");
         fs::permissions(f.data / "looks.ini", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
     },
     .status = 1,
     .lines = {"couldn't save .*/looks.ini: it is read-only", "ending with status 1"},
     .check = [](const Folder& f) { EXPECT_EQ(read_all(f.data / "looks.ini"), "player1 = 0\nplayer2 = 0\n"); }},
    // Files read at the start: anything but a regular file is not read,
    // and said.
    {.name = "looks_a_fifo",
     .make = [](const Folder& f) { ASSERT_EQ(::mkfifo((f.data / "looks.ini").c_str(), 0644), 0); },
     .status = 0,
     .lines = {"looks: .*/looks.ini is not a regular file; not read"},
     .check = [](const Folder& f) { EXPECT_TRUE(fs::is_fifo(f.data / "looks.ini")); }},
    {.name = "unlocks_a_folder",
     .make = [](const Folder& f) { fs::create_directory(f.data / "unlocks.ini"); },
     .status = 0,
     .lines = {"unlocks: .*/unlocks.ini is not a regular file; not read"}},
    {.name = "gamecontrollerdb_a_fifo",
     .make = [](const Folder& f) { ASSERT_EQ(::mkfifo((f.data / "gamecontrollerdb.txt").c_str(), 0644), 0); },
     .status = 0,
     .lines = {"pads: .*/gamecontrollerdb.txt wasn't read \\(.*/gamecontrollerdb.txt is not a regular file\\)"}},
    {.name = "gamecontrollerdb_a_device",
     .make = [](const Folder& f) { fs::create_symlink("/dev/zero", f.data / "gamecontrollerdb.txt"); },
     .status = 0,
     .lines = {"pads: .*/gamecontrollerdb.txt wasn't read \\(.*/gamecontrollerdb.txt is not a regular file\\)"},
     .measure = true},
    // The set's zip is there but no file to read: the reason, not
    // "wasn't found".
    {.name = "zip_a_fifo",
     .make = [](const Folder& f) {
         fs::create_directories(f.dir / "roms");
         fs::copy_file(fs::path(QV_DEMO_SET).parent_path() / "naomi2.zip", f.dir / "roms" / "naomi2.zip");
         ASSERT_EQ(::mkfifo((f.dir / "roms" / "vf4cart.zip").c_str(), 0644), 0);
     },
     .limits = {.own_zip = true},
     .status = 1,
     .lines = {"roms: vf4cart.zip can't be used: it isn't a regular file\\."}},
    {.name = "zip_a_device",
     .make = [](const Folder& f) {
         fs::create_directories(f.dir / "roms");
         fs::copy_file(fs::path(QV_DEMO_SET).parent_path() / "naomi2.zip", f.dir / "roms" / "naomi2.zip");
         fs::create_symlink("/dev/zero", f.dir / "roms" / "vf4cart.zip");
     },
     .limits = {.own_zip = true},
     .status = 1,
     .lines = {"roms: vf4cart.zip can't be used: it isn't a regular file\\."}},
    // A pad mapping longer than the pads take: said in the log (not on the
    // standard error the log replaces), and kept in settings.ini as it was.
    {.name = "pad_mapping_longer_than_a_line",
     .make = [](const Folder& f) {
         std::ofstream(f.data / "settings.ini", std::ios::app) << "pad_mapping = " << long_mapping() << "\n";
     },
     .status = 0,
     .lines = {"pads: 1 mapping line\\(s\\) in settings.ini longer than 1023 bytes skipped"},
     .check = [](const Folder& f) {
         EXPECT_NE(read_all(f.data / "settings.ini").find("\npad_mapping = " + long_mapping() + "\n"),
                   std::string::npos);
     }},
    // A window no screen can show: lowered to the screen before it opens,
    // not drawn at 16384 x 16384 (gigabytes and seconds a field).
    {.name = "window_of_16384_squared",
     .make = [](const Folder& f) {
         std::ofstream(f.data / "settings.ini", std::ios::app) << "window_w = 16384\nwindow_h = 16384\n";
     },
     .status = 0,
     .lines = {"window: the saved size 16384 x 16384 is larger than the largest screen \\(1024 x 768\\), "
               "1024 x 768 instead"},
     .check = [](const Folder& f) {
         EXPECT_NE(read_all(f.data / "settings.ini").find("window_w = 1024\nwindow_h = 768\n"), std::string::npos);
     },
     .measure = true},
    {.name = "sigterm",
     .limits = {.signal = SIGTERM},
     .status = 0,
     .lines = {"quitting: eeprom.bin and sram.bin saved"},
     .check = [](const Folder& f) { saved(f.set / "eeprom.bin", 128); }},
    {.name = "sighup",
     .limits = {.signal = SIGHUP},
     .status = 0,
     .lines = {"quitting: eeprom.bin and sram.bin saved"},
     .check = [](const Folder& f) { saved(f.set / "eeprom.bin", 128); }},
    {.name = "sigquit",
     .limits = {.signal = SIGQUIT},
     .status = 0,
     .lines = {"quitting: eeprom.bin and sram.bin saved"},
     .check = [](const Folder& f) { saved(f.set / "eeprom.bin", 128); }},
};

class BadData : public testing::TestWithParam<Case> {};

TEST_P(BadData, EndsAsItShould) {
    const Case& c = GetParam();
    Folder f(c.name);
    if (c.make) c.make(f);
    const Outcome o = run_program(f, c.limits);
    EXPECT_EQ(o.status, c.status) << o.log;
    for (const std::string& line : c.lines)
        EXPECT_TRUE(std::regex_search(o.log, std::regex(line))) << "no line /" << line << "/ in:\n" << o.log;
    if (c.check) {
        c.check(f);
    }
    if (c.measure) {
        EXPECT_LT(o.peak_kb, kPeakBoundKb) << "peak resident size";
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, BadData, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
