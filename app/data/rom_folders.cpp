#include "app/data/rom_folders.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/settings/settings.h"
#include "app/texts.h"
#include "base/regular_file.h"
#include "board/romset/romset.h"
#include "plat/dialog.h"
#include "plat/files.h"

std::vector<std::string> find_roms_folders(const Settings& s, const std::string& data_folder,
                                           const std::string& user_roms) {
    std::vector<std::string> folders;
    if (!s.roms.empty())
        folders.push_back(s.roms);
    for (const auto& [set, path] : s.zips)  // set-name order
        if (!path.empty())
            folders.push_back(path_directory(path, "./"));
    if (std::string base = plat::base_path(); !base.empty())
        folders.push_back(base + "roms");
    folders.push_back(data_folder + "/roms");
    if (!user_roms.empty())
        folders.push_back(user_roms);
    const char* home = std::getenv("HOME");
    std::string h = home && *home ? home : ".";
    folders.push_back(h + "/Downloads");
    folders.push_back(h + "/Downloads/vf4-roms");
    return folders;
}

std::string find_assets_folder() { return find_assets_folder(plat::base_path()); }

std::string find_assets_folder(const std::string& base) {
    for (const std::string& candidate :
         {base + "assets", base + "../../assets", base + "../Resources/assets", std::string("assets")}) {
        std::string error;
        if (std::FILE* f = open_regular_file(candidate + "/ui/menu.rml", error)) {
            std::fclose(f);
            return candidate;
        }
    }
    return "assets";
}

namespace {

// The opener's reason says the file is there but can't be opened (a FIFO,
// a device, no permission), not that nothing is at its path.
bool there_but_unusable(const std::string& reason) {
    auto ends_with = [&reason](const char* tail) {
        const std::string t = tail;
        return reason.size() >= t.size() && reason.compare(reason.size() - t.size(), t.size(), t) == 0;
    };
    return !reason.empty() && !ends_with(std::strerror(ENOENT)) && !ends_with(std::strerror(ENOTDIR));
}

}  // namespace

std::string explain_game_not_loaded(const RomCheck& check) {
    // "wasn't found" would send the user looking for a file that is there.
    if (check.status != RomStatus::ok && check.status != RomStatus::not_a_set && there_but_unusable(check.reason))
        return explain_load_failure(check.detail, check.reason);
    switch (check.status) {
    case RomStatus::not_found:
        return texts::format(tr::G_WHY_NOT_FOUND, {{"file", check.detail}});
    case RomStatus::not_a_set:
        return texts::format(tr::G_WHY_NOT_A_SET, {{"file", check.detail}});
    case RomStatus::no_bios:
        return texts::format(tr::G_WHY_NO_BIOS);
    case RomStatus::no_disc:
        return texts::format(tr::G_WHY_NO_DISC, {{"file", check.detail}});
    default:
        return {};
    }
}

std::string explain_load_failure(const std::string& zip, const std::string& error) {
    // The readers' messages start with the member or the path they concern.
    auto has = [&error](const char* part) { return error.find(part) != std::string::npos; };
    auto member = [&error](const char* end) { return error.substr(0, error.find(end)); };
    std::string reason;
    if (has(" is not a zip"))
        reason = "it isn't a whole zip file (it is cut short or damaged)";
    else if (has(": bad deflate data") || has(": crc mismatch") || has(": truncated"))
        reason = "its file " + member(": ") + " is damaged";
    else if (has(": unknown compression"))
        reason = "its file " + member(": ") + " is packed in a way this program can't read";
    else if (has(" not found in "))
        reason = "it lacks the file " + member(" not found in ");
    else if (has("has the wrong size"))
        reason = "a file in it has the wrong size (" + error + ")";
    else if (has(" is not a regular file"))
        reason = "it isn't a regular file";
    else if (error.rfind("can't open ", 0) == 0 || error.rfind("can't read ", 0) == 0)
        reason = "it can't be read";
    else
        reason = error;
    const size_t slash = zip.find_last_of("/\\");
    return (slash == std::string::npos ? zip : zip.substr(slash + 1)) + " can't be used: " + reason + ".";
}

std::string sets_and_folders(const std::vector<std::string>& folders) {
    std::string out = "This game plays the sets vf4evoct, vf4evo, vf4tuned, vf4cart and vf4 (MAME's names), each "
                      "with naomi2.zip beside it.\nLooked in: ";
    std::vector<std::string> seen;
    for (std::string f : folders) {
        if (f.size() > 1 && (f.back() == '/' || f.back() == '\\')) f.pop_back();
        if (std::find(seen.begin(), seen.end(), f) != seen.end()) continue;
        out += (seen.empty() ? "" : ", ") + f;
        seen.push_back(f);
    }
    return out + ".";
}

void on_file_chosen(FileChoice& record, const char* const* paths) {
    if (paths)
        for (; *paths; ++paths)
            record.chosen.push_back(*paths);
    else
        record.failed.store(1, std::memory_order_relaxed);
    record.done.store(1, std::memory_order_release);
}

bool show_rom_dialog(FileChoice& record, const std::string& filter_name) {
    return plat::show_open_file_dialog({{filter_name, "zip"}}, [&record](const std::vector<std::string>* chosen) {
        if (!chosen) {
            on_file_chosen(record, nullptr);
            return;
        }
        std::vector<const char*> list;
        for (const std::string& p : *chosen)
            list.push_back(p.c_str());
        list.push_back(nullptr);
        on_file_chosen(record, list.data());
    });
}

std::string where_to_put_roms(const std::vector<std::string>& folders) {
    std::string out = "put a set's zip (vf4evoct, vf4evo, vf4tuned, vf4cart or vf4) with naomi2.zip beside it in "
                      "one of: ";
    for (std::size_t i = 0; i < folders.size(); ++i)
        out += (i ? ", " : "") + folders[i];
    return out + " (or name the zip on the command line)";
}
