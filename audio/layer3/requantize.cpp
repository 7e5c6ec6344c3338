// SPDX-License-Identifier: BSD-2-Clause
// Single-channel requantisation: gain x |q|^(4/3), band by band, with the
// short-block lines reordered into the subband layout of the filterbank.
#include "audio/layer3/requantize.h"

#include <cstring>

#include "audio/layer3/band_tables.h"
#include "audio/layer3/layer3_kernels.h"

namespace {

// Turns one channel's Huffman-decoded integers into scaled spectral lines. RequantizeChannel first
// derives the active-subband count from the last nonzero line, then computes one gain per band, or
// per band and window, and hands these runs to the kernel. Long lines go straight to the spectrum,
// while short ones pass through a scratch array because their bitstream order differs from the
// filterbank's. The run functions in plain C share one convention: bounds are absolute line
// numbers, one more than there are gains.
inline int Magnitude(int v) {
    return v < 0 ? -v : v;
}

// A multiplier in quarter powers of two: each scale-factor step divides the gain by 2 when the
// flag is set, else by the square root of 2.
inline int ScaleShift(const Layer3SideInfo& si, int gc) {
    return si.scalefacScale[gc] ? 4 : 2;
}

} // namespace

float LongBandGain(const Layer3SideInfo& si, int gc, int band, int sf) {
    // The sign is dropped because ReadScaleFactorsLsf negates unusable intensity positions: -7
    // counts as 7 here.
    int amplified = Magnitude(sf) + (si.preflag[gc] ? PreTable[band < 22 ? band : 21] : 0);
    int e = (si.globalGain[gc] - 210) - amplified * ScaleShift(si, gc);
    return GainFromExponent(e);
}

float ShortBandGain(const Layer3SideInfo& si, int gc, int window, int sf) {
    // One step of subblock gain is 8 quarter powers, a factor of 1/4. Global gain 210, scale
    // factor 1 with the flag set and subblock gain 1 give e = 0 - 4 - 8 = -12, a gain of 1/8.
    int e = (si.globalGain[gc] - 210) - Magnitude(sf) * ScaleShift(si, gc) -
            8 * si.subblockGain[gc][window];
    return GainFromExponent(e);
}

// powers must point at the table's middle entry, since q may be negative. Lines outside the runs
// are left untouched.
void RequantizeRunsC(const int16_t* q, const float* powers, const int16_t* bounds,
                     const float* gains, int32_t runs, float* out) {
    for (int32_t r = 0; r < runs; r++) {
        const float gain = gains[r];
        const int32_t end = bounds[r + 1];
        for (int32_t i = bounds[r]; i < end; i++) out[i] = gain * powers[BoundedPowerIndex(q[i])];
    }
}

// q0 is mid and q1 is side. No 1/sqrt(2) is applied here, so the gains must already include it
// where it is wanted.
void MidSideRunsC(const int16_t* q0, const int16_t* q1, const float* powers, const int16_t* bounds,
                  const float* gains0, const float* gains1, int32_t runs, float* left,
                  float* right) {
    for (int32_t r = 0; r < runs; r++) {
        const float gain0 = gains0[r], gain1 = gains1[r];
        const int32_t end = bounds[r + 1];
        for (int32_t i = bounds[r]; i < end; i++) {
            const float m = gain0 * powers[BoundedPowerIndex(q0[i])];
            const float s = gain1 * powers[BoundedPowerIndex(q1[i])];
            left[i] = m + s;
            right[i] = m - s;
        }
    }
}

int32_t SpectralExtent(const int16_t* values, int32_t n, bool shortBlock, bool mixed,
                       const FrameHeader& h) {
    if (!shortBlock) return n;
    const int16_t* bands = ShortBands(h);
    int32_t extent = 0;
    int firstBand = 0;
    if (mixed) {
        // The long part of a mixed block is not reordered, so its index is its place in the
        // spectrum.
        for (int32_t i = n < 36 ? n : 36; i > 0; i--)
            if (values[i - 1]) {
                extent = i;
                break;
            }
        firstBand = 3; // its lines start at index 36 = 3 x 12
    }
    // Within one window the subband layout keeps the order of the lines, so
    // the last nonzero value of each window decides; band b's window w lines
    // start at index 3 x start + w x width.
    for (int w = 0; w < 3; w++) {
        for (int band = 12; band >= firstBand; band--) {
            const int width = bands[band + 1] - bands[band];
            // Bands that start at or past n are skipped, so n = 0 gives an extent of 0.
            if (3 * bands[band] >= n) continue;
            const int32_t first = 3 * bands[band] + w * width;
            int32_t last = first + width;
            if (last > n) last = n;
            int32_t i = last - 1;
            while (i >= first && !values[i]) i--;
            if (i >= first) {
                const int32_t at = ShortLayoutIndex(bands[band] + (i - first), w) + 1;
                if (at > extent) extent = at;
                break;
            }
        }
    }
    return extent;
}

void MakeShortRuns(const Layer3SideInfo& si, int gc, const int16_t* bands, int first, int last,
                   int entry, ShortRuns* runs) {
    const int* sf = si.scalefactors[gc];
    int32_t r = 0;
    // Absolute, so the kernel reads q and writes its output at the same index. With first == last
    // only this bound is set and count is 0.
    runs->bounds[0] = int16_t(3 * bands[first]);
    for (int band = first; band < last; band++, entry += 3) {
        const int width = bands[band + 1] - bands[band];
        for (int w = 0; w < 3; w++, r++) {
            runs->gains[r] = ShortBandGain(si, gc, w, sf[entry + w]);
            // After three windows the bound reaches 3 * bands[band + 1], where the next band
            // begins.
            runs->bounds[r + 1] = int16_t(runs->bounds[r] + width);
        }
    }
    runs->count = r;
}

void RequantizeChannel(const Layer3Context& frame, int granule, int channel) {
    const Layer3SideInfo& si = *frame.sideInfo;
    const FrameHeader& h = *frame.header;
    Layer3State& l3 = *frame.state;
    const int gc = 2 * granule + channel;
    const int16_t* q = l3.quantized[channel];
    float* out = l3.spectrum[channel];
    const int32_t n = l3.nonzeroCount[channel];

    const int blockType = si.windowSwitchingFlag[gc] == 1 ? si.blockType[gc] : 0;
    const bool shortBlock = blockType == 2;
    const bool mixed = shortBlock && si.mixedBlockFlag[gc];
    // ActiveSubbandCount adds 8 lines for the antialiasing spill into the next subband; even an
    // empty channel counts 1.
    l3.activeSubbands[channel] = ActiveSubbandCount(SpectralExtent(q, n, shortBlock, mixed, h));

    // Every line that no band below sets is 0.
    int32_t written = 0;
    if (shortBlock) std::memset(out, 0, 576 * sizeof(float));
    if (!shortBlock || mixed) {
        // Whole bands, the last one even past n.
        const int16_t* bands = LongBands(h);
        const int32_t end = (shortBlock && n >= 36) ? 36 : n;
        const int* sf = si.scalefactors[gc];
        float gains[22];
        int b = 0;
        for (; b < 22 && bands[b] < end; b++) gains[b] = LongBandGain(si, gc, b, sf[b]);
        Layer3.requantize(q, PowerFourThirds, bands, gains, b, out);
        written = bands[b];
    }
    if (!shortBlock) {
        std::memset(out + written, 0, size_t(576 - written) * sizeof(float));
        return;
    }

    // Short bands while their lines start below n, requantised in bitstream
    // order into a scratch array, then put into the subband layout.
    const int16_t* bands = ShortBands(h);
    const int first = mixed ? 3 : 0;
    int last = first;
    while (last < 13 && 3 * bands[last] < n) last++;
    ShortRuns runs;
    // Mixed blocks store their long scale factors first, 8 for MPEG-1 and 6 for the lower sampling
    // frequencies, so band 3 starts at that entry.
    MakeShortRuns(si, gc, bands, first, last, mixed ? (h.id ? 8 : 6) : 0, &runs);
    // Only the lines covered by the runs are set, and only those are read back below.
    float lines[576];
    Layer3.requantize(q, PowerFourThirds, runs.bounds, runs.gains, runs.count, lines);
    // r must advance band by band, then window by window, as in MakeShortRuns, or lines would come
    // from another window's run.
    for (int b = first, r = 0; b < last; b++) {
        const int width = bands[b + 1] - bands[b];
        for (int w = 0; w < 3; w++, r++) {
            const float* from = lines + runs.bounds[r];
            // For start 4, width 4 and window 1 the places are 10, 11, 24, 25: after a subband's
            // sixth line the index jumps over the other two windows.
            ForShortLines(bands[b], width, w, [&](int j, int index) { out[index] = from[j]; });
        }
    }
}
