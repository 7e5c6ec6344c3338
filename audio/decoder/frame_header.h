// SPDX-License-Identifier: BSD-2-Clause
// MPEG audio frame header: field split, rate tables and frame lengths.
#pragma once

#include <cstdint>

#include "audio/interface/zav.h"

// Sync, version, layer and sampling index: the bits locked for the stream.
enum : uint32_t { kHeaderTemplateMask = 0xFFFE0C00u };

// The header's layer code counts down: 3 is Layer I, 2 Layer II, 1 Layer III.
// The layer's number, 1..3, or 0 for the reserved code 0.
inline int LayerNumber(int32_t layerCode) {
    return layerCode == 0 ? 0 : 4 - layerCode;
}

// Splits a header word into the record's header fields (not bound or lengths).
void SplitHeaderWord(uint32_t word, FrameHeader* header);

// Bits per second; 0 for free format, the forbidden index and reserved values.
int32_t LookupBitRate(int32_t version, int32_t layerCode, int32_t bitRateIndex);
// Hz; 0 for the reserved index or version.
int32_t LookupSampleRate(int32_t version, int32_t samplingIndex);

inline int32_t ChannelCount(int32_t mode) {
    return mode == 3 ? 1 : 2;
}
int32_t BoundForMode(int32_t mode, int32_t modeExtension);

// Frame length in bytes (header included) and Layer III side-information length.
int32_t FrameLength(const FrameHeader& header, int32_t bitRate, int32_t sampleRate);
int32_t SideInfoLength(const FrameHeader& header);
