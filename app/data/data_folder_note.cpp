#include "app/data/data_folder.h"
#include "base/safe_file.h"

namespace data_folder {

namespace {

std::string note_path(const std::string& folder) {
    return join(folder, said_note_name, folder.find('\\') != std::string::npos ? '\\' : '/');
}

std::string said_line(std::int32_t reason) { return "said = " + std::string(reason_name(reason)) + "\n"; }

}  // namespace

bool write_said_note(const Choice& choice, const SaveFileOps& ops) {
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
    return note.ok && note.text.find(said_line(reason)) != std::string::npos;
}

}  // namespace data_folder
