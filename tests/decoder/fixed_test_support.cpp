// SPDX-License-Identifier: BSD-2-Clause
#include "tests/decoder/fixed_test_support.h"

#include <cmath>

#include "audio/decoder/init_tables.h"
#include "audio/decoder/synthesis/synthesis_fixed.h"
#include "audio/decoder/synthesis/synthesis_fixed_full_width.h"
#include "audio/decoder/synthesis/synthesis_tables.h"

// Gives the synthesis tests short ways into the fixed-point kernels and a floating-point reference
// to compare them with. The single-block helpers all end in FixedSynthesizeBlockWith and differ
// only in where the kernel table comes from. DoubleSynthesis carries its history from call to
// call, so one object serves one channel, fed in stream order.
std::vector<CpuLevel> AllCpuLevels() {
    std::vector<CpuLevel> levels;
    for (int32_t l = 0; l < kCpuLevelCount; l++) levels.push_back(CpuLevel(l));
    return levels;
}

std::string LevelTestName(const ::testing::TestParamInfo<CpuLevel>& info) {
    return CpuLevelName(info.param);
}

bool LevelAvailable(CpuLevel level) {
    // Relies on the levels being ordered, a processor running each one up to the detected level.
    return level <= DetectedCpuLevel();
}

void FixedSynthesizeBlock(SynthesisState* state, int channel, const int16_t* x, int count,
                          int16_t* out) {
    FixedSynthesizeBlockWith(FixedSynthesis, state, channel, x, count, out);
}

void FixedSynthesizeBlockWith(const FixedSynthesisKernels& kernels, SynthesisState* state,
                              int channel, const int16_t* x, int count, int16_t* out) {
    if (count < 0) count = 0;
    if (count > 32) count = 32;
    int16_t block[32];
    // The padded copy keeps reads of x below count: with count 5, block[5..31] are zero.
    for (int n = 0; n < 32; n++) block[n] = n < count ? x[n] : 0;
    const FixedChannelBlocks blocks = {channel, block, 0, nullptr, out};
    FixedSynthesizeChannels(kernels, state, &blocks, 1, 1);
}

void InterleaveChannels(const int16_t* left, const int16_t* right, int n, int16_t* out) {
    // Clears the low five bits: n = 40 gives wide = 32, and the C kernel writes the last 8 pairs
    // from out + 64.
    const int wide = n & ~31;
    FixedSynthesis.interleave(left, right, wide, out);
    FixedInterleaveC(left + wide, right + wide, n - wide, out + 2 * wide);
}

void RunBlock(CpuLevel level, SynthesisState* state, int channel, const int16_t* x, int count,
              int16_t* out) {
    FixedSynthesisKernels kernels;
    InitFixedSynthesisKernels(&kernels, level);
    FixedSynthesizeBlockWith(kernels, state, channel, x, count, out);
}

std::unique_ptr<SynthesisState> NewSynthesis() {
    return std::unique_ptr<SynthesisState>(new SynthesisState());
}

void EnsureTables() {
    InitDecoderTables();
}

void DoubleSynthesis::Block(const double* x, double* out) {
    constexpr double kPi = 3.14159265358979323846;
    // Runs downwards so that each value moves before it is overwritten; upwards, the newest 64
    // would fill the whole history.
    for (int k = 1023; k >= 64; k--) v_[k] = v_[k - 64];
    for (int k = 0; k < 64; k++) {
        double sum = 0;
        for (int n = 0; n < 32; n++) sum += std::cos((16 + k) * (2 * n + 1) * kPi / 64) * x[n];
        v_[k] = sum;
    }
    for (int i = 0; i < 32; i++) {
        double sum = 0;
        for (int j = 0; j < 8; j++) {
            // Each j spans two blocks of 64, taking the first half of the newer and the second
            // half of the older: for j = 1, v_[128 + i] and v_[224 + i].
            sum += SynthesisWindowCoefficients[64 * j + i] * v_[128 * j + i];
            sum += SynthesisWindowCoefficients[64 * j + 32 + i] * v_[128 * j + 96 + i];
        }
        out[i] = sum * 2.0; // Q14 in, 32768 full scale out
    }
}

void DoubleSynthesis::Block(const int16_t* x, double* out) {
    double wide[32];
    for (int n = 0; n < 32; n++) wide[n] = x[n];
    Block(wide, out);
}
