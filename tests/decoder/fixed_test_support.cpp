// SPDX-License-Identifier: BSD-2-Clause
#include "tests/decoder/fixed_test_support.h"

#include "audio/decoder/init_tables.h"
#include "audio/decoder/synthesis/synthesis_fixed.h"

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

void FixedSynthesizeBlock(SynthesisState* state, int channel, const int16_t* x, int count,
                          int16_t* out) {
    FixedSynthesizeBlockWith(FixedSynthesis, state, channel, x, count, out);
}

void FixedSynthesizeBlockWith(const FixedSynthesisKernels& kernels, SynthesisState* state,
                              int channel, const int16_t* x, int count, int16_t* out) {
    if (count < 0) count = 0;
    if (count > 32) count = 32;
    int16_t block[32];
    for (int n = 0; n < 32; n++) block[n] = n < count ? x[n] : 0;
    int32_t& offset = state->ringOffset[channel];
    const FixedSynthesisChannel part = {block, state->ring[channel], offset, out};
    kernels.synthesize(&part, 1, 1);
    offset = (offset - 64) & 1023;
}

void InterleaveChannels(const int16_t* left, const int16_t* right, int n, int16_t* out) {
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
