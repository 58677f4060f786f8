#pragma once
// The typing kit's texts, and with them the online pages': their ids are the
// menu framework's, made from tools/texts.list.
#include "ui/text_ids.h"

namespace online_menu {
namespace text_id = tr::ids;
}  // namespace online_menu
