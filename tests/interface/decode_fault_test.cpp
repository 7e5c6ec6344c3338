// SPDX-License-Identifier: BSD-2-Clause
// A C++ exception escaping a decode (here thrown by the source's read slot,
// or by its time slot after the block was made) gives -1 and no block, leaves
// the stream out of the Decoding state and usable, and the stream can still
// be destroyed.
#include <stdexcept>

#include <gtest/gtest.h>

#include "audio/interface/stream.h"
#include "tests/support/bit_writer.h"
#include "tests/support/fake_source.h"

namespace {

std::vector<uint8_t> LayerIIFrames(int count) {
    HeaderFields h; // MPEG-1 Layer II, 160 kbit/s, 44.1 kHz, stereo
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; i++) {
        std::vector<uint8_t> frame = MakeFrame(h);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

class DecodeFaultTest : public ::testing::Test {
  protected:
    FakeSource source_{LayerIIFrames(6)};
    AudioStream* stream_ = nullptr;
    int reads_ = 0;
    int throwOnRead_ = 0; // which read throws (1 = the first)

    void SetUp() override {
        source_.onRead = [this](void* destination, int32_t* count) -> int32_t {
            if (++reads_ == throwOnRead_) throw std::runtime_error("host read failed");
            size_t n = std::min<size_t>(size_t(*count), source_.data.size() - source_.position);
            n = std::min<size_t>(n, 300);
            std::copy_n(source_.data.begin() + long(source_.position), n,
                        static_cast<uint8_t*>(destination));
            source_.position += n;
            *count = int32_t(n);
            return 0;
        };
        ASSERT_EQ(zavCreateAudioStream(&stream_, source_.table()), 0);
    }

    int32_t Next(AudioFrame** frame) {
        *frame = reinterpret_cast<AudioFrame*>(uintptr_t(0x1000));
        return zavGetNextAudioFrame(stream_, frame);
    }
};

TEST_F(DecodeFaultTest, FaultGivesFailedAndTheStreamDecodesOn) {
    throwOnRead_ = 1;
    AudioFrame* frame;
    EXPECT_EQ(Next(&frame), -1);
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(stream_->state, kStateDecoded);
    // Idle-checked functions work again.
    EXPECT_EQ(zavDisconnectAudioStream(stream_), 0);
    EXPECT_EQ(zavConnectAudioStream(stream_), 0);

    ASSERT_EQ(Next(&frame), 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->channels, 2);
    EXPECT_EQ(frame->samplesPerChannel, 1152);
    EXPECT_EQ(zavDestroyAudioStream(stream_), 0);
    EXPECT_EQ(source_.calls.close, 2);
}

TEST_F(DecodeFaultTest, FaultInTheTimeFetchAfterTheBlockHandsOutNoBlock) {
    bool thrown = false;
    source_.onSlot = [&thrown](SourceSlot slot) {
        if (slot == SourceSlot::GetTime && !thrown) {
            thrown = true;
            throw std::runtime_error("host time failed");
        }
    };
    AudioFrame* frame;
    EXPECT_EQ(Next(&frame), -1);
    EXPECT_TRUE(thrown);
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(stream_->state, kStateDecoded);
    ASSERT_EQ(Next(&frame), 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(zavDestroyAudioStream(stream_), 0);
}

TEST_F(DecodeFaultTest, FaultDuringAPayloadCopyLeavesTheNextFrameDecodable) {
    throwOnRead_ = 2; // the first frame (522 bytes) needs a second delivery
    AudioFrame* frame;
    EXPECT_EQ(Next(&frame), -1);
    EXPECT_EQ(stream_->state, kStateDecoded);
    EXPECT_EQ(Next(&frame), 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->samplesPerChannel, 1152);
    EXPECT_EQ(zavDestroyAudioStream(stream_), 0);
}

TEST_F(DecodeFaultTest, DestroyRightAfterAFaultSucceeds) {
    throwOnRead_ = 1;
    AudioFrame* frame;
    EXPECT_EQ(Next(&frame), -1);
    EXPECT_EQ(zavDestroyAudioStream(stream_), 0);
    EXPECT_EQ(source_.calls.close, 1);
}

} // namespace
