// SPDX-License-Identifier: BSD-2-Clause
// Linked into every library test program: a run with ZAV_CPU naming a level
// that this processor lacks ends at once with exit status 77, which ctest
// reports as skipped. (The library would run the highest level it has
// instead, and the run would pass for a level that never ran.) A name that
// is no level fails the run.
#include <cstdio>
#include <cstdlib>

#include "audio/cpu/cpu_level.h"

namespace {

[[maybe_unused]] const bool kLevelChecked = [] {
    const char* cap = std::getenv("ZAV_CPU");
    if (!cap || !*cap) return true;
    const int32_t level = CpuLevelFromName(cap);
    if (level < 0) {
        std::fprintf(stderr, "ZAV_CPU=%s is not a processor level (c, sse2, avx2, avx512)\n", cap);
        std::exit(2);
    }
    if (level > DetectedCpuLevel()) {
        std::printf("skipped: ZAV_CPU=%s, and this processor runs at most %s\n", cap,
                    CpuLevelName(DetectedCpuLevel()));
        std::exit(77);
    }
    return true;
}();

} // namespace
