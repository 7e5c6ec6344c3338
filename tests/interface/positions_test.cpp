// SPDX-License-Identifier: BSD-2-Clause
// The six position functions and the time and rate positions that every
// decoded block carries.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/test_stream.h"

namespace {

// MPEG-1 Layer II at 48000 Hz and 192000 bit/s: 576-byte frames of exactly
// 24 ms, so byte-derived and sample-derived times agree to the last bit.
HeaderFields Exact48k() {
    return Mpeg1Layer2(1, 10);
}
constexpr int kExactFrameBytes = 576;
constexpr double kExactFrameSeconds = 1152.0 / 48000.0;

double SourceSeconds(uint64_t bytes, int bitRate) {
    return double(bytes) * 8.0 / double(bitRate);
}

int CountRequests(const FakeSource& source, int32_t code) {
    int n = 0;
    for (int32_t c : source.requestCodes) n += c == code;
    return n;
}

TEST(Positions, GetsTellTheSourceHowManyBytesTheDecoderUsed) {
    TestStream t(SilentFrames(Exact48k(), 8));
    ASSERT_EQ(t.Create(), 0);
    // At creation nothing has been used and no bit rate is known yet.
    ASSERT_FALSE(t.source.requestValues.empty());
    EXPECT_EQ(t.source.requestCodes.back(), ZAV_REQUEST_BIT_RATE);
    EXPECT_EQ(t.source.requestValues.back(), 0);
    ASSERT_NE(t.Next(), nullptr);
    ASSERT_NE(t.Next(), nullptr);

    double rate = 0;
    ASSERT_EQ(zavGetRateAudioPosition(t.stream, &rate), 0);
    EXPECT_EQ(t.source.consumedSeen.back(), 2 * kExactFrameBytes);
    EXPECT_EQ(rate, 2.0 * kExactFrameBytes);

    double seconds = 0;
    size_t requests = t.source.requestCodes.size();
    ASSERT_EQ(zavGetTimeAudioPosition(t.stream, &seconds), 0);
    ASSERT_EQ(t.source.requestCodes.size(), requests + 1);
    EXPECT_EQ(t.source.requestCodes.back(), ZAV_REQUEST_BIT_RATE);
    EXPECT_EQ(t.source.requestValues.back(), 192000);
    EXPECT_EQ(t.source.consumedSeen.back(), 2 * kExactFrameBytes);
    EXPECT_EQ(seconds, SourceSeconds(2 * kExactFrameBytes, 192000));

    AudioAbsPosition abs{};
    ASSERT_EQ(zavGetAbsAudioPosition(t.stream, &abs), 0);
    EXPECT_EQ(t.source.consumedSeen.back(), 2 * kExactFrameBytes);
    EXPECT_EQ(abs.words[0], 2 * kExactFrameBytes);
}

TEST(Positions, NullOutsAreRefusedBeforeTheSourceIsAsked) {
    TestStream t;
    ASSERT_EQ(t.Create(), 0);
    int getRate = t.source.calls.getRate, getTime = t.source.calls.getTime;
    size_t requests = t.source.requestCodes.size();
    EXPECT_EQ(zavGetRateAudioPosition(t.stream, nullptr), ZAV_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(zavGetTimeAudioPosition(t.stream, nullptr), ZAV_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(zavGetAbsAudioPosition(t.stream, nullptr), ZAV_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(t.source.calls.getRate, getRate);
    EXPECT_EQ(t.source.calls.getTime, getTime);
    EXPECT_EQ(t.source.calls.getAbs, 0);
    EXPECT_EQ(t.source.requestCodes.size(), requests);
}

// Which source answers each get passes on: its own refusal code (-1002) and
// -3 where the list has it; the absolute get never returns -3.
enum class Measure { Rate, Time, Abs };

struct GetAnswerCase {
    Measure measure;
    int32_t answer;
    int32_t expected;
};

class GetAnswer : public testing::TestWithParam<GetAnswerCase> {};

TEST_P(GetAnswer, IsPassedOnThroughTheFunctionsList) {
    TestStream t;
    ASSERT_EQ(t.Create(), 0);
    const GetAnswerCase& c = GetParam();
    double value = 0;
    AudioAbsPosition abs{};
    switch (c.measure) {
    case Measure::Rate:
        t.source.getRateAnswer = c.answer;
        EXPECT_EQ(zavGetRateAudioPosition(t.stream, &value), c.expected);
        break;
    case Measure::Time:
        t.source.getTimeAnswer = c.answer;
        EXPECT_EQ(zavGetTimeAudioPosition(t.stream, &value), c.expected);
        break;
    case Measure::Abs:
        t.source.getAbsAnswer = c.answer;
        EXPECT_EQ(zavGetAbsAudioPosition(t.stream, &abs), c.expected);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Interface, GetAnswer,
    testing::Values(GetAnswerCase{Measure::Rate, 0, 0}, GetAnswerCase{Measure::Rate, -1002, -1002},
                    GetAnswerCase{Measure::Rate, -3, -3}, GetAnswerCase{Measure::Rate, -1001, -1},
                    GetAnswerCase{Measure::Rate, -14, -14}, GetAnswerCase{Measure::Rate, -5, -1},
                    GetAnswerCase{Measure::Rate, 1, -1}, GetAnswerCase{Measure::Time, 0, 0},
                    GetAnswerCase{Measure::Time, -1002, -1002},
                    GetAnswerCase{Measure::Time, -3, -3}, GetAnswerCase{Measure::Time, -1001, -1},
                    GetAnswerCase{Measure::Time, -5, -1}, GetAnswerCase{Measure::Abs, 0, 0},
                    GetAnswerCase{Measure::Abs, -1002, -1002}, GetAnswerCase{Measure::Abs, -3, -1},
                    GetAnswerCase{Measure::Abs, -14, -14}, GetAnswerCase{Measure::Abs, -1001, -1}));

// Request 12 comes before every time get and set; a negative answer stops a
// get, any non-zero answer a set.
struct BitRateRequestCase {
    int32_t answer;
    int32_t expectGet;
    bool getCalled;
    int32_t expectSet;
    bool setCalled;
};

class BitRateRequest : public testing::TestWithParam<BitRateRequestCase> {};

TEST_P(BitRateRequest, DecidesWhetherTheTimeSlotIsCalled) {
    TestStream t(SilentFrames(Exact48k(), 4));
    ASSERT_EQ(t.Create(), 0);
    const BitRateRequestCase& c = GetParam();
    t.source.onRequest = [&](int32_t code, void*) {
        return code == ZAV_REQUEST_BIT_RATE ? c.answer : 0;
    };
    int getTime = t.source.calls.getTime;
    int reads = t.source.calls.read;

    double seconds = -1;
    EXPECT_EQ(zavGetTimeAudioPosition(t.stream, &seconds), c.expectGet);
    EXPECT_EQ(t.source.calls.getTime, getTime + (c.getCalled ? 1 : 0));

    EXPECT_EQ(zavSetTimeAudioPosition(t.stream, 0.5), c.expectSet);
    EXPECT_EQ(t.source.calls.setTime, c.setCalled ? 1 : 0);
    EXPECT_EQ(t.source.calls.read, reads + (c.setCalled ? 1 : 0)); // the reset's pre-read
}

INSTANTIATE_TEST_SUITE_P(Interface, BitRateRequest,
                         testing::Values(BitRateRequestCase{0, 0, true, 0, true},
                                         BitRateRequestCase{-7, -7, false, -7, false},
                                         BitRateRequestCase{-1002, -1002, false, -1, false},
                                         BitRateRequestCase{-1001, -1, false, -1001, false},
                                         BitRateRequestCase{1, 0, true, -1, false}));

TEST(Positions, WithoutTimeSlotsTimesAreUnsupportedAndBlocksCarryZero) {
    TestStream t(SilentFrames(Exact48k(), 4));
    // The fake's table is its own member; the host's table just lacks two slots.
    AudioSource* table = const_cast<AudioSource*>(t.source.table());
    table->getTimePosition = nullptr;
    table->setTimePosition = nullptr;
    ASSERT_EQ(t.Create(), 0);
    for (int i = 0; i < 3; i++) {
        AudioFrame* frame = t.Next();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->timePosition, 0.0);
    }
    double seconds = 0;
    EXPECT_EQ(zavGetTimeAudioPosition(t.stream, &seconds), ZAV_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(zavSetTimeAudioPosition(t.stream, 1.0), ZAV_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(CountRequests(t.source, ZAV_REQUEST_BIT_RATE), 0);
    EXPECT_EQ(t.source.calls.getTime + t.source.calls.setTime, 0);
}

// With a source that reports time as bytes consumed x 8 / bit rate, every
// block after the first carries the time of the block before plus that
// block's duration, to the last bit.
struct BlockTimeCase {
    const char* name;
    HeaderFields header;
    int samplesPerBlock;
    int sampleRate;
    int bitRate;
};

class BlockTimes : public testing::TestWithParam<BlockTimeCase> {};

TEST_P(BlockTimes, GrowByOneBlockDurationEach) {
    const BlockTimeCase& c = GetParam();
    TestStream t(SilentFrames(c.header, 12));
    ASSERT_EQ(t.Create(), 0);
    const double duration = double(c.samplesPerBlock) / double(c.sampleRate);
    std::vector<double> times;
    int32_t consumedAfterFirst = 0;
    for (int i = 0; i < 10; i++) {
        AudioFrame* frame = t.Next();
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->samplesPerChannel, c.samplesPerBlock);
        times.push_back(frame->timePosition);
        if (i == 0)
            consumedAfterFirst = t.source.consumedSeen.back(); // the time get after the decode
    }
    // The first block's time: where the source says the decoder stands after
    // it, less its duration. Layers I and II have read the whole frame then;
    // Layer III has read as far as the frame's own main data reaches, which
    // for these silent frames is the end of the side information.
    if (c.header.layerCode != 1) {
        EXPECT_EQ(consumedAfterFirst, FrameBytes(c.header));
    }
    EXPECT_EQ(times[0], SourceSeconds(uint64_t(consumedAfterFirst), c.bitRate) - duration);
    ASSERT_NE(times[0], 0.0);
    for (size_t i = 1; i < times.size(); i++) EXPECT_EQ(times[i], times[i - 1] + duration) << i;
}

HeaderFields Mpeg1Layer3Stereo128k44100() {
    HeaderFields h;
    h.version = 3;
    h.layerCode = 1;
    h.samplingIndex = 0;
    h.bitRateIndex = 9; // 128000 bit/s
    return h;
}

INSTANTIATE_TEST_SUITE_P(
    Interface, BlockTimes,
    testing::Values(BlockTimeCase{"Layer3At44100", Mpeg1Layer3Stereo128k44100(), 1152, 44100,
                                  128000},
                    BlockTimeCase{"Layer2At44100", Mpeg1Layer2(0, 10, 1), 1152, 44100, 192000},
                    BlockTimeCase{"Layer3Lsf22050", Mpeg2Layer3Mono22050(), 576, 22050, 64000}),
    [](const testing::TestParamInfo<BlockTimeCase>& i) { return std::string(i.param.name); });

// The decoded blocks before a jump, then a set that the source accepts.
class Jump : public testing::Test {
  protected:
    void SetUp() override {
        // Frames 0..19 at 48 kHz, then frames of Layer I, so that where the
        // decoder lands after a jump shows in the block length.
        bytes_ = SilentFrames(Exact48k(), 20);
        HeaderFields layer1;
        layer1.version = 3;
        layer1.layerCode = 3;
        layer1.samplingIndex = 1;
        layer1.bitRateIndex = 6; // 192000 bit/s
        layer1Offset_ = bytes_.size();
        std::vector<uint8_t> more = SilentFrames(layer1, 10);
        bytes_.insert(bytes_.end(), more.begin(), more.end());
        t_ = std::make_unique<TestStream>(bytes_);
        ASSERT_EQ(t_->Create(), 0);
        for (int i = 0; i < 3; i++) ASSERT_NE(t_->Next(), nullptr);
    }
    std::vector<uint8_t> bytes_;
    size_t layer1Offset_ = 0;
    std::unique_ptr<TestStream> t_;
};

struct SetCase {
    Measure measure;
    int32_t answer;
    int32_t expected;
};

class SetAnswer : public Jump, public testing::WithParamInterface<SetCase> {};

TEST_P(SetAnswer, AcceptedSetsResetTheDecoderAndRefusalsLeaveItAlone) {
    const SetCase& c = GetParam();
    FakeSource& s = t_->source;
    const size_t target = layer1Offset_; // a frame start, in bytes
    int reads = s.calls.read;
    int rateGets = s.calls.getRate;
    int32_t status = 0;
    switch (c.measure) {
    case Measure::Rate:
        s.setRateAnswer = c.answer;
        status = zavSetRateAudioPosition(t_->stream, double(target));
        EXPECT_EQ(s.calls.setRate, 1);
        break;
    case Measure::Time:
        s.setTimeAnswer = c.answer;
        status = zavSetTimeAudioPosition(t_->stream, SourceSeconds(target, 192000));
        EXPECT_EQ(s.calls.setTime, 1);
        break;
    case Measure::Abs:
        s.setAbsAnswer = c.answer;
        status = zavSetAbsAudioPosition(t_->stream, AudioAbsPosition{{int32_t(target), 0, 0}});
        EXPECT_EQ(s.calls.setAbs, 1);
        break;
    }
    EXPECT_EQ(status, c.expected);
    AudioFrame* frame = t_->Next();
    ASSERT_NE(frame, nullptr);
    if (c.answer >= 0) {
        EXPECT_EQ(s.calls.read, reads + 1);       // the reset's pre-read from the new place
        EXPECT_EQ(s.calls.getRate, rateGets + 2); // the refresh, then the decode call
        EXPECT_EQ(frame->samplesPerChannel, 384); // synchronised afresh on the Layer I frames
    } else {
        EXPECT_EQ(s.calls.read, reads);
        EXPECT_EQ(frame->samplesPerChannel,
                  1152); // the fourth Layer II frame, as if nothing happened
    }
}

INSTANTIATE_TEST_SUITE_P(
    Interface, SetAnswer,
    testing::Values(SetCase{Measure::Rate, 0, 0}, SetCase{Measure::Rate, 1, 0},
                    SetCase{Measure::Rate, -1001, -1001}, SetCase{Measure::Rate, -1002, -1},
                    SetCase{Measure::Rate, -3, -3}, SetCase{Measure::Time, 0, 0},
                    SetCase{Measure::Time, 7, 0}, SetCase{Measure::Time, -1001, -1001},
                    SetCase{Measure::Time, -5, -1}, SetCase{Measure::Abs, 0, 0},
                    SetCase{Measure::Abs, 1, 0}, SetCase{Measure::Abs, -1001, -1001},
                    SetCase{Measure::Abs, -14, -14}));

TEST_F(Jump, TheFirstBlockAfterATimeSetCarriesTheTimeTheSourceReports) {
    // Ten frames in: 0.24 s, which the source turns into byte 5760, a frame start.
    const double target = 10 * kExactFrameSeconds;
    ASSERT_EQ(zavSetTimeAudioPosition(t_->stream, target), 0);
    std::vector<double> times;
    for (int i = 0; i < 4; i++) {
        AudioFrame* frame = t_->Next();
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->samplesPerChannel, 1152);
        times.push_back(frame->timePosition);
        // The source's own view after each block, less the block: the same time.
        double after = 0;
        ASSERT_EQ(zavGetTimeAudioPosition(t_->stream, &after), 0);
        EXPECT_DOUBLE_EQ(frame->timePosition, after - kExactFrameSeconds) << i;
    }
    // Not one block later, as adding the last block before the jump would make it.
    EXPECT_DOUBLE_EQ(times[0], target);
    for (size_t i = 1; i < times.size(); i++)
        EXPECT_EQ(times[i], times[i - 1] + kExactFrameSeconds);
}

TEST_F(Jump, AJumpPastTheEndStillSucceedsAndTheNextDecodeFindsTheEnd) {
    ASSERT_EQ(zavSetRateAudioPosition(t_->stream, double(bytes_.size() + 100)), 0);
    int32_t status = 0;
    EXPECT_EQ(t_->Next(&status), nullptr);
    EXPECT_EQ(status, ZAV_STATUS_END_OF_STREAM);
    // A later jump back brings the decoder to life again.
    ASSERT_EQ(zavSetRateAudioPosition(t_->stream, 0.0), 0);
    AudioFrame* frame = t_->Next();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->samplesPerChannel, 1152);
}

TEST(Positions, AReconnectMidStreamKeepsTheBlockTimesInStep) {
    TestStream t(SilentFrames(Exact48k(), 8));
    ASSERT_EQ(t.Create(), 0);
    double last = 0;
    for (int i = 0; i < 3; i++) {
        AudioFrame* frame = t.Next();
        ASSERT_NE(frame, nullptr);
        last = frame->timePosition;
    }
    ASSERT_EQ(zavDisconnectAudioStream(t.stream), 0);
    ASSERT_EQ(zavConnectAudioStream(t.stream), 0);
    EXPECT_EQ(t.source.calls.open, 2);
    AudioFrame* frame = t.Next();
    ASSERT_NE(frame, nullptr);
    EXPECT_DOUBLE_EQ(frame->timePosition, last + kExactFrameSeconds);
    EXPECT_DOUBLE_EQ(frame->timePosition, 3 * kExactFrameSeconds);
}

TEST(Positions, TheRatePositionIsTheDecodersPlaceBeforeEachBlock) {
    TestStream t(SilentFrames(Exact48k(), 6));
    ASSERT_EQ(t.Create(), 0);
    for (int i = 0; i < 4; i++) {
        AudioFrame* frame = t.Next();
        ASSERT_NE(frame, nullptr);
        // The fake's rate measure is bytes; before block i the decoder had used i frames.
        EXPECT_EQ(frame->ratePosition, double(i * kExactFrameBytes)) << i;
    }
}

} // namespace
