// SPDX-License-Identifier: BSD-2-Clause
// Seeking for real: a file-backed source over conformance streams. After a
// time set the decoder synchronises afresh on the bytes from the new place;
// once its filterbank (and, in Layer III, its bit reservoir) has settled, the
// blocks are those of the same frames decoded from the start, sample for
// sample.
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/interface/file_source.h"
#include "tests/support/bit_writer.h"
#include "tests/support/test_data.h"

namespace {

struct Block {
    int channels;
    double time;
    std::vector<int16_t> samples;
    bool operator==(const Block& o) const { return channels == o.channels && samples == o.samples; }
};

// What the test needs to know of each frame of a stream, read from its bytes.
struct FrameInfo {
    size_t offset;
    int length;
    int layerCode;
    int mainDataBegin; // Layer III: bytes of main data taken from earlier frames
    int mainDataBytes; // Layer III: main data carried in this frame
};

HeaderFields FieldsOf(uint32_t w) {
    HeaderFields h;
    h.version = int(w >> 19 & 3);
    h.layerCode = int(w >> 17 & 3);
    h.protection = int(w >> 16 & 1);
    h.bitRateIndex = int(w >> 12 & 15);
    h.samplingIndex = int(w >> 10 & 3);
    h.padding = int(w >> 9 & 1);
    h.mode = int(w >> 6 & 3);
    return h;
}

// The conformance streams are frames back to back from their first byte; the
// last one may be cut short (a Layer III frame whose main data lies in the
// reservoir still decodes).
std::vector<FrameInfo> ScanFrames(const std::vector<uint8_t>& bytes) {
    std::vector<FrameInfo> frames;
    size_t at = 0;
    while (at + 4 <= bytes.size()) {
        uint32_t w = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                     uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
        if ((w & 0xFFE00000u) != 0xFFE00000u) break;
        HeaderFields h = FieldsOf(w);
        FrameInfo f{at, FrameBytes(h), h.layerCode, 0, 0};
        size_t side = at + 4 + (h.protection == 0 ? 2 : 0);
        if (h.layerCode == 1 && side + 2 <= bytes.size()) {
            bool mpeg1 = h.version == 3;
            bool mono = h.mode == 3;
            int sideBytes = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
            int first = bytes[side] << 8 | bytes[side + 1];
            f.mainDataBegin = mpeg1 ? first >> 7 : first >> 8;
            f.mainDataBytes = f.length - int(side - at) - sideBytes;
        }
        frames.push_back(f);
        at += size_t(f.length);
    }
    return frames;
}

// Layer III frames after a fresh start at frame `first` whose main data
// begins before the first byte the decoder has of it.
int StarvedFrames(const std::vector<FrameInfo>& frames, size_t first) {
    int starved = 0;
    int available = 0;
    for (size_t i = first; i < frames.size() && frames[i].layerCode == 1; i++) {
        if (frames[i].mainDataBegin > available) starved = int(i - first) + 1;
        available += frames[i].mainDataBytes;
        if (available > 511) break; // the furthest a frame reaches back
    }
    return starved;
}

std::vector<Block> DecodeRest(AudioStream* stream, int maxBlocks = 1 << 20) {
    std::vector<Block> blocks;
    for (int i = 0; i < maxBlocks; i++) {
        AudioFrame* frame = nullptr;
        int32_t status = zavGetNextAudioFrame(stream, &frame);
        if (status == ZAV_STATUS_END_OF_STREAM) break;
        EXPECT_EQ(status, 0);
        if (status != 0) break;
        blocks.push_back(
            {frame->channels, frame->timePosition,
             std::vector<int16_t>(frame->samples,
                                  frame->samples + frame->channels * frame->samplesPerChannel)});
    }
    return blocks;
}

struct SeekCase {
    const char* file;
    // Blocks that a fresh filterbank alone spoils: the synthesis looks 15
    // blocks of 32 samples back, which is within one Layer II or III frame but
    // reaches into the second Layer I frame of 384 samples; Layer III adds the
    // overlap of the frame before.
    int filterbankFrames;
    // Where to jump, in per cent of the frames. M2L3_compl24 is jumped into
    // past its stretch of frames 30 to 76, whose main data is mostly FF bytes:
    // there every candidate header overlaps the next true one, and the header
    // search, which passes a refused candidate over with all its four bytes,
    // misses true headers for several frames on end.
    int jumpPercent;
};

class Seek : public testing::TestWithParam<SeekCase> {
  protected:
    void SetUp() override {
        std::string dir = SharedDir();
        if (dir.empty()) GTEST_SKIP() << "conformance vectors (../shared/vectors) are not present";
        path_ = dir + "/vectors/" + GetParam().file;
        ASSERT_TRUE(ReadFile(path_, &bytes_)) << path_;
        frames_ = ScanFrames(bytes_);
        ASSERT_GT(frames_.size(), size_t(12));

        FileSource source(path_);
        AudioStream* stream = nullptr;
        ASSERT_EQ(zavCreateAudioStream(&stream, source.table()), 0);
        reference_ = DecodeRest(stream);
        EXPECT_EQ(zavDestroyAudioStream(stream), 0);
        // Every frame decodes, save perhaps a last one that was cut short.
        ASSERT_LE(reference_.size(), frames_.size());
        ASSERT_GE(reference_.size() + 1, frames_.size());
    }
    std::string path_;
    std::vector<uint8_t> bytes_;
    std::vector<FrameInfo> frames_;
    std::vector<Block> reference_;
};

TEST_P(Seek, ATimeSetResynchronisesAndThenMatchesTheDecodeFromTheStart) {
    FileSource source(path_);
    AudioStream* stream = nullptr;
    ASSERT_EQ(zavCreateAudioStream(&stream, source.table()), 0);
    std::vector<Block> before = DecodeRest(stream, 3);
    ASSERT_EQ(before.size(), size_t(3));
    for (size_t i = 0; i < before.size(); i++) EXPECT_TRUE(before[i] == reference_[i]) << i;

    // Part way into the stream, and a third into a frame.
    const size_t j = frames_.size() * size_t(GetParam().jumpPercent) / 100;
    const size_t target = frames_[j].offset + size_t(frames_[j].length / 3);
    AudioStreamInfo info;
    ASSERT_EQ(zavGetAudioStreamInfo(stream, &info), 0);
    const double seconds = double(target) * 8.0 / double(info.bitRate);
    ASSERT_EQ(zavSetTimeAudioPosition(stream, seconds), 0);
    // The reset's pre-read came from where the source landed.
    EXPECT_NEAR(double(source.lastDelivery), double(target), 1.0);

    std::vector<Block> after = DecodeRest(stream);
    EXPECT_EQ(zavDestroyAudioStream(stream), 0);
    ASSERT_FALSE(after.empty());

    // Every block after the jump is a frame up to the stream's end, so the
    // first one is frame `first`: the frame after the one the jump cut, or
    // the one after that at worst.
    const size_t first = reference_.size() - after.size();
    EXPECT_GE(first, j + 1);
    EXPECT_LE(first, j + 2);

    const int starved = StarvedFrames(frames_, first);
    const int expectedToDiffer = starved + GetParam().filterbankFrames;
    size_t settled = after.size();
    for (size_t k = after.size(); k-- > 0;) {
        if (!(after[k] == reference_[first + k])) break;
        settled = k;
    }
    std::printf("[ seek     ] %s: jump to byte %zu (frame %zu + %d), resynchronised on frame %zu; "
                "%zu block(s) differ from the decode from the start (%d frame(s) whose main data "
                "begins before the jump, %d of a fresh filterbank), then %zu equal\n",
                GetParam().file, target, j, frames_[j].length / 3, first, settled, starved,
                GetParam().filterbankFrames, after.size() - settled);
    EXPECT_LE(settled, size_t(expectedToDiffer));
    EXPECT_GT(after.size() - settled, size_t(5));

    // The first block carries the time the source reported for the new place,
    // and every later one the time of the block before plus its duration.
    EXPECT_NEAR(after[0].time, seconds, 8.0 / info.bitRate + 1e-12);
    for (size_t k = 1; k < after.size(); k++) {
        double duration = double(after[k - 1].samples.size() / size_t(after[k - 1].channels)) /
                          double(info.sampleRate);
        EXPECT_DOUBLE_EQ(after[k].time, after[k - 1].time + duration) << k;
    }
}

TEST_P(Seek, ARateSetBackToTheStartDecodesTheStreamAsFromCreation) {
    FileSource source(path_);
    AudioStream* stream = nullptr;
    ASSERT_EQ(zavCreateAudioStream(&stream, source.table()), 0);
    ASSERT_EQ(DecodeRest(stream, 7).size(), size_t(7));
    // A reset leaves nothing of the old place behind: not in the filterbank,
    // not in the reservoir, not in the input.
    ASSERT_EQ(zavSetRateAudioPosition(stream, 0.0), 0);
    std::vector<Block> again = DecodeRest(stream);
    EXPECT_EQ(zavDestroyAudioStream(stream), 0);
    ASSERT_EQ(again.size(), reference_.size());
    for (size_t k = 0; k < again.size(); k++) EXPECT_TRUE(again[k] == reference_[k]) << k;
}

INSTANTIATE_TEST_SUITE_P(
    Interface, Seek,
    testing::Values(SeekCase{"l1-fl2.bit", 2, 33}, SeekCase{"l2-fl11.bit", 1, 33},
                    SeekCase{"l3-si.bit", 1, 33}, SeekCase{"l3-compl.bit", 1, 33},
                    SeekCase{"l3-compl.bit", 1, 70}, SeekCase{"M2L3_compl24.bit", 1, 45}),
    [](const testing::TestParamInfo<SeekCase>& i) {
        std::string name = std::string(i.param.file) + "_at" + std::to_string(i.param.jumpPercent);
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

} // namespace
