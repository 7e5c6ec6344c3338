// SPDX-License-Identifier: BSD-2-Clause
#include "tests/decoder/fixed_test_support.h"

#include <cmath>

#include "audio/decoder/decoder_tables.h"
#include "audio/decoder/synthesis_fixed.h"

std::vector<CpuLevel> AllCpuLevels() {
    std::vector<CpuLevel> levels;
    for (int32_t l = 0; l < kCpuLevelCount; l++) levels.push_back(CpuLevel(l));
    return levels;
}

std::string LevelTestName(const ::testing::TestParamInfo<CpuLevel>& info) {
    return CpuLevelName(info.param);
}

bool LevelAvailable(CpuLevel level) {
    return level <= DetectedCpuLevel();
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
    for (int k = 1023; k >= 64; k--) v_[k] = v_[k - 64];
    for (int k = 0; k < 64; k++) {
        double sum = 0;
        for (int n = 0; n < 32; n++) sum += std::cos((16 + k) * (2 * n + 1) * kPi / 64) * x[n];
        v_[k] = sum;
    }
    for (int i = 0; i < 32; i++) {
        double sum = 0;
        for (int j = 0; j < 8; j++) {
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
