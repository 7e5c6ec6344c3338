// SPDX-License-Identifier: BSD-2-Clause
// ResetDecoder: clears the synthesis, the frame count and both buffers, then
// pre-reads one window; the end of the input there is not an error.
#include <gtest/gtest.h>

#include "audio/interface/stream.h"
#include "tests/support/bit_writer.h"
#include "tests/support/fake_source.h"

namespace {

std::vector<uint8_t> Frames(int count) {
    HeaderFields h;
    h.layerCode = 3; // Layer I, 448 kbit/s, 48 kHz
    h.bitRateIndex = 14;
    h.samplingIndex = 1;
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; i++) {
        // The fill runs from 0x11 to 0xEE (i = 13) and wraps to 0x11 at i = 14. A sync word starts
        // with an FF byte, so no payload byte can pass for the start of a header.
        std::vector<uint8_t> payload(40, uint8_t(0x11 * (i % 14 + 1))); // never 0xFF
        std::vector<uint8_t> frame = MakeFrame(h, payload);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

TEST(ResetDecoder, ClearsTheDecoderAndPreReadsOneWindow) {
    FakeSource source(Frames(20));
    source.deliverySizes = {1000};
    AudioStream* stream = nullptr;
    ASSERT_EQ(zavCreateAudioStream(&stream, source.table()), 0);
    AudioFrame* frame = nullptr;
    ASSERT_EQ(zavGetNextAudioFrame(stream, &frame), 0);
    ASSERT_EQ(zavGetNextAudioFrame(stream, &frame), 0);
    // Shows that decoding moved the ring; otherwise the zero checks after the reset would also
    // hold for a reset that did nothing.
    ASSERT_NE(stream->decoder.synthesis.ringOffset[0], 0);
    const uint32_t lockedTemplate = stream->decoder.header.headerTemplate;
    const int readsBefore = source.calls.read;

    // Overwritten so that the 2 expected below can only have been stored by the reset.
    stream->soundSystem = 0;
    ResetDecoder(stream);
    EXPECT_EQ(stream->decoder.synthesis.ringOffset[0], 0);
    EXPECT_EQ(stream->decoder.synthesis.ringOffset[1], 0);
    for (int ch = 0; ch < 2; ch++)
        for (int i = 0; i < 1024; i++) ASSERT_EQ(stream->decoder.synthesis.ring[ch][i], 0.0f);
    EXPECT_EQ(stream->decoder.header.frameCount, 0);
    EXPECT_EQ(stream->decoder.header.headerTemplate, lockedTemplate)
        << "the template survives a reset";
    EXPECT_EQ(stream->soundSystem, 2);
    EXPECT_EQ(stream->decoder.bitReader->cursor, nullptr);
    EXPECT_EQ(stream->decoder.input->history->offset[0], 0);
    EXPECT_EQ(source.calls.read, readsBefore + 1);
    // The pre-read fills the window but consumes nothing: the cursor waits at its first byte.
    EXPECT_EQ(stream->decoder.input->cursor, stream->decoder.input->windowStart);
    EXPECT_EQ(stream->decoder.input->windowEnd - stream->decoder.input->windowStart, 1000);
    EXPECT_EQ(stream->state, kStateReady);
    // The source was not rewound, and deliveries of 1000 bytes do not line up with 448-byte
    // frames, so the decoder has to find the next header inside the new window.
    EXPECT_EQ(zavGetNextAudioFrame(stream, &frame), 0)
        << "decoding starts afresh from the new window";
    EXPECT_EQ(zavDestroyAudioStream(stream), 0);
}

TEST(ResetDecoder, EndOfInputDuringThePreReadIsNotAnError) {
    // A single frame, so that once it is decoded the reset's pre-read finds nothing left.
    FakeSource source(Frames(1));
    AudioStream* stream = nullptr;
    ASSERT_EQ(zavCreateAudioStream(&stream, source.table()), 0);
    AudioFrame* frame = nullptr;
    ASSERT_EQ(zavGetNextAudioFrame(stream, &frame), 0);
    ASSERT_EQ(stream->state, kStateDecoded);
    ResetDecoder(stream);
    EXPECT_EQ(stream->state, kStateDecoded) << "the state stays as it was";
    EXPECT_EQ(stream->decoder.input->windowEnd, stream->decoder.input->windowStart);
    // The end of the input, which the reset passed over, is reported by the next decode call.
    EXPECT_EQ(zavGetNextAudioFrame(stream, &frame), ZAV_STATUS_END_OF_STREAM);
    EXPECT_EQ(zavDestroyAudioStream(stream), 0);
}

} // namespace
