// Every writer of the data folder against one table of what may be found
// where it writes: FIFOs, links and folders at the temporary names that
// writers once used (name + ".tmp", name + ".new"), links to files
// elsewhere, on another file system and to nothing yet, private and
// read-only files, a folder at the file's name, a full disk, a file size
// limit, and the set's folder missing or taken by a file. A new writer
// joins by one line in kWriters.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/data/data_folder.h"
#include "app/frontend/frontend_backup.h"
#include "app/frontend/frontend_start.h"
#include "app/frontend/frontend_window.h"
#include "app/frontend/pad_mappings.h"
#include "app/settings/settings.h"
#include "base/safe_file.h"
#include "cpu/rec/rec_lists.h"
#include "online/rooms2/room2.h"
#include "tests/support/test_dir.h"
#include "ui/cards/swatches.h"
#include "ui/profile/looks_file.h"
#include "ui/profile/unlocks.h"

namespace {

namespace fs = std::filesystem;

// One writer: the file it writes (under the data folder) and the call that
// writes it, as the program makes it.
struct Writer {
    const char* name;
    std::string file;
    std::function<bool(const std::string& data, const SaveFileOps& ops)> save;
    int mode = -1;         // the mode it always gives the file; -1 the old file's, or a plain create's
    std::string next = {}; // a writer that never writes over a file: the name it takes instead
};

const Writer kWriters[] = {
    {"settings_ini", "settings.ini",
     [](const std::string& data, const SaveFileOps& ops) {
         Settings s;
         s.update_check = false;
         return write_settings(s, data + "/settings.ini", ops);
     }},
    {"eeprom_bin", "vf4cart/eeprom.bin",
     [](const std::string& data, const SaveFileOps& ops) {
         uint8_t memory[128];
         for (int i = 0; i < 128; ++i) memory[i] = uint8_t(i * 3 + 1);
         frontend::BackupFile f{data + "/vf4cart/eeprom.bin", sizeof memory, {}};
         return frontend::save_backup_file(f, memory, ops);
     }},
    {"sram_bin", "vf4cart/sram.bin",
     [](const std::string& data, const SaveFileOps& ops) {
         std::vector<uint8_t> memory(32768);
         for (size_t i = 0; i < memory.size(); ++i) memory[i] = uint8_t(i * 7);
         frontend::BackupFile f{data + "/vf4cart/sram.bin", memory.size(), {}};
         return frontend::save_backup_file(f, memory.data(), ops);
     }},
    {"reclists_txt", "vf4cart/reclists.txt",
     [](const std::string& data, const SaveFileOps& ops) {
         sh4rec::Rec::Lists lists;
         lists.entries = {0x0C001000, 0x0C001234};
         lists.boots = {0x0C008000};
         return frontend::save_rec_lists_file(data + "/vf4cart/reclists.txt", lists, ops);
     }},
    {"room2_txt", "room2.txt",
     [](const std::string& data, const SaveFileOps& ops) {
         return room2_write_place(data + "/room2.txt", "ABCDEF 12345 member-key -", 1700000000000.0, ops);
     },
     0600},
    {"looks_ini", "looks.ini",
     [](const std::string& data, const SaveFileOps& ops) {
         looks::Store store;
         looks::looks_store_reset(store);
         store.profiles[1].slots[2][0].look.items[0] = 7;
         return looks::write_looks_file(store, data + "/looks.ini", ops);
     }},
    {"unlocks_ini", "unlocks.ini",
     [](const std::string& data, const SaveFileOps& ops) {
         unlocks::Store store;
         store.fighters[0][3].points = 12;
         store.fighters[0][3].wins = 4;
         return unlocks::write_unlocks_file(store, data + "/unlocks.ini", ops);
     }},
    {"swatches_txt", "vf4cart/swatches.txt",
     [](const std::string& data, const SaveFileOps& ops) {
         swatches::Book book;
         book.file_path = data + "/vf4cart/swatches.txt";
         book.save_ops = ops;
         swatches::Set set;
         set.slots[0][0] = 0x123456;
         set.hair[0] = 0xABCDEF;
         book.sets[4] = set;
         return swatches::write_swatch_file(book);
     }},
    {"said_note", "data_folder.txt",
     [](const std::string& data, const SaveFileOps& ops) {
         data_folder::Choice choice;
         choice.reason = data_folder::not_writable;
         choice.data_folder = data;
         return data_folder::write_said_note(choice, ops);
     }},
    {"screenshot", "Screenshots/shot.png",
     [](const std::string& data, const SaveFileOps& ops) {
         const uint32_t pixels[] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
         return !frontend::save_screenshot(data + "/Screenshots", "shot", pixels, 2, 2, ops).empty();
     },
     -1, "Screenshots/shot-2.png"},
};

// Where one case runs: the data folder, a folder elsewhere on the same file
// system and one on another file system when the machine has one.
struct Place {
    TestDir dir;
    std::string data = dir.file("data"), elsewhere = dir.file("elsewhere"), other_fs;
    const Writer& w;
    std::string file = data + "/" + w.file;
    std::string folder = file.substr(0, file.rfind('/'));
    std::vector<int> open_fds;
    explicit Place(const Writer& writer) : w(writer) {
        fs::create_directories(folder);
        fs::create_directories(elsewhere);
        other_fs = another_file_system();
    }
    ~Place() {
        for (int fd : open_fds) ::close(fd);
        if (!other_fs.empty()) fs::remove_all(other_fs);
    }
    // A fresh folder on a file system other than the test folder's, or ""
    // (tmpfs at /dev/shm on most machines).
    std::string another_file_system() const {
        struct stat here {}, there {};
        if (::stat(dir.str().c_str(), &here) != 0 || ::stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev)
            return {};
        char name[] = "/dev/shm/qv-writers-XXXXXX";
        return ::mkdtemp(name) ? std::string(name) : std::string();
    }
};

// What a case expects of one writer.
enum class Outcome { saved, refused };

struct Case {
    const char* name;
    // Lays out what the writer finds; may set the save's steps.
    std::function<void(Place&, SaveFileOps&)> make = {};
    Outcome outcome = Outcome::saved;
    const char* reason = "";  // in the log line of a refusal
    // Checks after the save, beside the common ones.
    std::function<void(const Place&)> check = {};
    bool taken = false;            // something is at the file's name (a writer of fresh names goes on to the next)
    bool disk = false;             // the refusal is the disk's, whatever the name
    bool subfolders_only = false;  // only for a file in a folder of its own (the set's, Screenshots)
    rlim_t file_size = RLIM_INFINITY;
};

std::string read(const std::string& p) { return TestDir::read(p); }
mode_t mode_of(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}
bool is_link(const std::string& p) { return fs::is_symlink(fs::symlink_status(p)); }

int no_space(std::FILE*) {
    errno = ENOSPC;
    return EOF;
}
// A rename between two folders fails as it does between two file systems:
// the temporary must be made beside the file it replaces.
int cross_device(const char* from, const char* to) {
    const std::string a = from, b = to;
    if (a.substr(0, a.rfind('/')) != b.substr(0, b.rfind('/'))) {
        errno = EXDEV;
        return -1;
    }
    return std::rename(from, to);
}

// The two names a temporary once had, each with a reader open on a FIFO
// there so that nothing blocks: a writer that still opened them would
// fill the FIFO and rename it over the file.
const char* const kOldTemporaries[] = {".tmp", ".new"};

const Case kCases[] = {
    {.name = "plain"},
    {.name = "fifos_at_the_old_temporaries",
     .make = [](Place& p, SaveFileOps&) {
         for (const char* t : kOldTemporaries) {
             ASSERT_EQ(::mkfifo((p.file + t).c_str(), 0644), 0);
             p.open_fds.push_back(::open((p.file + t).c_str(), O_RDONLY | O_NONBLOCK));
             ASSERT_GE(p.open_fds.back(), 0);
         }
     },
     .check = [](const Place& p) {
         for (const char* t : kOldTemporaries) EXPECT_TRUE(fs::is_fifo(p.file + t)) << t;
     }},
    {.name = "links_at_the_old_temporaries",
     .make = [](Place& p, SaveFileOps&) {
         TestDir::write(p.elsewhere + "/victim", "someone else's");
         for (const char* t : kOldTemporaries) fs::create_symlink(p.elsewhere + "/victim", p.file + t);
     },
     .check = [](const Place& p) {
         EXPECT_EQ(read(p.elsewhere + "/victim"), "someone else's");
         for (const char* t : kOldTemporaries) EXPECT_TRUE(is_link(p.file + t)) << t;
     }},
    {.name = "folders_at_the_old_temporaries",
     .make = [](Place& p, SaveFileOps&) {
         for (const char* t : kOldTemporaries) fs::create_directory(p.file + t);
     },
     .check = [](const Place& p) {
         for (const char* t : kOldTemporaries) EXPECT_TRUE(fs::is_directory(p.file + t)) << t;
     }},
    {.name = "a_link_to_a_file_elsewhere",
     .make = [](Place& p, SaveFileOps&) {
         TestDir::write(p.elsewhere + "/target", "old");
         fs::create_symlink(p.elsewhere + "/target", p.file);
     },
     .check = [](const Place& p) { EXPECT_TRUE(is_link(p.file)); },
     .taken = true},
    // Checked twice over: on a real second file system when there is one,
    // and by a rename that fails between folders as between file systems.
    {.name = "a_link_to_another_file_system",
     .make = [](Place& p, SaveFileOps& ops) {
         const std::string there = (p.other_fs.empty() ? p.elsewhere : p.other_fs) + "/target";
         TestDir::write(there, "old");
         fs::create_symlink(there, p.file);
         ops.rename = cross_device;
     },
     .check = [](const Place& p) { EXPECT_TRUE(is_link(p.file)); },
     .taken = true},
    // Relative, as a link is read against its own folder.
    {.name = "a_link_to_nothing_yet",
     .make = [](Place& p, SaveFileOps&) {
         fs::create_symlink(fs::relative(p.elsewhere, p.folder) / "target", p.file);
     },
     .check = [](const Place& p) {
         EXPECT_TRUE(is_link(p.file));
         EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(p.elsewhere + "/target")));
     }},
    {.name = "private_0600",
     .make = [](Place& p, SaveFileOps&) {
         TestDir::write(p.file, "old");
         ASSERT_EQ(::chmod(p.file.c_str(), 0600), 0);
     },
     .taken = true},
    {.name = "open_0644",
     .make = [](Place& p, SaveFileOps&) {
         TestDir::write(p.file, "old");
         ASSERT_EQ(::chmod(p.file.c_str(), 0644), 0);
     },
     .taken = true},
    {.name = "read_only",
     .make = [](Place& p, SaveFileOps&) {
         TestDir::write(p.file, "old");
         ASSERT_EQ(::chmod(p.file.c_str(), 0444), 0);
     },
     .outcome = Outcome::refused,
     .reason = "it is read-only",
     .check = [](const Place& p) { EXPECT_EQ(mode_of(p.file), 0444u); },
     .taken = true},
    {.name = "a_folder_at_the_file",
     .make = [](Place& p, SaveFileOps&) { fs::create_directory(p.file); },
     .outcome = Outcome::refused,
     .reason = "it is not a regular file",
     .check = [](const Place& p) { EXPECT_TRUE(fs::is_directory(p.file)); },
     .taken = true},
    {.name = "full_disk",
     .make = [](Place& p, SaveFileOps& ops) {
         TestDir::write(p.file, "old");
         ops.flush = no_space;
     },
     .outcome = Outcome::refused,
     .reason = "No space left on device",
     .taken = true,
     .disk = true},
    {.name = "file_size_limit",
     .make = [](Place& p, SaveFileOps&) { TestDir::write(p.file, "old"); },
     .outcome = Outcome::refused,
     .reason = "File too large",
     .taken = true,
     .disk = true,
     .file_size = 0},
    {.name = "no_folder_yet",
     .make = [](Place& p, SaveFileOps&) { fs::remove_all(p.folder); },
     .subfolders_only = true},
    {.name = "a_file_where_its_folder_goes",
     .make = [](Place& p, SaveFileOps&) {
         fs::remove_all(p.folder);
         TestDir::write(p.folder, "in the way");
     },
     .outcome = Outcome::refused,
     .reason = "cannot make",
     .check = [](const Place& p) { EXPECT_EQ(read(p.folder), "in the way"); },
     .subfolders_only = true},
};

struct Combo {
    const Writer* w;
    const Case* c;
};
void PrintTo(const Combo& x, std::ostream* os) { *os << x.w->name << "/" << x.c->name; }

std::vector<Combo> combos() {
    std::vector<Combo> out;
    for (const Writer& w : kWriters)
        for (const Case& c : kCases)
            if (!c.subfolders_only || w.file.find('/') != std::string::npos) out.push_back({&w, &c});
    return out;
}

// What the writer writes into an empty data folder.
std::string reference(const Writer& w) {
    Place p(w);
    EXPECT_TRUE(w.save(p.data, {}));
    return read(p.file);
}

// Names of temporaries left in a folder (any name with ".tmp-" in it).
std::vector<std::string> temporaries(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().filename().string().find(".tmp-") != std::string::npos) out.push_back(e.path().string());
    return out;
}

// Standard error through a pipe, which no file size limit touches.
class StderrPipe {
public:
    StderrPipe() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        if (::pipe(fds_) != 0) return;
        ::fcntl(fds_[0], F_SETFL, O_NONBLOCK);
        ::dup2(fds_[1], STDERR_FILENO);
    }
    std::string take() {
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        ::close(fds_[1]);
        std::string out;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fds_[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
        ::close(fds_[0]);
        return out;
    }

private:
    int saved_ = -1;
    int fds_[2] = {-1, -1};
};

class DataWriters : public testing::TestWithParam<Combo> {};

TEST_P(DataWriters, KeepTheirFilesWholeAndSayWhy) {
    const Writer& w = *GetParam().w;
    const Case& c = *GetParam().c;
    const std::string want = reference(w);
    ASSERT_FALSE(want.empty());
    Place p(w);
    SaveFileOps ops;
    if (c.make) c.make(p, ops);
    if (HasFatalFailure()) return;
    const bool had_file = fs::is_regular_file(p.file);
    const std::string old = had_file ? read(p.file) : std::string();
    const mode_t old_mode = had_file ? mode_of(p.file) : 0;
    // A writer of fresh names goes on to its next name when the first is
    // taken, and only the disk stops it then.
    const bool elsewhere = c.taken && !w.next.empty();
    const std::string written = elsewhere ? p.data + "/" + w.next : p.file;
    const Outcome outcome = elsewhere && !c.disk ? Outcome::saved : c.outcome;

    alarm(60);  // a writer that blocks fails the run instead of hanging it
    rlimit was{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    auto old_signal = signal(SIGXFSZ, SIG_IGN);
    StderrPipe err;
    if (c.file_size != RLIM_INFINITY) {
        rlimit small = was;
        small.rlim_cur = c.file_size;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    const bool saved = w.save(p.data, ops);
    setrlimit(RLIMIT_FSIZE, &was);
    const std::string log = err.take();
    signal(SIGXFSZ, old_signal);
    alarm(0);

    if (outcome == Outcome::saved) {
        EXPECT_TRUE(saved);
        EXPECT_EQ(log, "");
        EXPECT_TRUE(fs::is_regular_file(written)) << written;
        EXPECT_EQ(read(written), want);
        const mode_t mask = ::umask(0);
        ::umask(mask);
        const mode_t mode = w.mode >= 0 ? mode_t(w.mode) : elsewhere || !had_file ? 0666 & ~mask : old_mode;
        EXPECT_EQ(mode_of(written), mode) << std::oct << mode_of(written) << " for " << mode;
        if (elsewhere && had_file) {
            EXPECT_EQ(read(p.file), old) << "a taken name is left alone";
        }
    } else {
        EXPECT_FALSE(saved);
        const std::string name = written.substr(written.rfind('/') + 1);
        EXPECT_NE(log.find("couldn't save"), std::string::npos) << log;
        EXPECT_NE(log.find(name), std::string::npos) << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << "one line:\n" << log;
        if (had_file) {
            EXPECT_EQ(read(p.file), old) << "the old file stays whole";
        }
        if (elsewhere) {
            EXPECT_FALSE(fs::exists(written));
        }
    }
    EXPECT_EQ(temporaries(p.folder), std::vector<std::string>{});
    EXPECT_EQ(temporaries(p.elsewhere), std::vector<std::string>{});
    if (!p.other_fs.empty()) {
        EXPECT_EQ(temporaries(p.other_fs), std::vector<std::string>{});
    }
    if (c.check) c.check(p);
}

INSTANTIATE_TEST_SUITE_P(Table, DataWriters, testing::ValuesIn(combos()), [](const testing::TestParamInfo<Combo>& i) {
    return std::string(i.param.w->name) + "_" + i.param.c->name;
});

}  // namespace

namespace {

// The readers of files the user or another program may have put in the
// data folder: what is not a regular file there is not read (a FIFO would
// hang the start, a device never end) and, but for the Rooms 2 place, said
// in one line.
struct Reader {
    const char* name;
    std::string file;
    // Reads the file; true when nothing of it was taken.
    std::function<bool(const std::string& path)> read;
    bool says = true;
};

const Reader kReaders[] = {
    {"looks_ini", "looks.ini",
     [](const std::string& path) {
         looks::Store store, fresh;
         looks::looks_store_reset(store);
         looks::looks_store_reset(fresh);
         return !looks::read_looks_file(store, path, {}) && store.profiles[0].name == fresh.profiles[0].name;
     }},
    {"unlocks_ini", "unlocks.ini",
     [](const std::string& path) {
         unlocks::Store store;
         unlocks::read_unlocks_file(store, path);
         return store == unlocks::Store{};
     }},
    {"swatches_txt", "vf4cart/swatches.txt",
     [](const std::string& path) {
         std::unique_ptr<swatches::Book> owner;
         std::string made_for;
         uint64_t seen = 0;
         swatches::FileRequest q;
         q.facts = {true, 16, true};
         q.owner = &owner;
         q.made_for = &made_for;
         q.game_path = "/roms/vf4evoct.zip";
         q.game_folder = path.substr(0, path.rfind('/'));
         q.last_seen = &seen;
         swatches::read_swatch_file(q);
         return owner && owner->sets.empty();
     }},
    {"gamecontrollerdb_txt", "gamecontrollerdb.txt",
     [](const std::string& path) {
         frontend::PadMappings m;
         return !m.add_file(path) && m.size() == 0;
     }},
    {"room2_txt", "room2.txt",
     [](const std::string& path) {
         Room2Place kept;
         return !room2_read_place(path, kept);
     },
     false},
};

struct NotAFile {
    const char* name;
    std::function<void(const std::string& path)> make;
};
const NotAFile kNotFiles[] = {
    {"fifo", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
    {"device", [](const std::string& path) { fs::create_symlink("/dev/zero", path); }},
    {"folder", [](const std::string& path) { fs::create_directories(path); }},
};

struct ReadCombo {
    const Reader* r;
    const NotAFile* n;
};
void PrintTo(const ReadCombo& x, std::ostream* os) { *os << x.r->name << "/" << x.n->name; }

std::vector<ReadCombo> read_combos() {
    std::vector<ReadCombo> out;
    for (const Reader& r : kReaders)
        for (const NotAFile& n : kNotFiles) out.push_back({&r, &n});
    return out;
}

class DataReaders : public testing::TestWithParam<ReadCombo> {};

TEST_P(DataReaders, ReadOnlyRegularFilesAndSaySo) {
    const Reader& r = *GetParam().r;
    TestDir dir;
    const std::string path = dir.file("data/" + r.file);
    fs::create_directories(path.substr(0, path.rfind('/')));
    GetParam().n->make(path);
    if (HasFatalFailure()) return;
    alarm(60);  // a reader that blocks on the FIFO fails the run
    testing::internal::CaptureStderr();
    const bool nothing_taken = r.read(path);
    const std::string log = testing::internal::GetCapturedStderr();
    alarm(0);
    EXPECT_TRUE(nothing_taken);
    if (r.says) {
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find(path + " is not a regular file"), std::string::npos) << log;
    } else {
        EXPECT_EQ(log, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DataReaders, testing::ValuesIn(read_combos()),
                         [](const testing::TestParamInfo<ReadCombo>& i) {
                             return std::string(i.param.r->name) + "_" + i.param.n->name;
                         });

}  // namespace
