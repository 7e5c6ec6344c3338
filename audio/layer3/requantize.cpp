// SPDX-License-Identifier: BSD-2-Clause
// Single-channel requantisation: gain x |q|^(4/3), band by band, with the
// short-block lines reordered into the subband layout of the filterbank.
#include "audio/layer3/requantize.h"

#include <cstring>

#include "audio/interface/stream.h"
#include "audio/layer3/band_tables.h"
#include "audio/layer3/layer3_kernels.h"

namespace {

inline int Magnitude(int v) {
    return v < 0 ? -v : v;
}

inline int ScaleShift(const Layer3SideInfo& si, int gc) {
    return si.scalefacScale[gc] ? 4 : 2;
}

} // namespace

float LongBandGain(const Layer3SideInfo& si, int gc, int band, int sf) {
    int amplified = Magnitude(sf) + (si.preflag[gc] ? PreTable[band < 22 ? band : 21] : 0);
    int e = (si.globalGain[gc] - 210) - amplified * ScaleShift(si, gc);
    return GainFromExponent(e);
}

float ShortBandGain(const Layer3SideInfo& si, int gc, int window, int sf) {
    int e = (si.globalGain[gc] - 210) - Magnitude(sf) * ScaleShift(si, gc) -
            8 * si.subblockGain[gc][window];
    return GainFromExponent(e);
}

void RequantizeRunsC(const int16_t* q, const float* powers, const int16_t* bounds,
                     const float* gains, int32_t runs, float* out) {
    for (int32_t r = 0; r < runs; r++)
        for (int32_t i = bounds[r]; i < bounds[r + 1]; i++)
            out[i] = gains[r] * powers[BoundedPowerIndex(q[i])];
}

void MidSideRunsC(const int16_t* q0, const int16_t* q1, const float* powers, const int16_t* bounds,
                  const float* gains0, const float* gains1, int32_t runs, float* left,
                  float* right) {
    for (int32_t r = 0; r < runs; r++) {
        for (int32_t i = bounds[r]; i < bounds[r + 1]; i++) {
            const float m = gains0[r] * powers[BoundedPowerIndex(q0[i])];
            const float s = gains1[r] * powers[BoundedPowerIndex(q1[i])];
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

namespace {

// Scatters one short band's lines of window w (from[0..width-1], lines
// s0..s0+width-1 of the window) into the subband layout.
void ScatterShortLines(const float* from, int s0, int width, int w, float* out) {
    int sb = s0 / 6, line = s0 % 6;
    for (int j = 0; j < width; j++) {
        out[18 * sb + 6 * w + line] = from[j];
        if (++line == 6) line = 0, sb++;
    }
}

} // namespace

void RequantizeChannel(AudioStream* stream, int granule, int channel) {
    const Layer3SideInfo& si = stream->sideInfo;
    const FrameHeader& h = stream->header;
    const int gc = 2 * granule + channel;
    const int16_t* q = stream->layer3.quantized[channel];
    float* out = stream->layer3.spectrum[channel];
    const int32_t n = stream->layer3.nonzeroCount[channel];

    std::memset(out, 0, 576 * sizeof(float));
    const int blockType = si.windowSwitchingFlag[gc] == 1 ? si.blockType[gc] : 0;
    const bool shortBlock = blockType == 2;
    const bool mixed = shortBlock && si.mixedBlockFlag[gc];
    stream->layer3.activeSubbands[channel] =
        ActiveSubbandCount(SpectralExtent(q, n, shortBlock, mixed, h));

    const int* sf = si.scalefactors[gc];
    if (!shortBlock || mixed) {
        // Whole bands, the last one even past n.
        const int16_t* bands = LongBands(h);
        const int32_t end = (shortBlock && n >= 36) ? 36 : n;
        float gains[22];
        int b = 0;
        for (; b < 22 && bands[b] < end; b++) gains[b] = LongBandGain(si, gc, b, sf[b]);
        Layer3.requantize(q, PowerFourThirds, bands, gains, b, out);
    }
    if (!shortBlock) return;

    // Short bands in bitstream order, one run per band and window, into a
    // scratch array; then into the subband layout.
    const int16_t* bands = ShortBands(h);
    const int firstBand = mixed ? 3 : 0;
    int entry = mixed ? (h.id ? 8 : 6) : 0; // scale factor of the band's window 0
    int16_t bounds[3 * 13 + 1];
    float gains[3 * 13];
    int runs = 0;
    bounds[0] = int16_t(mixed ? 36 : 0);
    int band = firstBand;
    for (; band < 13 && bounds[runs] < n; band++, entry += 3) {
        const int width = bands[band + 1] - bands[band];
        for (int w = 0; w < 3; w++, runs++) {
            gains[runs] = ShortBandGain(si, gc, w, sf[entry + w]);
            bounds[runs + 1] = int16_t(bounds[runs] + width);
        }
    }
    float lines[576];
    Layer3.requantize(q, PowerFourThirds, bounds, gains, runs, lines);
    for (int b = firstBand, r = 0; b < band; b++) {
        const int width = bands[b + 1] - bands[b];
        for (int w = 0; w < 3; w++, r++)
            ScatterShortLines(lines + bounds[r], bands[b], width, w, out);
    }
}
