// SPDX-License-Identifier: BSD-2-Clause
// Floating-point polyphase synthesis: the 32767-scaled window, a ring of
// 1024 values per channel with a moving offset, rounding to nearest even and
// symmetric clipping. The layers hand over several blocks at once, so that
// the matrixing kernels can transform them side by side.
#include "audio/cpu/kernel_choice.h"
#include "audio/decoder/synthesis/synthesis.h"
#include "audio/decoder/synthesis/synthesis_float.h"
#include "audio/decoder/synthesis/synthesis_tables.h"

namespace {

FloatSynthesisKernels g_floatSynthesis;
float g_synthesisWindow[512];
alignas(64) double g_synthesisWindowWide[512];

// The 16-bit output scale, folded into the window once.
constexpr double kOutputScale = 32767.0;

} // namespace

const FloatSynthesisKernels& FloatSynthesis = g_floatSynthesis;
const float (&SynthesisWindow)[512] = g_synthesisWindow;
const double (&SynthesisWindowWide)[512] = g_synthesisWindowWide;

void InitFloatSynthesisKernels(FloatSynthesisKernels* kernels, CpuLevel level) {
    kernels->matrix = KernelFor(level, ZAV_KERNEL_VERSIONS(MatrixBlocksC, MatrixBlocksSse2,
                                                           MatrixBlocksAvx2, MatrixBlocksAvx512));
    kernels->window = KernelFor(level, ZAV_KERNEL_VERSIONS(WindowBlocksC, WindowBlocksSse2,
                                                           WindowBlocksAvx2, WindowBlocksAvx512));
}

void InitSynthesisTables(CpuLevel level) {
    for (int i = 0; i < 512; i++) {
        g_synthesisWindow[i] = float(double(SynthesisWindowCoefficients[i]) * kOutputScale);
        g_synthesisWindowWide[i] = g_synthesisWindow[i];
    }
    InitFloatSynthesisKernels(&g_floatSynthesis, level);
}

namespace {

// Clears the samples of the subbands above count: the matrixing reads all 32.
void ClearAbove(float* samples, int count) {
    if (count < 0) count = 0;
    for (int n = count; n < 32; n++) samples[n] = 0.0f;
}

const double* WindowOf(const SynthesisState& s) {
    return s.window ? s.window : SynthesisWindowWide;
}

// Windows the frame's channels' matrixed blocks in order, block b of channel
// c at x + 32 (c n + b); each block's PCM at the output cursors.
void WindowBlocks(SynthesisOutput* output, const float* x, int n) {
    SynthesisState& s = *output->state;
    const int32_t channels = output->channels;
    // Read once: the kernel call could change what output points to, as far
    // as the compiler knows, and the tables are reached through references.
    const auto window = FloatSynthesis.window;
    const double* coefficients = WindowOf(s);
    int16_t* cursor[2] = {output->cursor[0], output->cursor[1]};
    const int32_t stride = output->stride;
    double* ring[2] = {s.ring[0], s.ring[1]};
    for (int b = 0; b < n; b++) {
        const float* blocks[2] = {x + 32 * b, x + 32 * (n + b)};
        for (int32_t c = 0; c < channels; c++) s.ringOffset[c] = (s.ringOffset[c] - 64) & 1023;
        window(coefficients, channels, blocks, ring, s.ringOffset, cursor[0], channels);
        for (int32_t c = 0; c < channels; c++) cursor[c] += stride;
    }
    output->cursor[0] = cursor[0];
    output->cursor[1] = cursor[1];
    output->samplesPerChannel += 32 * n;
}

} // namespace

void SynthesizeLayerIBlocks(SynthesisOutput* output, float (*const* blocks)[32], int n) {
    const int channels = output->channels;
    const float* in[24] = {};
    for (int ch = 0; ch < channels; ch++)
        for (int b = 0; b < n; b++) in[n * ch + b] = blocks[b][ch];
    float x[24][32];
    FloatSynthesis.matrix(in, n * channels, x[0]);
    WindowBlocks(output, x[0], n);
}

void SynthesizeLayerIIGroups(SynthesisOutput* output, float (*const* groups)[2][32], int n,
                             int count) {
    const int channels = output->channels;
    const float* in[24] = {};
    for (int ch = 0; ch < channels; ch++)
        for (int g = 0; g < n; g++)
            for (int b = 0; b < 3; b++) {
                ClearAbove(groups[g][b][ch], count);
                in[3 * (n * ch + g) + b] = groups[g][b][ch];
            }
    float x[24][32];
    FloatSynthesis.matrix(in, 3 * n * channels, x[0]);
    WindowBlocks(output, x[0], 3 * n);
}

void SynthesizeLayer3Granule(SynthesisOutput* output, float (*slots)[576], const int32_t* counts) {
    const int channels = output->channels;
    const float* in[36] = {};
    for (int ch = 0; ch < channels; ch++) {
        for (int t = 0; t < 18; t++) {
            ClearAbove(slots[ch] + 32 * t, counts[ch]);
            in[18 * ch + t] = slots[ch] + 32 * t;
        }
    }
    float x[36][32];
    FloatSynthesis.matrix(in, 18 * channels, x[0]);
    WindowBlocks(output, x[0], 18);
}
