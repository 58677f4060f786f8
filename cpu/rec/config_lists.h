#pragma once
// Internal to cpu/rec/: the per-set seed lists (data only).
#include <cstddef>
#include <cstdint>

namespace sh4rec::lists {

#define SH4REC_LIST(name)                 \
    extern const uint32_t name##_entries[]; \
    extern const size_t name##_entries_count; \
    extern const uint32_t name##_boot[];    \
    extern const size_t name##_boot_count;
SH4REC_LIST(vf4evoct)
SH4REC_LIST(vf4tuned)
SH4REC_LIST(vf4evo)
SH4REC_LIST(vf4)
SH4REC_LIST(vf4cart)
SH4REC_LIST(test)
#undef SH4REC_LIST

}  // namespace sh4rec::lists
