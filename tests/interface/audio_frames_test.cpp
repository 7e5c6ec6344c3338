// SPDX-License-Identifier: BSD-2-Clause
// The host's own frame records: made zero-filled, filled by copies that keep
// their own buffer, destroyed.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_stream.h"

namespace {

// Checks the life of a host-owned frame record through the create, copy and destroy calls. Records
// come from zavCreateAudioFrame with a sample buffer of their own, and a copy moves values into
// that buffer instead of sharing the source's. Sentinel values written just past a block, or into
// fields of the destination, show which memory a call touched. Every record created here is
// destroyed by the same test, while a decoded block belongs to its stream.
TEST(AudioFrames, ARecordIsMadeZeroFilledWithAFullSizeBuffer) {
    // Starts as a bogus address, so the field reads below work only if the call really stored a
    // new record.
    AudioFrame* frame = reinterpret_cast<AudioFrame*>(uintptr_t(1));
    ASSERT_EQ(zavCreateAudioFrame(&frame), 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->channels, 0);
    EXPECT_EQ(frame->bitRate, 0);
    EXPECT_EQ(frame->sampleRate, 0);
    EXPECT_EQ(frame->reserved, 0);
    EXPECT_EQ(frame->timePosition, 0.0);
    EXPECT_EQ(frame->ratePosition, 0.0);
    EXPECT_EQ(frame->samplesPerChannel, 0);
    ASSERT_NE(frame->samples, nullptr);
    EXPECT_EQ(uintptr_t(frame->samples) % 512, 0u);
    for (int i = 0; i < ZAV_FRAME_CAPACITY; i++) ASSERT_EQ(frame->samples[i], 0) << i;
    frame->samples[ZAV_FRAME_CAPACITY - 1] = 7; // the whole buffer is writable
    EXPECT_EQ(zavDestroyAudioFrame(frame), 0);
}

TEST(AudioFrames, NullArgumentsAreRefused) {
    AudioFrame* frame = nullptr;
    // A real record fills the other argument, so the null one alone can cause each refusal.
    ASSERT_EQ(zavCreateAudioFrame(&frame), 0);
    EXPECT_EQ(zavCreateAudioFrame(nullptr), ZAV_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(zavCopyAudioFrame(nullptr, frame), ZAV_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(zavCopyAudioFrame(frame, nullptr), ZAV_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(zavDestroyAudioFrame(nullptr), ZAV_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(zavDestroyAudioFrame(frame), 0);
}

TEST(AudioFrames, ACopyOfADecodedBlockKeepsTheDestinationsBufferAndOutlivesTheNextDecode) {
    TestStream t(SilentFrames(Mpeg1Layer2(0, 10, 1), 4));
    ASSERT_EQ(t.Create(), 0);
    AudioFrame* decoded = t.Next();
    ASSERT_NE(decoded, nullptr);
    const int values = decoded->channels * decoded->samplesPerChannel;
    // The block decodes to silence, so a pattern is needed to tell the copied values from those of
    // the next block. With 2304 values the last is 2303 x 7 - 5000 = 11121, still within 16 bits.
    for (int i = 0; i < values; i++) decoded->samples[i] = int16_t(i * 7 - 5000);

    AudioFrame* copy = nullptr;
    ASSERT_EQ(zavCreateAudioFrame(&copy), 0);
    // Kept for comparison: had the copy taken over the source's pointer, the next decode would
    // change the copied samples too.
    int16_t* ownBuffer = copy->samples;
    copy->samples[values] = 1234; // beyond the block: must stay
    ASSERT_EQ(zavCopyAudioFrame(decoded, copy), 0);
    EXPECT_EQ(copy->samples, ownBuffer);
    EXPECT_EQ(copy->channels, decoded->channels);
    EXPECT_EQ(copy->bitRate, decoded->bitRate);
    EXPECT_EQ(copy->sampleRate, decoded->sampleRate);
    EXPECT_EQ(copy->reserved, decoded->reserved);
    EXPECT_EQ(copy->timePosition, decoded->timePosition);
    EXPECT_EQ(copy->ratePosition, decoded->ratePosition);
    EXPECT_EQ(copy->samplesPerChannel, decoded->samplesPerChannel);
    EXPECT_EQ(copy->samples[values], 1234);

    ASSERT_NE(t.Next(), nullptr); // overwrites the stream's block with silence
    for (int i = 0; i < values; i++) ASSERT_EQ(copy->samples[i], int16_t(i * 7 - 5000)) << i;
    EXPECT_EQ(zavDestroyAudioFrame(copy), 0);
}

// Counts that no record can truly hold are refused, and the destination is
// left as it was.
struct ClaimCase {
    int32_t channels;
    int32_t samplesPerChannel;
    bool accepted;
};

class CopyClaim : public testing::TestWithParam<ClaimCase> {};

TEST_P(CopyClaim, IsJudgedBeforeAnythingIsWritten) {
    AudioFrame* from = nullptr;
    AudioFrame* to = nullptr;
    ASSERT_EQ(zavCreateAudioFrame(&from), 0);
    ASSERT_EQ(zavCreateAudioFrame(&to), 0);
    // Runs from 1 to 3000 and never gives 0, so a zero in the destination means that nothing was
    // written there.
    for (int i = 0; i < ZAV_FRAME_CAPACITY; i++) from->samples[i] = int16_t(i % 3000 + 1);
    from->channels = GetParam().channels;
    from->samplesPerChannel = GetParam().samplesPerChannel;
    from->sampleRate = 44100;
    // The source's bit rate is 0, so a refused copy that had already begun with the fields would
    // wipe out this 99.
    to->bitRate = 99;

    int32_t status = zavCopyAudioFrame(from, to);
    if (GetParam().accepted) {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(to->samplesPerChannel, from->samplesPerChannel);
        const int values = from->channels * from->samplesPerChannel;
        EXPECT_EQ(std::memcmp(to->samples, from->samples, size_t(values) * 2), 0);
        // A block that fills the buffer has no value behind it to look at.
        if (values < ZAV_FRAME_CAPACITY) {
            EXPECT_EQ(to->samples[values], 0);
        }
    } else {
        EXPECT_EQ(status, ZAV_STATUS_INVALID_ARGUMENT);
        EXPECT_EQ(to->bitRate, 99);
        EXPECT_EQ(to->channels, 0);
        EXPECT_EQ(to->samples[0], 0);
    }
    EXPECT_EQ(zavDestroyAudioFrame(from), 0);
    EXPECT_EQ(zavDestroyAudioFrame(to), 0);
}

// 2 x 15360 and 1 x 30720 both come to 30720 values and just fill the buffer; one more sample per
// channel is refused. An empty block is accepted, but negative counts and channel counts other
// than 1 and 2 are not.
INSTANTIATE_TEST_SUITE_P(Interface, CopyClaim,
                         testing::Values(ClaimCase{1, 1152, true}, ClaimCase{2, 1152, true},
                                         ClaimCase{2, 15360, true}, ClaimCase{1, 30720, true},
                                         ClaimCase{2, 0, true}, ClaimCase{2, 15361, false},
                                         ClaimCase{1, 30721, false}, ClaimCase{0, 100, false},
                                         ClaimCase{3, 100, false}, ClaimCase{-1, 100, false},
                                         ClaimCase{2, -1, false}));

TEST(AudioFrames, ARecordCopiedOntoItselfIsUnchanged) {
    AudioFrame* frame = nullptr;
    ASSERT_EQ(zavCreateAudioFrame(&frame), 0);
    frame->channels = 2;
    frame->samplesPerChannel = 576;
    // Each value differs from its neighbours, so a self-copy that shifted or cleared the buffer
    // would show.
    for (int i = 0; i < 1152; i++) frame->samples[i] = int16_t(-i);
    ASSERT_EQ(zavCopyAudioFrame(frame, frame), 0);
    for (int i = 0; i < 1152; i++) ASSERT_EQ(frame->samples[i], int16_t(-i));
    EXPECT_EQ(zavDestroyAudioFrame(frame), 0);
}

} // namespace
