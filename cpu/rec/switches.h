#pragma once
// Internal to cpu/rec/: the recompiler's environment switches, each read at
// the point its documentation names.
#include <cstdint>
#include <string>

namespace sh4rec::sw {

// True when the variable exists, whatever its value.
bool is_set(const char* name);
// Read at every log point.
inline bool log() { return is_set("VF4_REC_LOG"); }
// VF4_REC_LOG as it was at the first "compiled code at" check of the process.
bool log_written_code();
// Claims one "compiled code at" line; false once VF4_REC_LOGN lines went out.
bool claim_written_code_line();
// Once per process, at the first spin check.
bool no_skip();
// VF4_REC_SPINDBG as an address; 0 when unset or unreadable.
uint32_t spin_debug_address();
// Once at program start.
bool profiling();

// The switches a build reads.
struct BuildSwitches {
    bool helpers = false;
    std::string skip;        // upper-case hex digits
    bool no_branch = false;
    bool no_fp = false;
    bool br_set = false;
    std::string br;          // letters c, s, a, i
    bool no_spin = false;

    static BuildSwitches read();
    bool skips(uint16_t opcode) const;
    // Whether branch kind `letter` may compile inline.
    bool branch_kind(char letter) const { return !no_branch && (!br_set || br.find(letter) != std::string::npos); }
};

}  // namespace sh4rec::sw
