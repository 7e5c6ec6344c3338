// SPDX-License-Identifier: BSD-2-Clause
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/tools/memory_stream.h"
#include "tools/host/xing_header.h"

namespace zavhost {
namespace {

// Builds Layer III frames that carry Xing, Info or VBRI tags and checks what the parser reads from
// them. XingFrame lays out the optional fields, single tests then patch bytes at offsets that
// follow from the chosen flags, and ParseInfoFrame gets the bytes together with a parsed header
// that must describe the same kind of frame. The tag fields are big-endian, unlike those of a WAV
// file. The seek table is also tested alone, and a real encoder's output is checked when the
// fixture exists.
void Put32(std::vector<uint8_t>* f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*f)[at + i] = uint8_t(v >> (24 - 8 * i));
}

// An information frame as lame writes it: Xing/Info after the side
// information (32 bytes for MPEG-1 stereo), flags, frames, bytes, table of
// contents, quality, then the LAME tag.
std::vector<uint8_t> XingFrame(const char* id, uint32_t flags, uint32_t frames, uint32_t bytes,
                               const uint8_t* toc, const char* encoder, int delay, int padding) {
    std::vector<uint8_t> f = Frame(kL3Header, kL3Length, 0);
    size_t p = 4 + 32;
    std::memcpy(&f[p], id, 4);
    Put32(&f, p + 4, flags);
    p += 8;
    // A field whose flag is clear takes no space, so everything after it moves up. From the tag's
    // start at 36, the LAME tag lies at 156 with all four flags and at 48 with the frame count
    // alone.
    if (flags & 1) Put32(&f, p, frames), p += 4;
    if (flags & 2) Put32(&f, p, bytes), p += 4;
    if (flags & 4) std::memcpy(&f[p], toc, 100), p += 100;
    // No test checks the quality value; it matters here because it moves the LAME tag by 4 bytes.
    if (flags & 8) Put32(&f, p, 57), p += 4;
    if (encoder) {
        std::memcpy(&f[p], encoder, std::strlen(encoder));
        // Delay and padding are 12 bits each, packed into three bytes: 576 (0x240) and 1596
        // (0x63C) give 24 06 3C.
        f[p + 21] = uint8_t(delay >> 4);
        f[p + 22] = uint8_t((delay & 15) << 4 | padding >> 8);
        f[p + 23] = uint8_t(padding);
    }
    return f;
}

MpegHeader Header() {
    MpegHeader h;
    EXPECT_TRUE(ParseMpegHeader(kL3Header, &h));
    return h;
}

TEST(InfoFrame, XingWithLameTag) {
    uint8_t toc[100];
    // The jump of 2 after the middle keeps the table rising and within a byte: the last entry is
    // 253 + 2 = 255.
    for (int i = 0; i < 100; ++i) toc[i] = uint8_t(i * 256 / 100 + (i > 50 ? 2 : 0));
    std::vector<uint8_t> f = XingFrame("Xing", 15, 431, 123456, toc, "LAME3.100", 576, 1596);
    std::optional<InfoFrame> info = ParseInfoFrame(f.data(), f.size(), Header());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, InfoFrame::kXing);
    EXPECT_EQ(*info->frames, 431u);
    EXPECT_EQ(*info->bytes, 123456u);
    EXPECT_FALSE(info->toc.Empty());
    EXPECT_TRUE(info->hasEncoderTag);
    EXPECT_EQ(info->encoder, "LAME3.100");
    EXPECT_EQ(info->encoderDelay, 576);
    EXPECT_EQ(info->encoderPadding, 1596);
}

TEST(InfoFrame, InfoWithoutOptionalFields) {
    // 4095 is the largest delay that 12 bits hold. Next to a padding of 0 it would show bits
    // leaking from one value into the other.
    std::vector<uint8_t> f = XingFrame("Info", 1, 99, 0, nullptr, "LAME3.99r", 4095, 0);
    std::optional<InfoFrame> info = ParseInfoFrame(f.data(), f.size(), Header());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, InfoFrame::kInfo);
    EXPECT_EQ(*info->frames, 99u);
    // The flag for the byte count is clear, so the field is absent, which must not be reported as
    // a count of 0.
    EXPECT_FALSE(info->bytes);
    EXPECT_TRUE(info->toc.Empty());
    EXPECT_EQ(info->encoder, "LAME3.99r");
    EXPECT_EQ(info->encoderDelay, 4095);
    EXPECT_EQ(info->encoderPadding, 0);
}

TEST(InfoFrame, LameTagReplayGain) {
    // Peak (2^23 is full scale) at bytes 11..14 of the tag, then the track
    // and album gain fields: name, originator, sign, tenths of a dB.
    struct Case {
        uint32_t peak;
        uint16_t track, album;
        std::optional<double> peakValue, trackGain, albumGain;
    };
    // Each gain field has 3 bits of name, 3 of originator, a sign and 9 bits of value. 0x2E73 ends
    // in 0x73 = 115 with the sign set, hence -11.5, and the peak 0x600000 / 2^23 is 0.75. An
    // all-zero field means no gain, while 0x2C00 is a real gain of 0.0.
    const Case cases[] = {
        {0x00600000, 0x2E73, 0x4C0A, 0.75, -11.5, 1.0}, // 1, 3, -, 115 | 2, 3, +, 10
        {0, 0, 0, std::nullopt, std::nullopt, std::nullopt},
        {0x00800000, 0x2C00, 0x2C05, 1.0, 0.0, std::nullopt}, // the album field named "track"
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> f = XingFrame("Info", 1, 99, 0, nullptr, "LAME3.100", 576, 0);
        // Header, side information, identifier with flags, and the frame count. This holds only
        // for flags of 1, as passed above.
        const size_t tag = 4 + 32 + 8 + 4;
        Put32(&f, tag + 11, c.peak);
        f[tag + 15] = uint8_t(c.track >> 8), f[tag + 16] = uint8_t(c.track);
        f[tag + 17] = uint8_t(c.album >> 8), f[tag + 18] = uint8_t(c.album);
        std::optional<InfoFrame> info = ParseInfoFrame(f.data(), f.size(), Header());
        ASSERT_TRUE(info);
        EXPECT_EQ(info->peak, c.peakValue) << c.peak;
        EXPECT_EQ(info->trackGain, c.trackGain) << c.track;
        EXPECT_EQ(info->albumGain, c.albumGain) << c.album;
        // The patches end at byte 18 of the tag, so the delay at byte 21 must come through
        // unchanged.
        EXPECT_EQ(info->encoderDelay, 576);
    }
}

TEST(InfoFrame, NoEncoderTagWithoutItsName) {
    // The delay and padding bytes are filled in, but without a known encoder name they must not be
    // taken for a tag.
    std::vector<uint8_t> f = XingFrame("Xing", 3, 10, 4000, nullptr, "XYZ", 576, 500);
    std::optional<InfoFrame> info = ParseInfoFrame(f.data(), f.size(), Header());
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->hasEncoderTag);
}

TEST(InfoFrame, Vbri) {
    std::vector<uint8_t> f = Frame(kL3Header, kL3Length, 0);
    const uint8_t vbri[] = {'V', 'B', 'R', 'I', 0, 1, 0x04, 0x81, 0, 50, 0, 0, 0x10, 0x00, 0, 0, 0,
                            200, 0, 4, 0, 1, 0, 2, 0, 50,
                            // four entries of two bytes: byte sizes of 50 frames each
                            0x08, 0x00, 0x04, 0x00, 0x02, 0x00, 0x02, 0x00};
    // A VBRI tag sits 32 bytes after the 4-byte header, whatever the size of the side information.
    std::memcpy(&f[36], vbri, sizeof vbri);
    std::optional<InfoFrame> info = ParseInfoFrame(f.data(), f.size(), Header());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, InfoFrame::kVbri);
    EXPECT_EQ(*info->frames, 200u);
    EXPECT_EQ(*info->bytes, 4096u);
    ASSERT_FALSE(info->toc.Empty());
    // The first quarter of the frames holds half of the bytes.
    EXPECT_NEAR(info->toc.ByteFractionAt(0.25), 0.5, 1e-9);
    // The way back: the first two entries hold 2048 + 1024 of the 4096 bytes, three quarters, and
    // cover 100 of the 200 frames.
    EXPECT_NEAR(info->toc.TimeFractionAt(0.75), 0.5, 1e-9);
}

TEST(InfoFrame, FrameWithAnErrorCheckWord) {
    // The check word puts the side information 2 bytes later; LAME still
    // writes its tag where an unprotected frame has it.
    const uint32_t protectedHeader = kL3Header & ~0x00010000u;
    MpegHeader h;
    ASSERT_TRUE(ParseMpegHeader(protectedHeader, &h));
    ASSERT_TRUE(h.errorCheck);
    for (size_t shift : {0, 2}) {
        std::vector<uint8_t> f = XingFrame("Info", 1, 114, 0, nullptr, "LAME3.100", 576, 1500);
        // Moves the tag behind the 4-byte header by 0 or 2 bytes. The resize then cuts the frame
        // back to its length, and the second header byte is replaced because the frame was built
        // with the unprotected header.
        f.insert(f.begin() + 4, shift, 0);
        f.resize(size_t(kL3Length));
        f[1] = uint8_t(protectedHeader >> 16);
        std::optional<InfoFrame> info = ParseInfoFrame(f.data(), f.size(), h);
        ASSERT_TRUE(info) << "tag " << shift << " bytes after the unprotected place";
        EXPECT_EQ(*info->frames, 114u);
        EXPECT_EQ(info->encoderDelay, 576);
        EXPECT_EQ(info->encoderPadding, 1500);
        // The short probe must already reach the tag in its later place.
        EXPECT_TRUE(HasInfoFrameTag(f.data(), kInfoTagProbeBytes, h));
    }
}

TEST(InfoFrame, PlainAudioFrameHasNone) {
    std::vector<uint8_t> f = Frame(kL3Header, kL3Length);
    EXPECT_FALSE(ParseInfoFrame(f.data(), f.size(), Header()));
    EXPECT_FALSE(HasInfoFrameTag(f.data(), f.size(), Header()));
    MpegHeader layer2;
    ASSERT_TRUE(ParseMpegHeader(0xFFFDA004, &layer2));
    // The tag itself is well formed, so only the Layer II header can cause the refusal.
    std::vector<uint8_t> x = XingFrame("Xing", 1, 5, 0, nullptr, nullptr, 0, 0);
    EXPECT_FALSE(ParseInfoFrame(x.data(), x.size(), layer2)); // only Layer III carries one
}

TEST(SeekTable, BothDirectionsAgree) {
    std::vector<std::pair<double, double>> points;
    // Bytes grow as the square of time. The loop stops at 0.99, so the end point is added by hand.
    for (int i = 0; i < 100; ++i) points.push_back({i / 100.0, (i * i) / 10000.0});
    points.push_back({1.0, 1.0});
    SeekTable t(points);
    // The step falls between the points and so tests the interpolation: 0.0173 lies 73% of the way
    // from 0.0001 to 0.0004, which gives 0.000319.
    for (double x = 0; x <= 1.0; x += 0.0173) {
        double b = t.ByteFractionAt(x);
        EXPECT_NEAR(t.TimeFractionAt(b), x, 1e-9) << x;
        EXPECT_LE(b, t.ByteFractionAt(x + 0.01) + 1e-12);
    }
    // Positions outside 0 to 1 are held at the ends.
    EXPECT_EQ(t.ByteFractionAt(-1), 0.0);
    EXPECT_EQ(t.ByteFractionAt(2), 1.0);
}

TEST(InfoFrame, LameOutputIfAvailable) {
    std::string path = std::string(ZAV_FIXTURE_DIR) + "/tools/vbr.mp3";
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        // A missing fixture normally skips the test; ZAV_REQUIRE_FIXTURES=1 turns that into a
        // failure, so that a run meant to have the fixtures cannot pass without them.
        const char* required = std::getenv("ZAV_REQUIRE_FIXTURES");
        if (required && std::string(required) == "1") FAIL() << path << " not found";
        GTEST_SKIP() << path << " not found: run tests/fixtures/tools.sh";
    }
    std::vector<uint8_t> bytes(4096);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    MpegHeader h;
    // The header is taken from the very first bytes, so the fixture must not begin with an ID3
    // tag.
    ASSERT_TRUE(ParseMpegHeader(BigEndian32(bytes.data()), &h));
    std::optional<InfoFrame> info = ParseInfoFrame(bytes.data(), bytes.size(), h);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, InfoFrame::kXing);
    EXPECT_TRUE(info->frames && info->bytes);
    EXPECT_FALSE(info->toc.Empty());
    EXPECT_TRUE(info->hasEncoderTag);
    EXPECT_EQ(info->encoder.substr(0, 4), "LAME");
    // lame puts at least 576 samples in front of the signal.
    EXPECT_GE(info->encoderDelay, 576);
}

} // namespace
} // namespace zavhost
