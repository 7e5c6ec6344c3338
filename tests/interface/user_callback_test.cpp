// SPDX-License-Identifier: BSD-2-Clause
// The user callback: told of every accepted header (kind 3) and of every
// finished decode (kind 4), synchronously, while the stream is decoding.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_stream.h"

namespace {

// What the callback saw; the callback itself is a plain function, as a
// host's would be.
struct Seen {
    // Taken by value because the stream passes the same record each time and changes it between
    // notifications.
    AudioNotification copy;
    const AudioNotification* address;
    int32_t frameCount; // of the header pointed to, at the time
};

// The callback is a plain function without captures, so what it records and what it runs have to
// be global. SetUp empties both before each test.
std::vector<Seen> g_seen;
std::function<void(AudioNotification*)> g_inside;

// Records first and runs the hook afterwards. A hook therefore already finds its own notification
// in g_seen, and the copy shows the record before the hook changes it. A null header is logged as
// frame count -1.
int32_t ZAV_CALL Watch(AudioNotification* n) {
    g_seen.push_back({*n, n, n->header ? n->header->frameCount : -1});
    if (g_inside) g_inside(n);
    return 0;
}

// Leaves no trace in g_seen, which tells it apart from Watch when one replaces the other.
int32_t ZAV_CALL Other(AudioNotification*) {
    return 0;
}

class UserCallback : public testing::Test {
  protected:
    void SetUp() override {
        g_seen.clear();
        g_inside = nullptr;
    }
    // Hooks may capture locals of the test body by reference, so none may outlive the test.
    void TearDown() override { g_inside = nullptr; }
};

std::vector<int32_t> Kinds() {
    std::vector<int32_t> kinds;
    for (const Seen& s : g_seen) kinds.push_back(s.copy.kind);
    return kinds;
}

TEST_F(UserCallback, OneFrameDeliversAHeaderAndThenADecodeNotification) {
    TestStream t(SilentFrames(Mpeg1Layer2(0, 10, 1), 3));
    ASSERT_EQ(t.Create(), 0);
    // Creation may have asked for information already, so the callback's own question is counted
    // from here.
    int infoCalls = t.source.calls.information;
    ASSERT_EQ(zavSetUserAudioCallback(t.stream, Watch, 0x5EED), 0);
    // The source was asked what it is, with an empty list.
    EXPECT_EQ(t.source.calls.information, infoCalls + 1);
    EXPECT_EQ(t.source.infoCapacities.back(), 0);
    EXPECT_TRUE(g_seen.empty());

    ASSERT_NE(t.Next(), nullptr);
    ASSERT_EQ(Kinds(), (std::vector<int32_t>{ZAV_NOTIFY_HEADER, ZAV_NOTIFY_DECODED}));
    const AudioNotification& header = g_seen[0].copy;
    const AudioNotification& decoded = g_seen[1].copy;
    EXPECT_EQ(header.userData, 0x5EED);
    EXPECT_EQ(decoded.userData, 0x5EED);
    ASSERT_NE(header.header, nullptr);
    // Both notifications point to one header record, not to a copy for each.
    EXPECT_EQ(header.header, decoded.header);
    // The count was read during the callback. Reading it through the pointer now would give the
    // present value, not the one at that time.
    EXPECT_EQ(g_seen[0].frameCount, 1);
    EXPECT_EQ(header.header->layerCode, 2);
    EXPECT_EQ(header.header->mode, 1);
    // The first header notification comes before any decode one: the layer
    // words have not been written yet.
    EXPECT_EQ(header.layer1, nullptr);
    EXPECT_EQ(header.layer2, nullptr);
    EXPECT_EQ(header.layer3, nullptr);
    EXPECT_NE(decoded.layer1, nullptr);
    EXPECT_NE(decoded.layer2, nullptr);
    EXPECT_NE(decoded.layer3, nullptr);
    EXPECT_EQ(decoded.word5, nullptr);
    // Always the stream's own record.
    EXPECT_EQ(g_seen[0].address, g_seen[1].address);
}

// Marks the spare words once, during the first notification, and expects the marks in each later
// one, which shows that the record is neither cleared nor rebuilt between notifications.
TEST_F(UserCallback, WordsAKindDoesNotWriteKeepWhatTheyHeld) {
    TestStream t(SilentFrames(Mpeg1Layer2(0, 10), 3));
    ASSERT_EQ(t.Create(), 0);
    ASSERT_EQ(zavSetUserAudioCallback(t.stream, Watch, 17), 0);
    g_inside = [](AudioNotification* n) {
        // Watch has already added the current entry, so size 1 means the first notification. It
        // writes 1000 to 1004.
        if (g_seen.size() == 1)
            for (int i = 0; i < 5; i++) n->unused[i] = 1000 + i;
    };
    ASSERT_NE(t.Next(), nullptr);
    ASSERT_NE(t.Next(), nullptr);
    // Two frames with a header and a decode notification each.
    ASSERT_EQ(g_seen.size(), size_t(4));
    // Starts at 1 because the copy in entry 0 was taken before the hook wrote the marks.
    for (size_t k = 1; k < g_seen.size(); k++)
        for (int i = 0; i < 5; i++) EXPECT_EQ(g_seen[k].copy.unused[i], 1000 + i) << k;
    // The second header notification still carries the layer words of the
    // first decode notification.
    EXPECT_EQ(g_seen[2].copy.kind, ZAV_NOTIFY_HEADER);
    EXPECT_EQ(g_seen[2].copy.layer2, g_seen[1].copy.layer2);
    EXPECT_EQ(g_seen[2].frameCount, 2);
}

TEST_F(UserCallback, TheEndOfTheStreamStillEndsWithADecodeNotification) {
    TestStream t(SilentFrames(Mpeg1Layer2(0, 10), 2));
    ASSERT_EQ(t.Create(), 0);
    ASSERT_EQ(zavSetUserAudioCallback(t.stream, Watch, 3), 0);
    ASSERT_NE(t.Next(), nullptr);
    ASSERT_NE(t.Next(), nullptr);
    // Drops the four entries of the two good frames, so that what follows belongs to the failing
    // call alone.
    g_seen.clear();
    int32_t status = 0;
    EXPECT_EQ(t.Next(&status), nullptr);
    EXPECT_EQ(status, ZAV_STATUS_END_OF_STREAM);
    // No header was accepted, so there is no header notification, but the decode call still
    // reports its end.
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{ZAV_NOTIFY_DECODED}));
    EXPECT_EQ(g_seen[0].copy.userData, 3);
}

TEST_F(UserCallback, ARefusedFrameIsNotAnnouncedButItsDecodeEndIs) {
    // The 2.5 extension is counted and then refused before its header would
    // be announced.
    HeaderFields h = Mpeg1Layer2(2, 1); // 8000 Hz in the 2.5 extension
    h.version = 0;
    TestStream t(SilentFrames(h, 3));
    ASSERT_EQ(t.Create(), 0);
    ASSERT_EQ(zavSetUserAudioCallback(t.stream, Watch, 9), 0);
    int32_t status = 0;
    EXPECT_EQ(t.Next(&status), nullptr);
    EXPECT_EQ(status, ZAV_STATUS_UNSUPPORTED_STREAM);
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{ZAV_NOTIFY_DECODED}));
}

// Calls the interface again from inside a running decode. The functions in the first list must
// answer busy, and those in the second must give the same kind of answer as outside.
TEST_F(UserCallback, InsideTheCallbackIdleCheckedFunctionsAreBusyAndPlainCheckedOnesWork) {
    TestStream t(SilentFrames(Mpeg1Layer2(0, 10), 3));
    ASSERT_EQ(t.Create(), 0);
    ASSERT_EQ(zavSetUserAudioCallback(t.stream, Watch, 1), 0);
    AudioStream* s = t.stream;
    // Both lists are overwritten at each notification, so after one frame they hold the answers
    // given during the decode notification.
    std::vector<int32_t> idle, plain;
    g_inside = [&](AudioNotification*) {
        AudioStreamInfo info;
        AudioStreamInfo2 info2;
        AudioFrame* frame = nullptr;
        double position = 0;
        AudioAbsPosition abs;
        int32_t value = 0;
        // The calls in the braces run from left to right. Destruction comes last, and like the
        // others it must be turned away, because the decode still uses the stream.
        idle = {zavGetAudioStreamInfo(s, &info),
                zavGetAudioStreamInfo2(s, &info2),
                zavGetNextAudioFrame(s, &frame),
                zavSetActiveAudioLayer(s, 0x1C0),
                zavGetRateAudioPosition(s, &position),
                zavGetAbsAudioPosition(s, &abs),
                zavSetRateAudioPosition(s, 0.0),
                zavSetTimeAudioPosition(s, 0.0),
                zavSetAbsAudioPosition(s, abs),
                zavInitAudioFrameConversion(s, 22050),
                zavConvertAudioFrame(s, frame),
                zavSetUserAudioCallback(s, nullptr, 0),
                zavSetAudioSP_DynRangeCompression(s, 1),
                zavSetAudioSP_System(s, 1),
                zavSetAudioSP_PseudoSurround(s, 1),
                zavSetAudioSP_SurroundType(s, 1),
                zavConnectAudioStream(s),
                zavDisconnectAudioStream(s),
                zavDestroyAudioStream(s)};
        AudioSourceInfo sourceInfo{};
        // These calls run in the middle of the decode too. The last two are expected to give
        // ZAV_STATUS_NOT_IMPLEMENTED rather than busy.
        plain = {zavGetAudioSP_DynRangeCompression(s, &value),
                 zavGetAudioSP_System(s, &value),
                 zavGetActiveAudioLayer(s, &value),
                 zavTestAudioStream(s, &sourceInfo),
                 zavGetTimeAudioPosition(s, &position),
                 zavGetAudioSP_PseudoSurround(s, &value),
                 zavGetAudioSP_SurroundType(s, &value)};
    };
    ASSERT_NE(t.Next(), nullptr);
    ASSERT_EQ(g_seen.size(), size_t(2));
    for (size_t i = 0; i < idle.size(); i++) EXPECT_EQ(idle[i], ZAV_STATUS_BUSY) << i;
    EXPECT_EQ(plain, (std::vector<int32_t>{0, 0, 0, 0, 0, ZAV_STATUS_NOT_IMPLEMENTED,
                                           ZAV_STATUS_NOT_IMPLEMENTED}));
    // Nothing the callback tried took effect: the stream goes on and can be destroyed.
    g_inside = nullptr;
    // The hook tried to set this to 1, so reading 2 shows that the setter changed nothing.
    int32_t system = 0;
    EXPECT_EQ(zavGetAudioSP_System(s, &system), 0);
    EXPECT_EQ(system, 2);
    // Neither the disconnect nor the destruction tried in the hook got as far as closing the
    // source.
    EXPECT_EQ(t.source.calls.close, 0);
    ASSERT_NE(t.Next(), nullptr);
    EXPECT_EQ(g_seen.size(), size_t(4));
}

TEST_F(UserCallback, ANullCallbackRemovesTheNotifications) {
    TestStream t(SilentFrames(Mpeg1Layer2(0, 10), 4));
    ASSERT_EQ(t.Create(), 0);
    ASSERT_EQ(zavSetUserAudioCallback(t.stream, Watch, 1), 0);
    ASSERT_NE(t.Next(), nullptr);
    EXPECT_EQ(g_seen.size(), size_t(2));
    ASSERT_EQ(zavSetUserAudioCallback(t.stream, nullptr, 0), 0);
    ASSERT_NE(t.Next(), nullptr);
    int32_t status = 0;
    // The result does not matter here; the call only gives a leftover notification one more chance
    // to appear.
    t.Next(&status);
    EXPECT_EQ(g_seen.size(), size_t(2));
}

TEST_F(UserCallback, ASecondCallbackReplacesTheFirst) {
    TestStream t(SilentFrames(Mpeg1Layer2(0, 10), 4));
    ASSERT_EQ(t.Create(), 0);
    ASSERT_EQ(zavSetUserAudioCallback(t.stream, Other, 1), 0);
    ASSERT_EQ(zavSetUserAudioCallback(t.stream, Watch, 2), 0);
    ASSERT_NE(t.Next(), nullptr);
    // Exactly one pair of notifications, with the second call's user data, so the callback and its
    // data were replaced together.
    ASSERT_EQ(g_seen.size(), size_t(2));
    EXPECT_EQ(g_seen[1].copy.userData, 2);
}

// A source that no longer reports stream type 1: -14, the callback and its
// data are stored all the same, and the decode function stays as it was.
TEST_F(UserCallback, RemovingUnderAnUnsupportedTypeSilencesEverything) {
    TestStream t(SilentFrames(Mpeg1Layer2(0, 10), 4));
    ASSERT_EQ(t.Create(), 0);
    ASSERT_EQ(zavSetUserAudioCallback(t.stream, Watch, 1), 0);
    // Changed only after Watch was installed under type 1, so the removal is what meets the
    // unsupported type.
    t.source.streamType = 2;
    EXPECT_EQ(zavSetUserAudioCallback(t.stream, nullptr, 0), ZAV_STATUS_UNSUPPORTED_STREAM);
    ASSERT_NE(t.Next(), nullptr);
    // The call returned an error, yet the null callback was stored, so Watch hears of neither the
    // header nor the decode.
    EXPECT_TRUE(g_seen.empty());
}

// The counterpart of the removal: the callback is stored in spite of the error, so headers are
// announced, but the decode function was not exchanged and no decode notification follows.
TEST_F(UserCallback, InstallingUnderAnUnsupportedTypeAnnouncesHeadersOnly) {
    TestStream t(SilentFrames(Mpeg1Layer2(0, 10), 4));
    ASSERT_EQ(t.Create(), 0);
    t.source.streamType = 0;
    EXPECT_EQ(zavSetUserAudioCallback(t.stream, Watch, 4), ZAV_STATUS_UNSUPPORTED_STREAM);
    ASSERT_NE(t.Next(), nullptr);
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{ZAV_NOTIFY_HEADER}));
    // The user data of the refused call was stored along with the callback.
    EXPECT_EQ(g_seen[0].copy.userData, 4);
}

} // namespace
