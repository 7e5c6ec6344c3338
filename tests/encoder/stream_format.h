// SPDX-License-Identifier: BSD-2-Clause
// What a Layer I frame header says and how long the frame is: the header
// fields, the bit rates and sampling frequencies of MPEG-1 and of the MPEG-2
// lower sampling frequencies, and the padding that keeps the mean bit rate.
#pragma once

#include <cstdint>

enum class ChannelMode { Stereo = 0, JointStereo = 1, DualChannel = 2, Mono = 3 };

struct StreamFormat {
    int sampleRate = 44100;
    int bitRate = 192000; // bits per second
    ChannelMode mode = ChannelMode::Stereo;
    int modeExtension = 0; // joint stereo: bound = 4 x (extension + 1)
    bool errorCheck = false;
    bool lowSamplingFrequency = false; // MPEG-2: 16, 22.05 and 24 kHz
    int samplingIndex = 0;
    int bitRateIndex = 0;
};

// Fills the derived fields (version, indices) from sample rate and bit rate;
// false with a message when the combination does not exist.
bool ResolveFormat(StreamFormat* format, const char** error);
int Channels(const StreamFormat& f);
// Subbands below the bound are coded per channel; the rest share one set of
// samples (joint stereo's intensity region). Mono counts as one channel with
// every subband below the bound.
int Bound(const StreamFormat& f);
uint32_t HeaderWord(const StreamFormat& f, bool padding);

// Hands out the padding bit frame by frame so that frames of 4-byte slots
// average exactly to the bit rate.
class SlotPacer {
  public:
    explicit SlotPacer(const StreamFormat& f) : format_(f) {}
    // Slots of the next frame and its padding bit.
    int NextFrameSlots(bool* padding);

  private:
    StreamFormat format_;
    long long remainder_ = 0;
};
