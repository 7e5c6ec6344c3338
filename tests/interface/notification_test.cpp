// SPDX-License-Identifier: BSD-2-Clause
// The notification record the user callback receives: kind 3 after each
// accepted header and kind 4 after each decode, with the whole addresses of
// the stream's own records and the user data.
#include <vector>

#include <gtest/gtest.h>

#include "audio/interface/stream.h"
#include "tests/support/bit_writer.h"
#include "tests/support/fake_source.h"

namespace {

// Copies of the record's fields, taken during the call, so the checks can run after the decodes
// have returned.
struct Seen {
    int32_t kind;
    const void* header;
    const void* layer1;
    const void* layer2;
    const void* layer3;
    const void* word5;
    int32_t userData;
};
// Global because the callback is a plain function whose user data is only an int32_t, too narrow
// for a 64-bit pointer.
std::vector<Seen> gSeen;

int32_t ZAV_CALL Record(AudioNotification* n) {
    gSeen.push_back({n->kind, n->header, n->layer1, n->layer2, n->layer3, n->word5, n->userData});
    return 0;
}

TEST(Notification, HeaderThenDecodeWithTheStreamsRecords) {
    HeaderFields h;
    FakeSource source(MakeFrame(h));
    AudioStream* stream = nullptr;
    ASSERT_EQ(zavCreateAudioStream(&stream, source.table()), 0);
    ASSERT_EQ(zavSetUserAudioCallback(stream, Record, -123456), 0);
    // Drops anything recorded so far, so the count below covers just the two decode calls.
    gSeen.clear();
    AudioFrame* frame = nullptr;
    ASSERT_EQ(zavGetNextAudioFrame(stream, &frame), 0);
    EXPECT_EQ(zavGetNextAudioFrame(stream, &frame), ZAV_STATUS_END_OF_STREAM);

    // The one frame gives a header and a decode notification, the failed second call a decode
    // alone: 2 + 1 = 3. Asserted, since the indexing below relies on it.
    ASSERT_EQ(gSeen.size(), 3u);
    EXPECT_EQ(gSeen[0].kind, ZAV_NOTIFY_HEADER);
    EXPECT_EQ(gSeen[1].kind, ZAV_NOTIFY_DECODED);
    EXPECT_EQ(gSeen[2].kind, ZAV_NOTIFY_DECODED) << "the decode that ran dry is reported too";
    for (const Seen& s : gSeen) {
        EXPECT_EQ(s.header, &stream->decoder.header);
        EXPECT_EQ(s.userData, -123456);
    }
    // Starts at 1 because the layer pointers are checked for decode notifications only.
    for (size_t i = 1; i < 3; i++) {
        EXPECT_EQ(gSeen[i].layer1, &stream->decoder.layer1);
        EXPECT_EQ(gSeen[i].layer2, &stream->decoder.layer2);
        EXPECT_EQ(gSeen[i].layer3, &stream->decoder.sideInfo);
        EXPECT_EQ(gSeen[i].word5, nullptr);
    }
    // The field must be pointer-wide, or a 64-bit address would be cut short.
    EXPECT_EQ(sizeof stream->notification.header, sizeof(void*));
    EXPECT_EQ(zavDestroyAudioStream(stream), 0);
}

} // namespace
