#pragma once
// The texts that online play shows over the game (the status line, the
// banners, the prompt, the waiting card, the connection line and the
// statistics cells): their ids are the menu framework's, made from
// tools/texts.list.
#include "ui/text_ids.h"

namespace play_text = tr::ids;
