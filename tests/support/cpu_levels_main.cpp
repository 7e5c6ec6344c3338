// SPDX-License-Identifier: BSD-2-Clause
// zav_cpu_levels: the processor levels of the kernels, one a line, each
// with whether this machine runs it ("avx2 runs", "avx512 lacks"), for the
// test script, which runs the library suites at every level the machine
// runs. ZAV_CPU caps the levels as it caps the library's choice, so that a
// machine can stand in for a smaller one.
#include <cstdio>

#include "audio/cpu/cpu_level.h"

int main() {
    for (int32_t l = 0; l < kCpuLevelCount; l++)
        std::printf("%s %s\n", CpuLevelName(CpuLevel(l)), l <= ChosenCpuLevel() ? "runs" : "lacks");
    return 0;
}
