// SPDX-License-Identifier: BSD-2-Clause
// Polyphase synthesis: subband samples to 16-bit PCM.
//
// The layer decoders hand their subband samples over through the three
// functions below; the build's synthesis back end (floating point in zavgen,
// 16-bit fixed point in zavopt) implements them. Each hand-over writes the
// PCM at the output cursors and advances them; the layer decoder adds the
// samples per channel to the frame's count.
#pragma once

#include <cstdint>

#include "audio/cpu/cpu_level.h"

struct AudioStream;

// One Layer I block: samples[ch][0..31] for every channel of the frame.
void SynthesizeLayerIBlock(AudioStream* stream, float (*samples)[32]);
// One Layer II group of three blocks: samples[block][ch][0..count-1].
void SynthesizeLayerIIGroup(AudioStream* stream, float (*samples)[2][32], int count);
// One Layer III granule: the 18 slots of layer3.subbandSamples of every channel,
// each channel with its own count layer3.activeSubbands[ch].
void SynthesizeLayer3Granule(AudioStream* stream);

// The back end's process-wide tables and kernel tables, built once by
// InitDecoderTables for the chosen processor level.
void InitSynthesisTables(CpuLevel level);

// Floating-point synthesis of one block of one channel: 32 samples (entries
// count..31 are cleared first; all 32 are overwritten) to 32 PCM samples at out,
// out+1, ... for one channel, out, out+2, ... for two.
void SynthesizeBlock(AudioStream* stream, int channel, float* samples, int16_t* out, int count);

// The matrixing of the synthesis: 32 subband samples to the 64 ring values
// v[0..63] of one block (the C kernel).
void SubbandDct32(const float* x, float* v);
// The 64 ring values from the matrixing's X[0..31]: V[k] = X[16 + k],
// V[16] = 0, V[16 + j] = -X[32 - j], V[32 + j] = -X[16 - j] (j = 1..16),
// V[48 + j] = -X[j] (j = 1..15).
template <class Value> inline void RingValuesFromMatrix(const float* x, Value* v) {
    for (int k = 0; k < 16; k++) v[k] = x[16 + k];
    v[16] = 0;
    for (int j = 1; j <= 16; j++) v[16 + j] = -x[32 - j];
    for (int j = 1; j <= 16; j++) v[32 + j] = -x[16 - j];
    for (int j = 1; j <= 15; j++) v[48 + j] = -x[j];
}

// Rounds to nearest, ties to even, and clips to -32767..+32767.
int16_t RoundAndClip(float sum);
