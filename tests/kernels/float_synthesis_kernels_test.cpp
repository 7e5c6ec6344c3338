// SPDX-License-Identifier: BSD-2-Clause
// The floating-point synthesis kernels of every processor level against the
// C kernels: the matrixing of 1 to 36 blocks, the ring update and the
// windowing with both output steps, on ordinary, edge and saturating input.
// Every buffer a kernel is given holds exactly what it may touch, between
// fences (guarded_buffer.h).
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/decoder/init_tables.h"
#include "audio/decoder/synthesis/synthesis_float.h"
#include "tests/kernels/guarded_buffer.h"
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

// The matrixing of n blocks: each block in a fenced buffer of its own, at
// uneven places (the layers hand over blocks at any float), the output in
// one of 32 n values.
std::vector<float> RunMatrix(const FloatSynthesisKernels& k, const std::vector<float>& samples,
                             int n, Placement at) {
    std::vector<std::unique_ptr<Guarded<float>>> blocks;
    Guarded<const float*> in("matrix block pointers", size_t(n), at);
    for (int b = 0; b < n; b++) {
        const std::vector<float> block(samples.begin() + 32 * b, samples.begin() + 32 * (b + 1));
        blocks.push_back(std::make_unique<Guarded<float>>("matrix block " + std::to_string(b),
                                                          block, at, alignof(float),
                                                          sizeof(float) * size_t(b % 3)));
        in[size_t(b)] = blocks.back()->data();
    }
    Guarded<float> out("matrix output", 32 * size_t(n), at);
    k.matrix(in.data(), n, out.data());
    return out.values();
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
            const std::vector<float> samples = inputs.Floats(size_t(32 * n), magnitude, kind);
            for (Placement at : kPlacements) {
                const std::vector<float> want = RunMatrix(c, samples, n, at);
                const std::vector<float> got = RunMatrix(simd, samples, n, at);
                for (size_t i = 0; i < want.size(); i++)
                    ASSERT_TRUE(SameFloat(want[i], got[i]))
                        << CpuLevelName(level) << " round " << round << " " << PlacementName(at)
                        << " block " << i / 32 << " value " << i % 32 << ": " << want[i] << " vs "
                        << got[i];
            }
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

// The PCM positions a window call may touch: 64 for both channels of a
// block; 32 for one channel at step 1; at step 2 the channel's 32 samples
// and the 31 positions between them (for one channel of two, the position
// after its last sample belongs to the next block).
size_t WindowOutputSize(const WindowCase& w) {
    return w.channels == 2 ? 64 : w.step == 1 ? 32 : 63;
}

// Runs a window kernel on a copy of the case's rings, every buffer fenced;
// returns the given channels' rings and the PCM.
struct WindowResult {
    std::vector<double> ring[2];
    std::vector<int16_t> out;
};
WindowResult RunWindow(const FloatSynthesisKernels& k, const WindowCase& w, Placement at) {
    const size_t channels = size_t(w.channels);
    Guarded<double> window("window", w.window, at);
    std::unique_ptr<Guarded<float>> x[2];
    std::unique_ptr<Guarded<double>> rings[2];
    Guarded<const float*> xs("matrix value pointers", channels, at);
    Guarded<double*> ringPointers("ring pointers", channels, at);
    Guarded<int32_t> offsets("ring offsets", channels, at);
    for (size_t c = 0; c < channels; c++) {
        x[c] = std::make_unique<Guarded<float>>("matrix values " + std::to_string(c), w.x[c], at);
        rings[c] =
            std::make_unique<Guarded<double>>("ring " + std::to_string(c), w.ring[c], at, 64);
        xs[c] = x[c]->data();
        ringPointers[c] = rings[c]->data();
        offsets[c] = w.offset[c];
    }
    // Positions that belong to no given channel must keep what they held.
    Guarded<int16_t> out("PCM", WindowOutputSize(w), at);
    out.Fill(-1234);
    k.window(window.data(), w.channels, xs.data(), ringPointers.data(), offsets.data(), out.data(),
             w.step);
    WindowResult r;
    for (size_t c = 0; c < channels; c++) r.ring[c] = rings[c]->values();
    r.out = out.values();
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
            const Placement fence = kPlacements[round % 2];
            SCOPED_TRACE(std::string(CpuLevelName(level)) + " round " + std::to_string(round) +
                         ", buffers " + PlacementName(fence));
            const WindowResult want = RunWindow(c, w, fence), got = RunWindow(simd, w, fence);
            for (int ch = 0; ch < w.channels; ch++)
                ASSERT_EQ(want.ring[ch], got.ring[ch]) << "ring " << ch << " differs";
            const long at = FirstDifference(want.out.data(), got.out.data(), want.out.size());
            ASSERT_EQ(at, -1) << "channels " << w.channels << " step " << w.step << ": PCM "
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
