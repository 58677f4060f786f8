/*
 * Shows the notice about the data folder and remembers which fallback reason was shown, in a small
 * text file in that folder. write_said_note() and said_before() both build their line with
 * said_line(), so what one writes the other finds.
 */
#include <cstdio>

#include "app/data/data_folder.h"
#include "base/safe_file.h"
#include "app/texts.h"

namespace data_folder {

namespace {

std::string note_path(const std::string& folder) {
    // No System is at hand here, so the separator is taken from the folder's own spelling.
    return join(folder, said_note_name, folder.find('\\') != std::string::npos ? '\\' : '/');
}

// The line break belongs to the match: it keeps a name from matching the start of a longer one.
std::string said_line(std::int32_t reason) { return "said = " + std::string(reason_name(reason)) + "\n"; }

}  // namespace

bool write_said_note(const Choice& choice, const SaveFileOps& ops) {
    // Reasons 0 to 6 leave no note. The notice about brought files needs none, since it's due only
    // in the run that moved them.
    if (choice.reason <= user_default || choice.data_folder.empty() || reason_name(choice.reason).empty())
        return false;
    std::string text =
        "# Where the game keeps its data: the note on screen about it, said once (remove this file to see it "
        "again)\n" +
        said_line(choice.reason);
    // The worst a failed write does is show the notice once more next time.
    return save_file_whole(note_path(choice.data_folder), text.data(), text.size(), ops);
}

bool said_before(const std::string& folder, std::int32_t reason) {
    WholeFile note = read_whole(note_path(folder));
    // A missing or unreadable note counts as not said, so the notice is shown.
    return note.ok && note.text.find(said_line(reason)) != std::string::npos;
}

int notice_text(const Choice& choice) {
    // Follows the enum from hidden_copy (7) to copy_failed (11): no_room is 10 and takes entry 3.
    // A reason added between them needs its text at the same place.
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
    // Cleared even if the note couldn't be written, so the notice comes at most once a run.
    choice.say = false;
}

}  // namespace data_folder
