// SPDX-License-Identifier: BSD-2-Clause
#include "tools/host/mpeg_header.h"

namespace zavhost {
namespace {

// kbit/s by [MPEG-1 ? 0 : 1][layer - 1][bit-rate index].
const int kBitRates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};

const int kSampleRates[3] = {44100, 48000, 32000};

} // namespace

// Fills a local header and copies it out only on success, so *out is untouched when the word is
// rejected. For example, 0xFFFB9064 gives MPEG-1 Layer III, 128000 bit/s, 44100 Hz, joint stereo
// and 417 bytes.
bool ParseMpegHeader(uint32_t word, MpegHeader* out) {
    if ((word & 0xFFE00000u) != 0xFFE00000u) return false;
    int versionBits = (word >> 19) & 3;
    int layerBits = (word >> 17) & 3;
    int bitRateIndex = (word >> 12) & 15;
    int samplingIndex = (word >> 10) & 3;
    // Must come before the table lookups: layer bits 0 would give layer 4 and sampling index 3
    // would read past kSampleRates, while a zero bit rate would yield no usable length.
    if (versionBits == 1 || layerBits == 0 || bitRateIndex == 0 || bitRateIndex == 15 ||
        samplingIndex == 3)
        return false;

    MpegHeader h;
    h.word = word;
    h.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    // The field counts backwards: 3 is Layer I, 1 is Layer III.
    h.layer = 4 - layerBits;
    h.errorCheck = ((word >> 16) & 1) == 0;
    h.bitRate = kBitRates[h.version == 1 ? 0 : 1][h.layer - 1][bitRateIndex] * 1000;
    int divisor = h.version == 1 ? 1 : h.version == 2 ? 2 : 4;
    // Index 0 gives 44100, 22050 or 11025 Hz for the three versions.
    h.sampleRate = kSampleRates[samplingIndex] / divisor;
    h.padding = (word >> 9) & 1;
    h.mode = (word >> 6) & 3;
    h.channels = h.mode == 3 ? 1 : 2;
    bool lsf = h.version != 1;
    if (h.layer == 1) {
        h.samplesPerFrame = 384;
        h.frameLength = (12 * h.bitRate / h.sampleRate + h.padding) * 4;
    } else if (h.layer == 2) {
        h.samplesPerFrame = 1152;
        h.frameLength = 144 * h.bitRate / h.sampleRate + h.padding;
    } else {
        h.samplesPerFrame = lsf ? 576 : 1152;
        // Half the samples per frame means half the factor. 128000 bit/s at 44100 Hz in MPEG-1
        // gives 417 bytes, or 418 padded.
        h.frameLength = (lsf ? 72 : 144) * h.bitRate / h.sampleRate + h.padding;
        h.sideInfoLength = lsf ? (h.channels == 1 ? 9 : 17) : (h.channels == 1 ? 17 : 32);
    }
    if (h.frameLength < h.sideInfoLength + 4) return false;
    *out = h;
    return true;
}

std::string VersionName(int version) {
    return version == 1 ? "MPEG-1" : version == 2 ? "MPEG-2" : version == 25 ? "MPEG-2.5" : "?";
}

std::string LayerName(int layer) {
    return layer == 1 ? "Layer I" : layer == 2 ? "Layer II" : layer == 3 ? "Layer III" : "?";
}

std::string ModeName(int mode) {
    switch (mode) {
    case 0:
        return "stereo";
    case 1:
        return "joint stereo";
    case 2:
        return "dual channel";
    case 3:
        return "single channel";
    }
    return "?";
}

} // namespace zavhost
