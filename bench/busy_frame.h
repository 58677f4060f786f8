#pragma once
// A captured frame of 2,550 polygons and sprites in the layouts a game
// mixes, with 200 modifier-volume triangles: the renderer benchmark's scene
// and the program benchmark's busy picture.
#include "board/ta/ta.h"

naomi2::Ta::Frame make_busy_frame();
