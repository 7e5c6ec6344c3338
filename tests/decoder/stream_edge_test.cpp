// SPDX-License-Identifier: BSD-2-Clause
// Real streams under awkward input: garbage before the first frame, a stream
// cut inside a frame, and sources that deliver in sizes other than 32768.
#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fixtures.h"
#include "tests/decoder/frame_walk.h"
#include "tests/support/fake_source.h"
#include "tests/support/test_data.h"

namespace {

// Frames of 835 and 836 bytes; frames of 1728 bytes (longer than some
// deliveries below); Layer I frames of 672 bytes.
const char* const kLayerII = "layer12/twolame-44100-stereo-256-crc.mp2";
const char* const kLongFrames = "layer12/twolame-32000-dual-384-crc.mp2";
const char* const kLayerI = "layer12/layer1-32000-stereo-448-crc.mp1";

#define LOAD_STREAM(file, bytes)                                                                   \
    ZAV_NEED_FIXTURES();                                                                           \
    std::vector<uint8_t> bytes = ReadFixtureFile(file);                                            \
    ASSERT_FALSE(bytes.empty()) << "cannot read fixture " << file

// One stream over a FakeSource, decoded call by call.
class Session {
  public:
    explicit Session(std::vector<uint8_t> bytes) : source_(std::move(bytes)) {
        created_ = zavCreateAudioStream(&stream_, source_.table());
    }
    ~Session() {
        if (stream_) zavDestroyAudioStream(stream_);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    int32_t created() const { return created_; }

    // One zavGetNextAudioFrame call; a decoded block is appended to blocks.
    int32_t Next() {
        AudioFrame* frame = nullptr;
        int32_t status = zavGetNextAudioFrame(stream_, &frame);
        if (status == 0) {
            DecodedBlock b{frame->channels, frame->sampleRate, frame->bitRate, {}};
            b.samples.assign(frame->samples, frame->samples + size_t(frame->channels) *
                                                                  size_t(frame->samplesPerChannel));
            blocks.push_back(std::move(b));
        } else if (frame != nullptr) {
            ADD_FAILURE() << "a failed call handed out a frame";
        }
        return status;
    }
    std::vector<DecodedBlock> blocks;

  private:
    FakeSource source_;
    AudioStream* stream_ = nullptr;
    int32_t created_ = -1;
};

bool SameBlock(const DecodedBlock& a, const DecodedBlock& b) {
    return a.channels == b.channels && a.samples == b.samples;
}

// Bytes that hold no 0xFF, so no header can start in them.
std::vector<uint8_t> NoSyncNoise(size_t n, uint32_t seed) {
    std::vector<uint8_t> out(n);
    for (uint8_t& b : out) {
        seed = seed * 1664525u + 1013904223u;
        b = uint8_t(seed >> 24);
        if (b == 0xFF) b = 0x00;
    }
    return out;
}

std::vector<uint8_t> HeaderBytes(uint32_t w) {
    return {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w)};
}

uint32_t FirstHeader(const std::vector<uint8_t>& s) {
    return uint32_t(s[0]) << 24 | s[1] << 16 | s[2] << 8 | s[3];
}

// ---------------------------------------------------------------------------
// Garbage before the first frame is passed over: the decode is the same as
// the clean stream's, block for block, wherever the window boundaries fall.

struct GarbageCase {
    const char* name;
    const char* file;
    // The garbage, given the stream's first header word.
    std::vector<uint8_t> (*make)(uint32_t header);
};

std::vector<uint8_t> Concat(std::vector<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

const GarbageCase kGarbage[] = {
    {"zeros", kLayerII, [](uint32_t) { return std::vector<uint8_t>(1000, 0); }},
    {"one_byte", kLayerII, [](uint32_t) { return std::vector<uint8_t>{0x47}; }},
    {"noise", kLayerII, [](uint32_t) { return NoSyncNoise(5000, 1); }},
    {"ff_without_sync", kLayerII,
     [](uint32_t) {
         return Concat({NoSyncNoise(300, 2),
                        {0xFF, 0x00, 0xFF, 0x7F, 0xFF, 0xDF, 0xFF, 0x12},
                        NoSyncNoise(9, 3)});
     }},
    // Passed over one header at a time; the template stays locked.
    {"free_format_header", kLayerII,
     [](uint32_t h) {
         return Concat({NoSyncNoise(100, 4), HeaderBytes(h & 0xFFFF0FFF), NoSyncNoise(50, 5)});
     }},
    // Refused; the template is unlocked and the real header locks it again.
    {"forbidden_bit_rate_header", kLayerII,
     [](uint32_t h) {
         return Concat({NoSyncNoise(100, 6), HeaderBytes(h | 0xF000), NoSyncNoise(50, 7)});
     }},
    // Refused for its reserved sampling index, which unlocks the template.
    {"reserved_sampling_index_header", kLayerI,
     [](uint32_t h) {
         return Concat({NoSyncNoise(10, 8), HeaderBytes(h | 0x0C00), NoSyncNoise(700, 9)});
     }},
    // The first header straddles the first delivery's end, or starts the second.
    {"header_across_window", kLayerII, [](uint32_t) { return NoSyncNoise(32766, 10); }},
    {"header_at_second_window", kLayerI, [](uint32_t) { return NoSyncNoise(32768, 11); }},
    {"longer_than_a_window", kLayerI, [](uint32_t) { return NoSyncNoise(70001, 12); }},
};

void PrintTo(const GarbageCase& c, std::ostream* out) {
    *out << c.name;
}

class GarbageFirst : public ::testing::TestWithParam<GarbageCase> {};

TEST_P(GarbageFirst, DecodesAsTheCleanStream) {
    const GarbageCase& c = GetParam();
    LOAD_STREAM(c.file, clean);
    DecodeResult expected = DecodeBytes(clean);
    ASSERT_FALSE(expected.blocks.empty());

    std::vector<uint8_t> garbage = c.make(FirstHeader(clean));
    DecodeResult got = DecodeBytes(Concat({garbage, clean}));
    EXPECT_EQ(got.finalStatus, ZAV_STATUS_END_OF_STREAM);
    EXPECT_EQ(got.codes, std::vector<int32_t>{ZAV_STATUS_END_OF_STREAM});
    ASSERT_EQ(got.blocks.size(), expected.blocks.size());
    for (size_t i = 0; i < got.blocks.size(); i++)
        ASSERT_TRUE(SameBlock(got.blocks[i], expected.blocks[i])) << "block " << i;
}

INSTANTIATE_TEST_SUITE_P(Layer12, GarbageFirst, ::testing::ValuesIn(kGarbage),
                         [](const ::testing::TestParamInfo<GarbageCase>& i) {
                             return i.param.name;
                         });

// ---------------------------------------------------------------------------
// A stream cut inside a frame: every whole frame before the cut is decoded,
// then the call reports the end of the stream, and so does every call after.

struct CutCase {
    const char* name;
    const char* file;
    int frame;     // the frame the cut falls in
    int intoFrame; // bytes of it kept; negative: its length minus that many
};

const CutCase kCuts[] = {
    {"at_frame_boundary", kLayerII, 5, 0}, {"inside_header", kLayerII, 5, 2},
    {"after_header", kLayerII, 5, 4},      {"after_error_check_word", kLayerII, 5, 6},
    {"middle", kLayerII, 5, 418},          {"last_byte_missing", kLayerII, 5, -1},
    {"layer1_middle", kLayerI, 7, 300},    {"first_frame_middle", kLayerI, 0, 100},
};

void PrintTo(const CutCase& c, std::ostream* out) {
    *out << c.name;
}

class CutStream : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutStream, WholeFramesThenEndOfStreamForEver) {
    const CutCase& c = GetParam();
    LOAD_STREAM(c.file, clean);
    std::vector<FrameInfo> frames = WalkFrames(clean);
    ASSERT_GT(frames.size(), size_t(c.frame));
    DecodeResult expected = DecodeBytes(clean);
    ASSERT_EQ(expected.blocks.size(), frames.size());

    const FrameInfo& f = frames[size_t(c.frame)];
    size_t cut = f.offset + size_t(c.intoFrame >= 0 ? c.intoFrame : f.length + c.intoFrame);
    Session s(std::vector<uint8_t>(clean.begin(), clean.begin() + long(cut)));
    ASSERT_EQ(s.created(), 0);
    for (int i = 0; i < c.frame; i++) ASSERT_EQ(s.Next(), 0) << "frame " << i;
    for (int after = 0; after < 4; after++)
        EXPECT_EQ(s.Next(), ZAV_STATUS_END_OF_STREAM)
            << "call " << after << " after the last frame";
    ASSERT_EQ(s.blocks.size(), size_t(c.frame));
    for (size_t i = 0; i < s.blocks.size(); i++)
        EXPECT_TRUE(SameBlock(s.blocks[i], expected.blocks[i])) << "block " << i;
}

INSTANTIATE_TEST_SUITE_P(Layer12, CutStream, ::testing::ValuesIn(kCuts),
                         [](const ::testing::TestParamInfo<CutCase>& i) { return i.param.name; });

// ---------------------------------------------------------------------------
// Delivery sizes. The decoder copies a frame's payload with at most one
// refill: a frame is decoded from its true bytes when it ends within the
// delivery after the one that holds the end of its header. Up to the first
// frame that does not, the PCM is the same as with full deliveries, whatever
// the sizes; that frame takes missing bytes from older data (it is garbled by
// design) and the header search then resynchronises.

// Index of the first frame that ends beyond the delivery after the one
// holding its header's last byte; frames.size() when every frame fits.
size_t FirstFrameBeyondOneRefill(const std::vector<FrameInfo>& frames,
                                 const std::vector<int32_t>& sizes, size_t total) {
    std::vector<size_t> ends; // end offset of each delivery
    for (size_t end = 0, i = 0; end < total; i++) {
        end += size_t(sizes.empty() ? ZAV_READ_SIZE : sizes[i % sizes.size()]);
        ends.push_back(end < total ? end : total);
    }
    for (size_t i = 0; i < frames.size(); i++) {
        size_t headerEnd = frames[i].offset + 3, w = 0;
        while (ends[w] <= headerEnd) w++;
        size_t limit = w + 1 < ends.size() ? ends[w + 1] : total;
        if (frames[i].offset + size_t(frames[i].length) > limit) return i;
    }
    return frames.size();
}

struct DeliveryCase {
    const char* name;
    const char* file;
    std::vector<int32_t> sizes; // cycled
    bool garbled;               // some frame needs a second refill
};

const DeliveryCase kDeliveries[] = {
    {"full_32768", kLayerII, {32768}, false},
    {"sizes_1000", kLayerII, {1000}, false},
    {"sizes_4096", kLayerII, {4096}, false},
    {"sizes_32767", kLayerII, {32767}, false},
    {"mixed_odd_sizes", kLayerII, {1000, 4096, 32767}, false},
    {"short_delivery_after_1000", kLayerII, {1000, 100}, true},
    {"sizes_333", kLayerII, {333}, true},
    {"long_frames_32768", kLongFrames, {32768}, false},
    {"long_frames_4096", kLongFrames, {4096}, false},
    {"long_frames_1000", kLongFrames, {1000}, true},
    {"layer1_sizes_1000", kLayerI, {1000}, false},
    {"layer1_sizes_32767", kLayerI, {32767}, false},
    {"layer1_sizes_300", kLayerI, {300}, true},
};

void PrintTo(const DeliveryCase& c, std::ostream* out) {
    *out << c.name;
}

class Deliveries : public ::testing::TestWithParam<DeliveryCase> {};

TEST_P(Deliveries, SamePcmUpToTheFirstFrameBeyondOneRefill) {
    const DeliveryCase& c = GetParam();
    LOAD_STREAM(c.file, bytes);
    std::vector<FrameInfo> frames = WalkFrames(bytes);
    DecodeResult full = DecodeBytes(bytes, {ZAV_READ_SIZE});
    ASSERT_EQ(full.blocks.size(), frames.size());

    size_t first = FirstFrameBeyondOneRefill(frames, c.sizes, bytes.size());
    ASSERT_EQ(first < frames.size(), c.garbled) << "first frame beyond one refill: " << first;

    DecodeResult got = DecodeBytes(bytes, c.sizes);
    std::printf("    %-26s %zu frames, first beyond one refill %zu, %zu blocks decoded\n", c.name,
                frames.size(), first, got.blocks.size());
    EXPECT_EQ(got.finalStatus, ZAV_STATUS_END_OF_STREAM);
    for (int32_t code : got.codes)
        EXPECT_TRUE(code == ZAV_STATUS_END_OF_STREAM || code == ZAV_STATUS_UNSUPPORTED_STREAM)
            << "code " << code << " (resynchronising may meet refused false headers, nothing else)";
    ASSERT_GE(got.blocks.size(), std::min(first, frames.size()));
    for (size_t i = 0; i < first && i < got.blocks.size(); i++)
        ASSERT_TRUE(SameBlock(got.blocks[i], full.blocks[i])) << "block " << i;
    if (!c.garbled) {
        EXPECT_EQ(got.codes, std::vector<int32_t>{ZAV_STATUS_END_OF_STREAM});
        EXPECT_EQ(got.blocks.size(), full.blocks.size());
        return;
    }
    bool same = got.blocks.size() == full.blocks.size();
    for (size_t i = first; same && i < got.blocks.size(); i++)
        same = SameBlock(got.blocks[i], full.blocks[i]);
    EXPECT_FALSE(same) << "frame " << first
                       << " lost bytes yet everything decoded as with full deliveries";
}

INSTANTIATE_TEST_SUITE_P(Layer12, Deliveries, ::testing::ValuesIn(kDeliveries),
                         [](const ::testing::TestParamInfo<DeliveryCase>& i) {
                             return i.param.name;
                         });

} // namespace
