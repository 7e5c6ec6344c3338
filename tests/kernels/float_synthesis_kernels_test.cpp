// SPDX-License-Identifier: BSD-2-Clause
// The floating-point synthesis kernels of every processor level against the
// C kernels: the matrixing of 1 to 18 blocks, the ring update and the
// windowing with both output steps, on ordinary, edge and saturating input.
#include <cmath>
#include <vector>

#include "audio/decoder/init_tables.h"
#include "audio/decoder/synthesis/synthesis_float.h"
#include "tests/kernels/kernel_check.h"

namespace {

// Bit-equal, except that any two NaNs count as equal: the lanes may carry
// another NaN's sign where two NaNs meet, and the output rounding maps every
// NaN to 0.
bool SameFloat(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || SameBits(&a, &b, sizeof a);
}

FloatSynthesisKernels KernelsFor(CpuLevel level) {
    FloatSynthesisKernels k;
    InitFloatSynthesisKernels(&k, level);
    return k;
}

TEST(FloatSynthesisKernels, MatrixEqualsTheCKernel) {
    ReportUntestedLevels();
    const FloatSynthesisKernels c = KernelsFor(kCpuC);
    KernelInputs inputs(11);
    for (CpuLevel level : SimdLevels()) {
        const FloatSynthesisKernels simd = KernelsFor(level);
        for (int round = 0; round < 300; round++) {
            const int n = 1 + round % kMaxMatrixBlocks;
            const int kind = round % 3;
            const float magnitude = round % 5 == 0 ? 40000.0f : 0.8f;
            // Blocks at uneven places in one array, as the layers hand them over.
            std::vector<float> samples = inputs.Floats(size_t(40 * n), magnitude, kind);
            const float* in[kMaxMatrixBlocks];
            for (int b = 0; b < n; b++) in[b] = samples.data() + 40 * b + (b % 3);
            std::vector<float> want(32 * size_t(n)), got(32 * size_t(n) + 32, 123.0f);
            c.matrix(in, n, want.data());
            simd.matrix(in, n, got.data());
            for (size_t i = 0; i < want.size(); i++)
                ASSERT_TRUE(SameFloat(want[i], got[i]))
                    << CpuLevelName(level) << " round " << round << " block " << i / 32 << " value "
                    << i % 32 << ": " << want[i] << " vs " << got[i];
            for (size_t i = want.size(); i < got.size(); i++)
                ASSERT_EQ(got[i], 123.0f) << CpuLevelName(level) << " wrote past block " << n;
        }
        std::vector<float> samples = inputs.Floats(32 * 36, 1.0f, 0);
        const float* in[36];
        for (int b = 0; b < 36; b++) in[b] = samples.data() + 32 * b;
        std::vector<float> out(32 * 36);
        TimeKernel("matrix, 36 blocks", kCpuC, 10000, [&] { c.matrix(in, 36, out.data()); });
        TimeKernel("matrix, 36 blocks", level, 10000, [&] { simd.matrix(in, 36, out.data()); });
    }
}

struct WindowCase {
    std::vector<double> window;
    int32_t channels;
    std::vector<float> x[2];
    std::vector<double> ring[2];
    int32_t offset[2];
    int32_t step;
};

WindowCase MakeWindowCase(KernelInputs& inputs, int round) {
    WindowCase w;
    if (round % 4 == 0) {
        // Random coefficients, some beyond the real window's range.
        for (float f : inputs.Floats(512, 2.0f, round % 3)) w.window.push_back(f);
    } else {
        w.window.assign(SynthesisWindowWide, SynthesisWindowWide + 512);
    }
    const float magnitude = round % 7 == 0 ? 30000.0f : round % 7 == 1 ? 2.0e9f : 5000.0f;
    // One channel at step 1, one channel of two (step 2), both channels.
    w.channels = round % 3 == 2 ? 2 : 1;
    w.step = round % 3 == 0 ? 1 : 2;
    for (int c = 0; c < 2; c++) {
        w.x[c] = inputs.Floats(32, magnitude, round % 3);
        for (float f : inputs.Floats(1024, magnitude, round % 3)) w.ring[c].push_back(f);
        w.offset[c] = 64 * inputs.Integer(0, 15);
    }
    return w;
}

// Runs a window kernel on a copy of the case's rings; returns rings and PCM.
struct WindowResult {
    std::vector<double> ring[2];
    std::vector<int16_t> out;
};
WindowResult RunWindow(const FloatSynthesisKernels& k, const WindowCase& w) {
    alignas(64) static double rings[2][1024];
    for (int c = 0; c < 2; c++) std::copy(w.ring[c].begin(), w.ring[c].end(), rings[c]);
    const float* x[2] = {w.x[0].data(), w.x[1].data()};
    double* ring[2] = {rings[0], rings[1]};
    WindowResult r;
    // Positions that belong to no given channel must keep what they held.
    r.out.assign(64, -1234);
    k.window(w.window.data(), w.channels, x, ring, w.offset, r.out.data(), w.step);
    for (int c = 0; c < 2; c++) r.ring[c].assign(rings[c], rings[c] + 1024);
    return r;
}

TEST(FloatSynthesisKernels, WindowEqualsTheCKernel) {
    InitDecoderTables();
    const FloatSynthesisKernels c = KernelsFor(kCpuC);
    KernelInputs inputs(12);
    for (CpuLevel level : SimdLevels()) {
        const FloatSynthesisKernels simd = KernelsFor(level);
        for (int round = 0; round < 3000; round++) {
            const WindowCase w = MakeWindowCase(inputs, round);
            const WindowResult want = RunWindow(c, w), got = RunWindow(simd, w);
            for (int ch = 0; ch < 2; ch++)
                ASSERT_EQ(want.ring[ch], got.ring[ch])
                    << CpuLevelName(level) << " round " << round << ": ring " << ch << " differs";
            const long at = FirstDifference(want.out.data(), got.out.data(), 64);
            ASSERT_EQ(at, -1) << CpuLevelName(level) << " round " << round << " channels "
                              << w.channels << " step " << w.step << ": PCM "
                              << want.out[size_t(at < 0 ? 0 : at)] << " vs "
                              << got.out[size_t(at < 0 ? 0 : at)] << " at " << at;
        }
        alignas(64) static double rings[2][1024];
        double* ring[2] = {rings[0], rings[1]};
        const int32_t offsets[2] = {448, 448};
        std::vector<float> x0 = inputs.Floats(32, 1.0f, 0), x1 = inputs.Floats(32, 1.0f, 0);
        const float* x[2] = {x0.data(), x1.data()};
        int16_t out[64];
        for (const FloatSynthesisKernels* k : {&c, &simd}) {
            const CpuLevel shown = k == &c ? kCpuC : level;
            TimeKernel("window, one block of one channel", shown, 200000,
                       [&] { k->window(SynthesisWindowWide, 1, x, ring, offsets, out, 1); });
            TimeKernel("window, one block of two channels", shown, 200000,
                       [&] { k->window(SynthesisWindowWide, 2, x, ring, offsets, out, 2); });
        }
    }
}

TEST(FloatSynthesisKernels, WindowClipsAndRoundsLikeTheCKernel) {
    // Sums at and beyond full scale, and exact halves: single ring values
    // under a unit window coefficient give the sum directly.
    const FloatSynthesisKernels c = KernelsFor(kCpuC);
    const float sums[] = {32766.5f, 32767.5f, 40000.0f, -32767.5f, -32768.0f, 1e30f,     -1e30f,
                          0.5f,     1.5f,     -0.5f,    -2.5f,     INFINITY,  -INFINITY, NAN};
    for (CpuLevel level : SimdLevels()) {
        const FloatSynthesisKernels simd = KernelsFor(level);
        for (float sum : sums) {
            std::vector<double> window(512, 0.0);
            window[0] = 1.0; // j = 0, i = 0: ring[offset], which is x[16]
            std::vector<float> x(32, 0.0f);
            x[16] = sum;
            alignas(64) static double ringC[1024], ringSimd[1024];
            const float* blocks[1] = {x.data()};
            double* ringsC[1] = {ringC};
            double* ringsSimd[1] = {ringSimd};
            const int32_t offset[1] = {0};
            int16_t outC[32], outSimd[32];
            c.window(window.data(), 1, blocks, ringsC, offset, outC, 1);
            simd.window(window.data(), 1, blocks, ringsSimd, offset, outSimd, 1);
            EXPECT_EQ(outC[0], outSimd[0]) << CpuLevelName(level) << " sum " << sum;
        }
    }
}

} // namespace
