// SPDX-License-Identifier: BSD-2-Clause
// The AudioSource callbacks, called as the library calls them.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/tools/memory_stream.h"
#include "tools/host/elementary_stream.h"
#include "tools/host/file_source.h"
#include "tools/host/program_stream.h"

namespace zavhost {
namespace {

// One MPEG-1 Layer III frame holds 1152 samples, which at 44100 Hz last about 26.12 ms.
const double kFrameSeconds = 1152.0 / 44100;

struct Fixture {
    // The track is opened before the table's open callback runs. The checks here do not stop the
    // test, because the fatal ASSERT macros cannot be used in a constructor.
    explicit Fixture(std::vector<uint8_t> bytes, SeekMode mode = SeekMode::kExact)
        : stream(std::move(bytes)), input(stream), source(input, mode) {
        std::string error;
        EXPECT_TRUE(source.OpenTrack(&error)) << error;
        const AudioSource* t = source.Table();
        EXPECT_EQ(t->openClose(t, &handle, ZAV_SOURCE_OPEN), 0);
    }
    // The count goes in as the room in the buffer and comes back as the bytes delivered. The
    // buffer is cut to it, so an empty vector means that nothing was left to read.
    std::vector<uint8_t> Read() {
        std::vector<uint8_t> b(ZAV_READ_SIZE);
        int32_t count = ZAV_READ_SIZE;
        source.Table()->read(source.Table(), handle, b.data(), &count);
        b.resize(size_t(count));
        return b;
    }
    // The start value of -1 shows up if the callback reports success without writing a time. The
    // consumed count is relative to the start of the last delivery, so tests call Read first.
    double Time(int32_t consumed) {
        double t = -1;
        EXPECT_EQ(source.Table()->getTimePosition(source.Table(), handle, consumed, &t), 0);
        return t;
    }
    // The order of these members matters: they are built from top to bottom, and input takes
    // stream while source takes input. Destruction runs the other way, so neither outlives what it
    // was built on.
    MemoryStream stream;
    ElementaryStream input;
    FileSource source;
    void* handle = nullptr;
};

TEST(FileSource, OpenStoresTheHandleAndReadsDeliverFullWindows) {
    std::vector<uint8_t> bytes = Layer3Stream(100); // about 41.8 kB
    Fixture f(bytes);
    EXPECT_EQ(f.handle, &f.source);
    EXPECT_TRUE(f.source.Connected());
    std::vector<uint8_t> first = f.Read();
    std::vector<uint8_t> second = f.Read();
    EXPECT_EQ(first.size(), size_t(ZAV_READ_SIZE));
    EXPECT_EQ(second.size(), bytes.size() - ZAV_READ_SIZE);
    EXPECT_TRUE(f.Read().empty());
    first.insert(first.end(), second.begin(), second.end());
    EXPECT_EQ(first, bytes);
    const AudioSource* t = f.source.Table();
    EXPECT_EQ(t->openClose(t, &f.handle, ZAV_SOURCE_CLOSE), 0);
    EXPECT_FALSE(f.source.Connected());
}

TEST(FileSource, InformationListsTheStream) {
    Fixture f(Layer3Stream(5));
    const AudioSource* t = f.source.Table();
    AudioSourceInfo info{};
    // The zeroed record offers no capacity and no entry array. The call reports this by its code,
    // yet still fills in the stream type.
    EXPECT_EQ(t->information(t, &info), ZAV_STATUS_INFO_INCOMPLETE); // no room for the entry
    EXPECT_EQ(info.streamType, 1);
    EXPECT_EQ(info.entryCount, 0);
    AudioSourceStreamEntry entries[32];
    // entryCount goes in as 32 and comes back as the number of entries written, here 1.
    info.capacity = info.entryCount = 32;
    info.entries = entries;
    EXPECT_EQ(t->information(t, &info), 0);
    ASSERT_EQ(info.entryCount, 1);
    EXPECT_EQ(entries[0].identifier, 0x1C0);
    EXPECT_EQ(entries[0].kind, 2);
    int32_t id = 0;
    // Query writes the selected identifier into id, while request reads the wanted one from it.
    // Asking for the stream already selected succeeds, and one the input does not have is refused.
    EXPECT_EQ(t->query(t, f.handle, ZAV_REQUEST_SELECT_STREAM, &id), 0);
    EXPECT_EQ(id, 0x1C0);
    id = 0x1C0;
    EXPECT_EQ(t->request(t, f.handle, ZAV_REQUEST_SELECT_STREAM, &id), 0);
    id = 0x1C3;
    EXPECT_EQ(t->request(t, f.handle, ZAV_REQUEST_SELECT_STREAM, &id), ZAV_STATUS_NOT_READY);
}

TEST(FileSource, ExactTimeCountsFrames) {
    Fixture f(Layer3Stream(100));
    f.Read();
    // The decoder's cursor after frame k (its end) reports k + 1 frames.
    EXPECT_DOUBLE_EQ(f.Time(0), 0.0);
    // Byte 417 is where frame 1 starts, so just frame 0 starts before it and the time is one
    // frame. Forty bytes on, frame 1 has started as well and counts whole.
    EXPECT_DOUBLE_EQ(f.Time(kL3Length), kFrameSeconds);
    EXPECT_DOUBLE_EQ(f.Time(kL3Length + 40), 2 * kFrameSeconds); // inside frame 1
    f.Read();
    // Consumed bytes count from the start of the last delivery.
    uint64_t delivery = ZAV_READ_SIZE;
    EXPECT_NEAR(f.Time(0), double(f.source.Track().Index().FramesBefore(delivery)) * kFrameSeconds,
                1e-12);
    // A negative count reaches back into the previous delivery, and the time follows it.
    EXPECT_NEAR(f.Time(-100),
                double(f.source.Track().Index().FramesBefore(delivery - 100)) * kFrameSeconds,
                1e-12);
}

TEST(FileSource, SetTimeLandsOnTheFrameAndReadsFromThere) {
    std::vector<uint8_t> bytes = Layer3Stream(100);
    Fixture f(bytes);
    const AudioSource* t = f.source.Table();
    int32_t bitRate = 0;
    EXPECT_EQ(t->request(t, f.handle, ZAV_REQUEST_BIT_RATE, &bitRate), 0);
    double seconds = 37 * kFrameSeconds;
    EXPECT_EQ(t->setTimePosition(t, f.handle, &seconds), 0);
    std::vector<uint8_t> b = f.Read();
    // Every third frame is one byte longer, so frame 37 starts at 37 * 417 + 12 = 15441. The rest
    // of the stream fits one delivery, which is why b is compared up to its end.
    uint64_t start = *f.source.Track().Index().FrameStart(37);
    ASSERT_GT(b.size(), 4u);
    EXPECT_TRUE(std::equal(b.begin(), b.end(), bytes.begin() + long(start)));
    // Frames 0 to 36 start before the landing point, so the time read back equals the time that
    // was set.
    EXPECT_NEAR(f.Time(0), seconds, 1e-12);
    // Beyond the end: accepted, nothing more to read.
    double late = 1000;
    EXPECT_EQ(t->setTimePosition(t, f.handle, &late), 0);
    EXPECT_TRUE(f.Read().empty());
    double bad = NAN;
    EXPECT_EQ(t->setTimePosition(t, f.handle, &bad), ZAV_STATUS_SET_POSITION_REFUSED);
}

TEST(FileSource, RateAndAbsolutePositionsAreOffsets) {
    std::vector<uint8_t> bytes = Layer3Stream(100);
    Fixture f(bytes);
    const AudioSource* t = f.source.Table();
    f.Read();
    double rate = 0;
    EXPECT_EQ(t->getRatePosition(t, f.handle, 1234, &rate), 0);
    // The first delivery starts at offset 0, so the consumed count is itself the position.
    EXPECT_EQ(rate, 1234.0);
    AudioAbsPosition abs{};
    EXPECT_EQ(t->getAbsPosition(t, f.handle, 777, &abs), 0);
    EXPECT_EQ(abs.words[0], 777);
    EXPECT_EQ(abs.words[1], 0);
    EXPECT_EQ(abs.words[2], 0x1C0);
    // A set lands on the next frame start.
    double target = 10 * kL3Length + 5;
    EXPECT_EQ(t->setRatePosition(t, f.handle, &target), 0);
    EXPECT_EQ(f.Read().front(), 0xFF);
    // Byte 2085 is one short of frame 5, which starts at 2086 because frame 2 is padded. The
    // stream identifier in words[2] is still the one getAbsPosition stored.
    abs.words[0] = 5 * kL3Length;
    EXPECT_EQ(t->setAbsPosition(t, f.handle, &abs), 0);
    std::vector<uint8_t> b = f.Read();
    uint64_t start = *f.source.Track().Index().FirstStartAtOrAfter(5 * kL3Length);
    EXPECT_TRUE(std::equal(b.begin(), b.begin() + 100, bytes.begin() + long(start)));
    // The offset is still a valid one, so the refusal comes from the foreign identifier alone.
    abs.words[2] = 0x1C5;
    EXPECT_EQ(t->setAbsPosition(t, f.handle, &abs), ZAV_STATUS_SET_POSITION_REFUSED);
}

TEST(FileSource, EstimatedTimeFromTheBitRate) {
    Fixture f(Layer3Stream(100), SeekMode::kEstimate);
    const AudioSource* t = f.source.Table();
    f.Read();
    // 128 kbit/s: 16000 bytes a second.
    EXPECT_NEAR(f.Time(16000), 1.0, 1e-12);
    // The requested rate replaces the stream's own in the estimate: 16000 * 8 / 64000 gives 2
    // seconds.
    int32_t bitRate = 64000;
    EXPECT_EQ(t->request(t, f.handle, ZAV_REQUEST_BIT_RATE, &bitRate), 0);
    EXPECT_NEAR(f.Time(16000), 2.0, 1e-12);
    double seconds = 1.0;
    EXPECT_EQ(t->setTimePosition(t, f.handle, &seconds), 0);
    std::vector<uint8_t> b = f.Read();
    EXPECT_EQ(b.front(), 0xFF); // on a frame start at or after byte 8000
    EXPECT_GE(f.Time(0), 1.0);
    // One second at 64 kbit/s is byte 8000, and the next frame starts at 8346, which reads back as
    // about 1.043 seconds. The bound allows for one frame of the longest size, 418 bytes.
    EXPECT_LT(f.Time(0), 1.0 + 418.0 * 8 / 64000);
}

TEST(FileSource, SelectsStreamsOfAProgramStream) {
    // Two audio streams of different frames, one packet each per pack.
    std::vector<uint8_t> a = Layer3Stream(30), b;
    for (int i = 0; i < 30; ++i)
        Append(&b, Frame(0xFFFDA004, 626, 0x22)); // Layer II, 192 kbit/s, 44100 Hz
    std::vector<uint8_t> file;
    // The length field counts what follows it: three header bytes and the payload, so 2000 payload
    // bytes give 2003. The payload starts nine bytes into the packet.
    auto packet = [&](int code, const std::vector<uint8_t>& src, size_t from, size_t n) {
        size_t length = 3 + n;
        std::vector<uint8_t> p = {0,    0, 1, uint8_t(code), uint8_t(length >> 8), uint8_t(length),
                                  0x81, 0, 0};
        p.insert(p.end(), src.begin() + long(from), src.begin() + long(from + n));
        Append(&file, p);
    };
    // Stream a has 12520 bytes and b has 18780, so the last packs carry packets of b alone.
    for (size_t at = 0; at < a.size() || at < b.size(); at += 2000) {
        Append(&file, {0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 0x01, 0x89, 0xC3, 0xF8});
        if (at < a.size()) packet(0xC0, a, at, std::min<size_t>(2000, a.size() - at));
        if (at < b.size()) packet(0xC1, b, at, std::min<size_t>(2000, b.size() - at));
    }
    MemoryStream stream(file);
    ProgramStream ps(stream);
    FileSource source(ps, SeekMode::kExact);
    std::string error;
    ASSERT_TRUE(source.OpenTrack(&error)) << error;
    const AudioSource* t = source.Table();
    void* handle = nullptr;
    t->openClose(t, &handle, ZAV_SOURCE_OPEN);
    // The track was opened before this selection, so the layer checked below shows that its first
    // header now comes from the newly selected stream.
    int32_t id = 0x1C1;
    EXPECT_EQ(t->request(t, handle, ZAV_REQUEST_SELECT_STREAM, &id), 0);
    EXPECT_EQ(source.Track().FirstHeader().layer, 2);
    std::vector<uint8_t> got(ZAV_READ_SIZE);
    int32_t count = ZAV_READ_SIZE;
    t->read(t, handle, got.data(), &count);
    ASSERT_EQ(count, int32_t(b.size())); // the whole stream fits one delivery
    EXPECT_TRUE(std::equal(b.begin(), b.end(), got.begin()));
    // The rate position is where those bytes lie in the file.
    double rate = 0;
    // Byte 2500 of b is byte 500 of its second packet. A full pack takes 14 + 2009 + 2009 = 4032
    // bytes, so the position is 4032 + 14 + 2009 + 9 + 500 = 6564.
    t->getRatePosition(t, handle, 2500, &rate);
    EXPECT_EQ(file[size_t(rate)], b[2500]);
    id = 0x1C4;
    EXPECT_EQ(t->request(t, handle, ZAV_REQUEST_SELECT_STREAM, &id), ZAV_STATUS_NOT_READY);
    // The refused request leaves the earlier selection in place.
    EXPECT_EQ(ps.Selected(), 0x1C1);
}

} // namespace
} // namespace zavhost
