// SPDX-License-Identifier: BSD-2-Clause
// The PCM block of a frame: one channel's samples contiguous, two channels
// interleaved left first, each frame from the start of the buffer again.
#include <gtest/gtest.h>

#include "tests/decoder/decoder_fixture.h"
#include "tests/support/test_stream.h"

namespace {

// Layer I, 448 kbit/s, 48 kHz: one channel of audio data in the given slot
// (0 left, 1 right) of a stereo frame, or alone in a single-channel frame.
std::vector<uint8_t> LayerIFrame(int mode, int slot) {
    // Mono and stereo frames get identical allocations, scale indexes and codes for the one
    // channel that carries audio, so their decoded samples can be compared for equality.
    LayerIData d;
    d.channels = mode == 3 ? 1 : 2;
    // A bound of 32 covers all 32 subbands, so both stereo channels are coded separately and
    // nothing is shared between the slots.
    d.bound = mode == 3 ? 0 : 32;
    auto set = [&](int sb, int a, int scale) {
        if (mode == 3) {
            d.allocation[0][sb] = a;
            d.scaleIndex[0][sb] = scale;
        } else {
            d.allocation[slot][sb] = a;
            d.scaleIndex[slot][sb] = scale;
        }
    };
    set(0, 6, 10);
    set(3, 4, 12);
    for (int s = 0; s < 12; s++) {
        int ch = mode == 3 ? 0 : slot;
        d.codes[s][ch][0] = uint32_t(11 * s + 5) % 128;
        d.codes[s][ch][3] = uint32_t(3 * s + 2) % 32;
    }
    HeaderFields h;
    // In the header's two layer bits, 3 means Layer I.
    h.layerCode = 3;
    h.bitRateIndex = 14;
    h.samplingIndex = 1;
    h.mode = mode;
    return MakeFrame(h, LayerIPayload(d));
}

// Decoding stops at the first nonzero status, whether end of stream or error, so callers must
// check the block count.
std::vector<std::vector<int16_t>> DecodeAll(const std::vector<uint8_t>& bytes) {
    TestStream f(bytes);
    EXPECT_EQ(f.Create(), 0);
    std::vector<std::vector<int16_t>> blocks;
    std::vector<int16_t> pcm;
    while (f.Decode(&pcm) == 0) blocks.push_back(pcm);
    return blocks;
}

TEST(OutputLayout, StereoInterleavesLeftFirstAndMonoIsContiguous) {
    // The second frame also runs with filter state left by the first.
    const std::vector<std::vector<int16_t>> mono =
        DecodeAll(Concat({LayerIFrame(3, 0), LayerIFrame(3, 0)}));
    const std::vector<std::vector<int16_t>> left =
        DecodeAll(Concat({LayerIFrame(0, 0), LayerIFrame(0, 0)}));
    const std::vector<std::vector<int16_t>> right =
        DecodeAll(Concat({LayerIFrame(0, 1), LayerIFrame(0, 1)}));
    ASSERT_EQ(mono.size(), 2u);
    ASSERT_EQ(left.size(), 2u);
    ASSERT_EQ(right.size(), 2u);
    for (size_t frame = 0; frame < 2; frame++) {
        ASSERT_EQ(mono[frame].size(), 384u);
        ASSERT_EQ(left[frame].size(), 768u);
        ASSERT_EQ(right[frame].size(), 768u);
        // Guards against silence, which would satisfy every equality below.
        int peak = 0;
        for (size_t i = 0; i < 384; i++) {
            EXPECT_EQ(left[frame][2 * i], mono[frame][i]) << "frame " << frame << " sample " << i;
            EXPECT_EQ(left[frame][2 * i + 1], 0);
            EXPECT_EQ(right[frame][2 * i], 0);
            EXPECT_EQ(right[frame][2 * i + 1], mono[frame][i]);
            peak = std::max(peak, std::abs(int(mono[frame][i])));
        }
        EXPECT_GT(peak, 100);
    }
}

TEST(OutputLayout, EachFrameStartsAtTheBufferStartAndReportsItsFormat) {
    // Changing the channel count between frames would expose a position or format carried over
    // from the previous one.
    TestStream f(Concat({LayerIFrame(0, 0), LayerIFrame(3, 0), LayerIFrame(0, 1)}));
    ASSERT_EQ(f.Create(), 0);
    const int channels[3] = {2, 1, 2};
    for (int frame = 0; frame < 3; frame++) {
        AudioFrame* out = nullptr;
        ASSERT_EQ(zavGetNextAudioFrame(f.stream, &out), 0);
        // Each call hands out the same frame object inside the stream.
        EXPECT_EQ(out, &f.stream->frame);
        EXPECT_EQ(out->samples, f.stream->frame.samples);
        EXPECT_EQ(out->channels, channels[frame]);
        EXPECT_EQ(out->samplesPerChannel, 384);
        EXPECT_EQ(out->sampleRate, 48000);
        EXPECT_EQ(out->bitRate, 448000);
        EXPECT_EQ(out->reserved, 0);
        // The cursor ends 768 samples past the start for stereo and 384 for mono, not at a running
        // total.
        EXPECT_EQ(f.stream->decoder.output.cursor[0], out->samples + 12 * 32 * channels[frame]);
    }
}

} // namespace
