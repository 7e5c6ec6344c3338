// SPDX-License-Identifier: BSD-2-Clause
// Antialias butterflies and the hybrid filterbank: 576 spectral values of one
// granule-channel to 18 slots of 32 subband samples.
#pragma once

#include <cstdint>

#include "audio/layer3/layer3_kernels.h"
#include "audio/layer3/layer3_state.h"

// Fast 18-point IMDCT: Y[i] = x[i] / ImdctScale[i] for the IMDCT x of X.
// X is overwritten.
void Imdct36(float* x, float* y);
// Three windowed, overlapped 12-point IMDCTs of one short-block subband (window
// 0's six values, then window 1's, then window 2's) into 36 outputs.
void Imdct12(const float* x, float* z);

// Transforms channel `channel` of the granule into state->subbandSamples, with
// overlap, frequency inversion and the synthesis count in activeSubbands.
void HybridFilterbank(const Layer3Context& frame, int granule, int channel);
