// Indirect branches look their target up in the entry table where they
// stand, so that each has its own host jump to predict.
#include "cpu/rec/emitter.h"

namespace sh4rec {

using namespace cg;

void Emitter::emit_dispatch(int32_t group, bool pc_loaded) {
    // No changed-code test here: compiled code runs only while the build is
    // on, and every store before this point (the slot's too) has tested it.
    emit_table_jump(group, pc_loaded);
}

}  // namespace sh4rec
