// SPDX-License-Identifier: BSD-2-Clause
#include "tests/decoder/frame_walk.h"

#include <cstring>

namespace {

// kbit/s by bit-rate index 1..14.
constexpr int kMpeg1[3][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
// Row 0 is Layer I, row 1 Layers II and III. The leading zero lets the header's index be used
// unshifted.
constexpr int kLow[2][15] = {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
                             {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
constexpr int kRates[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};

// Reads four bytes unchecked, so the caller must make sure they exist. On false, f is left
// unchanged; offset is never set here.
bool Parse(const uint8_t* p, FrameInfo* f) {
    uint32_t w = uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    // Only eleven sync bits are tested, so a 2.5 header gets past this line and is turned away by
    // its version below.
    if (w >> 21 != 0x7FF) return false;
    int version = w >> 19 & 3, layerCode = w >> 17 & 3, rateIndex = w >> 12 & 15;
    int samplingIndex = w >> 10 & 3;
    if (version == 0 || version == 1 || layerCode == 0 || rateIndex == 0 || rateIndex == 15 ||
        samplingIndex == 3)
        return false;
    f->mpeg1 = version == 3;
    f->layer = 4 - layerCode;
    // The header bit is inverted: zero means a checksum is present.
    f->errorCheck = !(w >> 16 & 1);
    int kbps = f->mpeg1 ? kMpeg1[f->layer - 1][rateIndex] : kLow[f->layer == 1 ? 0 : 1][rateIndex];
    f->bitRate = kbps * 1000;
    f->sampleRate = kRates[f->mpeg1 ? 1 : 0][samplingIndex];
    f->mode = w >> 6 & 3;
    f->modeExtension = w >> 4 & 3;
    int padding = w >> 9 & 1;
    // Integer division truncates before padding: Layer II at 160 kbit/s and 44.1 kHz gives 522
    // bytes, or 523 padded.
    if (f->layer == 1)
        f->length = (12 * f->bitRate / f->sampleRate + padding) * 4;
    else if (f->layer == 3 && !f->mpeg1)
        f->length = 72 * f->bitRate / f->sampleRate + padding;
    else
        f->length = 144 * f->bitRate / f->sampleRate + padding;
    return true;
}

} // namespace

std::vector<FrameInfo> WalkFrames(const std::vector<uint8_t>& bytes) {
    std::vector<FrameInfo> frames;
    size_t at = 0;
    FrameInfo f;
    // The size test must come first, since Parse reads four bytes. A frame cut off by the end of
    // the data is not listed.
    while (at + 4 <= bytes.size() && Parse(&bytes[at], &f) &&
           at + size_t(f.length) <= bytes.size()) {
        f.offset = at;
        frames.push_back(f);
        at += size_t(f.length);
    }
    return frames;
}

char LayerIITable(const FrameInfo& f) {
    if (!f.mpeg1) return 'L';
    int perChannel = f.bitRate / f.channels();
    // 192 kbit/s stereo is 96000 per channel: 'b' at 44.1 kHz, but 'a' at 48 kHz.
    if (perChannel > 48000) return perChannel >= 96000 && f.sampleRate != 48000 ? 'b' : 'a';
    return f.sampleRate == 32000 ? 'd' : 'c';
}

int LayerIISubbandLimit(char table) {
    switch (table) {
    case 'a':
        return 27;
    case 'b':
        return 30;
    case 'c':
        return 8;
    case 'd':
        return 12;
    default:
        return 30;
    }
}

bool IsInfoFrame(const std::vector<uint8_t>& bytes, const FrameInfo& f) {
    // The tags sit right after the side information (Xing, Info) or 32 bytes
    // after the header (VBRI), so the first 48 bytes of the frame tell.
    size_t end = f.offset + size_t(f.length < 48 ? f.length : 48);
    // Starts behind the header, and the bound keeps each four-byte compare inside the frame. The
    // frame must come from a walk over these same bytes.
    for (size_t i = f.offset + 4; i + 4 <= end; i++) {
        const char* p = reinterpret_cast<const char*>(&bytes[i]);
        if (!std::memcmp(p, "Xing", 4) || !std::memcmp(p, "Info", 4) || !std::memcmp(p, "VBRI", 4))
            return true;
    }
    return false;
}
