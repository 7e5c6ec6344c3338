// SPDX-License-Identifier: BSD-2-Clause
// Scale-factor bands and the scale-factor length tables of Layer III.
#pragma once

#include <cstdint>

#include "audio/interface/zav.h"

// [0] MPEG-1 (44.1, 48, 32 kHz), [1] the lower sampling frequencies (22.05,
// 24, 16 kHz); then the sampling index. Long bands: start line of bands
// 0..21, then 576. Short bands: start line within one 192-line window of bands
// 0..12, then 192.
extern const int16_t LongBandBounds[2][3][23];
extern const int16_t ShortBandBounds[2][3][14];

// Preemphasis per long band, added to the scale factor when preflag is set.
extern const uint8_t PreTable[22];
// MPEG-1 scalefac_compress 0..15 -> slen1, slen2.
extern const uint8_t SlenTable[16][2];
// Lower sampling frequencies: scale factors per length group, by
// [row][block kind: 0 long, 1 short, 2 mixed][group].
extern const uint8_t SfbCountTable[6][3][4];

// The band rows of the frame's version and sampling index. The index is
// bounded, so a header that slipped through with index 3 still reads a row.
inline const int16_t* LongBands(const FrameHeader& h) {
    return LongBandBounds[h.id ? 0 : 1][h.samplingIndex < 3 ? h.samplingIndex : 2];
}
inline const int16_t* ShortBands(const FrameHeader& h) {
    return ShortBandBounds[h.id ? 0 : 1][h.samplingIndex < 3 ? h.samplingIndex : 2];
}
