#pragma once
// The online service's texts: their ids are the menu framework's, made from
// tools/texts.list (online_text::NO_LOBBY is tr::NO_LOBBY).
#include "ui/text_ids.h"

namespace online_text = tr::ids;
