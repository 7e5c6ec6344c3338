// Frames the driver refuses with -14: 2048 bytes or more (neither counted nor
// recorded), and frames of the 2.5 extension (counted first).
#include <gtest/gtest.h>

#include "tests/decoder/decoder_fixture.h"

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
    StreamFixture f(Concat({MakeFrame(h), MakeFrame(h), MakeFrame(h)}));
    ASSERT_TRUE(f.ok());
    for (int call = 0; call < 3; call++) {
        EXPECT_EQ(f.Next(), ZAV_STATUS_UNSUPPORTED_STREAM) << "call " << call;
        EXPECT_EQ(f.stream()->header.frameCount, 0);
        EXPECT_EQ(f.stream()->header.frameLength, 2304);
        EXPECT_EQ(f.stream()->input->history->offset[0], 0) << "nothing recorded";
        EXPECT_EQ(f.stream()->input->history->bytesBeforeMainData[0], 0) << "nothing recorded";
    }
}

TEST(FrameRefusal, Mpeg25FramesAreCountedThenRefused) {
    // 64 kbit/s at 8 kHz: 1152 bytes, short enough to be counted.
    HeaderFields h = Mpeg25LayerII(8);
    ASSERT_EQ(FrameBytes(h), 1152);
    StreamFixture f(Concat({MakeFrame(h), MakeFrame(h), MakeFrame(h)}));
    ASSERT_TRUE(f.ok());
    for (int call = 1; call <= 3; call++) {
        EXPECT_EQ(f.Next(), ZAV_STATUS_UNSUPPORTED_STREAM) << "call " << call;
        EXPECT_EQ(f.stream()->header.frameCount, call);
    }
}

TEST(FrameRefusal, Mpeg25FrameInALockedStreamIsPassedOverByTheTemplate) {
    // The template of the MPEG-1 frames does not match the 2.5 header, so it
    // is skipped like garbage and the next MPEG-1 frame decodes.
    HeaderFields good; // MPEG-1 Layer II 160 kbit/s 44.1 kHz
    StreamFixture f(Concat({MakeFrame(good), MakeFrame(Mpeg25LayerII(8)), MakeFrame(good)}));
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(f.Next(), 0);
    EXPECT_EQ(f.Next(), 0);
    EXPECT_EQ(f.stream()->frame.sampleRate, 44100);
    EXPECT_EQ(f.stream()->header.frameCount, 2);
    EXPECT_EQ(f.Next(), ZAV_STATUS_END_OF_STREAM);
}

} // namespace
