// SPDX-License-Identifier: BSD-2-Clause
#include <gtest/gtest.h>

#include "tools/host/gapless.h"

namespace zavhost {
namespace {

constexpr int kSpf = 1152;

InfoFrame Lame(uint32_t frames, int delay, int padding) {
    InfoFrame info;
    info.kind = InfoFrame::kInfo;
    info.frames = frames;
    info.hasEncoderTag = true;
    info.encoder = "LAME3.100";
    info.encoderDelay = delay;
    info.encoderPadding = padding;
    return info;
}

// Mono blocks whose samples count the block timeline, and what comes out.
struct Blocks {
    std::vector<int16_t> out;
    std::vector<uint64_t> positions; // of each piece passed on
    GaplessTimeline timeline{
        kSpf, [this](const int16_t* s, uint64_t n, int channels, int rate, uint64_t position) {
            EXPECT_EQ(channels, 1);
            EXPECT_EQ(rate, 44100);
            EXPECT_EQ(position, out.size());
            positions.push_back(position);
            out.insert(out.end(), s, s + n);
        }};
    uint64_t block = 0; // samples decoded so far

    void Info(const InfoFrame& info) {
        block += kSpf;
        timeline.InformationBlock(info);
    }
    void Audio(int blocks) {
        for (int b = 0; b < blocks; ++b) {
            std::vector<int16_t> s(kSpf);
            for (int i = 0; i < kSpf; ++i) s[size_t(i)] = int16_t((block + uint64_t(i)) % 30000);
            timeline.AudioBlock(s.data(), kSpf, 1, 44100);
            block += kSpf;
        }
    }
    // The output holds the block timeline's samples [from, from + n) at at.
    bool Holds(size_t at, uint64_t from, uint64_t n) const {
        if (at + n > out.size()) return false;
        for (uint64_t i = 0; i < n; ++i)
            if (out[at + i] != int16_t((from + i) % 30000)) return false;
        return true;
    }
};

TEST(Gapless, PlansOfAPart) {
    InfoFrame info;
    info.frames = 100;
    PartPlan p = PlanPart(kSpf, info);
    EXPECT_EQ(p.skip, 0u);
    EXPECT_EQ(*p.samples, 100u * kSpf);
    p = PlanPart(kSpf, Lame(100, 576, 1000));
    EXPECT_TRUE(p.trimsEncoderDelay);
    EXPECT_EQ(p.skip, 576u + kDecoderDelay);
    EXPECT_EQ(*p.samples, 100u * kSpf - 1576);
    // Padding that does not fit the count: the delay still goes, the padding not.
    p = PlanPart(kSpf, Lame(1, 576, 1000));
    EXPECT_TRUE(p.trimsEncoderDelay);
    EXPECT_FALSE(p.samples);
    EXPECT_EQ(PartSamples(kSpf, p, 1), kSpf - 576u - kDecoderDelay);
    // A count damaged to 0: the delay from the tag, everything else kept.
    p = PlanPart(kSpf, Lame(0, 576, 1000));
    EXPECT_EQ(PartSamples(kSpf, p, 114), 114u * kSpf - 576 - kDecoderDelay);
    // Padding shorter than the decoder delay cannot reach past the part.
    p = PlanPart(kSpf, Lame(10, 576, 100));
    EXPECT_EQ(*p.samples, 10u * kSpf - 576 - kDecoderDelay);
    EXPECT_EQ(PartSamples(kSpf, std::nullopt, 7), 7u * kSpf);
}

TEST(Gapless, OnePartTrimmedToItsCount) {
    Blocks r;
    r.Info(Lame(20, 576, 1500));
    r.Audio(20);
    r.timeline.End();
    const uint64_t length = 20 * kSpf - 576 - 1500;
    ASSERT_EQ(r.out.size(), length);
    EXPECT_TRUE(r.Holds(0, kSpf + 576 + kDecoderDelay, length));
    EXPECT_EQ(r.timeline.Disagreements(), 0);
}

TEST(Gapless, JoinedPartsEachTrimmed) {
    // Padding over a frame long, so that the held samples span two blocks.
    Blocks r;
    r.Info(Lame(10, 576, 1700));
    r.Audio(10);
    const uint64_t second = r.block;
    r.Info(Lame(6, 1105, 800));
    r.Audio(6);
    r.timeline.End();
    const uint64_t a = 10 * kSpf - 576 - 1700, b = 6 * kSpf - 1105 - 800;
    ASSERT_EQ(r.out.size(), a + b);
    EXPECT_TRUE(r.Holds(0, kSpf + 576 + kDecoderDelay, a));
    EXPECT_TRUE(r.Holds(a, second + kSpf + 1105 + kDecoderDelay, b));
    EXPECT_EQ(r.timeline.Parts(), 2);
    EXPECT_EQ(r.timeline.Disagreements(), 0);
}

TEST(Gapless, TheStreamWinsOverAWrongCount) {
    struct Case {
        uint32_t count;
        int blocks;
    };
    // Counts damaged low (the held padding is audio after all), high (a
    // truncated stream), and a part without information frame in front.
    for (Case c : {Case{0, 12}, Case{1, 12}, Case{9, 12}, Case{30, 12}}) {
        Blocks r;
        r.Info(Lame(c.count, 576, 1700));
        r.Audio(c.blocks);
        r.timeline.End();
        const uint64_t length = uint64_t(c.blocks) * kSpf - 576 - kDecoderDelay;
        ASSERT_EQ(r.out.size(), length) << "count " << c.count;
        EXPECT_TRUE(r.Holds(0, kSpf + 576 + kDecoderDelay, length)) << "count " << c.count;
        EXPECT_EQ(r.out.size(),
                  PartSamples(kSpf, PlanPart(kSpf, Lame(c.count, 576, 1700)), uint64_t(c.blocks)));
        EXPECT_EQ(r.timeline.Disagreements(), 1);
    }
    Blocks r;
    r.Audio(3);
    r.Info(Lame(4, 576, 1200));
    r.Audio(4);
    r.timeline.End();
    ASSERT_EQ(r.out.size(), 3u * kSpf + 4 * kSpf - 576 - 1200);
    EXPECT_TRUE(r.Holds(0, 0, 3 * kSpf));
}

TEST(Gapless, ResumesInsideAPart) {
    Blocks whole;
    whole.Info(Lame(20, 576, 1500));
    whole.Audio(20);
    whole.timeline.End();
    // Continuing at frame 8 of the part (block timeline: the part starts
    // after the information frame's block).
    Blocks later;
    const uint64_t into = 8 * kSpf, skip = 576 + kDecoderDelay;
    later.block = kSpf + into;
    later.out.assign(size_t(into - skip), 0); // what came before
    later.timeline.Resume(PlanPart(kSpf, Lame(20, 576, 1500)), into, into - skip);
    later.Audio(12);
    later.timeline.End();
    ASSERT_EQ(later.out.size(), whole.out.size());
    EXPECT_TRUE(std::equal(later.out.begin() + long(into - skip), later.out.end(),
                           whole.out.begin() + long(into - skip)));
}

} // namespace
} // namespace zavhost
