// SPDX-License-Identifier: BSD-2-Clause
// Requantisation of the Huffman-decoded values into spectral values, with the
// joint-stereo processing of MPEG-1 and the lower sampling frequencies.
#pragma once

#include <cstdint>

#include "audio/layer3/layer3_state.h"
#include "audio/layer3/layer3_tables.h"

// One channel of a granule: gains, 4/3 power, short-block reordering, and the
// channel's active-subband count.
void RequantizeChannel(const Layer3Context& frame, int granule, int channel);
// Both channels of a joint-stereo granule (mode extension not 0): mid/side and
// intensity; both active-subband counts are set to the same value.
void RequantizeJointStereo(const Layer3Context& frame, int granule);

// The single-precision mid/side factor.
constexpr float kMidSideFactor = 0.70710677f;

// 2^(e/4) in single precision from the two power tables. Exponents below the
// table (under 2^-64) give 0.
inline float GainFromExponent(int e) {
    if (e < -256) return 0.0f;
    int index = (e + 256) >> 4;
    if (index > 32) index = 32;
    return SixteenPowers[index] * QuarterPowers[e & 15];
}

// Gain of long band `band` with scale factor sf (used by absolute value).
float LongBandGain(const Layer3SideInfo& si, int gc, int band, int sf);
// Gain of a short band in window w with scale factor sf (by absolute value).
float ShortBandGain(const Layer3SideInfo& si, int gc, int window, int sf);

// A quantised value bounded to the power table.
inline int BoundedPowerIndex(int q) {
    return q > kPowerTableLimit ? kPowerTableLimit : q < -kPowerTableLimit ? -kPowerTableLimit : q;
}

// |i|^(4/3) with sign, the index bounded to the table.
inline float PowerOf(int q) {
    return PowerFourThirds[BoundedPowerIndex(q)];
}

// Index in the spectral array of line s (0..191) of short window w: subband by
// subband, each subband's 18 entries holding six lines of window 0, 1 and 2.
inline int ShortLayoutIndex(int s, int w) {
    return 18 * (s / 6) + 6 * w + s % 6;
}

// Calls visit(j, index) for lines s0..s0+count-1 of short window w, j
// counting from 0, index being the line's place in the subband layout.
template <class Visit> inline void ForShortLines(int s0, int count, int w, Visit&& visit) {
    int index = 18 * (s0 / 6) + 6 * w + s0 % 6, line = s0 % 6;
    for (int j = 0; j < count; j++, index++) {
        visit(j, index);
        if (++line == 6) line = 0, index += 12;
    }
}

// The short bands first..last-1 of a granule-channel as runs of lines in
// bitstream order, one per band and window, starting at line 3 x the start of
// band first: bounds and gains for the requantisation kernel.
struct ShortRuns {
    int16_t bounds[3 * 13 + 1];
    float gains[3 * 13];
    int32_t count;
};
// entry: the scale-factor entry of band first's window 0.
void MakeShortRuns(const Layer3SideInfo& si, int gc, const int16_t* bands, int first, int last,
                   int entry, ShortRuns* runs);

// Leading subbands that may hold nonzero values after antialiasing, for
// values up to (not including) spectral index `extent`: 1..32.
inline int32_t ActiveSubbandCount(int32_t extent) {
    int32_t k = (extent + 8) / 18 + 1;
    return k > 32 ? 32 : k;
}

// One past the highest spectral index (after short-block reordering) that
// receives a nonzero value of `values`, given the channel's nonzero count n in
// bitstream order. For long blocks this is n itself; for short blocks the
// window-0 lines of a wide band can land above the subband of index n.
int32_t SpectralExtent(const int16_t* values, int32_t n, bool shortBlock, bool mixed,
                       const FrameHeader& h);
