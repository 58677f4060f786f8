// The seed lists of a run: the configuration's, a list file's, and the
// computed-transfer targets the interpreter records, merged at attempts
// while they still add to the lists.
#include <algorithm>

#include "cpu/rec/rec.h"

namespace sh4rec {

namespace {

constexpr uint32_t kHalfWords = 0x1000000;

bool bit_at(const std::vector<uint8_t>& bits, uint32_t off) { return ((bits[off >> 4] >> ((off >> 1) & 7)) & 1) != 0; }

// Sorted, even, in the program range, no duplicates.
std::vector<uint32_t> shaped(const Rec& rec, std::vector<uint32_t> list) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](uint32_t a) { return (a & 1) != 0 || !rec.is_program_address(a); }),
               list.end());
    for (uint32_t& a : list) a = (a & 0x1FFFFFF) | static_cast<uint32_t>(rec.config_->base);
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

// Every entry list begins with the configuration's two fixed entries:
// nothing added may sort before the second.
bool may_add(const Rec& rec, uint32_t a) {
    return rec.config_->entry_count < 2 || (a & 0x1FFFFFF) > (rec.config_->entries[1] & 0x1FFFFFF);
}

// `list` with the addresses whose bit is set in `bits`, shaped.
std::vector<uint32_t> with_bits(const Rec& rec, std::vector<uint32_t> list, const std::vector<uint8_t>& bits) {
    for (uint32_t i = 0; i < kHalfWords; ++i) {
        if (bits[i >> 3] == 0) {
            i |= 7;
            continue;
        }
        const uint32_t a = (2 * i) | static_cast<uint32_t>(rec.config_->base);
        if (bit_at(bits, 2 * i) && may_add(rec, a)) list.push_back(a);
    }
    return shaped(rec, std::move(list));
}

std::vector<uint32_t> without(std::vector<uint32_t> list, const std::vector<uint32_t>& other) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](uint32_t a) { return std::binary_search(other.begin(), other.end(), a); }),
               list.end());
    return list;
}

}  // namespace

void Rec::set_lists(std::vector<uint32_t> entries, std::vector<uint32_t> boots) {
    entry_list = shaped(*this, std::move(entries));
    boot_list = without(shaped(*this, std::move(boots)), entry_list);
    // A byte value, so that the fill is a memset in instrumented builds too.
    std::fill(entry_bits.begin(), entry_bits.end(), uint8_t{0});
    std::fill(boot_bits.begin(), boot_bits.end(), uint8_t{0});
    for (uint32_t a : entry_list) entry_bits[(a >> 4) & 0x1FFFFF] |= static_cast<uint8_t>(1u << ((a >> 1) & 7));
    for (uint32_t a : boot_list) boot_bits[(a >> 4) & 0x1FFFFF] |= static_cast<uint8_t>(1u << ((a >> 1) & 7));
    refresh_offers();
}

void Rec::add_seeds(const std::vector<uint32_t>& entries, const std::vector<uint32_t>& boots) {
    std::vector<uint32_t> e = entry_list, b = boot_list;
    for (uint32_t a : entries)
        if (may_add(*this, a)) e.push_back(a);
    for (uint32_t a : boots)
        if (may_add(*this, a)) b.push_back(a);
    set_lists(std::move(e), std::move(b));
}

Rec::Lists Rec::recorded_lists() const {
    Lists l;
    l.entries = with_bits(*this, entry_list, recorded_entry);
    l.boots = without(with_bits(*this, boot_list, recorded_boot), l.entries);
    return l;
}

bool Rec::merge_recorded() {
    if (seeds_fixed != 0) return false;
    const Lists l = recorded_lists();
    const size_t before = entry_list.size() + boot_list.size();
    const size_t added = l.entries.size() + l.boots.size() - before;
    // Every new seed changes the program hash, and a build needs two
    // attempts with the same hash: stop merging once it adds little.
    if (added * 100 <= before) {
        seeds_fixed = 1;
        return false;
    }
    set_lists(l.entries, l.boots);
    return true;
}

}  // namespace sh4rec
