// n2run --rec-config NAME.
#include "tools/n2run/rec_config.h"

#include "base/byte_order.h"
#include "cpu/rec/rec.h"

namespace n2run {

namespace {

// Resolves a recompiler name to its configuration, trying the two fixed names before the set
// lookup. Both the option check and make_recompiler go through this one lookup, so a name that
// passes the check also builds.
const sh4rec::Config* config_named(const std::string& name) {
    if (name == "test") return sh4rec::test_config();
    if (name == "vf4evoct") return sh4rec::vf4evoct_config();
    return sh4rec::config_for_set(name);
}

}  // namespace

bool is_rec_config(const std::string& name) { return config_named(name) != nullptr; }

uint32_t rom_entry_point(const std::vector<uint8_t>& rom) {
    // The word takes the four bytes 0x420 to 0x423, so 0x424 is the smallest size that holds it.
    if (rom.size() < 0x424) return 0;
    return naomi2::load_le32(rom.data() + 0x420);
}

std::unique_ptr<sh4::Recompiler> make_recompiler(const std::string& name, uint32_t entry_point) {
    const sh4rec::Config* c = config_named(name);
    if (c == nullptr) return nullptr;
    auto rec = std::make_unique<sh4rec::Rec>(*c);
    rec->set_entry_point(entry_point);
    return rec;
}

}  // namespace n2run
