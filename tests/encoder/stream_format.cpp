// SPDX-License-Identifier: BSD-2-Clause
#include "tests/encoder/stream_format.h"

namespace {

// Validates a stream's format, builds its frame headers and sizes its frames. ResolveFormat must
// succeed before HeaderWord, which shifts the indices it found into place. SlotPacer carries a
// remainder between calls, so one pacer serves one stream, called once per frame, and its padding
// flag must reach that frame's header.
constexpr int kMpeg1Rates[3] = {44100, 48000, 32000};
constexpr int kLowRates[3] = {22050, 24000, 16000};
// kbit/s by bit-rate index 1..14.
constexpr int kMpeg1BitRates[15] = {0,   32,  64,  96,  128, 160, 192, 224,
                                    256, 288, 320, 352, 384, 416, 448};
constexpr int kLowBitRates[15] = {0,   32,  48,  56,  64,  80,  96, 112,
                                  128, 144, 160, 176, 192, 224, 256};

} // namespace

bool ResolveFormat(StreamFormat* f, const char** error) {
    f->samplingIndex = -1;
    for (int i = 0; i < 3; i++) {
        if (kMpeg1Rates[i] == f->sampleRate) f->samplingIndex = i, f->lowSamplingFrequency = false;
        if (kLowRates[i] == f->sampleRate) f->samplingIndex = i, f->lowSamplingFrequency = true;
    }
    if (f->samplingIndex < 0) {
        *error = "sample rate must be 32000, 44100, 48000, 16000, 22050 or 24000";
        return false;
    }
    // The same bit rate has different indices in the two tables: 192 kbit/s is 6 in the first and
    // 12 in the low one. Index 0 stands for no match.
    const int* rates = f->lowSamplingFrequency ? kLowBitRates : kMpeg1BitRates;
    f->bitRateIndex = 0;
    for (int i = 1; i < 15; i++)
        if (rates[i] * 1000 == f->bitRate) f->bitRateIndex = i;
    if (f->bitRateIndex == 0) {
        *error = "bit rate is not one of this version's Layer I bit rates";
        return false;
    }
    if (f->modeExtension < 0 || f->modeExtension > 3) {
        *error = "mode extension must be 0..3";
        return false;
    }
    return true;
}

int Channels(const StreamFormat& f) {
    return f.mode == ChannelMode::Mono ? 1 : 2;
}

int Bound(const StreamFormat& f) {
    // Extensions 0 to 3 give bounds 4, 8, 12 and 16; 32 means no subband is shared.
    return f.mode == ChannelMode::JointStereo ? 4 * (f.modeExtension + 1) : 32;
}

uint32_t HeaderWord(const StreamFormat& f, bool padding) {
    uint32_t w = 0xFFFu << 20;
    w |= uint32_t(f.lowSamplingFrequency ? 0 : 1) << 19;
    w |= 3u << 17; // Layer I
    // The bit is inverted: 0 announces a check word.
    w |= uint32_t(f.errorCheck ? 0 : 1) << 16;
    w |= uint32_t(f.bitRateIndex) << 12;
    w |= uint32_t(f.samplingIndex) << 10;
    w |= uint32_t(padding ? 1 : 0) << 9;
    w |= uint32_t(f.mode) << 6;
    if (f.mode == ChannelMode::JointStereo) w |= uint32_t(f.modeExtension) << 4;
    w |= 1u << 2; // original
    return w;
}

int SlotPacer::NextFrameSlots(bool* padding) {
    // A Layer I frame is 384 samples: 12 x bit rate / sample rate slots of
    // 32 bits. The fraction left over accumulates into a padding slot.
    long long numerator = 12LL * format_.bitRate;
    // At 192 kbit/s and 44100 Hz this gives 52 slots and a remainder of 10800. Starting from zero,
    // the fifth frame brings the sum to 54000, so it gets 53 slots and 9900 is carried on.
    int slots = int(numerator / format_.sampleRate);
    remainder_ += numerator % format_.sampleRate;
    *padding = remainder_ >= format_.sampleRate;
    if (*padding) remainder_ -= format_.sampleRate;
    return slots + (*padding ? 1 : 0);
}
