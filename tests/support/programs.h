#pragma once
// Guest programs assembled at build time (cmake: qv_guest_program) and
// embedded as byte arrays.
#include <cstddef>
#include <cstdint>

namespace qv {

struct Program {
    const unsigned char* data;
    size_t size;
    uint32_t link_address;  // where the image expects to be loaded
};

}  // namespace qv

// Declare a program made by qv_guest_program(NAME name ...).
#define QV_PROGRAM(name) extern const qv::Program qv_prog_##name
