#pragma once
// Bit views of SH-4 floating-point registers, shared by the interpreter and
// the recompiler's run-time routines.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace sh4::ops {

constexpr uint32_t QNAN_S = 0x7FC00000;
constexpr uint64_t QNAN_D = 0x7FF8000000000000ull;

inline float as_f(uint32_t v) { return std::bit_cast<float>(v); }
inline uint32_t bits_f(float f) { return std::bit_cast<uint32_t>(f); }
inline double as_d(uint64_t v) { return std::bit_cast<double>(v); }
inline uint64_t bits_d(double d) { return std::bit_cast<uint64_t>(d); }
// Results that are NaN become the SH-4's canonical NaN.
inline uint32_t canon_s(float f) { return std::isnan(f) ? QNAN_S : bits_f(f); }

}  // namespace sh4::ops
