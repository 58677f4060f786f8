#pragma once
// The user-visible texts of the data folder, ROM and release check code.
// Their ids are the menu framework's (tr::UPD_TOAST and the like, made from
// tools/texts.list). The library sits beside ui/tr, above app/data, whose
// choices it puts into words.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "ui/text_ids.h"

namespace texts {

using Id = tr::ids::Id;

// The English text; "" for an id without one.
std::string_view english(Id id);

// The text in the current language with each "{name}" replaced by its argument.
std::string format(Id id, std::initializer_list<std::pair<std::string_view, std::string_view>> args = {});

}  // namespace texts

namespace data_folder {

struct Choice;

// The notice's text id for a choice whose say flag is set, 0 for none.
int notice_text(const Choice& choice);

// What the front end does at the first idle moment while say is set: the
// notice through toast (text, seconds) and "the notice: " in the log, then
// the note written and say cleared.
void say_notice(Choice& choice, const std::function<void(const std::string& text, double seconds)>& toast);

}  // namespace data_folder

struct RomCheck;

// Why a set cannot be played, in the user's words; "" when it can.
std::string explain_game_not_loaded(const RomCheck& check);

