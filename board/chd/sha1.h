#pragma once
// SHA-1, to check a CHD's expanded data against the digests in its header.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/sha1.h"

namespace chd {

using ::Sha1;

std::string hex(const uint8_t* p, size_t n);

}  // namespace chd
