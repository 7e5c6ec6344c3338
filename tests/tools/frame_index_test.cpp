// SPDX-License-Identifier: BSD-2-Clause
#include <gtest/gtest.h>

#include "tests/tools/memory_stream.h"
#include "tools/host/audio_track.h"
#include "tools/host/frame_index.h"
#include "tools/host/gapless.h"
#include "tools/host/elementary_stream.h"
#include "tools/zavdecode/resampler.h"
#include "tools/host/stream_parts.h"
#include "tools/zavdecode/output_plan.h"

namespace zavhost {
namespace {

// Frame starts of Layer3Stream(n).
std::vector<uint64_t> Starts(int n) {
    // Every third frame carries a padding byte, so the starts run 0, 417, 834, 1252 and so on.
    // Tests that compute offsets by hand rely on this pattern.
    std::vector<uint64_t> s;
    uint64_t at = 0;
    for (int i = 0; i < n; ++i) {
        s.push_back(at);
        at += uint64_t(i % 3 == 2 ? kL3Length + 1 : kL3Length);
    }
    return s;
}

TEST(FrameIndex, WalksFramesAndCountsBefore) {
    MemoryStream s(Layer3Stream(20));
    AudioData data(s, false);
    FrameIndex index(data, 0, StreamTemplate(kL3Header));
    std::vector<uint64_t> starts = Starts(20);
    // A frame counts once its start lies strictly below the offset. The one starting at 0 is
    // therefore not before 0 but is before 1, and the same step shows at starts[7].
    EXPECT_EQ(index.FramesBefore(0), 0u);
    EXPECT_EQ(index.FramesBefore(1), 1u);
    EXPECT_EQ(index.FramesBefore(starts[7]), 7u);
    EXPECT_EQ(index.FramesBefore(starts[7] + 1), 8u);
    EXPECT_EQ(*index.FrameStart(13), starts[13]);
    // The frames are numbered 0 to 19. Saying that there is no frame 20 takes a walk to the end of
    // the data, so the index can be complete below without a call to ExtendToEnd.
    EXPECT_FALSE(index.FrameStart(20));
    // The offset lies three bytes inside frame 4, so the answer is the start of the frame after
    // it.
    EXPECT_EQ(*index.FirstStartAtOrAfter(starts[4] + 3), starts[5]);
    EXPECT_TRUE(index.Complete());
    EXPECT_FALSE(index.Truncated());
    EXPECT_EQ(index.FramesKnown(), 20u);
    EXPECT_EQ(index.MinBitRate(), 128000);
    EXPECT_EQ(index.MaxBitRate(), 128000);
}

TEST(FrameIndex, WalksOnlyAsFarAsAsked) {
    MemoryStream s(Layer3Stream(200));
    AudioData data(s, false);
    FrameIndex index(data, 0, StreamTemplate(kL3Header));
    index.ExtendTo(5000);
    EXPECT_FALSE(index.Complete());
    // Twelve frames start below byte 5000, the last at 4590. The limit of 14 leaves room for a
    // little reading ahead, while a walk over the whole 83466 bytes would find 200.
    EXPECT_LE(index.FramesKnown(), 14u);
    EXPECT_LT(s.furthest, 7000u);
}

TEST(FrameIndex, PassesOverJunkAndFindsTruncation) {
    std::vector<uint8_t> bytes = Layer3Stream(5);
    std::vector<uint8_t> junk(333, 0x22);
    junk[10] = 0xFF; // a lone sync byte
    Append(&bytes, junk);
    size_t afterJunk = bytes.size();
    Append(&bytes, Layer3Stream(5));
    bytes.resize(bytes.size() - 100); // the last frame is cut
    MemoryStream s(bytes);
    AudioData data(s, false);
    FrameIndex index(data, 0, StreamTemplate(kL3Header));
    index.ExtendToEnd();
    // Ten frames were written, but the last one lacks 100 bytes and is not counted.
    EXPECT_EQ(index.FramesKnown(), 9u);
    EXPECT_EQ(*index.FrameStart(5), afterJunk);
    // The skipped count covers the junk between the frames and not the remains of the cut frame,
    // which Truncated reports instead.
    EXPECT_EQ(index.SkippedBytes(), 333u);
    EXPECT_TRUE(index.Truncated());
}

TEST(FrameIndex, StatisticsLeaveOutTheInformationFrame) {
    std::vector<uint8_t> bytes = Frame(0xFFFBE064, 1044); // 320 kbit/s
    Append(&bytes, Layer3Stream(4));
    MemoryStream s(bytes);
    AudioData data(s, false);
    FrameIndex index(data, 0, StreamTemplate(kL3Header));
    // The limit is set before the walk and equals the length of the first frame. That frame
    // remains known and keeps its number, but its 320 kbit/s stay out of the count and the highest
    // rate.
    index.CountStatisticsFrom(1044);
    index.ExtendToEnd();
    EXPECT_EQ(index.FramesKnown(), 5u);
    EXPECT_EQ(index.FramesCounted(), 4u);
    EXPECT_EQ(index.MaxBitRate(), 128000);
}

// Two joined parts: an Info frame counting `first` frames and 5 frames,
// then one counting 3 and 3 frames.
std::vector<uint8_t> JoinedParts(uint32_t first) {
    // The information frames have the length of an unpadded audio frame and take up frame numbers.
    // Frame 0 is the first of them, 1 to 5 are audio, 6 is the second and 7 to 9 are audio.
    std::vector<uint8_t> bytes = LameInfoFrame(first, 576, 1000);
    Append(&bytes, Layer3Stream(5));
    Append(&bytes, LameInfoFrame(3, 576, 600));
    Append(&bytes, Layer3Stream(3));
    return bytes;
}

TEST(FrameIndex, FindsTheInformationFramesOfJoinedParts) {
    MemoryStream s(JoinedParts(5));
    AudioData data(s, false);
    FrameIndex index(data, 0, StreamTemplate(kL3Header));
    // The lower bound is not part of the search: frame 0 is an information frame too, yet the
    // answer is the one at frame 6.
    const FrameIndex::InformationFrame* second = index.InformationFrameBetween(0, 10);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->frame, 6u);
    EXPECT_EQ(second->offset, 6u * kL3Length + 1); // one of the first frames is padded
    EXPECT_EQ(*second->info.frames, 3u);
    EXPECT_EQ(second->info.encoderPadding, 600);
    index.ExtendToEnd();
    ASSERT_EQ(index.InformationFrames().size(), 2u);
    EXPECT_EQ(index.InformationFrames()[0].frame, 0u);
    EXPECT_EQ(index.FramesKnown(), 10u);
    EXPECT_EQ(index.FramesCounted(), 8u); // the information frames are not audio
}

// MPEG-1 Layer III, 128 kbit/s, 48000 Hz: 384 bytes.
constexpr uint32_t kL3Header48 = 0xFFFB9464;

TEST(FrameIndex, FindsWhereTheFormatChanges) {
    // 7 frames at 44.1 kHz, 4 at 48 kHz, 3 at 44.1 kHz again; among the
    // first a lone header of yet another rate, which nothing confirms (junk).
    std::vector<uint8_t> bytes = Layer3Stream(5);
    // It carries a valid header but is only 100 bytes long, and what follows is back at 44.1 kHz.
    // It must count as skipped bytes and must not open a format of its own.
    Append(&bytes, Frame(0xFFFB9864, 100)); // 32 kHz, alone
    Append(&bytes, Layer3Stream(2));
    const uint64_t second = bytes.size();
    for (int i = 0; i < 4; ++i) Append(&bytes, Frame(kL3Header48, 384));
    const uint64_t third = bytes.size();
    Append(&bytes, Layer3Stream(3));
    MemoryStream s(bytes);
    AudioData data(s, false);
    FrameIndex index(data, 0, StreamTemplate(kL3Header));
    index.ExtendToEnd();
    EXPECT_EQ(index.FramesKnown(), 14u);
    EXPECT_EQ(index.SkippedBytes(), 100u);
    const auto& formats = index.Formats();
    // The list starts with the first format, and the return to 44.1 kHz gets an entry of its own
    // although that format appeared before.
    ASSERT_EQ(formats.size(), 3u);
    EXPECT_EQ(formats[0].frame, 0u);
    EXPECT_EQ(formats[1].frame, 7u);
    EXPECT_EQ(formats[1].offset, second);
    EXPECT_EQ(formats[1].header.sampleRate, 48000);
    EXPECT_EQ(formats[2].frame, 11u);
    EXPECT_EQ(formats[2].offset, third);

    // Its parts, and the output's length at the first part's rate.
    ElementaryStream container(s);
    std::vector<PartDescription> parts = DescribeParts(index, container, true);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[1].sampleRate, 48000);
    // Samples are counted at the part's own rate: 4 * 1152 = 4608 at 48 kHz.
    EXPECT_EQ(parts[1].samples, 4u * 1152);
    EXPECT_EQ(parts[2].firstFrameOffset, third);
    // Just the middle part is converted. Its 4608 samples shrink by 44100 / 48000 to roughly 4234,
    // while the outer parts keep their 8064 and 3456.
    EXPECT_EQ(zavdecode::OutputSamples(parts),
              7u * 1152 + zavdecode::ResampledLength(4 * 1152, 48000, 44100) + 3 * 1152);
    // Each part at its own rate, as the filter hands them out.
    EXPECT_EQ(PartSamplesInAll(parts), (7u + 4 + 3) * 1152);
    // A decodable cut last frame counts in the last part.
    EXPECT_EQ(DescribeParts(index, container, true, true)[2].samples, 4u * 1152);
}

TEST(PartLocator, FindsTheFrameOfAnOutputSampleAcrossParts) {
    // The encoder delay of 576 and the decoder's own delay are dropped from the head of each part.
    // Output sample n of a part is therefore decoded sample n + skip.
    const uint64_t spf = 1152, skip = 576 + kDecoderDelay;
    // Each length is the part's audio frames less encoder delay and padding: 5760 - 576 - 1000 =
    // 4184 and 3456 - 576 - 600 = 2280.
    const uint64_t first = 5 * spf - 1576, second = 3 * spf - 1176;
    struct Case {
        uint32_t count; // of the first part
        uint64_t sample;
        bool beyond;
        uint64_t frame, partFirstFrame, partOutputStart;
    };
    // The 1 added to the frames is the information frame ahead of the first part's audio. In the
    // row with count 2, the header would allow 728 samples, yet sample 3000 is still found in the
    // first part. In the row with count 9, the part ends after its 5 real frames without reaching
    // the padding, so the second part starts at 5 * spf - skip.
    const Case cases[] = {
        {5, 0, false, 1, 1, 0},
        {5, first - 1, false, 1 + (first - 1 + skip) / spf, 1, 0},
        {5, first, false, 7, 7, first}, // the second part's first sample
        {5, first + second - 1, false, 9, 7, first},
        {5, first + second, true, 0, 0, 0},               // beyond the end
        {2, 3000, false, 1 + (3000 + skip) / spf, 1, 0},  // a count the stream overrules
        {9, 5 * spf - skip, false, 7, 7, 5 * spf - skip}, // a count too high: the part ends early
    };
    for (const Case& c : cases) {
        // Each case needs its own stream and index, because the count under test is written into
        // the bytes.
        MemoryStream s(JoinedParts(c.count));
        AudioData data(s, false);
        FrameIndex index(data, 0, StreamTemplate(kL3Header));
        // The first part's information is parsed here and handed in, while that of the second part
        // is found through the index.
        std::optional<InfoFrame> firstInfo =
            ParseInfoFrame(LameInfoFrame(c.count, 576, 1000).data(), kL3Length, [] {
                MpegHeader h;
                ParseMpegHeader(kL3Header, &h);
                return h;
            }());
        ASSERT_TRUE(firstInfo);
        OutputLocation at = LocateOutputSample(index, int(spf), c.sample, firstInfo, true);
        EXPECT_EQ(at.beyondEnd, c.beyond) << c.count << " " << c.sample;
        if (c.beyond) continue;
        EXPECT_EQ(at.frame, c.frame) << c.count << " " << c.sample;
        EXPECT_EQ(at.partFirstFrame, c.partFirstFrame) << c.count << " " << c.sample;
        EXPECT_EQ(at.partOutputStart, c.partOutputStart) << c.count << " " << c.sample;
    }
}

TEST(AudioTrack, FindsTheFirstFrameAfterTagsAndJunk) {
    // The last four bytes give the size of the tag's body with seven bits each, so 1, 0 means 128.
    // With the ten header bytes the tag ends at 138.
    std::vector<uint8_t> bytes = {'I', 'D', '3', 3, 0, 0, 0, 0, 1, 0};
    bytes.resize(10 + 128, 0xFF); // tag body full of sync bytes
    size_t junkStart = bytes.size();
    bytes.resize(bytes.size() + 1000, 0x00);
    Append(&bytes, Layer3Stream(6));
    MemoryStream s(bytes);
    std::string error;
    std::unique_ptr<AudioTrack> t = AudioTrack::Open(s, true, &error);
    ASSERT_TRUE(t) << error;
    // The zero bytes after the tag are not counted as part of it, so the first frame lies at 1138.
    EXPECT_EQ(t->LeadingTagBytes(), junkStart);
    EXPECT_EQ(t->FirstFrame(), junkStart + 1000);
    EXPECT_EQ(t->FirstHeader().bitRate, 128000);
    EXPECT_FALSE(t->Info());
}

TEST(AudioTrack, NoAudioInTheFirstMegabyte) {
    // The audio starts ten bytes past the probe's limit, so it is there but out of reach.
    std::vector<uint8_t> bytes(AudioTrack::kProbeLimit + 10, 0);
    Append(&bytes, Layer3Stream(6));
    MemoryStream s(bytes);
    std::string error;
    EXPECT_FALSE(AudioTrack::Open(s, true, &error));
    EXPECT_EQ(error, "no MPEG audio found in the first megabyte");
    // Empty input gets a message of its own, which tells it apart from data without audio.
    MemoryStream empty({});
    EXPECT_FALSE(AudioTrack::Open(empty, true, &error));
    EXPECT_EQ(error, "no MPEG audio found (no data)");
}

TEST(AudioTrack, OneLoneHeaderIsNotAudio) {
    // A header whose successor does not follow is not taken for a stream.
    std::vector<uint8_t> bytes = Frame(kL3Header, kL3Length);
    // The filler holds no sync byte, so nothing at offset 417 can confirm the header at 0.
    bytes.resize(bytes.size() + 5000, 0x33);
    MemoryStream s(bytes);
    std::string error;
    EXPECT_FALSE(AudioTrack::Open(s, false, &error));
}

TEST(AudioData, CutsTrailingTagsAlsoFromAPipe) {
    std::vector<uint8_t> audio = Layer3Stream(300);
    std::vector<uint8_t> bytes = audio;
    std::vector<uint8_t> tag = {'T', 'A', 'G'};
    // The tag is padded with 0xFF, so a part of it that slipped through would look like the start
    // of a sync word.
    tag.resize(128, 0xFF);
    Append(&bytes, tag);
    // The end of a pipe cannot be looked at in advance, so the tag can be recognised only once the
    // data ends. By then none of its bytes may have been handed out.
    for (bool pipe : {false, true}) {
        MemoryStream s(bytes, pipe);
        AudioData data(s, true);
        std::vector<uint8_t> got;
        uint8_t chunk[32768];
        // Each read continues at the number of bytes received so far, so the offsets only move
        // forward, as a pipe requires. A result of 0 ends the loop, and the tag's length is asked
        // for after that.
        for (size_t n; (n = data.Read(got.size(), chunk, sizeof chunk)) > 0;)
            got.insert(got.end(), chunk, chunk + n);
        EXPECT_EQ(got, audio) << pipe;
        EXPECT_EQ(data.TrailingTagBytes(), 128u);
    }
}

} // namespace
} // namespace zavhost
