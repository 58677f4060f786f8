/*
 * Picks the data folder in a fixed order: the environment variable, then a marker file, then the
 * platform's default. choose() drives it all; on Windows and macOS the default is the program
 * folder, which must pass a row of checks and then have the user's files brought in by
 * bring_files(). A failed check or bringing changes the reason and falls through to the user data
 * folder at the end. The path helpers are shared: join() builds paths to open, while path_form()
 * makes a form only for comparing.
 */
#include <array>
#include <cstdio>
#include <cstring>

#include "app/data/data_folder.h"
#include "board/romset/romset.h"
#include "plat/files.h"

namespace data_folder {

namespace {

// Indexed by Reason, so the order must follow the enum: 8 gives "system_folder". said_before()
// searches for these names in notes already on disk, so a renamed one makes its notice show again.
constexpr std::array<std::string_view, 12> reason_names = {
    "env",          "portable_marker", "userdata_marker", "program_default", "roms_beside", "dev_zip",
    "user_default", "hidden_copy",     "system_folder",   "not_writable",    "no_room",     "copy_failed",
};

bool ends_in_separator(std::string_view s) { return !s.empty() && (s.back() == '/' || s.back() == '\\'); }

// The first marker file in one candidate folder: portable before userdata,
// each as .txt, bare, then .txt.txt.
bool find_marker(const std::string& folder, std::int32_t& reason, std::string& marker) {
    static constexpr std::array<const char*, 3> suffixes = {".txt", "", ".txt.txt"};
    for (const char* base : {"portable", "userdata"})
        for (const char* suffix : suffixes) {
            // The order tried is portable.txt, portable, portable.txt.txt, then the same three for
            // userdata. The folder must end in a separator, as the name is simply appended, and a
            // directory with a marker's name doesn't count.
            std::string name = std::string(base) + suffix;
            if (plat::is_file(folder + name)) {
                reason = std::strcmp(base, "portable") == 0 ? portable_marker : userdata_marker;
                marker = name;
                return true;
            }
        }
    return false;
}

// For "/games/app" it looks in "/games/app/" and then in "/games/". The nearer folder wins
// whatever its marker says: userdata.txt beside the program beats portable.txt above it. With none
// found, c.reason is untouched and marker_note stays empty, which is how choose() tells.
void search_markers(const std::string& program, Choice& c) {
    if (program.empty())
        return;
    std::string first = ends_in_separator(program) ? program : program + "/";
    std::size_t cut = program.find_last_of("/\\");
    // Keeps the separator at the end. A program path without any separator gives "", and the
    // folder above is then not looked at.
    std::string above = cut == std::string::npos ? std::string() : program.substr(0, cut + 1);
    const std::pair<std::string, const char*> candidates[] = {{first, " beside the program"},
                                                              {above, " in the folder above"}};
    for (const auto& [folder, where] : candidates) {
        std::string marker;
        if (!folder.empty() && find_marker(folder, c.reason, marker)) {
            c.marker_note = marker + where;
            return;
        }
    }
}

// The system folder the program folder is in, or "".
std::string system_folder_of(const std::string& program, const System& sys) {
    // Both sides go through path_form(), so case (of ASCII letters) and the kind of slash don't
    // matter. The folder is returned as it was given, for the message.
    std::string p = path_form(program);
    for (const std::string& folder : sys.system_folders) {
        std::string f = path_form(folder);
        // An empty entry has no last character to look at and names no folder.
        if (f.empty())
            continue;
        // The closing '/' keeps the match to whole names: "/usr" covers "/usr/games" but not
        // "/usrgames". A root such as "c:/" has its slash already.
        std::string prefix = f.back() == '/' ? f : f + "/";
        if (p == f || p.compare(0, prefix.size(), prefix) == 0)
            return folder;
    }
    // These are refused only as the program folder itself: with "/Applications" listed,
    // "/Applications/Game" is still usable.
    for (const std::string& folder : sys.exact_folders)
        if (p == path_form(folder))
            return folder;
    if (sys.os == os_windows) {
        // Matched anywhere in the path, on whatever drive. path_form() drops a final '/', so a
        // path ending in this name needs a test of its own.
        constexpr std::string_view apps = "/windowsapps";
        bool inside = p.find("/windowsapps/") != std::string::npos;
        bool at_end = p.size() >= apps.size() && p.compare(p.size() - apps.size(), apps.size(), apps) == 0;
        if (inside || at_end)
            return "WindowsApps";
    }
    return {};
}

// The checks of the program folder; false with the reason and why set on the first that fails.
bool program_folder_usable(const std::string& program, const System& sys, std::int32_t& reason, std::string& why) {
    if (sys.os == os_mac && program.find("/AppTranslocation/") != std::string::npos) {
        reason = hidden_copy;
        why = "macOS runs this app from a hidden copy (App Translocation) until it's moved with the Finder";
        return false;
    }
    if (std::string folder = system_folder_of(program, sys); !folder.empty()) {
        reason = system_folder;
        why = "it's in a system folder (" + folder + ")";
        return false;
    }
    // A limit of 0 means none. The size is in bytes, so a letter outside ASCII counts more than
    // once: with 200, a path of 200 bytes passes and one of 201 fails.
    if (sys.path_limit != 0 && program.size() > sys.path_limit) {
        reason = not_writable;
        why = "its path is too long for Windows (" + std::to_string(program.size()) + " bytes, over " +
              std::to_string(sys.path_limit) + ")";
        return false;
    }
    if (!sys.utf8_names && !is_ascii(program)) {
        reason = not_writable;
        why = "its name has characters this Windows can't open (no UTF-8 code page)";
        return false;
    }
    // Comes last because it writes to the disk, which the checks above don't, so a folder they
    // refuse is never written to. The hook fills in why itself.
    if (sys.write_test && !sys.write_test(program, why)) {
        reason = not_writable;
        return false;
    }
    return true;
}

void look_up_user_folder(Choice& c, const Inputs& in, const System& sys) {
    // Looked up only where it's needed, since user_folder() may make a directory. If choose() has
    // it already from trying to bring files, that one is used again.
    if (c.user_folder.empty())
        c.user_folder = user_folder(in, sys);
}

// With no user data folder to be had, the current folder is used, so that data_folder isn't left
// empty.
std::string user_or_here(const Choice& c) { return c.user_folder.empty() ? std::string(".") : c.user_folder; }

}  // namespace

std::string_view reason_name(std::int32_t reason) {
    return reason >= 0 && reason < static_cast<std::int32_t>(reason_names.size()) ? reason_names[reason] : "";
}

OsKind os_kind(const char* value) {
    if (value && std::strcmp(value, "windows") == 0)
        return os_windows;
    if (value && std::strcmp(value, "mac") == 0)
        return os_mac;
    return os_other;
}

Inputs front_end_inputs() {
    Inputs in;
    in.app_name = "Quorvane";
    in.data_env = "VF4_DATA";
    in.user_env = "VF4_SYSTEM_DATA";
    // '/' is used on every system here; join() turns it into the system's separator.
    in.files = {"settings.ini", "looks.ini", "unlocks.ini", "gamecontrollerdb.txt"};
    // The list is set up before it's walked; each game set adds two files in a folder named after
    // the set.
    init_game_list();
    for (const GameSet& g : game_list()) {
        in.files.push_back(g.set + "/eeprom.bin");
        in.files.push_back(g.set + "/sram.bin");
    }
    return in;
}

std::string without_trailing_separators(std::string_view folder) {
    std::string f(folder);
    while (f.size() > 1 && ends_in_separator(f)) {
        // "C:\" keeps its separator, because "C:" alone means the current folder on that drive.
        // "C:\games\" becomes "C:\games", and "/" is held by the length test.
        if (f.size() == 3 && f[1] == ':')
            break;
        f.pop_back();
    }
    return f;
}

// Only the name's slashes are changed, never the folder's: "C:\g" and "a/sram.bin" with '\\' give
// "C:\g\a\sram.bin". An empty folder gives the name alone, a relative path.
std::string join(std::string_view folder, std::string_view name, char separator) {
    std::string n(name);
    if (separator != '/')
        for (char& ch : n)
            if (ch == '/')
                ch = separator;
    if (folder.empty())
        return n;
    if (ends_in_separator(folder))
        return std::string(folder) + n;
    return std::string(folder) + separator + n;
}

// "C:\Windows\" becomes "c:/windows", and "C:\" becomes "c:/". Letters outside ASCII keep their
// case, and the result isn't meant for opening files.
std::string path_form(std::string_view path) {
    std::string p(path);
    for (char& ch : p) {
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
        else if (ch == '\\')
            ch = '/';
    }
    while (p.size() > 1 && p.back() == '/' && !(p.size() == 3 && p[1] == ':'))
        p.pop_back();
    return p;
}

bool is_ascii(std::string_view text) {
    for (char ch : text)
        if (static_cast<unsigned char>(ch) & 0x80)
            return false;
    return true;
}

std::string user_folder(const Inputs& in, const System& sys) {
    // A variable that is unset or empty falls through to the platform's folder; the result is ""
    // when there is no pref_path hook either.
    std::string value = in.user_env.empty() || !sys.getenv ? std::string() : sys.getenv(in.user_env);
    if (!value.empty()) {
        // A failure shows later, where a file cannot be written.
        if (!plat::is_directory(value))
            plat::create_directory(value);
        return without_trailing_separators(value);
    }
    return without_trailing_separators(sys.pref_path ? sys.pref_path(in.app_name) : std::string());
}

void choose(Choice& c, const Inputs& in, const System& sys) {
    c = Choice{};
    c.reason = user_default;
    std::string env_value = in.data_env.empty() || !sys.getenv ? std::string() : sys.getenv(in.data_env);
    std::string program = without_trailing_separators(sys.program_folder);

    // Searched even when the environment variable decides, so that the log can say which marker
    // was not used.
    search_markers(program, c);
    if (c.marker_note.empty()) {
        // On other systems the program's folder is used only when a roms folder lies in base_path.
        // On Windows and macOS program_default is a first guess, which the checks below may still
        // change.
        if (sys.os == os_other)
            c.reason = !sys.base_path.empty() && plat::is_directory(join(sys.base_path, "roms", sys.separator))
                           ? roms_beside
                           : user_default;
        else
            c.reason = program.empty() ? user_default : program_default;
    }

    // Wins over markers and defaults. The folder is taken as named: it's not made or tested here,
    // and no files are brought into it.
    if (!env_value.empty()) {
        c.data_folder = without_trailing_separators(env_value);
        c.notes.push_back("data folder: " + c.data_folder + " (" + in.data_env +
                          (c.marker_note.empty() ? ")" : ", " + c.marker_note + " not used)"));
        c.reason = env;
        return;
    }

    std::string why;
    std::vector<std::string> lines;
    const char* place = sys.os == os_mac ? "the folder the app is in" : "the program's folder";
    switch (c.reason) {
    case portable_marker:
        // A portable marker is taken at its word: the folder checks are skipped and nothing is
        // brought from the user data folder.
        c.data_folder = program;
        c.notes.push_back("portable (" + c.marker_note + "): everything in " + c.data_folder);
        return;
    case userdata_marker:
    case user_default:
        look_up_user_folder(c, in, sys);
        c.data_folder = user_or_here(c);
        c.notes.push_back("data folder: " + c.data_folder + ", the user data folder" +
                          (c.reason == userdata_marker ? " (" + c.marker_note + ")" : ""));
        return;
    case roms_beside:
        c.data_folder = without_trailing_separators(sys.base_path);
        c.notes.push_back("data folder: " + c.data_folder + ", the program's (a roms folder beside it)");
        return;
    // Only program_default gets here, as the environment variable has returned above and the other
    // reasons have their own cases.
    default:
        break;
    }

    // c.reason is passed by reference, so a failed check replaces program_default with its own
    // reason for the code at the end.
    if (program_folder_usable(program, sys, c.reason, why)) {
        c.user_folder = user_folder(in, sys);
        Reason brought = program_default;
        if (!c.user_folder.empty())
            brought = bring_files(in, sys, program, c.user_folder, c, lines);
        // Neither failure returns here: both run on to the user data folder below, whose files are
        // still in place because they were copied, not moved.
        if (brought == copy_failed) {
            c.reason = copy_failed;
            why = "the user data folder's files couldn't be brought beside the program (the next start tries again)";
        } else if (brought == no_room) {
            c.reason = no_room;
            why = "there isn't room beside the program to bring the user data folder's files";
        } else {
            // An empty folder the platform made just now goes away again.
            if (c.brought.empty() && !c.user_folder.empty())
                plat::remove_path(c.user_folder);
            c.data_folder = program;
            c.say = !c.brought.empty();
            c.notes.push_back("data folder: " + c.data_folder + ", " + place +
                              " (the default: a userdata.txt beside it keeps everything in the user data folder "
                              "instead)");
            // The lines explain the note just added, so they go after it.
            c.notes.insert(c.notes.end(), lines.begin(), lines.end());
            // ROMs are not among the files brought, so the old roms folder is recorded as a second
            // place to read them from.
            std::string roms = c.user_folder.empty() ? std::string() : join(c.user_folder, "roms", sys.separator);
            if (!roms.empty() && plat::is_directory(roms)) {
                c.user_roms = roms;
                c.notes.push_back("  the user data folder's roms looked in too (read there) when this folder's has "
                                  "no set: " +
                                  c.user_roms);
            }
            return;
        }
    }

    // Reached with reasons 7 to 11 only: a check of the program folder failed, or the bringing
    // did.
    look_up_user_folder(c, in, sys);
    c.data_folder = user_or_here(c);
    // The note is looked for in the folder that was chosen, so the same reason isn't announced at
    // each start, but a different one is.
    c.say = !said_before(c.data_folder, c.reason);
    c.notes.push_back("data folder: " + c.data_folder + ", the user data folder (" + place + " (" + program +
                      ") can't be used: " + why + ")");
    c.notes.insert(c.notes.end(), lines.begin(), lines.end());
}

}  // namespace data_folder
