// The recompiler's environment switches.
#include "cpu/rec/switches.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace sh4rec::sw {

namespace {

// Turns environment variables into switches: some are latched before main or on first use, the
// others are looked up again on each call.
const char kHexDigits[] = "0123456789ABCDEF";

// Read before main, as the profiling switch is documented to be.
const bool kProfiling = is_set("VF4_REC_PROFILE");

std::atomic<uint64_t> written_code_lines{0};

}  // namespace

bool is_set(const char* name) { return std::getenv(name) != nullptr; }

bool log_written_code() {
    static const bool on = is_set("VF4_REC_LOG");
    return on;
}

bool claim_written_code_line() {
    uint64_t limit = 40;
    if (const char* v = std::getenv("VF4_REC_LOGN")) limit = std::strtoull(v, nullptr, 10);
    // The counter advances on refused claims too; with the default limit, the callers that fetch 0
    // to 39 succeed. Relaxed order is enough because only the count itself is shared.
    return written_code_lines.fetch_add(1, std::memory_order_relaxed) < limit;
}

bool no_skip() {
    static const bool on = is_set("VF4_REC_NOSKIP");
    return on;
}

uint32_t spin_debug_address() {
    static const uint32_t address = [] {
        const char* v = std::getenv("VF4_REC_SPINDBG");
        return v ? static_cast<uint32_t>(std::strtoul(v, nullptr, 16)) : 0u;
    }();
    return address;
}

bool profiling() { return kProfiling; }

BuildSwitches BuildSwitches::read() {
    BuildSwitches s;
    s.helpers = is_set("VF4_REC_HELPERS");
    if (const char* v = std::getenv("VF4_REC_SKIP")) s.skip = v;
    s.no_branch = is_set("VF4_REC_NOBRANCH");
    s.no_fp = is_set("VF4_REC_NOFP");
    // Set but empty still sets br_set, so branch_kind refuses every letter; unset leaves the
    // choice to no_branch alone.
    if (const char* v = std::getenv("VF4_REC_BR")) {
        s.br_set = true;
        s.br = v;
    }
    s.no_spin = is_set("VF4_REC_NOSPIN");
    return s;
}

bool BuildSwitches::skips(uint16_t opcode) const {
    // The top four bits pick the digit: 0xF123 gives index 15, 'F'. Lower-case digits in skip
    // never match.
    return skip.find(kHexDigits[opcode >> 12]) != std::string::npos;
}

}  // namespace sh4rec::sw
