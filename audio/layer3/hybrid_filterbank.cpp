// SPDX-License-Identifier: BSD-2-Clause
// Antialias, IMDCT, windowing, overlap-add and frequency inversion of one
// granule-channel through the kernel table; here also the C kernels. Subbands
// without data in this granule and without overlap from the previous one are
// skipped, two subbands at a time.
#include "audio/layer3/hybrid_filterbank.h"

#include "audio/layer3/layer3_tables.h"

void AntialiasSubbands(float* values, int32_t n) {
    for (int b = 1; b < n; b++) {
        for (int i = 0; i < 8; i++) {
            float& lower = values[18 * b - 1 - i];
            float& upper = values[18 * b + i];
            // Three multiplications for lower cs - upper ca, upper cs + lower ca.
            const double d = (double(lower) - upper) * AntialiasCa[i];
            const float l = float(d + double(lower) * AntialiasCsMinusCa[i]);
            const float u = float(d + double(upper) * AntialiasCsPlusCa[i]);
            lower = l;
            upper = u;
        }
    }
}

namespace {

// Long-block subband: windowed IMDCT plus the previous granule's second half.
void LongSubband(const float* spectrum, bool transform, const float* window, float* overlap,
                 float* slots) {
    float y[36];
    if (transform) {
        float x[18];
        for (int i = 0; i < 18; i++) x[i] = spectrum[i];
        Imdct36(x, y);
    } else {
        for (int i = 0; i < 36; i++) y[i] = 0.0f;
    }
    for (int t = 0; t < 18; t++) {
        slots[32 * t] = float(double(y[t]) * window[t] + overlap[t]);
        overlap[t] = float(double(y[18 + t]) * window[18 + t]);
    }
}

void ShortSubband(const float* spectrum, bool transform, float* overlap, float* slots) {
    float z[36];
    if (transform) {
        Imdct12(spectrum, z);
    } else {
        for (int i = 0; i < 36; i++) z[i] = 0.0f;
    }
    for (int t = 0; t < 18; t++) {
        slots[32 * t] = float(double(z[t]) + overlap[t]);
        overlap[t] = z[18 + t];
    }
}

// Frequency inversion: the odd slots of an odd subband change sign.
void InvertOddSlots(int sb, float* slots) {
    if (sb & 1)
        for (int t = 1; t < 18; t += 2) slots[32 * t] = -slots[32 * t];
}

} // namespace

void LongSubbandsC(const float* spectrum, const float* window, int32_t first, int32_t transformed,
                   int32_t end, float (*overlap)[18], float* slots) {
    for (int32_t sb = first; sb < end; sb++) {
        LongSubband(spectrum + 18 * sb, sb < transformed, window, overlap[sb], slots + sb);
        InvertOddSlots(sb, slots + sb);
    }
}

void ShortSubbandsC(const float* spectrum, int32_t first, int32_t transformed, int32_t end,
                    float (*overlap)[18], float* slots) {
    for (int32_t sb = first; sb < end; sb++) {
        ShortSubband(spectrum + 18 * sb, sb < transformed, overlap[sb], slots + sb);
        InvertOddSlots(sb, slots + sb);
    }
}

void HybridFilterbank(const Layer3Context& frame, int granule, int channel) {
    const Layer3SideInfo& si = *frame.sideInfo;
    Layer3State& l3 = *frame.state;
    const int gc = 2 * granule + channel;
    const bool switched = si.windowSwitchingFlag[gc] == 1;
    const int blockType = switched ? (si.blockType[gc] & 3) : 0;
    const bool mixed = switched && si.mixedBlockFlag[gc] != 0;

    float* spectrum = l3.spectrum[channel];
    float* slots = l3.subbandSamples[channel];
    float(*overlap)[18] = frame.overlap[channel];

    int32_t k = l3.activeSubbands[channel];
    int32_t p = l3.previousCount[channel];
    if (k < 0) k = 0;
    if (k > 32) k = 32;
    if (p < 0) p = 0;
    if (p > 32) p = 32;
    const int32_t e = k > p ? k : p;

    // Subbands go in pairs: a granule may write one subband past e, which then
    // only releases its overlap.
    int32_t sb = 0;
    if (blockType != 2 || mixed) {
        const int32_t n = (blockType == 2) ? (e < 2 ? e : 2) : e;
        const int32_t na = k < n ? k : n;
        Layer3.antialias(spectrum, na);
        const int32_t end = (n + 1) & ~1;
        const float* window = LongWindows[blockType == 2 ? 0 : blockType];
        if (mixed && end > 0) {
            // Mixed blocks keep the normal window below subband 2.
            Layer3.longSubbands(spectrum, LongWindows[0], 0, na, 2, overlap, slots);
            sb = 2;
        }
        if (sb < end) Layer3.longSubbands(spectrum, window, sb, na, end, overlap, slots);
        sb = end;
    }
    const int32_t count = (e + 1) & ~1;
    if (blockType == 2 && sb < count) Layer3.shortSubbands(spectrum, sb, k, count, overlap, slots);

    l3.activeSubbands[channel] = count;
    l3.previousCount[channel] = k;
}
