// SPDX-License-Identifier: BSD-2-Clause
// Connect and disconnect: open and close requests only when they change the
// connection, their answers through each function's list.
#include <gtest/gtest.h>

#include "audio/interface/stream.h"
#include "tests/support/fake_source.h"

namespace {

// Drives the connect, disconnect and destroy calls against a fake source that counts requests and
// gives settable answers. Creating a stream already sends one open, so each test begins connected
// with an open count of 1, and later counts include it. The stream's connected flag decides
// whether a request goes out, and it changes only when the source accepts.
class ConnectionTest : public ::testing::Test {
  protected:
    FakeSource source_;
    AudioStream* stream_ = nullptr;

    void SetUp() override { ASSERT_EQ(zavCreateAudioStream(&stream_, source_.table()), 0); }
    void TearDown() override {
        if (stream_) {
            EXPECT_EQ(zavDestroyAudioStream(stream_), 0);
        }
    }
};

TEST_F(ConnectionTest, ConnectOnAConnectedStreamSendsNothing) {
    EXPECT_EQ(zavConnectAudioStream(stream_), 0);
    EXPECT_EQ(source_.calls.open, 1);
}

TEST_F(ConnectionTest, SecondDisconnectSendsNoCloseAndConnectSendsOneOpen) {
    EXPECT_EQ(zavDisconnectAudioStream(stream_), 0);
    EXPECT_EQ(source_.calls.close, 1);
    EXPECT_EQ(zavDisconnectAudioStream(stream_), 0);
    EXPECT_EQ(source_.calls.close, 1);
    EXPECT_EQ(zavConnectAudioStream(stream_), 0);
    EXPECT_EQ(source_.calls.open, 2);
    EXPECT_EQ(zavConnectAudioStream(stream_), 0);
    EXPECT_EQ(source_.calls.open, 2);
}

TEST_F(ConnectionTest, DestroyClosesOnlyAConnectedStream) {
    EXPECT_EQ(zavDisconnectAudioStream(stream_), 0);
    EXPECT_EQ(zavDestroyAudioStream(stream_), 0);
    // Cleared so that TearDown does not destroy the stream a second time.
    stream_ = nullptr;
    EXPECT_EQ(source_.calls.close, 1);

    FakeSource other;
    AudioStream* connected = nullptr;
    ASSERT_EQ(zavCreateAudioStream(&connected, other.table()), 0);
    EXPECT_EQ(zavDestroyAudioStream(connected), 0);
    EXPECT_EQ(other.calls.close, 1);
}

TEST_F(ConnectionTest, RefusedCloseKeepsTheConnection) {
    // The source's -5 reaches the caller as -1. The flag stays 1, which is why the second
    // disconnect sends another close and the count reaches 2.
    source_.closeAnswer = -5;
    EXPECT_EQ(zavDisconnectAudioStream(stream_), -1);
    EXPECT_EQ(stream_->connected, 1);
    EXPECT_EQ(zavDisconnectAudioStream(stream_), -1);
    EXPECT_EQ(source_.calls.close, 2);
    source_.closeAnswer = 0;
    EXPECT_EQ(zavDisconnectAudioStream(stream_), 0);
    EXPECT_EQ(stream_->connected, 0);
}

struct RefusalCase {
    int32_t answer;
    int32_t status;
};

class ConnectRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ConnectRefusalTest, RefusedOpenGoesThroughTheList) {
    FakeSource source;
    AudioStream* stream = nullptr;
    ASSERT_EQ(zavCreateAudioStream(&stream, source.table()), 0);
    ASSERT_EQ(zavDisconnectAudioStream(stream), 0);
    source.openAnswer = GetParam().answer;
    EXPECT_EQ(zavConnectAudioStream(stream), GetParam().status);
    // One open came from creating the stream, the other is the refused one.
    EXPECT_EQ(source.calls.open, 2);
    EXPECT_EQ(stream->connected, 0);
    // Still disconnected: the next connect asks again, and once accepted no more.
    source.openAnswer = 0;
    EXPECT_EQ(zavConnectAudioStream(stream), 0);
    EXPECT_EQ(zavConnectAudioStream(stream), 0);
    EXPECT_EQ(source.calls.open, 3);
    EXPECT_EQ(zavDestroyAudioStream(stream), 0);
    // The disconnect at the start sent the first close, destroying the reconnected stream the
    // second.
    EXPECT_EQ(source.calls.close, 2);
}

// -1004 is passed on unchanged; the other refusals tried here all become -1.
INSTANTIATE_TEST_SUITE_P(Answers, ConnectRefusalTest,
                         ::testing::Values(RefusalCase{-1004, -1004}, RefusalCase{-5, -1},
                                           RefusalCase{-6, -1}, RefusalCase{-1009, -1}));

} // namespace
