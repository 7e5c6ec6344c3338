// SPDX-License-Identifier: BSD-2-Clause
// Rate conversion of the stream's current block by linear interpolation,
// joined from block to block.
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_stream.h"

namespace {

// Checks converted samples, block lengths and refusals for many pairs of rates. A Converter
// decodes a silent block, fills it with a test signal, keeps a copy and converts it in place. Each
// output lies at a position on the input, one step of input rate over output rate after the
// previous one. The position left over at the end of a block and the block's last frame carry into
// the next, so the expected values depend on the order of the Convert calls.
HeaderFields Mono(HeaderFields h) {
    h.mode = 3;
    return h;
}
HeaderFields Mpeg1Mono(int samplingIndex) {
    return Mono(Mpeg1Layer2(samplingIndex, 10));
}
// These are the header's sampling indices, not ranks by rate: 44100 is 0, 48000 is 1 and 32000 is
// 2.
constexpr int k44100 = 0, k48000 = 1, k32000 = 2;

HeaderFields Mpeg2Layer2Mono24000() {
    HeaderFields h = Mpeg1Mono(1);
    // In an MPEG-2 header sampling index 1 stands for 24000 Hz, half of the 48000 Hz it means in
    // MPEG-1.
    h.version = 2;
    h.bitRateIndex = 8; // 64000 bit/s
    return h;
}

// A stream of silent frames whose blocks the test fills before converting.
class Converter {
  public:
    // The target rate is set once, before the first block, so the phase runs on through all later
    // Convert calls.
    Converter(const HeaderFields& h, int targetRate) : t_(SilentFrames(h, 16)) {
        EXPECT_EQ(t_.Create(), 0);
        EXPECT_EQ(zavInitAudioFrameConversion(t_.stream, targetRate), 0);
    }
    // Decodes the next block, fills it with x(frame, channel) and converts it.
    AudioFrame* Convert(const std::function<int16_t(int, int)>& x) {
        AudioFrame* frame = t_.Next();
        // ASSERT_NE cannot be used in a function that returns a value, hence the separate null
        // return, which callers must check.
        EXPECT_NE(frame, nullptr);
        if (!frame) return nullptr;
        for (int i = 0; i < frame->samplesPerChannel; i++)
            for (int c = 0; c < frame->channels; c++)
                frame->samples[i * frame->channels + c] = x(i, c);
        // Saved before converting, because the conversion writes its output over these same
        // samples.
        input_ = std::vector<int16_t>(frame->samples,
                                      frame->samples + frame->channels * frame->samplesPerChannel);
        EXPECT_EQ(zavConvertAudioFrame(t_.stream, frame), 0);
        return frame;
    }
    const std::vector<int16_t>& input() const { return input_; }
    AudioStream* stream() { return t_.stream; }

  private:
    TestStream t_;
    std::vector<int16_t> input_;
};

// A fixed pseudo-random signal, different for every block.
std::function<int16_t(int, int)> Noise(uint32_t seed) {
    return [seed](int i, int c) {
        uint32_t v = (uint32_t(i) * 2654435761u) ^ (seed * 40503u + uint32_t(c) * 977u);
        v ^= v >> 13;
        // The remainder lies in 0 to 60000, so the result stays within -30000 to 30000 and fits 16
        // bits.
        return int16_t(int32_t(v % 60001u) - 30000);
    };
}

TEST(Conversion, SameRateLeavesEveryBlockUnchanged) {
    Converter conv(Mpeg1Layer2(k44100, 10), 44100);
    for (uint32_t b = 0; b < 3; b++) {
        AudioFrame* frame = conv.Convert(Noise(b));
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->samplesPerChannel, 1152);
        EXPECT_EQ(frame->sampleRate, 44100);
        // Phase 0 throughout: no output falls between two blocks.
        EXPECT_EQ(std::vector<int16_t>(frame->samples, frame->samples + 2304), conv.input()) << b;
    }
}

// With a step of 2 the outputs sit on input frames 0, 2, ... 1150, and the next position, 1152, is
// frame 0 of the following block. Nothing is interpolated, so the match must be exact.
TEST(Conversion, HalfTheRateTakesEverySecondFrame) {
    Converter conv(Mpeg1Layer2(k44100, 10), 22050);
    for (uint32_t b = 0; b < 3; b++) {
        AudioFrame* frame = conv.Convert(Noise(b + 10));
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->samplesPerChannel, 576);
        EXPECT_EQ(frame->sampleRate, 22050);
        for (int j = 0; j < 576; j++)
            for (int c = 0; c < 2; c++)
                ASSERT_EQ(frame->samples[2 * j + c], conv.input()[4 * j + c]) << b << " " << j;
    }
}

TEST(Conversion, From32000To48000GivesTwoOutputsPerStepOfThree) {
    Converter conv(Mpeg1Mono(k32000), 48000);
    // A ramp of 10 per input frame: the output at position t is 10 t truncated.
    // Positions are j x 2/3 (a shade more, in single precision), so outputs
    // repeat the pattern 0, 6, 13 per 20.
    AudioFrame* frame = conv.Convert([](int i, int) { return int16_t(10 * i); });
    ASSERT_NE(frame, nullptr);
    // Output 1726 lies at about 1150.67, between the block's last two frames. Output 1727 would
    // lie at 1151.33 and needs the next block's first frame, so it has to wait.
    EXPECT_EQ(frame->samplesPerChannel, 1727);
    EXPECT_EQ(frame->sampleRate, 48000);
    const int pattern[3] = {0, 6, 13};
    for (int j = 0; j < 1727; j++) ASSERT_EQ(frame->samples[j], 20 * (j / 3) + pattern[j % 3]) << j;

    // The last output sat at 1726 x step = 1151.33337, so the next falls at
    // -0.66663 of the following block: between this block's last frame (11510)
    // and the next block's first.
    frame = conv.Convert([](int, int) { return int16_t(30000); });
    ASSERT_NE(frame, nullptr);
    // The waiting output comes first, which makes this block one longer than the first: 1152 x 1.5
    // = 1728.
    EXPECT_EQ(frame->samplesPerChannel, 1728);
    const double fraction = 1.0 - 0.66663;
    // Position -0.66663 is 0.33337 of the way from the saved frame at -1 to the new frame at 0,
    // giving about 17674.
    EXPECT_NEAR(frame->samples[0], 11510 + (30000 - 11510) * fraction, 2.0);
    for (int j = 1; j < 1728; j++) ASSERT_EQ(frame->samples[j], 30000) << j;

    frame = conv.Convert([](int, int) { return int16_t(-7); });
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->samplesPerChannel, 1728);
}

TEST(Conversion, From22050To44100DoublesAfterTheFirstBlock) {
    Converter conv(Mpeg2Layer3Mono22050(), 44100);
    AudioFrame* frame = conv.Convert([](int i, int) { return int16_t(4 * i + 1); });
    ASSERT_NE(frame, nullptr);
    // The step is 0.5 and the block has 576 frames: output 1150 falls on the last frame, 575,
    // while 1151 would fall at 575.5, past it.
    ASSERT_EQ(frame->samplesPerChannel, 1151);
    for (int j = 0; j < 1151; j++)
        ASSERT_EQ(frame->samples[j], 2 * j + 1) << j; // midpoints are exact
    // Phase -0.5: the first output of the next block is the midpoint of the
    // saved last frame (2301) and the block's first frame.
    frame = conv.Convert([](int i, int) { return int16_t(i == 0 ? 3000 : 0); });
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->samplesPerChannel, 1152);
    // The midpoint 2650.5 is truncated to 2650, as the integer division here does too.
    EXPECT_EQ(frame->samples[0], (2301 + 3000) / 2);
    EXPECT_EQ(frame->samples[1], 3000);
    EXPECT_EQ(frame->samples[2], 1500);
}

TEST(Conversion, From48000To44100TheBlockLengthsFollowThePhase) {
    Converter conv(Mpeg1Mono(k48000), 44100);
    // The step is about 1.08844. After 1058 outputs the position is 1151.565, or -0.435 in the
    // next block; that block also gives 1058 and leaves -0.871. Starting so early, the third block
    // has room for 1059.
    const int expected[] = {1058, 1058, 1059};
    int total = 0;
    const int blocks = 12;
    for (int b = 0; b < blocks; b++) {
        AudioFrame* frame = conv.Convert(Noise(uint32_t(b)));
        ASSERT_NE(frame, nullptr);
        if (b < 3) {
            EXPECT_EQ(frame->samplesPerChannel, expected[b]) << b;
        }
        EXPECT_GE(frame->samplesPerChannel, 1058);
        EXPECT_LE(frame->samplesPerChannel, 1059);
        total += frame->samplesPerChannel;
    }
    // On average 1152 x 44100 / 48000 = 1058.4 per block.
    EXPECT_NEAR(total, blocks * 1152.0 * 44100.0 / 48000.0, 1.0);
}

// Midpoints of two samples, truncated toward zero: negative halves go up.
struct MidpointCase {
    int16_t a, b;
};

class Truncation : public testing::TestWithParam<MidpointCase> {};

TEST_P(Truncation, GoesTowardZero) {
    // From 24000 to 48000 the step is 0.5, so output 1 lies exactly between frames 0 and 1, and
    // outputs 0 and 2 fall on the frames themselves.
    Converter conv(Mpeg2Layer2Mono24000(), 48000);
    const MidpointCase c = GetParam();
    AudioFrame* frame = conv.Convert([&](int i, int) { return i == 0 ? c.a : c.b; });
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->samplesPerChannel, 2303);
    EXPECT_EQ(frame->samples[0], c.a);
    // For -1 and -2 the midpoint -1.5 must become -1; rounding down would give -2.
    EXPECT_EQ(frame->samples[1], int16_t(std::trunc((double(c.a) + double(c.b)) / 2.0)));
    EXPECT_EQ(frame->samples[2], c.b);
}

// The last two pairs differ by 65534 and 65535, more than 16 bits can hold, so they also catch a
// difference taken too narrowly. Both must give 0.
INSTANTIATE_TEST_SUITE_P(Interface, Truncation,
                         testing::Values(MidpointCase{-1, -2}, MidpointCase{1, 2},
                                         MidpointCase{-2, -3}, MidpointCase{0, -1},
                                         MidpointCase{-32767, 32767}, MidpointCase{32767, -32768}));

TEST(Conversion, TruncatedMinusOneAndAHalfIsMinusOne) {
    Converter conv(Mpeg2Layer3Mono22050(), 44100);
    AudioFrame* frame = conv.Convert([](int i, int) { return int16_t(-1 - i); });
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->samples[1], -1); // halfway between -1 and -2
}

TEST(Conversion, ChannelsAreInterpolatedApart) {
    Converter conv(Mpeg1Layer2(k32000, 10), 48000);
    AudioFrame* frame =
        conv.Convert([](int i, int c) { return int16_t(c == 0 ? 10 * i : -10 * i); });
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->channels, 2);
    ASSERT_EQ(frame->samplesPerChannel, 1727);
    const int pattern[3] = {0, 6, 13};
    for (int j = 0; j < 1727; j++) {
        ASSERT_EQ(frame->samples[2 * j], 20 * (j / 3) + pattern[j % 3]) << j;
        ASSERT_EQ(frame->samples[2 * j + 1], -(20 * (j / 3) + pattern[j % 3])) << j;
    }
}

// The host's record supplies the counts and receives the new ones, while the samples are read from
// and written to the stream's own buffer. The stream's record keeps its count and rate, so
// afterwards it no longer describes the first 50 values.
TEST(Conversion, ARecordOfTheHostsConvertsTheStreamsBlockWithItsCounts) {
    TestStream t(SilentFrames(Mpeg1Mono(k44100), 4));
    ASSERT_EQ(t.Create(), 0);
    ASSERT_EQ(zavInitAudioFrameConversion(t.stream, 22050), 0);
    AudioFrame* own = t.Next();
    ASSERT_NE(own, nullptr);
    for (int i = 0; i < 1152; i++) own->samples[i] = int16_t(i);
    AudioFrame* mine = nullptr;
    ASSERT_EQ(zavCreateAudioFrame(&mine), 0);
    mine->channels = 1;
    // Only the first 100 of the 1152 decoded frames are claimed; at half the rate they give 50.
    // The record's own rate is still 0, so the step cannot come from it.
    mine->samplesPerChannel = 100;
    ASSERT_EQ(zavConvertAudioFrame(t.stream, mine), 0);
    EXPECT_EQ(mine->samplesPerChannel, 50);
    EXPECT_EQ(mine->sampleRate, 22050);
    for (int j = 0; j < 50; j++) EXPECT_EQ(own->samples[j], 2 * j) << j; // in the stream's buffer
    EXPECT_EQ(own->samples[50], 50);                                     // the rest untouched
    EXPECT_EQ(own->samplesPerChannel, 1152);
    EXPECT_EQ(own->sampleRate, 44100);
    EXPECT_EQ(mine->samples[0], 0);
    EXPECT_EQ(zavDestroyAudioFrame(mine), 0);
}

TEST(Conversion, NothingToConvertBeforeTheFirstFrame) {
    TestStream t(SilentFrames(Mpeg1Mono(k44100), 2));
    ASSERT_EQ(t.Create(), 0);
    EXPECT_EQ(zavInitAudioFrameConversion(t.stream, 48000), 0);
    AudioFrame* mine = nullptr;
    ASSERT_EQ(zavCreateAudioFrame(&mine), 0);
    mine->channels = 1;
    mine->samplesPerChannel = 10;
    // The target rate is set but no block has been decoded yet; the record must keep its count of
    // 10.
    EXPECT_EQ(zavConvertAudioFrame(t.stream, mine), ZAV_STATUS_NOT_READY);
    EXPECT_EQ(mine->samplesPerChannel, 10);
    EXPECT_EQ(zavDestroyAudioFrame(mine), 0);
}

TEST(Conversion, WithoutATargetRateThereIsNothingToConvertTo) {
    TestStream t(SilentFrames(Mpeg1Mono(k44100), 2));
    ASSERT_EQ(t.Create(), 0);
    AudioFrame* frame = t.Next();
    ASSERT_NE(frame, nullptr);
    // Here a block is present but no conversion was set up, the other half of what the call needs.
    EXPECT_EQ(zavConvertAudioFrame(t.stream, frame), ZAV_STATUS_NOT_READY);
    EXPECT_EQ(frame->samplesPerChannel, 1152);
    EXPECT_EQ(frame->sampleRate, 44100);
}

struct RateCase {
    int32_t rate;
    int32_t expected;
};

class TargetRate : public testing::TestWithParam<RateCase> {};

TEST_P(TargetRate, IsAcceptedUpTo48000) {
    TestStream t(SilentFrames(Mpeg1Mono(k44100), 2));
    ASSERT_EQ(t.Create(), 0);
    EXPECT_EQ(zavInitAudioFrameConversion(t.stream, GetParam().rate), GetParam().expected);
}

// Both ends of the range are tried: 1 and 48000 are accepted, 0 and 48001 are refused with -7.
INSTANTIATE_TEST_SUITE_P(Interface, TargetRate,
                         testing::Values(RateCase{48000, 0}, RateCase{48001, -7}, RateCase{1, 0},
                                         RateCase{0, -7}, RateCase{-44100, -7}, RateCase{22050, 0},
                                         RateCase{INT32_MAX, -7}));

// Counts that do not describe the stream's block are refused and change nothing.
struct RecordCase {
    const char* name;
    int32_t channels;
    int32_t samplesPerChannel;
};

class RefusedRecord : public testing::TestWithParam<RecordCase> {};

TEST_P(RefusedRecord, IsInvalid) {
    TestStream t(SilentFrames(Mpeg1Mono(k44100), 2));
    ASSERT_EQ(t.Create(), 0);
    ASSERT_EQ(zavInitAudioFrameConversion(t.stream, 22050), 0);
    AudioFrame* own = t.Next();
    ASSERT_NE(own, nullptr);
    for (int i = 0; i < 1152; i++) own->samples[i] = int16_t(i);
    // A plain struct copy shares the stream's sample pointer, so the changed counts are all that
    // sets this record apart from a valid one.
    AudioFrame record = *own;
    record.channels = GetParam().channels;
    record.samplesPerChannel = GetParam().samplesPerChannel;
    EXPECT_EQ(zavConvertAudioFrame(t.stream, &record), ZAV_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(record.samplesPerChannel, GetParam().samplesPerChannel);
    EXPECT_EQ(record.sampleRate, 44100);
    // A conversion to half the rate would have put frame 2's value here, so a 1 shows that the
    // samples were left alone.
    EXPECT_EQ(own->samples[1], 1);
    EXPECT_EQ(zavConvertAudioFrame(t.stream, nullptr), ZAV_STATUS_INVALID_ARGUMENT);
}

// The counts must suit the decoded block, not just the buffer: 2 x 1152 values would fit the
// buffer, yet the block has one channel. An empty record is refused here, although
// zavCopyAudioFrame accepts one.
INSTANTIATE_TEST_SUITE_P(Interface, RefusedRecord,
                         testing::Values(RecordCase{"NoChannels", 0, 1152},
                                         RecordCase{"ThreeChannels", 3, 100},
                                         RecordCase{"TwoChannelsOfAMonoBlock", 2, 1152},
                                         RecordCase{"LongerThanTheBlock", 1, 1153},
                                         RecordCase{"Empty", 1, 0}, RecordCase{"Negative", 1, -5}),
                         [](const testing::TestParamInfo<RecordCase>& i) {
                             // GoogleTest builds the test's name from this, so names must be
                             // unique and use only letters, digits and underscores.
                             return std::string(i.param.name);
                         });

// The record that zavGetNextAudioFrame hands out is the host's to write: counts
// written into it that reach beyond the sample buffer are refused, whatever
// the block's rate lets the output come to.
class OverwrittenOwnRecord : public testing::TestWithParam<RecordCase> {};

TEST_P(OverwrittenOwnRecord, IsInvalid) {
    TestStream t(SilentFrames(Mpeg1Mono(k44100), 2));
    ASSERT_EQ(t.Create(), 0);
    ASSERT_EQ(zavInitAudioFrameConversion(t.stream, 48000), 0);
    AudioFrame* own = t.Next();
    ASSERT_NE(own, nullptr);
    own->channels = GetParam().channels;
    own->samplesPerChannel = GetParam().samplesPerChannel;
    // From this rate to 48000 the step is about 44739, so 30721 frames would give a single output.
    // A check of the output size alone would let them through; the input counts need a check of
    // their own.
    own->sampleRate = INT32_MAX; // so few outputs that they would fit
    EXPECT_EQ(zavConvertAudioFrame(t.stream, own), ZAV_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(own->samplesPerChannel, GetParam().samplesPerChannel);
    // The next decode writes the record afresh.
    AudioFrame* next = t.Next();
    // The same record is handed out again, so the counts checked below must have been rewritten by
    // the decode and not left from the test.
    ASSERT_EQ(next, own);
    EXPECT_EQ(next->channels, 1);
    EXPECT_EQ(next->samplesPerChannel, 1152);
    EXPECT_EQ(zavConvertAudioFrame(t.stream, next), ZAV_STATUS_OK);
}

// With two channels the largest count doubles to 4294967294, which does not fit 32 bits and would
// wrap to -2. Such a product would look small enough, so the limit has to hold without overflow.
INSTANTIATE_TEST_SUITE_P(Interface, OverwrittenOwnRecord,
                         testing::Values(RecordCase{"StereoFillingTwiceTheBuffer", 2, 30720},
                                         RecordCase{"MonoOneBeyondTheBuffer", 1, 30721},
                                         RecordCase{"StereoOneBeyondTheBuffer", 2, 15361},
                                         RecordCase{"StereoAtTheLargestCount", 2, INT32_MAX},
                                         RecordCase{"MonoAtTheLargestCount", 1, INT32_MAX}),
                         [](const testing::TestParamInfo<RecordCase>& i) {
                             return std::string(i.param.name);
                         });

TEST(Conversion, TheNextBlockIsJoinedToTheLastAcrossAJump) {
    Converter conv(Mpeg2Layer3Mono22050(), 44100);
    ASSERT_NE(conv.Convert([](int, int) { return int16_t(1000); }), nullptr);
    // Moves the stream between two conversions; neither the saved last frame nor the phase of -0.5
    // may be lost by it.
    ASSERT_EQ(zavSetRateAudioPosition(conv.stream(), 0.0), 0);
    AudioFrame* frame = conv.Convert([](int, int) { return int16_t(3000); });
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->samplesPerChannel, 1152);
    // The midpoint of the saved 1000 and the new 3000. A conversion started afresh would give 3000
    // here and only 1151 outputs.
    EXPECT_EQ(frame->samples[0], 2000);
}

} // namespace
