// SPDX-License-Identifier: BSD-2-Clause
// MPEG audio frame headers as the host sees them: enough to find frames,
// walk from one to the next and describe a stream without decoding it.
#pragma once

#include <cstdint>
#include <string>

namespace zavhost {

struct MpegHeader {
    uint32_t word = 0;
    int version = 0;         // 1 MPEG-1, 2 MPEG-2, 25 the 2.5 extension
    int layer = 0;           // 1, 2 or 3
    bool errorCheck = false; // a 16-bit check word follows the header
    int bitRate = 0;         // bits per second
    int sampleRate = 0;      // Hz
    int padding = 0;         // 0 or 1
    int mode = 0;            // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
    int channels = 0;        // 1 or 2
    int samplesPerFrame = 0; // per channel
    int frameLength = 0;     // bytes, header included
    int sideInfoLength = 0;  // Layer III only
};

// The bits that stay the same over a stream: sync, version, layer and
// sampling frequency.
inline uint32_t StreamTemplate(uint32_t word) {
    return word & 0xFFFE0C00u;
}

// Parses the four header bytes given as a big-endian word. Free-format
// frames (bit-rate index 0) are rejected: their length cannot be computed
// from the header, and the decoder passes over them.
bool ParseMpegHeader(uint32_t word, MpegHeader* out);

inline uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// "MPEG-1 Layer III", "joint stereo", ...
std::string VersionName(int version);
std::string LayerName(int layer);
std::string ModeName(int mode);

} // namespace zavhost
