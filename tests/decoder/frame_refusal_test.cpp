// SPDX-License-Identifier: BSD-2-Clause
// Frames the driver refuses with -14: 2048 bytes or more (neither counted nor
// recorded), and frames of the 2.5 extension (counted first).
#include <gtest/gtest.h>

#include "tests/decoder/decoder_fixture.h"
#include "tests/support/test_stream.h"

namespace {

HeaderFields Mpeg25LayerII(int bitRateIndex) {
    HeaderFields h;
    h.version = 0;
    h.layerCode = 2;
    h.samplingIndex = 2; // 8000 Hz
    h.bitRateIndex = bitRateIndex;
    h.mode = 3;
    return h;
}

TEST(FrameRefusal, FramesOf2048BytesOrMoreAreRefusedBeforeBeingCounted) {
    // 2.5 extension, Layer II, 128 kbit/s, 8 kHz: 144 x 128000 / 8000 = 2304 bytes.
    HeaderFields h = Mpeg25LayerII(12);
    ASSERT_EQ(FrameBytes(h), 2304);
    TestStream f(Concat({MakeFrame(h), MakeFrame(h), MakeFrame(h)}));
    ASSERT_EQ(f.Create(), 0);
    for (int call = 0; call < 3; call++) {
        EXPECT_EQ(f.Decode(), ZAV_STATUS_UNSUPPORTED_STREAM) << "call " << call;
        EXPECT_EQ(f.stream->decoder.header.frameCount, 0);
        EXPECT_EQ(f.stream->decoder.header.frameLength, 2304);
        EXPECT_EQ(f.stream->decoder.input->history->offset[0], 0) << "nothing recorded";
        EXPECT_EQ(f.stream->decoder.input->history->bytesBeforeMainData[0], 0)
            << "nothing recorded";
    }
}

TEST(FrameRefusal, Mpeg25FramesAreCountedThenRefused) {
    // 64 kbit/s at 8 kHz: 1152 bytes, short enough to be counted.
    HeaderFields h = Mpeg25LayerII(8);
    ASSERT_EQ(FrameBytes(h), 1152);
    TestStream f(Concat({MakeFrame(h), MakeFrame(h), MakeFrame(h)}));
    ASSERT_EQ(f.Create(), 0);
    for (int call = 1; call <= 3; call++) {
        EXPECT_EQ(f.Decode(), ZAV_STATUS_UNSUPPORTED_STREAM) << "call " << call;
        EXPECT_EQ(f.stream->decoder.header.frameCount, call);
    }
}

// Each refused frame costs one call, and the stream still reaches its end:
// the next search never starts before the end of the refused header.
struct RefusedRun {
    const char* name;
    int bitRateIndex;
};

class RefusedStreamEnds : public testing::TestWithParam<RefusedRun> {};

TEST_P(RefusedStreamEnds, OneRefusalPerFrameThenTheEnd) {
    HeaderFields h = Mpeg25LayerII(GetParam().bitRateIndex);
    TestStream f(Concat({MakeFrame(h), MakeFrame(h), MakeFrame(h)}));
    ASSERT_EQ(f.Create(), 0);
    int refusals = 0, status = 0;
    for (int call = 0; call < 20 && (status = f.Decode()) != ZAV_STATUS_END_OF_STREAM; call++) {
        EXPECT_EQ(status, ZAV_STATUS_UNSUPPORTED_STREAM);
        refusals++;
    }
    EXPECT_EQ(status, ZAV_STATUS_END_OF_STREAM);
    EXPECT_EQ(refusals, 3);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RefusedStreamEnds,
                         testing::Values(RefusedRun{"Oversize", 12}, RefusedRun{"Mpeg25", 8}),
                         [](const testing::TestParamInfo<RefusedRun>& info) {
                             return info.param.name;
                         });

TEST(FrameRefusal, OversizeHeaderBeyondTheResumePointIsRefusedOnce) {
    // Decoded frames; a stray Layer I header word, which unlocks the
    // template; garbage longer than the oversize length; then an oversize
    // header, which locks the template anew. The search from the last frame
    // plus 2304 bytes lies before that header and would find it again and
    // again unless it resumed after it.
    HeaderFields good;
    HeaderFields stray = good;
    stray.layerCode = 3;
    std::vector<uint8_t> strayWord;
    AppendHeader(strayWord, stray);
    std::vector<uint8_t> garbage(4000, 0);
    TestStream f(Concat({MakeFrame(good), MakeFrame(good), strayWord, garbage,
                         MakeFrame(Mpeg25LayerII(12)), MakeFrame(good), MakeFrame(good)}));
    ASSERT_EQ(f.Create(), 0);
    EXPECT_EQ(f.Decode(), 0);
    EXPECT_EQ(f.Decode(), 0);
    EXPECT_EQ(f.Decode(), ZAV_STATUS_UNSUPPORTED_STREAM);
    int status = 0, calls = 0;
    while ((status = f.Decode()) != ZAV_STATUS_END_OF_STREAM && ++calls < 10) {
        EXPECT_NE(status, ZAV_STATUS_UNSUPPORTED_STREAM) << "the refused header was found again";
    }
    EXPECT_EQ(status, ZAV_STATUS_END_OF_STREAM);
}

TEST(FrameRefusal, Mpeg25FrameInALockedStreamIsPassedOverByTheTemplate) {
    // The template of the MPEG-1 frames does not match the 2.5 header, so it
    // is skipped like garbage and the next MPEG-1 frame decodes.
    HeaderFields good; // MPEG-1 Layer II 160 kbit/s 44.1 kHz
    TestStream f(Concat({MakeFrame(good), MakeFrame(Mpeg25LayerII(8)), MakeFrame(good)}));
    ASSERT_EQ(f.Create(), 0);
    EXPECT_EQ(f.Decode(), 0);
    EXPECT_EQ(f.Decode(), 0);
    EXPECT_EQ(f.stream->frame.sampleRate, 44100);
    EXPECT_EQ(f.stream->decoder.header.frameCount, 2);
    EXPECT_EQ(f.Decode(), ZAV_STATUS_END_OF_STREAM);
}

} // namespace
