#pragma once
// The room pages' texts (the rule and Listed rows' serve the create room page
// too): their ids are the menu framework's, made from tools/texts.list.
#include "online/menus/menu_texts.h"
