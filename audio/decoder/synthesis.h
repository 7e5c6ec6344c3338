// SPDX-License-Identifier: BSD-2-Clause
// Polyphase synthesis: subband samples to 16-bit PCM.
//
// The layer decoders hand their subband samples over through the three
// functions below; the floating-point build runs SynthesizeBlock per block,
// the fixed-point build its 16-bit synthesis. Each hand-over writes the PCM at
// the output cursors and advances them; the layer decoder adds the samples per
// channel to the frame's count.
#pragma once

#include <cstdint>

struct AudioStream;

// One Layer I block: samples[ch][0..31] for every channel of the frame.
void SynthesizeLayerIBlock(AudioStream* stream, float (*samples)[32]);
// One Layer II group of three blocks: samples[block][ch][0..count-1].
void SynthesizeLayerIIGroup(AudioStream* stream, float (*samples)[2][32], int count);
// One Layer III granule: the 18 slots of layer3.subbandSamples of every channel,
// each channel with its own count layer3.activeSubbands[ch].
void SynthesizeLayer3Granule(AudioStream* stream);

// Floating-point synthesis of one block of one channel: 32 samples (entries
// count..31 are cleared first; all 32 are overwritten) to 32 PCM samples at out,
// out+1, ... for one channel, out, out+2, ... for two.
void SynthesizeBlock(AudioStream* stream, int channel, float* samples, int16_t* out, int count);

// The matrixing of the synthesis: 32 subband samples (overwritten) to the 64
// ring values v[0..63].
void SubbandDct32(float* x, float* v);

// Rounds to nearest, ties to even, and clips to -32767..+32767.
int16_t RoundAndClip(float sum);
