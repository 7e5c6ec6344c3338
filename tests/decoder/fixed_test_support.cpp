// SPDX-License-Identifier: BSD-2-Clause
#include "tests/decoder/fixed_test_support.h"

#include "audio/decoder/decoder_tables.h"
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
