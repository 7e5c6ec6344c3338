// SPDX-License-Identifier: BSD-2-Clause
#include "tests/decoder/block_synthesis.h"

#include "audio/decoder/synthesis/synthesis_float.h"

// Drives one block through the two stages of the floating-point kernels, matrixing into x and then
// windowing over the channel's ring, each with a count of one. The ring and its offset live in the
// caller's state, so a channel's blocks must come in playing order.
void SynthesizeBlock(const SynthesisOutput& output, int channel, float* samples, int16_t* out,
                     int count) {
    SynthesisState& s = *output.state;
    int32_t& offset = s.ringOffset[channel];
    // The mask wraps the step: offset 0 goes to 960.
    offset = (offset - 64) & 1023;
    for (int n = count < 0 ? 0 : count; n < 32; n++) samples[n] = 0.0f;
    float x[32];
    const float* in[1] = {samples};
    FloatSynthesis.matrix(in, 1, x);
    const float* blocks[1] = {x};
    double* ring[1] = {s.ring[channel]};
    const double* window = s.window ? s.window : SynthesisWindowWide;
    FloatSynthesis.window(window, 1, blocks, ring, &offset, out, output.channels);
}

void SubbandDct32(const float* x, float* v) {
    float X[32];
    const float* in[1] = {x};
    MatrixBlocksC(in, 1, X);
    // Each ring value is an X or its negation: exact in either precision.
    double wide[64];
    RingValuesFromMatrix(X, wide);
    for (int k = 0; k < 64; k++) v[k] = float(wide[k]);
}
