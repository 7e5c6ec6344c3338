// SPDX-License-Identifier: BSD-2-Clause
// Joint-stereo requantisation: mid/side and intensity stereo for MPEG-1 and
// the lower sampling frequencies. Channel 0's block type governs both
// channels; each channel keeps its own gains.
#include <cstring>

#include "audio/layer3/band_tables.h"
#include "audio/layer3/layer3_kernels.h"
#include "audio/layer3/requantize.h"

namespace {

// MPEG-1 intensity ratios for positions 0..6: left = tan / (1 + tan), right =
// 1 / (1 + tan) of p x pi / 12.
const float kIntensityLeft[7] = {0.0f,         0.211324871f, 0.366025418f, 0.5f,
                                 0.633974612f, 0.788675129f, 1.0f};
const float kIntensityRight[7] = {1.0f,         0.788675129f, 0.633974612f, 0.5f,
                                  0.366025418f, 0.211324871f, 0.0f};

// Lower sampling frequencies: entry 0 is 0, entry n is r^(n - 1), r = 2^(-1/4)
// for intensity scale 0 and 2^(-1/2) for scale 1.
const float kLsfIntensity[2][17] = {
    {0.0f, 1.0f, 0.840896428f, 0.707106769f, 0.594603539f, 0.5f, 0.420448214f, 0.353553385f,
     0.297301769f, 0.25f, 0.210224107f, 0.176776692f, 0.148650885f, 0.125f, 0.105112053f,
     0.0883883461f, 0.0743254423f},
    {0.0f, 1.0f, 0.707106769f, 0.5f, 0.353553385f, 0.25f, 0.176776692f, 0.125f, 0.0883883461f,
     0.0625f, 0.0441941731f, 0.03125f, 0.0220970865f, 0.015625f, 0.0110485433f, 0.0078125f,
     0.00552427163f},
};

struct JointFrame {
    bool ms, is, lsf;
    int intensityScale;
    const int16_t* q[2];
    float* out[2];
};

// Intensity stereo of one line group: channel 0's values, scaled into both
// channels by the band's position p.
void IntensityLines(const JointFrame& f, float gain, int position, const int* from, const int* to,
                    int count) {
    float* left = f.out[0];
    float* right = f.out[1];
    const int16_t* q = f.q[0];
    if (!f.lsf) {
        // Positions 8..15 (four-bit scale factors) are treated as 7, as is any
        // other value outside the ratio table.
        if (position < 0 || position > 7) position = 7;
        float rl, rr;
        if (position < 7) {
            rl = kIntensityLeft[position];
            rr = kIntensityRight[position];
        } else if (f.ms) {
            rl = rr = kMidSideFactor;
        } else {
            rl = 1.0f;
            rr = 0.0f;
        }
        for (int i = 0; i < count; i++) {
            float v = gain * PowerOf(q[from[i]]);
            left[to[i]] = v * rl;
            right[to[i]] = v * rr;
        }
        return;
    }
    if (position < 0) { // marked not usable
        if (f.ms) {
            float scaled = gain * kMidSideFactor;
            for (int i = 0; i < count; i++)
                left[to[i]] = right[to[i]] = scaled * PowerOf(q[from[i]]);
        } else {
            for (int i = 0; i < count; i++) {
                left[to[i]] = gain * PowerOf(q[from[i]]);
                right[to[i]] = 0.0f;
            }
        }
        return;
    }
    if (position == 0) {
        for (int i = 0; i < count; i++) left[to[i]] = right[to[i]] = gain * PowerOf(q[from[i]]);
        return;
    }
    int index = (position + 1) / 2 + 1;
    if (index > 16) index = 16;
    const float k = kLsfIntensity[f.intensityScale][index];
    for (int i = 0; i < count; i++) {
        float v = gain * PowerOf(q[from[i]]);
        left[to[i]] = (position & 1) ? v * k : v;
        right[to[i]] = (position & 1) ? v : v * k;
    }
}

// The top band (long 21, short 12) carries no scale factor. When the band
// below lies in the intensity region too, the top band continues with its
// position; when the region starts at the top band, MPEG-1 treats it as not
// intensity coded (position 7) and the lower sampling frequencies use the
// stored entry (position 0).
int TopBandPosition(const JointFrame& f, int below, bool belowIsIntensity, int stored) {
    if (belowIsIntensity) return below;
    return f.lsf ? stored : 7;
}

// Long bands 0..bands-1: mid/side (gains pre-scaled) or plain stereo.
void StereoLongBands(const JointFrame& f, const int16_t* bounds, float* g0, float* g1, int bands) {
    if (f.ms) {
        for (int b = 0; b < bands; b++) {
            g0[b] = g0[b] * kMidSideFactor;
            g1[b] = g1[b] * kMidSideFactor;
        }
        Layer3.midSide(f.q[0], f.q[1], PowerFourThirds, bounds, g0, g1, bands, f.out[0], f.out[1]);
    } else {
        Layer3.requantize(f.q[0], PowerFourThirds, bounds, g0, bands, f.out[0]);
        Layer3.requantize(f.q[1], PowerFourThirds, bounds, g1, bands, f.out[1]);
    }
}

// Short-band mid/side (sum and difference scaled) or plain stereo of lines
// s0..s0+width-1 of window w, from both channels' requantised values m and s.
void StereoShortLines(const JointFrame& f, const float* m, const float* s, int s0, int width,
                      int w) {
    float* left = f.out[0];
    float* right = f.out[1];
    if (f.ms) {
        ForShortLines(s0, width, w, [&](int j, int index) {
            left[index] = float((double(m[j]) + s[j]) * kMidSideFactor);
            right[index] = float((double(m[j]) - s[j]) * kMidSideFactor);
        });
    } else {
        ForShortLines(s0, width, w, [&](int j, int index) {
            left[index] = m[j];
            right[index] = s[j];
        });
    }
}

// The highest band + 1 of channel c below which window w of a short block
// carries data: the first band from `first` on that starts at or above the
// nonzero count, lowered over bands that are silent in the window.
int WindowBound(const JointFrame& f, const int16_t* bands, int first, int c, int32_t nz, int w) {
    int b = first;
    while (b < 13) {
        int width = bands[b + 1] - bands[b];
        if (3 * bands[b] + w * width >= nz) break;
        b++;
    }
    while (b > first) {
        int width = bands[b] - bands[b - 1];
        int start = 3 * bands[b - 1] + w * width;
        bool silent = true;
        for (int i = 0; i < width; i++)
            if (f.q[c][start + i]) silent = false;
        if (!silent) break;
        b--;
    }
    return b;
}

} // namespace

void RequantizeJointStereo(const Layer3Context& frame, int granule) {
    const Layer3SideInfo& si = *frame.sideInfo;
    const FrameHeader& h = *frame.header;
    Layer3State& l3 = *frame.state;
    const int gc0 = 2 * granule, gc1 = gc0 + 1;

    JointFrame f;
    f.ms = (h.modeExtension & 2) != 0;
    f.is = (h.modeExtension & 1) != 0;
    f.lsf = h.id == 0;
    f.intensityScale = si.scalefacCompress[gc1] & 1;
    for (int c = 0; c < 2; c++) {
        f.q[c] = l3.quantized[c];
        f.out[c] = l3.spectrum[c];
    }

    const int blockType = si.windowSwitchingFlag[gc0] == 1 ? si.blockType[gc0] : 0;
    const bool shortBlock = blockType == 2;
    const bool mixed = shortBlock && si.mixedBlockFlag[gc0];
    const int32_t nz[2] = {l3.nonzeroCount[0], l3.nonzeroCount[1]};
    const int32_t n = nz[0] > nz[1] ? nz[0] : nz[1];
    int32_t extent0 = SpectralExtent(f.q[0], nz[0], shortBlock, mixed, h);
    int32_t extent1 = SpectralExtent(f.q[1], nz[1], shortBlock, mixed, h);
    const int32_t k = ActiveSubbandCount(extent0 > extent1 ? extent0 : extent1);
    l3.activeSubbands[0] = l3.activeSubbands[1] = k;
    const int32_t limit = 18 * k; // lines beyond are never read by the filterbank

    const int* sf0 = si.scalefactors[gc0];
    const int* sf1 = si.scalefactors[gc1];

    if (!shortBlock || mixed) {
        const int16_t* bands = LongBands(h);
        const int32_t end = (shortBlock && n >= 36) ? 36 : n;
        const int32_t bound = (f.is && nz[1] < end) ? nz[1] : end;
        float g0[22], g1[22];
        int b = 0;
        for (; b < 22 && bands[b] < bound; b++) {
            g0[b] = LongBandGain(si, gc0, b, sf0[b]);
            g1[b] = LongBandGain(si, gc1, b, sf1[b]);
        }
        StereoLongBands(f, bands, g0, g1, b);
        if (f.is) {
            const int firstIntensity = b;
            int lines[576];
            for (; b < 22 && bands[b] < end; b++) {
                int position = sf1[b];
                if (b == 21) position = TopBandPosition(f, sf1[20], firstIntensity <= 20, sf1[21]);
                int count = bands[b + 1] - bands[b];
                for (int i = 0; i < count; i++) lines[i] = bands[b] + i;
                IntensityLines(f, LongBandGain(si, gc0, b, sf0[b]), position, lines, lines, count);
            }
        }
        // Nothing of the granule lies between here and the end of the long part
        // (the whole spectrum for long blocks, line 36 for mixed blocks).
        const int32_t stop = shortBlock ? (limit < 36 ? limit : 36) : limit;
        for (int32_t i = bands[b]; i < stop; i++) f.out[0][i] = f.out[1][i] = 0.0f;
        if (!shortBlock) return;
    }

    const int16_t* bands = ShortBands(h);
    const int startBand = mixed ? 3 : 0;
    const int startEntry = mixed ? (f.lsf ? 6 : 8) : 0;
    int bound[3][2], top[3], last = startBand;
    for (int w = 0; w < 3; w++) {
        for (int c = 0; c < 2; c++) bound[w][c] = WindowBound(f, bands, startBand, c, nz[c], w);
        top[w] = bound[w][0] > bound[w][1] ? bound[w][0] : bound[w][1];
        if (top[w] > last) last = top[w];
    }
    // Both channels' values of the bands below the highest bound, every
    // window, in bitstream order (the intensity bands' right values unused).
    ShortRuns runs[2];
    float lines[2][576];
    for (int c = 0; c < 2; c++) {
        MakeShortRuns(si, gc0 + c, bands, startBand, last, startEntry, &runs[c]);
        Layer3.requantize(f.q[c], PowerFourThirds, runs[c].bounds, runs[c].gains, runs[c].count,
                          lines[c]);
    }
    for (int w = 0; w < 3; w++) {
        for (int b = startBand; b < top[w]; b++) {
            const int width = bands[b + 1] - bands[b];
            const int entry = startEntry + 3 * (b - startBand) + w;
            if (f.is && b >= bound[w][1]) {
                int from[192], to[192];
                ForShortLines(bands[b], width, w, [&](int j, int index) {
                    from[j] = 3 * bands[b] + w * width + j;
                    to[j] = index;
                });
                int position = sf1[entry];
                if (b == 12)
                    position = TopBandPosition(f, sf1[entry - 3], bound[w][1] <= 11, sf1[entry]);
                IntensityLines(f, ShortBandGain(si, gc0, w, sf0[entry]), position, from, to, width);
            } else {
                const int at = 3 * bands[b] + w * width;
                StereoShortLines(f, lines[0] + at, lines[1] + at, bands[b], width, w);
            }
        }
        for (int s = bands[top[w]]; s < 192; s++) {
            int i = ShortLayoutIndex(s, w);
            if (i >= limit) break;
            f.out[0][i] = f.out[1][i] = 0.0f;
        }
    }
}
