// The sine table of FSCA (shared with the recompiler).
#include <xmmintrin.h>

#include <cmath>
#include <mutex>

#include "cpu/sh4.h"

namespace sh4 {

float fsca_table[32768];

namespace {

void build_once() {
    // Rounded to nearest whatever control word the calling thread has.
    const unsigned saved = _mm_getcsr();
    _mm_setcsr(0x1F80);
    const double step = 2.0 * 3.14159265358979323846 / 65536.0;
    for (int i = 0; i < 32768; i += 4) {
        for (int k = 0; k < 4; ++k)
            fsca_table[i + k] = static_cast<float>(std::sin(static_cast<double>(i + k) * step));
    }
    _mm_setcsr(saved);
}

std::once_flag fsca_once;

[[maybe_unused]] const bool fsca_built = (build_fsca_table(), true);

}  // namespace

void build_fsca_table() { std::call_once(fsca_once, build_once); }

}  // namespace sh4
