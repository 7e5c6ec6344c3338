// SPDX-License-Identifier: BSD-2-Clause
// The decoder's record on its own, without a stream around it: DecodeNextFrame
// reads through the input buffer's source, describes each frame in the
// AudioFrame it is handed and announces each accepted header through the
// hook, to the hook's owner.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "audio/decoder/decoder.h"
#include "audio/decoder/frame_driver.h"
#include "audio/decoder/init_tables.h"
#include "tests/decoder/decoder_fixture.h"
#include "tests/support/fake_source.h"

namespace {

struct Announcements {
    const Decoder* decoder = nullptr;
    std::vector<int32_t> frameCounts; // the header's count as each announcement saw it
};

void Announce(void* owner) {
    Announcements* seen = static_cast<Announcements*>(owner);
    seen->frameCounts.push_back(seen->decoder->header.frameCount);
}

TEST(DecoderRecord, DecodesIntoTheFrameItIsHandedAndAnnouncesEachHeaderToTheOwner) {
    InitDecoderTables();
    HeaderFields first, second; // MPEG-1 Layer II, 44.1 kHz stereo
    first.bitRateIndex = 9;     // 160 kbit/s
    second.bitRateIndex = 10;   // 192 kbit/s
    FakeSource source(Concat({MakeFrame(first), MakeFrame(second)}));

    std::unique_ptr<Decoder> decoder(new Decoder());
    ASSERT_TRUE(CreateDecoderBuffers(decoder.get()));
    decoder->input->source = source.table();
    Announcements seen;
    seen.decoder = decoder.get();
    decoder->headerAccepted = HeaderHook{Announce, &seen};

    std::vector<int16_t> samples(ZAV_FRAME_CAPACITY, 777);
    AudioFrame frame{};
    frame.samples = samples.data();
    const int32_t bitRates[2] = {160000, 192000};
    for (int i = 0; i < 2; i++) {
        ASSERT_EQ(DecodeNextFrame(decoder.get(), &frame), 0) << "frame " << i;
        EXPECT_EQ(frame.channels, 2);
        EXPECT_EQ(frame.bitRate, bitRates[i]);
        EXPECT_EQ(frame.sampleRate, 44100);
        EXPECT_EQ(frame.samplesPerChannel, 1152);
        EXPECT_EQ(decoder->headerSampleRate, 44100);
    }
    EXPECT_EQ(samples[0], 0) << "the block was written into the frame's buffer";
    EXPECT_EQ(DecodeNextFrame(decoder.get(), &frame), ZAV_STATUS_END_OF_STREAM);
    EXPECT_EQ(seen.frameCounts, (std::vector<int32_t>{1, 2})) << "once per accepted header";
    ReleaseDecoderBuffers(decoder.get());
}

} // namespace
