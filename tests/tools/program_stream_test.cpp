// SPDX-License-Identifier: BSD-2-Clause
#include <gtest/gtest.h>

#include "tests/tools/memory_stream.h"
#include "tools/host/program_stream.h"

namespace zavhost {
namespace {

// Builds small MPEG-1 and MPEG-2 program streams in memory and checks that ProgramStream finds
// their streams and returns the exact payload bytes. Mux joins the output of Pack and Packet into
// one file and, alongside, collects the payload of each stream as the expected result. The tests
// wrap that file in a MemoryStream, select a stream by identifier and compare what is read with
// the collected bytes. The last test checks ParseSystemUnit on single units.
std::vector<uint8_t> Pack(bool mpeg2, int stuffing = 0) {
    if (!mpeg2) return {0, 0, 1, 0xBA, 0x21, 0, 1, 0, 1, 0x80, 0x1B, 0x83};
    // The low three bits of the last fixed byte give the number of 0xFF bytes that follow, so
    // stuffing must be 0 to 7. The MPEG-1 form above has no such field and ignores the argument.
    std::vector<uint8_t> p = {0, 0, 1, 0xBA, 0x44, 0,    4,
                              0, 4, 1, 0x01, 0x89, 0xC3, uint8_t(0xF8 | stuffing)};
    p.resize(p.size() + size_t(stuffing), 0xFF);
    return p;
}

// The two forms differ in how a reader finds the payload. MPEG-2 states the size of its optional
// fields (5 for one time stamp), while MPEG-1 has to be walked byte by byte through stuffing,
// buffer size and stamps, or the single 0x0F that stands for no stamps.
std::vector<uint8_t> Packet(int code, const std::vector<uint8_t>& payload, bool mpeg2,
                            bool stamps) {
    std::vector<uint8_t> header;
    if (mpeg2) {
        header = {0x81, uint8_t(stamps ? 0x80 : 0), uint8_t(stamps ? 5 : 0)};
        if (stamps) header.insert(header.end(), {0x21, 0, 1, 0, 1});
    } else {
        header = {0xFF, 0xFF, 0x40, 0x20}; // stuffing, buffer size
        if (stamps)
            header.insert(header.end(), {0x31, 0, 1, 0, 1, 0x11, 0, 1, 0, 1}); // PTS and DTS
        else
            header.push_back(0x0F);
    }
    // Counts everything after the six leading bytes and has to fit 16 bits. An MPEG-2 video packet
    // with a stamp has 3 + 5 + 700 = 708 = 0x02C4, written high byte first.
    size_t length = header.size() + payload.size();
    std::vector<uint8_t> p;
    p.reserve(6 + length);
    for (uint8_t b :
         {uint8_t(0), uint8_t(0), uint8_t(1), uint8_t(code), uint8_t(length >> 8), uint8_t(length)})
        p.push_back(b);
    Append(&p, header);
    Append(&p, payload);
    return p;
}

std::vector<uint8_t> Payload(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    // The seed makes packets differ, so bytes served from the wrong packet show up. Seed 40 gives
    // 40, 47, 54 and so on, modulo 256.
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 7);
    return v;
}

// The whole file, and the bare payloads of codes 0xC0, 0xC1 and 0xBD in file order.
struct Muxed {
    std::vector<uint8_t> file;
    std::vector<uint8_t> audio0, audio1, priv;
};

// Packs with a video packet, padding, two audio streams and private stream 1.
Muxed Mux(bool mpeg2) {
    Muxed m;
    std::vector<uint8_t> systemHeader = {0, 0, 1, 0xBB, 0, 6, 0x80, 0, 1, 0x04, 0xE1, 0xFF};
    for (int i = 0; i < 12; ++i) {
        // Stuffing of 0, 1 or 2 bytes varies the length of the MPEG-2 packs, so a fixed pack size
        // would lose its place.
        Append(&m.file, Pack(mpeg2, i % 3));
        if (i == 0) Append(&m.file, systemHeader);
        Append(&m.file, Packet(0xE0, Payload(700, uint8_t(i)), mpeg2, true));
        std::vector<uint8_t> a = Payload(300 + size_t(i) * 13, uint8_t(40 + i));
        std::vector<uint8_t> b = Payload(250 + size_t(i) * 5, uint8_t(90 + i));
        Append(&m.file, Packet(0xC0, a, mpeg2, i % 2 == 0));
        Append(&m.audio0, a);
        // Packs 3, 7 and 11 carry no 0xC1 packet, so the second stream has gaps and ends earlier
        // than the first.
        if (i % 4 != 3) {
            Append(&m.file, Packet(0xC1, b, mpeg2, i % 2 == 1));
            Append(&m.audio1, b);
        }
        std::vector<uint8_t> c = Payload(64, uint8_t(i));
        Append(&m.file, Packet(0xBD, c, mpeg2, false));
        Append(&m.priv, c);
        Append(&m.file, Packet(0xBE, std::vector<uint8_t>(100, 0xFF), mpeg2, false));
    }
    m.file.insert(m.file.end(), {0, 0, 1, 0xB9});
    return m;
}

// Makes a single read of up to 1 MiB, so ReadAt itself has to join the packets. The returned count
// trims the buffer.
std::vector<uint8_t> ReadAll(ByteStream& s) {
    std::vector<uint8_t> out(1 << 20);
    out.resize(s.ReadAt(0, out.data(), out.size()));
    return out;
}

TEST(ProgramStream, DetectsPacks) {
    Muxed one = Mux(false), two = Mux(true);
    MemoryStream a(one.file), b(two.file);
    EXPECT_TRUE(ProgramStream::Detect(a));
    EXPECT_TRUE(ProgramStream::Detect(b));
    // Zero bytes ahead of the first pack must not prevent detection.
    std::vector<uint8_t> padded(100, 0);
    Append(&padded, two.file);
    MemoryStream c(padded);
    EXPECT_TRUE(ProgramStream::Detect(c));
    MemoryStream audio(Layer3Stream(3));
    EXPECT_FALSE(ProgramStream::Detect(audio));
}

TEST(ProgramStream, ListsAndServesEachStream) {
    for (bool mpeg2 : {false, true}) {
        Muxed m = Mux(mpeg2);
        MemoryStream file(m.file);
        ProgramStream ps(file);
        EXPECT_STREQ(ps.Description(), mpeg2 ? "MPEG-2 program stream" : "MPEG-1 system stream");
        std::vector<StreamEntry> streams = ps.Streams();
        // The video and padding packets are not listed. An identifier is 0x100 plus the packet
        // code, and the audio streams come before the private one although its number is lower.
        ASSERT_EQ(streams.size(), 3u);
        EXPECT_EQ(streams[0].identifier, 0x1C0);
        EXPECT_EQ(streams[0].kind, kStreamKindMpegAudio);
        EXPECT_EQ(streams[1].identifier, 0x1C1);
        EXPECT_EQ(streams[2].identifier, 0x1BD);
        EXPECT_EQ(streams[2].kind, kStreamKindOther);
        EXPECT_EQ(ps.Selected(), 0x1C0);
        EXPECT_EQ(ReadAll(ps.Payload()), m.audio0) << mpeg2;
        ASSERT_TRUE(ps.Select(0x1C1));
        EXPECT_EQ(ReadAll(ps.Payload()), m.audio1) << mpeg2;
        ASSERT_TRUE(ps.Select(0x1BD));
        EXPECT_EQ(ReadAll(ps.Payload()), m.priv) << mpeg2;
        // A failed selection leaves the current one in place.
        EXPECT_FALSE(ps.Select(0x1C2));
        EXPECT_EQ(ps.Selected(), 0x1BD);
        EXPECT_EQ(*ps.Payload().Size(), m.priv.size());
    }
}

TEST(ProgramStream, ReadsAcrossPacketsAndMapsOffsets) {
    Muxed m = Mux(true);
    MemoryStream file(m.file);
    ProgramStream ps(file);
    ASSERT_TRUE(ps.Select(0x1C1));
    // The first 0xC1 packet holds 250 bytes, so 249 and 250 are the two sides of a packet
    // boundary. The stream has 2475 bytes, so the read at 2400 returns only 75.
    for (uint64_t offset : {0u, 1u, 249u, 250u, 1000u, 2400u}) {
        uint8_t b[600];
        size_t got = ps.Payload().ReadAt(offset, b, sizeof b);
        size_t want = std::min<size_t>(sizeof b, m.audio1.size() - size_t(offset));
        ASSERT_EQ(got, want);
        EXPECT_EQ(std::vector<uint8_t>(b, b + got),
                  std::vector<uint8_t>(m.audio1.begin() + long(offset),
                                       m.audio1.begin() + long(offset + got)));
        uint64_t fileOffset = ps.ToFileOffset(offset);
        EXPECT_EQ(m.file[fileOffset], m.audio1[offset]);
        EXPECT_EQ(ps.FromFileOffset(fileOffset), offset);
    }
    // A file offset inside another stream's packet maps to the next payload byte.
    EXPECT_EQ(ps.FromFileOffset(0), 0u);
    // Halfway through the file may fall in any packet; mapping there and back must never land
    // earlier.
    EXPECT_EQ(ps.ToFileOffset(ps.FromFileOffset(m.file.size() / 2)) >= m.file.size() / 2, true);
}

TEST(ProgramStream, ResynchronisesAfterGarbageAndCutEnd) {
    Muxed m = Mux(false);
    // Byte 2000 lies inside the second video packet. The nine inserted bytes make that packet seem
    // to end nine bytes early, so the reader has to search through the rest of its payload for the
    // next start code.
    std::vector<uint8_t> file(m.file.begin(), m.file.begin() + 2000);
    std::vector<uint8_t> garbage = {0x12, 0x00, 0x00, 0x34, 0x00, 0x00, 0x01, 0x05, 0x77};
    Append(&file, garbage);
    // The 300 bytes dropped are the end code (4), the padding packet (111), the private packet
    // (75) and the last 110 payload bytes of the final 0xC0 packet.
    file.insert(file.end(), m.file.begin() + 2000, m.file.end() - 300); // ends inside a packet
    MemoryStream s(file);
    ProgramStream ps(s);
    std::vector<uint8_t> got = ReadAll(ps.Payload());
    // Bytes up to the cut packet's end that exist; nothing invented.
    EXPECT_LE(got.size(), m.audio0.size());
    EXPECT_GT(got.size(), m.audio0.size() / 2);
    // Counts the leading bytes that match, so lost or inserted data early in the stream fails the
    // check below.
    size_t same = 0;
    while (same < got.size() && got[same] == m.audio0[same]) ++same;
    EXPECT_GT(same, m.audio0.size() / 2);
}

TEST(ProgramStream, PipeLikeInputIsScannedAsNeeded) {
    Muxed m = Mux(true);
    MemoryStream s(m.file, true);
    ProgramStream ps(s);
    EXPECT_EQ(ReadAll(ps.Payload()), m.audio0);
    // Asked only after everything has been read, when the end of the input has been reached.
    EXPECT_TRUE(ps.Payload().Size());
}

TEST(SystemUnit, ParsesHeaders) {
    SystemUnit u;
    std::vector<uint8_t> pack = Pack(true, 3);
    ASSERT_TRUE(ParseSystemUnit(pack.data(), pack.size(), &u));
    EXPECT_EQ(u.code, 0xBA);
    // 14 fixed bytes and 3 of stuffing.
    EXPECT_EQ(u.length, 17u);
    std::vector<uint8_t> p = Packet(0xC3, Payload(10, 1), false, true);
    ASSERT_TRUE(ParseSystemUnit(p.data(), p.size(), &u));
    EXPECT_EQ(u.code, 0xC3);
    EXPECT_EQ(u.length, p.size());
    // The start is counted from the beginning of the unit: 6 + 4 + 10 = 20 of 30 bytes.
    EXPECT_EQ(u.payloadStart, p.size() - 10);
    EXPECT_EQ(u.payloadLength, 10u);
    p = Packet(0xC0, Payload(10, 1), true, true);
    ASSERT_TRUE(ParseSystemUnit(p.data(), p.size(), &u));
    EXPECT_EQ(u.payloadStart, 6u + 3 + 5);
    // The third byte is 2 instead of 1, so there is no start code even though a pack code follows.
    const uint8_t notUnit[] = {0, 0, 2, 0xBA, 0, 0};
    EXPECT_FALSE(ParseSystemUnit(notUnit, sizeof notUnit, &u));
}

} // namespace
} // namespace zavhost
