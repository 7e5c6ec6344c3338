// SPDX-License-Identifier: BSD-2-Clause
// The floating-point synthesis one block of one channel at a time, made of
// the library's kernels: the unit the tests check the ring, the matrixing and
// the windowing by. The library itself hands over whole frames' blocks
// (synthesis.h).
#pragma once

#include <cstdint>

#include "audio/decoder/synthesis/synthesis.h"

// 32 subband samples (entries count..31 are cleared first; all 32 are
// overwritten) to 32 PCM samples at out, out+1, ... for a frame of one
// channel, out, out+2, ... for two, through the process's kernels on
// output's state (not its cursors): the channel's ring offset steps back by
// 64 and the block's ring values land there.
void SynthesizeBlock(const SynthesisOutput& output, int channel, float* samples, int16_t* out,
                     int count);

// The block's 64 ring values v[0..63] from its 32 subband samples x: the C
// matrixing kernel, then the ring values from its X[0..31].
void SubbandDct32(const float* x, float* v);
