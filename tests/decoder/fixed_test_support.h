// SPDX-License-Identifier: BSD-2-Clause
// Helpers of the fixed-point synthesis tests: zeroed streams, the block
// synthesis through the kernels of a given processor level, the
// interleaving of two channels, and the process-wide tables. The library
// itself hands over whole frames' blocks (synthesis.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/cpu/cpu_level.h"
#include "audio/decoder/synthesis/synthesis_fixed_kernels.h"
#include "audio/decoder/synthesis/synthesis_state.h"

// Every processor level, for tests parametrized by level; a level this
// processor lacks skips (see SkipUnlessAvailable).
std::vector<CpuLevel> AllCpuLevels();
std::string LevelTestName(const ::testing::TestParamInfo<CpuLevel>& info);
// Whether this processor runs the level's kernels.
bool LevelAvailable(CpuLevel level);

// One block of one channel through the process's kernels: x[0..count-1] are
// the block's Q14 samples (the rest is taken as zero and not read), out
// receives 32 consecutive PCM samples. Moves the channel's ring offset back
// by 64 and writes the block's 64 ring values at the old offset.
void FixedSynthesizeBlock(SynthesisState* state, int channel, const int16_t* x, int count,
                          int16_t* out);
// The same through the kernels of a given table.
void FixedSynthesizeBlockWith(const FixedSynthesisKernels& kernels, SynthesisState* state,
                              int channel, const int16_t* x, int count, int16_t* out);
// The same through the kernels of the level.
void RunBlock(CpuLevel level, SynthesisState* state, int channel, const int16_t* x, int count,
              int16_t* out);

// Writes left[0], right[0], left[1], right[1], ... for n samples per channel
// (n a multiple of 8) to out: the process's interleaving kernel on the whole
// groups of 32, the C kernel on the rest.
void InterleaveChannels(const int16_t* left, const int16_t* right, int n, int16_t* out);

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
