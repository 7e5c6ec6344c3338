// SPDX-License-Identifier: BSD-2-Clause
#include "audio/decoder/frame_header.h"

namespace {

// Bit rates in kbit/s by version group, layer and index 1..14.
constexpr int16_t kMpeg1BitRates[3][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // Layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // Layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // Layer III
};
// Every version but MPEG-1 reads these rows, the 2.5 extension included.
constexpr int16_t kLowRateBitRates[2][15] = {
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256}, // Layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},      // Layers II and III
};

// The row is the two-bit version field as it stands in the header, the column the sampling index,
// so the rows must keep this order.
constexpr int32_t kSampleRates[4][3] = {
    {11025, 12000, 8000},  // the 2.5 extension (version 0)
    {0, 0, 0},             // reserved version
    {22050, 24000, 16000}, // MPEG-2
    {44100, 48000, 32000}, // MPEG-1
};

} // namespace

void SplitHeaderWord(uint32_t w, FrameHeader* h) {
    h->version = int32_t(w >> 19 & 3);
    // The low bit of the version alone: 1 for MPEG-1, 0 for both MPEG-2 and the 2.5 extension,
    // which therefore share the low-rate lengths below.
    h->id = uint8_t(w >> 19 & 1);
    h->layerCode = uint8_t(w >> 17 & 3);
    h->protection = uint8_t(w >> 16 & 1);
    h->bitRateIndex = uint8_t(w >> 12 & 15);
    h->samplingIndex = uint8_t(w >> 10 & 3);
    h->padding = uint8_t(w >> 9 & 1);
    h->privateBit = uint8_t(w >> 8 & 1);
    h->mode = uint8_t(w >> 6 & 3);
    h->modeExtension = uint8_t(w >> 4 & 3);
    h->copyright = uint8_t(w >> 3 & 1);
    h->original = uint8_t(w >> 2 & 1);
    h->emphasis = uint8_t(w & 3);
}

int32_t LookupBitRate(int32_t version, int32_t layerCode, int32_t index) {
    const int layer = LayerNumber(layerCode);
    // Keeps the row and column below in range. Version 3, layer code 1 and index 9 give layer 3,
    // row 2, 128 and so 128000.
    if (version == 1 || layer == 0 || index <= 0 || index >= 15) return 0;
    if (version == 3) return kMpeg1BitRates[layer - 1][index] * 1000;
    return kLowRateBitRates[layer == 1 ? 0 : 1][index] * 1000;
}

int32_t LookupSampleRate(int32_t version, int32_t samplingIndex) {
    if (version < 0 || version > 3 || samplingIndex < 0 || samplingIndex > 2) return 0;
    return kSampleRates[version][samplingIndex];
}

int32_t BoundForMode(int32_t mode, int32_t modeExtension) {
    switch (mode) {
    case 1:
        // Joint stereo: extensions 0 to 3 give 4, 8, 12 and 16.
        return 4 * (modeExtension + 1);
    case 3:
        return 0;
    default:
        return 32;
    }
}

int32_t FrameLength(const FrameHeader& h, int32_t bitRate, int32_t sampleRate) {
    switch (LayerNumber(h.layerCode)) {
    case 1:
        return (12 * bitRate / sampleRate + h.padding) * 4;
    case 2:
        return 144 * bitRate / sampleRate + h.padding;
    default:
        // At 128000 bit/s and 44100 Hz, MPEG-1 gives 417 bytes, or 418 with padding.
        return (h.id ? 144 : 72) * bitRate / sampleRate + h.padding;
    }
}

int32_t SideInfoLength(const FrameHeader& h) {
    if (LayerNumber(h.layerCode) != 3) return 0;
    bool mono = h.mode == 3;
    if (h.id) return mono ? 17 : 32;
    return mono ? 9 : 17;
}
