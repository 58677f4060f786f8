// The data folder's notice and why a ROM set cannot be played, in the
// user's words: the decisions are app/data's, the wording is here.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/data/data_folder.h"
#include "app/texts.h"
#include "app/data/rom_folders.h"
#include "board/romset/romset.h"

namespace data_folder {

int notice_text(const Choice& choice) {
    static constexpr texts::Id fallbacks[] = {tr::DATA_USER_HIDDEN_COPY, tr::DATA_USER_SYSTEM,
                                              tr::DATA_USER_LOCKED, tr::DATA_USER_NO_ROOM,
                                              tr::DATA_USER_COPY_FAILED};
    if (choice.reason >= hidden_copy && choice.reason <= copy_failed)
        return fallbacks[choice.reason - hidden_copy];
    return choice.brought.empty() ? 0 : tr::DATA_COPIED;
}

void say_notice(Choice& choice, const std::function<void(const std::string& text, double seconds)>& toast) {
    if (!choice.say)
        return;
    if (int id = notice_text(choice); id != 0) {
        std::string text = texts::format(static_cast<texts::Id>(id));
        if (toast)
            toast(text, 12);
        std::fprintf(stderr, "the notice: %s\n", text.c_str());
    }
    write_said_note(choice);
    choice.say = false;
}

}  // namespace data_folder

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
