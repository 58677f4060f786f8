#pragma once
// Where the program keeps its data: the program's own folder (portable use)
// or the user data folder, chosen once at start-up from markers, an
// environment variable and checks of the program folder, with the user's
// files brought beside the program when it becomes the data folder. Nothing
// here fails to its caller: every problem becomes a reason and a log line.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/safe_file.h"

namespace data_folder {

enum Reason : std::int32_t {
    env = 0,
    portable_marker = 1,
    userdata_marker = 2,
    program_default = 3,
    roms_beside = 4,
    dev_zip = 5,  // reserved: never produced
    user_default = 6,
    hidden_copy = 7,
    system_folder = 8,
    not_writable = 9,
    no_room = 10,
    copy_failed = 11,
};

// The reason's name, as data_folder.txt records it; "" out of range.
std::string_view reason_name(std::int32_t reason);

enum OsKind : std::int32_t { os_windows = 0, os_mac = 1, os_other = 2 };

// VF_DATA_OS: "windows" 0, "mac" 1, anything else (unset too) 2 on this build.
OsKind os_kind(const char* value);

struct Inputs {
    std::string app_name;
    std::string data_env;  // empty: none named
    std::string user_env;  // empty: none named
    std::vector<std::string> files;  // relative paths brought over, '/' separated
};

// The front end's inputs: Quorvane, VF4_DATA, VF4_SYSTEM_DATA and its files.
Inputs front_end_inputs();

// Every platform fact and hook the choice uses, so that it can run against a
// made-up record.
struct System {
    std::int32_t os = os_other;
    std::string program_folder;
    std::string base_path;
    std::function<std::string(std::string_view name)> getenv;
    std::function<std::string(std::string_view app_name)> pref_path;
    std::function<bool(const std::string& folder, std::string& why)> write_test;  // may be empty
    std::function<std::int64_t(const std::string& folder)> free_space;           // may be empty
    // Moves a temporary into place; empty means the system's rename. errno tells why on false.
    std::function<bool(const std::string& from, const std::string& to)> rename;
    std::vector<std::string> system_folders;
    std::vector<std::string> exact_folders;
    bool utf8_names = true;
    std::uint64_t path_limit = 0;
    char separator = '/';
};

// This system's facts for the OS kind (VF_DATA_OS on the front end).
System real_system(std::int32_t os);

struct Choice {
    std::int32_t reason = user_default;
    std::string data_folder;
    std::string marker_note;
    std::string user_folder;
    std::string user_roms;
    std::vector<std::string> brought;
    std::vector<std::string> notes;
    bool say = false;
};

void choose(Choice& out, const Inputs& in, const System& sys);

// The user data folder: the user_env folder (made when missing) or the
// platform's, without trailing separators.
std::string user_folder(const Inputs& in, const System& sys);

std::string join(std::string_view folder, std::string_view name, char separator);
std::string path_form(std::string_view path);
bool is_ascii(std::string_view text);
// Final '/' and '\\' dropped while longer than one character, keeping "C:\".
std::string without_trailing_separators(std::string_view folder);

// The write test: a file made, written, flushed, closed and removed.
bool write_test(const std::string& folder, std::string& why);

// Bytes available to the user on the folder's file system, -1 on error.
std::int64_t free_space(const std::string& folder);

// The whole file; ok false and the text empty when it cannot be read.
struct WholeFile {
    std::string text;
    bool ok = false;
};
WholeFile read_whole(const std::string& path);

// One file to bring.
struct Planned {
    std::string name;
    std::string from;
    std::string to;
    std::string temporary;
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // ns
    bool is_settings = false;
    std::string content;  // settings.ini only
};

// Brings the user's files from the user data folder into the program folder,
// all or nothing with settings.ini last: program_default (done, or nothing to
// do), no_room or copy_failed. Lines for the log are appended to lines.
Reason bring_files(const Inputs& in, const System& sys, const std::string& program, const std::string& user,
                   Choice& choice, std::vector<std::string>& lines);

// Removes stale temporaries of to (to + ".copy-*") other than keep: all of
// them with a maximum age of 0, else those modified at least that many
// seconds ago.
void sweep_copies(const std::string& to, const std::string& keep, std::int64_t max_age_seconds);

// data_folder.txt: which fallback notice was last shown.
inline constexpr std::string_view said_note_name = "data_folder.txt";
// Writes it (whole) for reasons 7 to 11 with a data folder; a failure is
// logged with its reason. True when the file holds the note now.
bool write_said_note(const Choice& choice, const SaveFileOps& ops = {});
// True when the note in the folder already records the reason.
bool said_before(const std::string& folder, std::int32_t reason);

// The notice's text id for a choice whose say flag is set, 0 for none.
int notice_text(const Choice& choice);

// What the front end does at the first idle moment while say is set: the
// notice through toast (text, seconds) and "the notice: " in the log, then
// the note written and say cleared.
void say_notice(Choice& choice, const std::function<void(const std::string& text, double seconds)>& toast);

}  // namespace data_folder
