// Bringing the user's files beside the program: planned, copied to
// temporaries named with our process id, checked, then moved into place with
// settings.ini last, so that its presence means "all brought".
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "app/data/data_folder.h"
#include "base/regular_file.h"
#include "plat/files.h"

namespace data_folder {

namespace {

// Free space asked for on top of the files themselves: bringing 3 MB needs at least 67 MB free
// beside the program.
constexpr std::uint64_t spare_bytes = 64ull << 20;
constexpr std::size_t copy_chunk = 1 << 20;
// A temporary younger than this may belong to another copy of the program at work.
constexpr std::int64_t stale_seconds = 60;

// For log lines only, in units of 1048576 bytes: spare_bytes reads "64.0 MB".
std::string mb(std::uint64_t n) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(n) / 1048576.0);
    return buf;
}

// Cuts at the last separator of either kind: "/g/a/sram.bin" gives "/g/a", and a bare name gives
// "".
std::string folder_part(const std::string& path) {
    std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names)
        out += (out.empty() ? "" : ", ") + n;
    return out;
}

// unique_ptr never calls its deleter on null, so a failed open needs no case here. The result of
// fclose is dropped, which does for files that are only read; copy() closes the file it writes by
// hand to see that result.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// One object serves one run(): seen_, kept_ and plan_ only grow. It holds references to the
// caller's objects, so it mustn't outlive the call that made it.
class Bringing {
public:
    Bringing(const Inputs& in, const System& sys, const std::string& program, const std::string& user, Choice& choice,
             std::vector<std::string>& lines)
        : in_(in), sys_(sys), program_(program), user_(user), choice_(choice), lines_(lines) {}

    Reason run();

private:
    void plan_file(const std::string& name);
    Reason give_up(const std::string& message);
    // The copy of one planned file into its temporary; "" or the failure.
    std::string copy(const Planned& p);
    std::string copy_contents(const Planned& p, std::FILE* out);
    bool moved(const std::string& from, const std::string& to) const {
        // A rename hook must leave its cause in errno when it returns false, since run() puts that
        // into the log line.
        return sys_.rename ? sys_.rename(from, to) : plat::rename_path(from, to);
    }
    std::string left_overs() const;

    const Inputs& in_;
    const System& sys_;
    const std::string& program_;
    const std::string& user_;
    Choice& choice_;
    std::vector<std::string>& lines_;
    std::set<std::string> seen_;
    std::set<std::string> kept_;
    std::vector<Planned> plan_;
};

// Adds a file to the plan only when the source is a regular file and nothing has its name beside
// the program. A missing source is no failure, it's just not planned.
void Bringing::plan_file(const std::string& name) {
    // The name goes into seen_ before anything is looked up, so a repeat is dropped (settings.ini
    // is planned first and may be in in_.files too) and left_overs() knows each name asked for,
    // found or not.
    if (name.empty() || !seen_.insert(name).second)
        return;
    Planned p;
    p.name = name;
    p.from = join(user_, name, sys_.separator);
    p.to = join(program_, name, sys_.separator);
    plat::PathInfo source = plat::path_info(p.from);
    if (source.type != plat::PathType::file)
        return;
    if (plat::exists(p.to)) {
        // What is beside the program wins and is never overwritten; the name is kept for the log.
        kept_.insert(name);
        return;
    }
    p.temporary = p.to + ".copy-" + std::to_string(::getpid());
    // Size and time as planned: run() compares them with the source again after copying, to notice
    // a file that changed under the copy.
    p.size = source.size;
    p.modified = source.modify_ns;
    p.is_settings = name == "settings.ini";
    plan_.push_back(std::move(p));
}

// Drops the temporaries of the whole plan, made or not. Files already renamed into place stay, but
// settings.ini goes last and so isn't there yet: the next start gets past run()'s first check,
// finds those files as kept ones and brings the rest.
Reason Bringing::give_up(const std::string& message) {
    lines_.push_back("  " + message);
    for (const Planned& p : plan_)
        plat::remove_path(p.temporary);
    choice_.brought.clear();
    return copy_failed;
}

std::string Bringing::copy_contents(const Planned& p, std::FILE* out) {
    std::string error;
    File in(open_regular_file(p.from, error));
    if (!in)
        return error;
    std::vector<char> buf(copy_chunk, 0);
    std::uint64_t copied = 0;
    for (;;) {
        // A return of 0 means either the end or an error, so ferror is asked after the loop;
        // without it a read error would pass for a short file.
        std::size_t n = std::fread(buf.data(), 1, buf.size(), in.get());
        if (n == 0)
            break;
        if (std::fwrite(buf.data(), 1, n, out) != n)
            return "couldn't copy " + p.from + " to " + p.temporary + ": " + plat::error_text(errno);
        copied += n;
    }
    if (std::ferror(in.get()))
        return "couldn't copy " + p.from + " to " + p.temporary + ": " + plat::error_text(errno);
    // Catches a source that grew or shrank after it was planned.
    if (copied != p.size)
        return "couldn't copy " + p.from + " to " + p.temporary + ": it held " + std::to_string(copied) +
               " bytes, not the " + std::to_string(p.size) + " planned";
    return {};
}

std::string Bringing::copy(const Planned& p) {
    std::string folder = folder_part(p.to);
    // A name such as "a/sram.bin" needs its folder "a" beside the program before the temporary can
    // be opened there.
    if (!folder.empty() && !plat::is_directory(folder) && !plat::create_directory(folder))
        return "couldn't make " + folder + ": " + plat::error_text(errno);
    // Clears what an earlier run left behind. Our own temporary's name is kept out of it, because
    // fopen with "wb" empties such a file anyway.
    sweep_copies(p.to, p.temporary, stale_seconds);
    std::FILE* out = std::fopen(p.temporary.c_str(), "wb");
    if (!out)
        return "couldn't write " + p.temporary + ": " + plat::error_text(errno);
    std::string failure;
    if (p.is_settings) {
        // settings.ini is written from the text run() has already read, not read a second time.
        if (std::fwrite(p.content.data(), 1, p.content.size(), out) != p.content.size())
            failure = "couldn't copy " + p.from + " to " + p.temporary + ": " + plat::error_text(errno);
    } else {
        failure = copy_contents(p, out);
    }
    // Synced before it can be moved into place, as every whole file is.
    if (failure.empty() && (std::fflush(out) != 0 || ::fsync(::fileno(out)) != 0))
        failure = "couldn't copy " + p.from + " to " + p.temporary + ": " + plat::error_text(errno);
    // The file is closed whatever happened before, and a late write error can still show here. An
    // earlier failure keeps its own message.
    if (std::fclose(out) != 0 && failure.empty())
        failure = "couldn't copy " + p.from + " to " + p.temporary + ": " + plat::error_text(errno);
    if (!failure.empty())
        plat::remove_path(p.temporary);
    return failure;
}

// Names at the top level of the user data folder that no asked-for file belongs to. It's only for
// the log, so a folder that can't be listed gives "".
std::string Bringing::left_overs() const {
    auto names = plat::enumerate_directory(user_);
    if (!names)
        return {};
    std::sort(names->begin(), names->end());
    std::set<std::string> firsts;
    for (const std::string& s : seen_)
        firsts.insert(s.substr(0, s.find('/')));
    std::vector<std::string> left;
    for (const std::string& n : *names)
        if (n != said_note_name && !firsts.count(n))
            left.push_back(n);
    return joined(left);
}

Reason Bringing::run() {
    // settings.ini beside the program marks a finished bringing, so later starts stop here.
    // Without one in the user data folder there is nothing to begin from, and other files there
    // are not brought alone.
    if (plat::exists(join(program_, "settings.ini", sys_.separator)))
        return program_default;
    if (!plat::is_file(join(user_, "settings.ini", sys_.separator)))
        return program_default;

    plan_file("settings.ini");
    for (const std::string& name : in_.files)
        plan_file(name);

    // The room is checked before the first byte is written, so no_room leaves no temporaries
    // behind.
    std::uint64_t total = 0;
    for (const Planned& p : plan_)
        total += p.size;
    if (sys_.free_space) {
        std::int64_t free = sys_.free_space(program_);
        // A negative answer means the space is unknown, and the copy is then tried. The sign is
        // tested before the cast, which would turn -1 into a huge number.
        if (free >= 0 && static_cast<std::uint64_t>(free) < total + spare_bytes) {
            lines_.push_back("  " + mb(total) + " to bring from " + user_ + " and " + mb(spare_bytes) +
                             " to spare, " + mb(static_cast<std::uint64_t>(free)) + " free beside the program");
            return no_room;
        }
    }

    for (Planned& p : plan_) {
        if (!p.is_settings)
            continue;
        WholeFile whole = read_whole(p.from);
        // A size other than the planned one means the file changed between planning and reading.
        if (!whole.ok || whole.text.size() != p.size)
            return give_up("couldn't read " + p.from);
        p.content = std::move(whole.text);
    }

    for (const Planned& p : plan_)
        if (std::string failure = copy(p); !failure.empty())
            return give_up(failure);

    // Nothing is moved until each source is found unchanged and each temporary has its full size.
    // One mismatch gives up the whole plan while no file is in place yet.
    for (const Planned& p : plan_) {
        plat::PathInfo now = plat::path_info(p.from);
        if (now.type != plat::PathType::file || now.size != p.size || now.modify_ns != p.modified)
            return give_up(p.from + " changed while it was copied");
        plat::PathInfo temp = plat::path_info(p.temporary);
        std::uint64_t want = p.is_settings ? p.content.size() : p.size;
        if (temp.type != plat::PathType::file || temp.size != want)
            return give_up(p.temporary + " isn't whole");
    }

    // Planned first, settings.ini now goes last and the others keep their order: settings, looks,
    // unlocks becomes looks, unlocks, settings.
    std::stable_partition(plan_.begin(), plan_.end(), [](const Planned& p) { return !p.is_settings; });
    for (const Planned& p : plan_) {
        // Asked again because another running copy may have put the file there since it was
        // planned.
        if (plat::exists(p.to)) {
            plat::remove_path(p.temporary);
            // As settings.ini is last, its presence now means the other copy finished. Our other
            // temporaries are already moved or removed, and with brought empty choose() shows no
            // notice.
            if (p.is_settings) {
                lines_.push_back("  another copy of the game brought them meanwhile");
                choice_.brought.clear();
                return program_default;
            }
            kept_.insert(p.name);
            continue;
        }
        if (!moved(p.temporary, p.to))
            return give_up("couldn't rename " + p.temporary + ": " + plat::error_text(errno));
        choice_.brought.push_back(p.name);
    }

    // Only stale ones: a younger temporary may be another copy's, still at work.
    for (const Planned& p : plan_)
        sweep_copies(p.to, p.temporary, stale_seconds);

    lines_.push_back("  brought from the user data folder " + user_ + " (" + mb(total) +
                     ", its own left as they were): " + joined(choice_.brought));
    if (!kept_.empty())
        lines_.push_back("  kept the ones here already: " + joined({kept_.begin(), kept_.end()}));
    if (std::string left = left_overs(); !left.empty())
        lines_.push_back("  left in the user data folder (not brought: the ROM copies, read there; a copy "
                         "running's, logs, screenshots, others): " +
                         left);
    return program_default;
}

}  // namespace

Reason bring_files(const Inputs& in, const System& sys, const std::string& program, const std::string& user,
                   Choice& choice, std::vector<std::string>& lines) {
    return Bringing(in, sys, program, user, choice, lines).run();
}

void sweep_copies(const std::string& to, const std::string& keep, std::int64_t max_age_seconds) {
    std::string folder = folder_part(to);
    if (!plat::is_directory(folder))
        return;
    // The + 1 steps over the separator: "/g/a/sram.bin" gives the prefix "sram.bin.copy-", so
    // other files' temporaries don't match.
    std::string prefix = to.substr(folder.size() + 1) + ".copy-";
    auto names = plat::enumerate_directory(folder);
    if (!names)
        return;
    std::sort(names->begin(), names->end());
    std::int64_t now = plat::current_time_ns();
    for (const std::string& n : *names) {
        if (n.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string path = to.substr(0, folder.size() + 1) + n;
        plat::PathInfo info = plat::path_info(path);
        if (path == keep || info.type != plat::PathType::file)
            continue;
        // Ages are compared in nanoseconds: 60 seconds is 60000000000. A time in the future counts
        // as young and the file stays, unless the maximum age is 0.
        if (max_age_seconds == 0 || info.modify_ns <= now - max_age_seconds * 1000000000)
            plat::remove_path(path);
    }
}

}  // namespace data_folder
