// SPDX-License-Identifier: BSD-2-Clause
// The header search of the frame driver: the template lock on the first
// header, unlocking on a mismatch or a bad field, free-format headers passed
// over with the lock kept, and garbage skipped.
#include <ostream>
#include <gtest/gtest.h>

#include "audio/decoder/frame_header.h"
#include "tests/decoder/decoder_fixture.h"
#include "tests/support/test_stream.h"

namespace {

HeaderFields LayerII(int samplingIndex, int bitRateIndex = 9) {
    HeaderFields h; // MPEG-1 Layer II, stereo
    h.samplingIndex = samplingIndex;
    h.bitRateIndex = bitRateIndex;
    return h;
}

std::vector<uint8_t> HeaderOnly(const HeaderFields& h) {
    std::vector<uint8_t> out;
    AppendHeader(out, h);
    return out;
}

std::vector<int32_t> SampleRates(TestStream& f) {
    std::vector<int32_t> rates;
    for (int call = 0; call < 50; call++) {
        int32_t status = f.Decode();
        if (status == ZAV_STATUS_END_OF_STREAM) break;
        EXPECT_EQ(status, 0) << "call " << call;
        rates.push_back(f.stream->frame.sampleRate);
    }
    return rates;
}

TEST(HeaderSearch, GarbageThenALayerIIIHeaderLocksTheTemplate) {
    std::vector<uint8_t> garbage = {0x00, 0x12, 0x7F, 0xE0, 0x45, 0x00, 0x31};
    HeaderFields h;
    h.layerCode = 1;    // Layer III
    h.bitRateIndex = 9; // 128 kbit/s
    h.mode = 1;
    h.modeExtension = 2;
    h.original = 1;
    ASSERT_EQ(HeaderWord(h), 0xFFFB9064u);
    TestStream f(Concat({garbage, MakeFrame(h), MakeFrame(h)}));
    ASSERT_EQ(f.Create(), 0);
    ASSERT_EQ(f.Decode(), 0);
    EXPECT_EQ(f.stream->decoder.header.headerTemplate, 0xFFFA0000u);
    EXPECT_EQ(f.stream->decoder.header.frameLength, 417);
    EXPECT_EQ(f.stream->decoder.input->history->offset[0], int32_t(garbage.size()));
    EXPECT_EQ(f.stream->frame.samplesPerChannel, 1152);
    EXPECT_EQ(f.Decode(), 0);
    EXPECT_EQ(f.Decode(), ZAV_STATUS_END_OF_STREAM);
}

TEST(HeaderSearch, SamplingIndexMismatchUnlocksAndTheNextHeaderLocksAnew) {
    // 44.1 kHz, then a 48 kHz frame (refused: it unlocks), then 48 kHz frames.
    TestStream f(Concat({MakeFrame(LayerII(0)), MakeFrame(LayerII(1)), MakeFrame(LayerII(1)),
                         MakeFrame(LayerII(1))}));
    ASSERT_EQ(f.Create(), 0);
    ASSERT_EQ(f.Decode(), 0);
    EXPECT_EQ(f.stream->decoder.header.headerTemplate,
              HeaderWord(LayerII(0)) & kHeaderTemplateMask);
    EXPECT_EQ(SampleRates(f), (std::vector<int32_t>{48000, 48000}));
    EXPECT_EQ(f.stream->decoder.header.headerTemplate,
              HeaderWord(LayerII(1)) & kHeaderTemplateMask);
    EXPECT_EQ(f.stream->decoder.header.frameCount, 3);
}

TEST(HeaderSearch, FreeFormatHeadersArePassedOverWithTheLockKept) {
    // A free-format header of the locked stream, then a 48 kHz header: with
    // the lock kept, the 48 kHz header is refused and never decoded.
    TestStream f(
        Concat({MakeFrame(LayerII(0)), HeaderOnly(LayerII(0, 0)), HeaderOnly(LayerII(0, 0)),
                HeaderOnly(LayerII(1)), MakeFrame(LayerII(0)), MakeFrame(LayerII(0))}));
    ASSERT_EQ(f.Create(), 0);
    EXPECT_EQ(SampleRates(f), (std::vector<int32_t>{44100, 44100, 44100}));
    EXPECT_EQ(f.stream->decoder.header.frameCount, 3);
}

TEST(HeaderSearch, ForbiddenBitRateUnlocks) {
    // Bit-rate index 15 of the locked stream unlocks, so the 48 kHz frame
    // that follows is locked onto and decoded.
    TestStream f(Concat({MakeFrame(LayerII(0)), HeaderOnly(LayerII(0, 15)), MakeFrame(LayerII(1)),
                         MakeFrame(LayerII(1))}));
    ASSERT_EQ(f.Create(), 0);
    EXPECT_EQ(SampleRates(f), (std::vector<int32_t>{44100, 48000, 48000}));
}

// A first header refused for a field after it locked the template must
// unlock it again, or the good frame after it would not match.
struct BadFieldCase {
    const char* name;
    HeaderFields header;
};
void PrintTo(const BadFieldCase& c, std::ostream* os) {
    *os << c.name;
}

HeaderFields WithLayerCode(int layerCode) {
    HeaderFields h = LayerII(2);
    h.layerCode = layerCode;
    return h;
}

class FirstHeaderBadFieldTest : public ::testing::TestWithParam<BadFieldCase> {};

TEST_P(FirstHeaderBadFieldTest, UnlocksForTheNextHeader) {
    TestStream f(
        Concat({HeaderOnly(GetParam().header), MakeFrame(LayerII(2)), MakeFrame(LayerII(2))}));
    ASSERT_EQ(f.Create(), 0);
    EXPECT_EQ(SampleRates(f), (std::vector<int32_t>{32000, 32000}));
    EXPECT_EQ(f.stream->decoder.header.headerTemplate,
              HeaderWord(LayerII(2)) & kHeaderTemplateMask);
}

INSTANTIATE_TEST_SUITE_P(Fields, FirstHeaderBadFieldTest,
                         ::testing::Values(BadFieldCase{"ReservedSamplingIndex", LayerII(3)},
                                           BadFieldCase{"ReservedLayer", WithLayerCode(0)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HeaderSearch, ATrueHeaderInsideARefusedOneIsMissed) {
    // After the first frame come the bytes FF FD and then a whole frame whose
    // header FF FD 90 00 completes them to the candidate FF FD FF FD, which
    // is refused. The search goes on after those four bytes, inside the
    // frame, and finds the frame after it.
    const std::vector<uint8_t> first = MakeFrame(LayerII(0));
    const std::vector<uint8_t> missed = MakeFrame(LayerII(0));
    ASSERT_EQ(missed[0], 0xFF);
    ASSERT_EQ(missed[1], 0xFD);
    const std::vector<uint8_t> prefix = {0xFF, 0xFD};
    TestStream f(Concat({first, prefix, missed, MakeFrame(LayerII(0))}));
    ASSERT_EQ(f.Create(), 0);
    ASSERT_EQ(f.Decode(), 0);
    ASSERT_EQ(f.Decode(), 0);
    EXPECT_EQ(f.stream->decoder.input->history->offset[0],
              int32_t(first.size() + 2 + missed.size()));
    EXPECT_EQ(f.Decode(), ZAV_STATUS_END_OF_STREAM);
    EXPECT_EQ(f.stream->decoder.header.frameCount, 2);
}

TEST(HeaderSearch, LaterFramesAreFoundByTheLengthOfThePreviousOne) {
    // Two frames with a gap of garbage between them: the second search starts
    // at the end of the first frame and scans the garbage.
    std::vector<uint8_t> gap(37, 0x5A);
    TestStream f(Concat({MakeFrame(LayerII(0)), gap, MakeFrame(LayerII(0))}));
    ASSERT_EQ(f.Create(), 0);
    ASSERT_EQ(f.Decode(), 0);
    int32_t first = f.stream->decoder.input->history->offset[0];
    ASSERT_EQ(f.Decode(), 0);
    EXPECT_EQ(f.stream->decoder.input->history->offset[0] - first, FrameBytes(LayerII(0)) + 37);
}

TEST(HeaderSearch, EveryCallAfterTheEndKeepsReportingIt) {
    TestStream f(MakeFrame(LayerII(0)));
    ASSERT_EQ(f.Create(), 0);
    ASSERT_EQ(f.Decode(), 0);
    for (int i = 0; i < 5; i++) EXPECT_EQ(f.Decode(), ZAV_STATUS_END_OF_STREAM);
}

} // namespace
