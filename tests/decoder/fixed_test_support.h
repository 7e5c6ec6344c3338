// SPDX-License-Identifier: BSD-2-Clause
// Helpers of the fixed-point synthesis tests: zeroed streams, the block
// synthesis through the kernels of a given processor level, and the
// process-wide tables.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/cpu/cpu_level.h"
#include "audio/decoder/synthesis_state.h"

// Every processor level, for tests parametrized by level; a level this
// processor lacks skips (see SkipUnlessAvailable).
std::vector<CpuLevel> AllCpuLevels();
std::string LevelTestName(const ::testing::TestParamInfo<CpuLevel>& info);
// Whether this processor runs the level's kernels.
bool LevelAvailable(CpuLevel level);

// One block of one channel through the kernels of the level (see
// FixedSynthesizeBlock).
void RunBlock(CpuLevel level, SynthesisState* state, int channel, const int16_t* x, int count,
              int16_t* out);

// A zero-filled synthesis state, as creation leaves a stream's.
std::unique_ptr<SynthesisState> NewSynthesis();

// Builds the decoder tables once.
void EnsureTables();

// The synthesis of the standard in double precision at the output scale
// 32768: V from the cosine sum, the 16-block history, the unscaled window;
// Q14 samples in, PCM neither rounded nor clipped out.
class DoubleSynthesis {
  public:
    void Block(const double* x, double* out);
    void Block(const int16_t* x, double* out);

  private:
    std::vector<double> v_ = std::vector<double>(1024, 0.0);
};

// In a test parametrized by level: skips when the processor lacks it.
#define SKIP_UNLESS_LEVEL_AVAILABLE(level)                                                         \
    if (!LevelAvailable(level))                                                                    \
    GTEST_SKIP() << CpuLevelName(level) << " kernels not tested: this processor lacks them"
