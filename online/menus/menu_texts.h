#pragma once
// The online pages' texts: their ids are the menu framework's, made from
// tools/texts.list, under the typing kit's name for them.
#include "ui/entry/entry_texts.h"
