#pragma once
// The open-file dialog. SDL2 has none, so a desktop's own chooser (zenity,
// else kdialog) is started with an argument vector, never through a shell.
#include <functional>
#include <string>
#include <vector>

namespace plat {

struct DialogFilter {
    std::string name;     // shown to the user
    std::string pattern;  // extensions without the dot, ";"-separated
};

// Called once, possibly on another thread: a list of chosen paths (empty
// when the user cancelled) or null when the dialog failed.
using DialogDone = std::function<void(const std::vector<std::string>* chosen)>;

// The chooser program that would be run, found on PATH; empty when neither is there.
std::string dialog_program();

// Shows a single-choice open-file dialog on a thread of its own. False (and
// done never called) when no chooser program is there: the caller then tells
// the user where to put the files instead.
bool show_open_file_dialog(const std::vector<DialogFilter>& filters, DialogDone done);

}  // namespace plat
