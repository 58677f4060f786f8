#pragma once
// The customise page's texts: their ids are the menu framework's, made from
// tools/texts.list.
#include "ui/text_ids.h"

namespace customise {
namespace text_id = tr::ids;
}  // namespace customise
