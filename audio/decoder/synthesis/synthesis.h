// SPDX-License-Identifier: BSD-2-Clause
// Polyphase synthesis: subband samples to 16-bit PCM.
//
// The layer decoders hand their subband samples over through the three
// functions below; the build's synthesis back end (floating point in zavgen,
// 16-bit fixed point in zavopt) implements them. Each hand-over writes the
// PCM at the output's cursors, advances them and counts the samples written.
#pragma once

#include <cstdint>

#include "audio/decoder/synthesis/synthesis_state.h"

// Where one frame's hand-overs go: the decoder's synthesis state and the
// cursors into the frame's sample buffer. The frame driver sets it up for
// every frame (StartSynthesisOutput); the hand-overs move it on.
struct SynthesisOutput {
    SynthesisState* state;
    int32_t channels;   // 1 or 2
    int32_t stride;     // positions one block of one channel spans: 32 for one channel, 64 for two
    int16_t* cursor[2]; // next PCM sample of each channel; cursor[1] is null for one channel
    int32_t samplesPerChannel; // samples of each channel written since the set-up
};

// The output of a frame of `channels` channels whose PCM begins at samples:
// the channels interleaved, left first.
inline SynthesisOutput StartSynthesisOutput(SynthesisState* state, int32_t channels,
                                            int16_t* samples) {
    if (channels == 1) return SynthesisOutput{state, 1, 32, {samples, nullptr}, 0};
    // No buffer (a test's block synthesis) leaves both cursors null.
    return SynthesisOutput{state, 2, 64, {samples, samples ? samples + 1 : nullptr}, 0};
}

// Layer I blocks, n of them (1..12) in order: blocks[b][ch][0..31] for every
// channel of the frame.
void SynthesizeLayerIBlocks(SynthesisOutput* output, float (*const* blocks)[32], int n);
// Layer II groups of three blocks, n of them (1..4) in order:
// groups[g][block][ch][0..count-1].
void SynthesizeLayerIIGroups(SynthesisOutput* output, float (*const* groups)[2][32], int n,
                             int count);
// One Layer III granule: per channel 18 slots of 32 subband samples,
// slot-major (slots[ch][32 t + sb]), channel ch with its own count of
// leading subbands filled, counts[ch]. Entries above the count may hold
// anything; the floating-point build clears them in place.
void SynthesizeLayer3Granule(SynthesisOutput* output, float (*slots)[576], const int32_t* counts);
