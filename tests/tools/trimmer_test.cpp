// SPDX-License-Identifier: BSD-2-Clause
#include <gtest/gtest.h>

#include "tools/zavdecode/channel_mix.h"
#include "tools/zavdecode/gapless.h"
#include "tools/zavdecode/trimmer.h"

namespace zavdecode {
namespace {

// Feeds blocks of n frames and returns the spans taken, as [first, count).
std::vector<Trimmer::Span> Feed(Trimmer& t, int blocks, uint64_t n, double ratio = 1.0) {
    std::vector<Trimmer::Span> spans;
    for (int i = 0; i < blocks && !t.Done(); ++i) {
        // A block wholly before the window is skipped but still recorded as an empty span, so an
        // index into spans stays equal to the block number. The loop ends with the window, which
        // makes the number of spans meaningful too.
        if (t.BeforeWindow(n)) {
            t.Skip(n);
            spans.push_back({0, 0});
            continue;
        }
        // Truncates as a converter might: 1152 frames from 44100 to 48000 Hz give 1253, not
        // 1253.88.
        uint64_t out = uint64_t(double(n) * ratio);
        spans.push_back(t.Take(n, out));
    }
    return spans;
}

TEST(Trimmer, KeepsEverythingWithoutAWindow) {
    Trimmer t(0, Trimmer::kNoEnd, 1.0, std::nullopt);
    auto spans = Feed(t, 5, 1152);
    ASSERT_EQ(spans.size(), 5u);
    for (const auto& s : spans) EXPECT_EQ(s.count, 1152u);
    EXPECT_EQ(t.Written(), 5u * 1152);
    EXPECT_FALSE(t.Done());
}

TEST(Trimmer, GaplessWindow) {
    // Information frame, delay 576 + 529, then 3000 samples.
    uint64_t begin = 1152 + 576 + 529, end = begin + 3000;
    Trimmer t(begin, end, 1.0, std::nullopt);
    auto spans = Feed(t, 10, 1152);
    EXPECT_EQ(spans[0].count, 0u); // the information frame, passed over
    // The window begins at 2257, which is 1105 frames into the second block and leaves 47 of it.
    EXPECT_EQ(spans[1].first, 576u + 529);
    EXPECT_EQ(spans[1].count, 1152u - 576 - 529);
    EXPECT_EQ(t.Written(), 3000u);
    EXPECT_TRUE(t.Done());
    // The window ends at 5257; four blocks reach 4608 and five reach 5760.
    EXPECT_EQ(spans.size(), 5u); // ends in the fifth block
}

TEST(Trimmer, StartAfterASeekAndADuration) {
    Trimmer t(100000, Trimmer::kNoEnd, 1.0, uint64_t(2000));
    // The position becomes 94464, 5536 frames before the start: four whole blocks pass, then 928
    // frames of the fifth.
    t.SetPosition(90 * 1152 - 1152 * 8); // landed 8 frames early
    auto spans = Feed(t, 40, 1152);
    uint64_t firstKept = 0;
    while (spans[firstKept].count == 0) ++firstKept;
    EXPECT_EQ(90 * 1152 - 1152 * 8 + firstKept * 1152 + spans[firstKept].first, 100000u);
    EXPECT_EQ(t.Written(), 2000u);
}

TEST(Trimmer, RatioCarriesTheWindowOver) {
    // 44100 -> 48000 Hz.
    double ratio = 48000.0 / 44100;
    Trimmer t(1152 + 1105, 1152 + 1105 + 44100, ratio, std::nullopt);
    Feed(t, 100, 1152, ratio);
    // 44100 input frames last one second. Although each block loses a fraction of a frame, the
    // loss must not add up in the total.
    EXPECT_NEAR(double(t.Written()), 48000.0, 1.0);
}

TEST(Trimmer, ShortfallOnlyWithConversion) {
    Trimmer plain(0, Trimmer::kNoEnd, 1.0, std::nullopt);
    Feed(plain, 3, 576);
    // At ratio 1 nothing can be missing, even with an open end.
    EXPECT_EQ(plain.Shortfall(), 0u);
    double ratio = 48000.0 / 22050;
    Trimmer t(0, Trimmer::kNoEnd, ratio, std::nullopt);
    t.Take(576, 1253);
    t.Take(576, 1253); // two fewer than 1152 x ratio = 2507.76
    // The expected 2507.76 counts as 2508, against 2506 delivered.
    EXPECT_EQ(t.Shortfall(), 2u);
}

TEST(ChannelMix, DuplicatesAndAverages) {
    const int16_t mono[] = {1, -3, 32767};
    std::vector<int16_t> out;
    ConvertChannels(mono, 1, 3, 2, &out);
    EXPECT_EQ(out, (std::vector<int16_t>{1, 1, -3, -3, 32767, 32767}));
    const int16_t stereo[] = {3, 4, -3, -4, 32767, 32767, -32768, -32767};
    ConvertChannels(stereo, 2, 4, 1, &out);
    // Halved sums, truncated toward zero.
    EXPECT_EQ(out, (std::vector<int16_t>{3, -3, 32767, -32767}));
    ConvertChannels(stereo, 2, 2, 2, &out);
    EXPECT_EQ(out, (std::vector<int16_t>{3, 4, -3, -4}));
}

TEST(Gapless, Plans) {
    EXPECT_EQ(PlanOutput(1152, std::nullopt, true).begin, 0u);
    InfoFrame info;
    info.frames = 100;
    OutputPlan p = PlanOutput(1152, info, true);
    EXPECT_TRUE(p.dropsInfoFrame);
    EXPECT_EQ(p.begin, 1152u);
    // One information frame plus the 100 frames it announces.
    EXPECT_EQ(p.end, 101u * 1152);
    info.hasEncoderTag = true;
    info.encoderDelay = 576;
    info.encoderPadding = 1000;
    p = PlanOutput(1152, info, true);
    EXPECT_TRUE(p.trimsEncoderDelay);
    EXPECT_EQ(p.begin, 1152u + 576 + kDecoderDelay);
    // Delay and padding, 576 + 1000, shorten the window to 113624 samples; the decoder delay moves
    // both ends and cancels out.
    EXPECT_EQ(p.end - p.begin, 100u * 1152 - 1576);
    // Without gapless output the plan starts at 0, even though an information frame is present.
    EXPECT_EQ(PlanOutput(1152, info, false).begin, 0u);
    info.encoderPadding = 200000; // not possible in 100 frames: no trimming
    EXPECT_FALSE(PlanOutput(1152, info, true).trimsEncoderDelay);
}

} // namespace
} // namespace zavdecode
