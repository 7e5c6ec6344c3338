// SPDX-License-Identifier: BSD-2-Clause
// How well the linear interpolation carries a 1 kHz sine from 44100 Hz to
// 48000 Hz. Measured and printed for the record; asserted only within sane
// bounds.
#include <cmath>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_stream.h"

namespace {

// Feeds a sine through decode and convert block by block, then compares the collected output with
// the ideal sine at the same positions. The decoded blocks are silent and serve only as carriers:
// the test overwrites their samples before each conversion. Input, output and error are all
// reduced to RMS levels relative to 32767, so their differences are plain decibel gaps.
double Decibels(double ratio) {
    return 20.0 * std::log10(ratio);
}

TEST(ConversionQuality, OneKilohertzSineFrom44100To48000) {
    const double kPi = 3.14159265358979323846;
    const double amplitude = 16384.0;
    const double frequency = 1000.0;
    const int blocks = 40;

    HeaderFields h = Mpeg1Layer2(0, 10);
    h.mode = 3;
    TestStream t(SilentFrames(h, blocks + 1));
    ASSERT_EQ(t.Create(), 0);
    ASSERT_EQ(zavInitAudioFrameConversion(t.stream, 48000), 0);

    std::vector<int16_t> input, output;
    for (int b = 0; b < blocks; b++) {
        AudioFrame* frame = t.Next();
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->samplesPerChannel, 1152);
        for (int i = 0; i < 1152; i++) {
            // Counts on across blocks, which keeps the sine's phase unbroken, so errors at the
            // joins between blocks are measured as well.
            double n = double(b * 1152 + i);
            int16_t v =
                int16_t(std::lround(amplitude * std::sin(2 * kPi * frequency * n / 44100.0)));
            frame->samples[i] = v;
            input.push_back(v);
        }
        ASSERT_EQ(zavConvertAudioFrame(t.stream, frame), 0);
        ASSERT_EQ(frame->sampleRate, 48000);
        output.insert(output.end(), frame->samples, frame->samples + frame->samplesPerChannel);
    }
    // Output n stands for input position n x step (the step in single
    // precision, as the conversion uses it).
    const double step = double(44100.0f / 48000.0f);
    double signal = 0, error = 0, in = 0;
    for (size_t n = 0; n < output.size(); n++) {
        double ideal = amplitude * std::sin(2 * kPi * frequency * double(n) * step / 44100.0);
        signal += double(output[n]) * output[n];
        error += (output[n] - ideal) * (output[n] - ideal);
    }
    for (int16_t v : input) in += double(v) * v;
    // A sine of amplitude 16384 has an RMS of about 11585, or -9.03 dBFS.
    const double outLevel = Decibels(std::sqrt(signal / double(output.size())) / 32767.0);
    const double inLevel = Decibels(std::sqrt(in / double(input.size())) / 32767.0);
    const double errorLevel = Decibels(std::sqrt(error / double(output.size())) / 32767.0);
    std::printf(
        "[ quality  ] 1 kHz sine 44100 -> 48000 Hz: input %.3f dBFS RMS, output %.3f dBFS RMS "
        "(%+.4f dB), error %.2f dBFS RMS, %.2f dB below the signal; %zu -> %zu samples\n",
        inLevel, outLevel, outLevel - inLevel, errorLevel, outLevel - errorLevel, input.size(),
        output.size());
    RecordProperty("OutputLevelDbfs", std::to_string(outLevel));
    RecordProperty("ErrorBelowSignalDb", std::to_string(outLevel - errorLevel));

    // 40 x 1152 = 46080 samples become about 50155; the margin of 2 allows for the position left
    // over at the end.
    EXPECT_NEAR(double(output.size()), double(input.size()) * 48000.0 / 44100.0, 2.0);
    EXPECT_NEAR(outLevel, inLevel, 0.1);
    // 30 dB means an error RMS below about 3.2 % of the signal's.
    EXPECT_GT(outLevel - errorLevel, 30.0);
}

} // namespace
