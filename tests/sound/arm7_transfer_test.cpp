#include "tests/sound/arm7_harness.h"
