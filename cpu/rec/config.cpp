// The per-set configurations and their lookup by set name.
#include <string_view>

#include "cpu/rec/config_lists.h"
#include "cpu/rec/rec.h"

namespace sh4rec {

namespace {

constexpr uint64_t kBase = 0x0C000000;
constexpr uint64_t kBootLimit = 3000000000ull;

#define SH4REC_CONFIG(name)                                                                    \
    const Config name##_cfg = {kBase, lists::name##_entries, lists::name##_entries_count, \
                                  lists::name##_boot, lists::name##_boot_count, kBootLimit};
SH4REC_CONFIG(vf4evoct)
SH4REC_CONFIG(vf4tuned)
SH4REC_CONFIG(vf4evo)
SH4REC_CONFIG(vf4)
SH4REC_CONFIG(vf4cart)
SH4REC_CONFIG(test)
#undef SH4REC_CONFIG

struct Named {
    std::string_view set;
    const Config* config;
};
const Named kSets[] = {
    {"vf4", &vf4_cfg},
    {"vf4evo", &vf4evo_cfg},
    {"vf4cart", &vf4cart_cfg},
    {"vf4tuned", &vf4tuned_cfg},
};

}  // namespace

const Config* config_for_set(std::string_view set) {
    for (const Named& n : kSets)
        if (n.set == set) return n.config;
    return nullptr;
}

const Config* vf4evoct_config() { return &vf4evoct_cfg; }
const Config* test_config() { return &test_cfg; }

}  // namespace sh4rec
