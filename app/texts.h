#pragma once
// The user-visible texts of the data folder, ROM and release check code.
// Their ids are the menu framework's (tr::UPD_TOAST and the like, made from
// tools/texts.list).
#include <cstdint>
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
