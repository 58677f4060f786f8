#pragma once
// The Create room page's, the listed room's Room page's and the match rows'
// texts: their ids are the menu framework's, made from tools/texts.list.
#include "ui/text_ids.h"

namespace online_menu {
namespace rooms_text = tr::ids;
}  // namespace online_menu
