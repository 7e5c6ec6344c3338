// SPDX-License-Identifier: BSD-2-Clause
// Single-channel requantisation: gain x |q|^(4/3), band by band, with the
// short-block lines reordered into the subband layout of the filterbank.
#include "audio/layer3/requantize.h"

#include <cstring>

#include "audio/interface/stream.h"
#include "audio/layer3/band_tables.h"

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

int32_t SpectralExtent(const int16_t* values, int32_t n, bool shortBlock, bool mixed,
                       const FrameHeader& h) {
    if (!shortBlock) return n;
    const int16_t* bands = ShortBands(h);
    int32_t extent = 0;
    int32_t index = 0;
    int band = 0;
    if (mixed) {
        for (; index < 36 && index < n; index++)
            if (values[index]) extent = index + 1;
        index = 36;
        band = 3;
    }
    for (; band < 13 && index < n; band++) {
        int width = bands[band + 1] - bands[band];
        for (int w = 0; w < 3; w++)
            for (int j = 0; j < width; j++, index++)
                if (index < n && values[index]) {
                    int at = ShortLayoutIndex(bands[band] + j, w) + 1;
                    if (at > extent) extent = at;
                }
    }
    return extent;
}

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
        const int16_t* bands = LongBands(h);
        const int32_t end = (shortBlock && n >= 36) ? 36 : n;
        for (int b = 0; b < 22 && bands[b] < end; b++) {
            float gain = LongBandGain(si, gc, b, sf[b]);
            for (int i = bands[b]; i < bands[b + 1]; i++) out[i] = gain * PowerOf(q[i]);
        }
    }
    if (!shortBlock) return;

    const int16_t* bands = ShortBands(h);
    int32_t index = mixed ? 36 : 0;
    int band = mixed ? 3 : 0;
    int entry = mixed ? (h.id ? 8 : 6) : 0; // scale factor of the band's window 0
    for (; band < 13 && index < n; band++, entry += 3) {
        const int width = bands[band + 1] - bands[band];
        for (int w = 0; w < 3; w++) {
            float gain = ShortBandGain(si, gc, w, sf[entry + w]);
            for (int j = 0; j < width; j++, index++)
                out[ShortLayoutIndex(bands[band] + j, w)] = gain * PowerOf(q[index]);
        }
    }
}
