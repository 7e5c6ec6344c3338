// SPDX-License-Identifier: BSD-2-Clause
#include "tests/kernels/kernel_check.h"

#include <cfloat>
#include <cmath>

// Chooses the processor levels the kernel tests compare with C and draws their inputs.
// ChosenCpuLevel() splits the levels between the first two functions, and every draw advances the
// one rng_, so a seed repeats its values only for the same sequence of calls.
std::vector<CpuLevel> SimdLevels() {
    std::vector<CpuLevel> levels;
    for (int32_t l = kCpuSse2; l <= ChosenCpuLevel(); l++) levels.push_back(CpuLevel(l));
    return levels;
}

void ReportUntestedLevels() {
    for (int32_t l = ChosenCpuLevel() + 1; l < kCpuLevelCount; l++)
        std::printf("    %s kernels not tested: %s\n", CpuLevelName(CpuLevel(l)),
                    l <= DetectedCpuLevel() ? "above the level ZAV_CPU allows"
                                            : "this processor lacks them");
}

float KernelInputs::Ordinary(float magnitude) {
    std::uniform_real_distribution<float> d(-magnitude, magnitude);
    return d(rng_);
}

float KernelInputs::Edge() {
    // 1e-40f lies below FLT_MIN, so it is denormal; 32767.5f and -32768.5f fall just outside the
    // int16_t range.
    static const float kEdges[] = {0.0f,   -0.0f,   FLT_MIN,  -FLT_MIN,  1e-40f,   -1e-40f,
                                   1e-30f, -1e-30f, 32767.0f, -32767.0f, 32767.5f, -32768.5f,
                                   1e9f,   -1e9f,   FLT_MAX,  -FLT_MAX};
    // Both bounds are inclusive, hence the - 1: 16 entries give indices 0 to 15.
    std::uniform_int_distribution<size_t> pick(0, sizeof kEdges / sizeof kEdges[0] - 1);
    return kEdges[pick(rng_)];
}

float KernelInputs::Mixed(float magnitude) {
    std::uniform_int_distribution<int> coin(0, 9);
    // Only 0 of the ten equally likely values picks an edge.
    return coin(rng_) == 0 ? Edge() : Ordinary(magnitude);
}

std::vector<float> KernelInputs::Floats(size_t count, float magnitude, int kind) {
    std::vector<float> v(count);
    for (float& f : v) f = kind == 0 ? Ordinary(magnitude) : kind == 1 ? Mixed(magnitude) : Edge();
    return v;
}

int32_t KernelInputs::Integer(int32_t lo, int32_t hi) {
    // Includes hi; lo must not exceed it.
    std::uniform_int_distribution<int32_t> d(lo, hi);
    return d(rng_);
}

bool KernelBenchRequested() {
    const char* v = std::getenv("ZAV_KERNEL_BENCH");
    return v && std::strcmp(v, "1") == 0;
}
