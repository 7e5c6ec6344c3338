// SPDX-License-Identifier: BSD-2-Clause
// The end of the input: a frame cut short is abandoned with -20, every later
// call reports -20 again, and a source that grows lets decoding go on where
// it stopped.
#include <gtest/gtest.h>

#include "tests/decoder/decoder_fixture.h"
#include "tests/support/test_stream.h"

namespace {

std::vector<uint8_t> Frames(int count) {
    HeaderFields h; // MPEG-1 Layer II 160 kbit/s 44.1 kHz: 522 bytes
    std::vector<std::vector<uint8_t>> frames(size_t(count), MakeFrame(h));
    return Concat(frames);
}

TEST(StreamEnd, CutFrameIsAbandonedAfterTheLastWholeFrame) {
    std::vector<uint8_t> bytes = Frames(3);
    bytes.resize(bytes.size() - 300);
    TestStream f(bytes);
    ASSERT_EQ(f.Create(), 0);
    EXPECT_EQ(f.Decode(), 0);
    EXPECT_EQ(f.Decode(), 0);
    AudioFrame* frame = reinterpret_cast<AudioFrame*>(uintptr_t(0x1000));
    EXPECT_EQ(zavGetNextAudioFrame(f.stream, &frame), ZAV_STATUS_END_OF_STREAM);
    EXPECT_EQ(frame, nullptr);
    // The abandoned frame was counted and recorded before its payload ran out.
    EXPECT_EQ(f.stream->decoder.header.frameCount, 3);
    for (int i = 0; i < 4; i++) EXPECT_EQ(f.Decode(), ZAV_STATUS_END_OF_STREAM);
}

TEST(StreamEnd, LastFrameEndingAtTheWindowEndIsDecoded) {
    // No trailing bytes: the last payload ends exactly at the window end.
    TestStream f(Frames(4));
    ASSERT_EQ(f.Create(), 0);
    for (int i = 0; i < 4; i++) EXPECT_EQ(f.Decode(), 0) << "frame " << i;
    EXPECT_EQ(f.Decode(), ZAV_STATUS_END_OF_STREAM);
}

// Six MPEG-1 Layer II frames told apart by their bit rates.
const int32_t kBitRates[6] = {160000, 192000, 224000, 256000, 320000, 384000};

std::vector<uint8_t> DistinctFrames(std::vector<size_t>* starts) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 6; i++) {
        HeaderFields h;
        h.bitRateIndex = 9 + i;
        starts->push_back(bytes.size());
        std::vector<uint8_t> frame = MakeFrame(h);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    starts->push_back(bytes.size());
    return bytes;
}

std::vector<int32_t> BitRatesUntilTheEnd(TestStream& f) {
    std::vector<int32_t> rates;
    while (f.Decode() == 0) rates.push_back(f.stream->frame.bitRate);
    return rates;
}

TEST(StreamEnd, GrowingSourceAfterAWholeFrameLosesNothing) {
    std::vector<size_t> starts;
    const std::vector<uint8_t> all = DistinctFrames(&starts);
    TestStream f(std::vector<uint8_t>(all.begin(), all.begin() + long(starts[2])));
    ASSERT_EQ(f.Create(), 0);
    EXPECT_EQ(BitRatesUntilTheEnd(f), (std::vector<int32_t>{kBitRates[0], kBitRates[1]}));
    f.source.data = all; // the source has grown; it goes on from its last delivery
    EXPECT_EQ(BitRatesUntilTheEnd(f),
              (std::vector<int32_t>{kBitRates[2], kBitRates[3], kBitRates[4], kBitRates[5]}));
}

TEST(StreamEnd, GrowingSourceInsideAFrameContinuesAfterTheAbandonedFrame) {
    // The third frame ran dry in its payload copy: it was counted and
    // recorded, so the next call continues at its end, with the fourth.
    std::vector<size_t> starts;
    const std::vector<uint8_t> all = DistinctFrames(&starts);
    TestStream f(std::vector<uint8_t>(all.begin(), all.begin() + long(starts[2] + 100)));
    ASSERT_EQ(f.Create(), 0);
    EXPECT_EQ(BitRatesUntilTheEnd(f), (std::vector<int32_t>{kBitRates[0], kBitRates[1]}));
    EXPECT_EQ(f.stream->decoder.header.frameCount, 3);
    f.source.data = all;
    EXPECT_EQ(BitRatesUntilTheEnd(f),
              (std::vector<int32_t>{kBitRates[3], kBitRates[4], kBitRates[5]}));
}

} // namespace
