// SPDX-License-Identifier: BSD-2-Clause
// Support for the kernel tests: every SIMD kernel of a table against the C
// kernel of the same table, bit for bit, on random and edge inputs, at every
// processor level this machine has (up to the cap of ZAV_CPU, so that a run
// capped at a level tests what a processor of that level runs). With
// ZAV_KERNEL_BENCH=1 the tests also time each kernel per level.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/cpu/cpu_level.h"

// The levels above C that this processor runs (all of them up to the
// chosen one, ZAV_CPU's cap); each test compares them with C.
std::vector<CpuLevel> SimdLevels();
// Says which levels were left out, and why.
void ReportUntestedLevels();

// Inputs for float kernels: a mix of ordinary values of a given magnitude,
// exact zeros, denormals, tiny and huge values, and the largest floats.
class KernelInputs {
  public:
    explicit KernelInputs(uint32_t seed) : rng_(seed) {}
    float Ordinary(float magnitude);
    // An ordinary value most of the time, an edge value otherwise.
    float Mixed(float magnitude);
    // count values; kind 0 ordinary, 1 mixed, 2 all edge values.
    std::vector<float> Floats(size_t count, float magnitude, int kind);
    int32_t Integer(int32_t lo, int32_t hi);

  private:
    float Edge();
    std::mt19937 rng_;
};

inline bool SameBits(const void* a, const void* b, size_t bytes) {
    return std::memcmp(a, b, bytes) == 0;
}
// The first differing element of two arrays, or -1.
template <class T> long FirstDifference(const T* a, const T* b, size_t n) {
    for (size_t i = 0; i < n; i++)
        if (std::memcmp(a + i, b + i, sizeof(T)) != 0) return long(i);
    return -1;
}

bool KernelBenchRequested();
// Times call() with ZAV_KERNEL_BENCH=1 and prints nanoseconds per call.
template <class Call>
void TimeKernel(const std::string& name, CpuLevel level, int calls, Call&& call) {
    if (!KernelBenchRequested()) return;
    call(); // warm up
    double best = 1e300;
    for (int round = 0; round < 5; round++) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; i++) call();
        const auto t1 = std::chrono::steady_clock::now();
        const double ns = std::chrono::duration<double, std::nano>(t1 - t0).count() / calls;
        if (ns < best) best = ns;
    }
    std::printf("[ bench    ] %-36s %-7s %10.1f ns\n", name.c_str(), CpuLevelName(level), best);
}
