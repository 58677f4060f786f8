#pragma once
// The online screens' texts (the step strip, the screens of a running
// attempt, the failure, watch over and match over screens): their ids are the
// menu framework's, made from tools/texts.list.
#include "ui/text_ids.h"

namespace online_menu {
namespace screen_text = tr::ids;
}  // namespace online_menu
