// SPDX-License-Identifier: BSD-2-Clause
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tools/zavdecode/wav_writer.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace zavdecode {
namespace {

// Checks WAV headers and written PCM byte by byte at literal offsets. The header tests call the
// builders directly, while the writer tests send samples through Start, Write and Finish into a
// temporary file or a pipe and read the raw bytes back. Fields are put together from single bytes,
// so the results do not depend on the byte order of the machine. The samples start at byte 44
// after a plain 16-bit header, at 68 after an extensible one and at 80 after a 16-bit one with
// room for RF64.
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint32_t Le16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

TEST(WavHeader, Fields) {
    auto h = WavHeader(2, 44100, 1000);
    EXPECT_EQ(std::string(h.begin(), h.begin() + 4), "RIFF");
    // The RIFF size leaves out its own 8-byte chunk head: 44 + 1000 - 8 = 1036.
    EXPECT_EQ(Le32(&h[4]), 1036u);
    EXPECT_EQ(std::string(h.begin() + 8, h.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le32(&h[16]), 16u);
    EXPECT_EQ(Le16(&h[20]), 1u);
    EXPECT_EQ(Le16(&h[22]), 2u);
    EXPECT_EQ(Le32(&h[24]), 44100u);
    EXPECT_EQ(Le32(&h[28]), 44100u * 4);
    EXPECT_EQ(Le16(&h[32]), 4u);
    EXPECT_EQ(Le16(&h[34]), 16u);
    EXPECT_EQ(std::string(h.begin() + 36, h.begin() + 40), "data");
    EXPECT_EQ(Le32(&h[40]), 1000u);
    auto mono = WavHeader(1, 22050, 10);
    // Mono halves the frame: 22050 frames of 2 bytes make 44100 bytes a second.
    EXPECT_EQ(Le32(&mono[28]), 44100u);
    EXPECT_EQ(Le16(&mono[32]), 2u);
}

TEST(WavHeader, ExtensibleForMoreThan16Bits) {
    // subFormat is 1 for integer samples and 3 for float. The mask names the speakers: 3 is front
    // left and right, 4 the front centre that mono uses.
    const struct {
        SampleFormat format;
        int channels;
        uint32_t bits, subFormat, mask;
    } cases[] = {{SampleFormat::kS24, 2, 24, 1, 3},
                 {SampleFormat::kS32, 1, 32, 1, 4},
                 {SampleFormat::kF32, 2, 32, 3, 3}};
    const uint8_t tail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                              0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    for (const auto& c : cases) {
        auto h = WavHeader(c.channels, 96000, 600, c.format);
        ASSERT_EQ(h.size(), 68u);
        EXPECT_EQ(WavHeaderBytes(c.format, false), 68u);
        EXPECT_EQ(Le32(&h[4]), 60u + 600);
        // A format chunk of 40 bytes runs from offset 20 to 60, which moves the data chunk from 36
        // to 60.
        EXPECT_EQ(Le32(&h[16]), 40u);
        // The format tag only says "extensible"; the real sample format is the code at offset 44.
        EXPECT_EQ(Le16(&h[20]), 0xFFFEu);
        EXPECT_EQ(Le16(&h[22]), uint32_t(c.channels));
        EXPECT_EQ(Le32(&h[28]), 96000u * c.channels * c.bits / 8);
        EXPECT_EQ(Le16(&h[32]), uint32_t(c.channels) * c.bits / 8);
        EXPECT_EQ(Le16(&h[34]), c.bits);
        EXPECT_EQ(Le16(&h[36]), 22u);
        EXPECT_EQ(Le16(&h[38]), c.bits);
        EXPECT_EQ(Le32(&h[40]), c.mask);
        EXPECT_EQ(Le32(&h[44]), c.subFormat);
        // These 12 bytes complete the subformat identifier and are the same for integer and float;
        // only the four bytes before them differ.
        EXPECT_EQ(0, std::memcmp(&h[48], tail, sizeof tail));
        EXPECT_EQ(std::string(h.begin() + 60, h.begin() + 64), "data");
        EXPECT_EQ(Le32(&h[64]), 600u);
        // With the reserve for RF64, the frame count follows the format.
        auto r = ReservedWavHeader(c.channels, 96000, 6000, 1000, c.format);
        // 68 bytes plus the ds64 chunk, an 8-byte head and a body of 28.
        ASSERT_EQ(r.size(), 104u);
        EXPECT_EQ(std::string(r.begin(), r.begin() + 4), "RF64");
        // 6000 bytes are 1000 frames of 24-bit stereo, 1500 of 32-bit mono or 750 of float stereo.
        EXPECT_EQ(Le32(&r[36]), 6000u / (uint32_t(c.channels) * c.bits / 8));
        EXPECT_EQ(Le16(&r[48 + 8]), 0xFFFEu);
        EXPECT_EQ(std::string(r.begin() + 96, r.begin() + 100), "data");
    }
    EXPECT_EQ(WavHeader(2, 44100, 10).size(), kWavHeaderSize);
}

TEST(WavHeader, UnknownAndOversizedLengths) {
    auto open = WavHeader(2, 48000, std::nullopt);
    EXPECT_EQ(Le32(&open[4]), 0xFFFFFFFFu);
    EXPECT_EQ(Le32(&open[40]), 0xFFFFFFFFu);
    auto big = WavHeader(2, 48000, uint64_t(5) << 30);
    // 5 GiB does not fit in 32 bits. Plain truncation would leave 0x40000000, a believable but
    // false size, so the field must hold all ones.
    EXPECT_EQ(Le32(&big[40]), 0xFFFFFFFFu);
}

// The rewind also lets a stream that was just written be read, which C requires a repositioning or
// flush for. The caller still owns and closes f.
std::vector<uint8_t> Slurp(std::FILE* f) {
    std::vector<uint8_t> b;
    std::rewind(f);
    uint8_t chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        b.insert(b.end(), chunk, chunk + n);
    return b;
}

TEST(PcmWriter, PatchesTheHeaderOfAFile) {
    std::FILE* f = std::tmpfile();
    ASSERT_TRUE(f);
    {
        auto w = PcmWriter::FromStream(f, true, false);
        // The announced 100 bytes are wrong on purpose: only 12 follow, so the sizes checked below
        // can be right only if Finish rewrites them.
        ASSERT_TRUE(w->Start(2, 32000, 100));
        const int16_t s[] = {1, -2, 0x1234, -32768};
        ASSERT_TRUE(w->Write(s, 4));
        ASSERT_TRUE(w->Write(s, 2));
        ASSERT_TRUE(w->Finish());
        EXPECT_TRUE(w->SizesPatched());
        EXPECT_EQ(w->DataBytes(), 12u);
    }
    std::vector<uint8_t> b = Slurp(f);
    std::fclose(f);
    ASSERT_EQ(b.size(), 44u + 12);
    EXPECT_EQ(Le32(&b[4]), 48u);
    EXPECT_EQ(Le32(&b[40]), 12u);
    // Little-endian pairs: -2 is FE FF and -32768 is 00 80. The last four bytes come from the
    // second Write, which must continue where the first one stopped.
    const uint8_t samples[] = {1, 0, 0xFE, 0xFF, 0x34, 0x12, 0x00, 0x80, 1, 0, 0xFE, 0xFF};
    EXPECT_EQ(0, std::memcmp(&b[44], samples, sizeof samples));
}

TEST(PcmWriter, WidensToItsFormatAndCutsWholeFrames) {
    std::FILE* f = std::tmpfile();
    ASSERT_TRUE(f);
    {
        auto w = PcmWriter::FromStream(f, true, false);
        ASSERT_TRUE(w->Start(2, 48000, 100, SampleFormat::kS24));
        const int16_t s[] = {1, -2};
        ASSERT_TRUE(w->Write(s, 2));
        // Doubles are on the 16-bit scale, not in the range -1 to 1. In 24 bits each value is
        // multiplied by 256: 0.5 becomes 128 (80 00 00) and -1.25 becomes -320 (C0 FE FF), so the
        // fraction survives.
        const double r[] = {0.5, -1.25};
        ASSERT_TRUE(w->Write(r, 2));
        ASSERT_TRUE(w->Finish());
        EXPECT_EQ(w->DataBytes(), 12u);
    }
    std::vector<uint8_t> b = Slurp(f);
    std::fclose(f);
    ASSERT_EQ(b.size(), 68u + 12);
    EXPECT_EQ(Le32(&b[64]), 12u);
    const uint8_t samples[] = {0, 1, 0, 0, 0xFE, 0xFF, 0x80, 0, 0, 0xC0, 0xFE, 0xFF};
    EXPECT_EQ(0, std::memcmp(&b[68], samples, sizeof samples));
}

TEST(PcmWriter, RawHasNoHeader) {
    std::FILE* f = std::tmpfile();
    ASSERT_TRUE(f);
    auto w = PcmWriter::FromStream(f, false, false);
    ASSERT_TRUE(w->Start(1, 8000));
    const int16_t s[] = {-1, 2};
    ASSERT_TRUE(w->Write(s, 2));
    ASSERT_TRUE(w->Finish());
    std::vector<uint8_t> b = Slurp(f);
    std::fclose(f);
    // The samples alone, with nothing before or after them.
    EXPECT_EQ(b, (std::vector<uint8_t>{0xFF, 0xFF, 2, 0}));
}

// Writes frames of stereo into a file whose RIFF sizes are limited to
// limit, and returns the file.
std::vector<uint8_t> WriteLimited(uint64_t limit, size_t frames,
                                  std::optional<uint64_t> expected = std::nullopt,
                                  bool* rf64 = nullptr) {
    std::FILE* f = std::tmpfile();
    // EXPECT rather than ASSERT throughout, since a fatal assertion returns without a value and so
    // compiles only in a void function.
    EXPECT_TRUE(f);
    auto w = PcmWriter::FromStream(f, true, false);
    // The limit is set before Start because the header layout depends on it, and the samples
    // follow the header directly.
    w->SetSizeLimit(limit);
    EXPECT_TRUE(w->Start(2, 48000, expected));
    std::vector<int16_t> s(frames * 2);
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(i);
    EXPECT_TRUE(w->Write(s.data(), s.size()));
    EXPECT_TRUE(w->Finish());
    EXPECT_TRUE(w->SizesPatched());
    if (rf64) *rf64 = w->IsRf64();
    std::vector<uint8_t> b = Slurp(f);
    std::fclose(f);
    return b;
}

// The low word comes first. The high word is widened before the shift, as shifting a 32-bit value
// by 32 is undefined.
uint64_t Le64(const uint8_t* p) {
    return uint64_t(Le32(p)) | uint64_t(Le32(p + 4)) << 32;
}

TEST(PcmWriter, ReservesRoomForRf64WhenTheSizeMayPassTheLimit) {
    // A known small size: the canonical 44-byte header.
    EXPECT_EQ(WriteLimited(1000, 10, 40).size(), 44u + 40);
    // Unknown, or possibly beyond half the limit: RIFF with a JUNK chunk
    // that ds64 can replace, still an ordinary WAV file below the limit.
    for (std::optional<uint64_t> expected :
         {std::optional<uint64_t>(), std::optional<uint64_t>(600)}) {
        // Starts as true, so that the check for false shows that the writer's answer arrived.
        bool rf64 = true;
        std::vector<uint8_t> b = WriteLimited(1000, 10, expected, &rf64);
        ASSERT_EQ(b.size(), kWavHeaderSizeWithReserve + 40);
        EXPECT_FALSE(rf64);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        EXPECT_EQ(Le32(&b[4]), b.size() - 8);
        EXPECT_EQ(std::string(b.begin() + 12, b.begin() + 16), "JUNK");
        // The chunk head at 12 and these 28 bytes end at 48, exactly the space a ds64 chunk takes,
        // so the format chunk need not move.
        EXPECT_EQ(Le32(&b[16]), 28u);
        EXPECT_EQ(std::string(b.begin() + 48, b.begin() + 52), "fmt ");
        EXPECT_EQ(std::string(b.begin() + 72, b.begin() + 76), "data");
        EXPECT_EQ(Le32(&b[76]), 40u);
    }
}

TEST(PcmWriter, SwitchesToRf64PastTheLimit) {
    // 2000 bytes of data in a file whose 32-bit fields hold at most 1000.
    bool rf64 = false;
    std::vector<uint8_t> b = WriteLimited(1000, 500, std::nullopt, &rf64);
    ASSERT_EQ(b.size(), kWavHeaderSizeWithReserve + 2000);
    EXPECT_TRUE(rf64);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RF64");
    // All ones here and in the data size send a reader to the 64-bit values in ds64.
    EXPECT_EQ(Le32(&b[4]), 0xFFFFFFFFu);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEds64");
    EXPECT_EQ(Le32(&b[16]), 28u);
    EXPECT_EQ(Le64(&b[20]), b.size() - 8); // RIFF size
    EXPECT_EQ(Le64(&b[28]), 2000u);        // data size
    // 2000 bytes at 4 bytes per stereo frame.
    EXPECT_EQ(Le64(&b[36]), 500u);         // sample frames
    EXPECT_EQ(std::string(b.begin() + 48, b.begin() + 52), "fmt ");
    EXPECT_EQ(Le16(&b[48 + 10]), 2u); // fmt: channels
    EXPECT_EQ(std::string(b.begin() + 72, b.begin() + 76), "data");
    EXPECT_EQ(Le32(&b[76]), 0xFFFFFFFFu); // data size: in ds64
    EXPECT_EQ(Le16(&b[80]), 0u);          // the first sample
    EXPECT_EQ(Le16(&b[82]), 1u);
}

#ifndef _WIN32
// A pipe cannot seek back to the header, so Finish succeeds but leaves the sizes at all ones.
TEST(PcmWriter, PipeKeepsTheOpenSizes) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::FILE* writeEnd = fdopen(fds[1], "wb");
    auto w = PcmWriter::FromStream(writeEnd, true, true);
    ASSERT_TRUE(w->Start(2, 44100));
    const int16_t s[] = {7, 7};
    ASSERT_TRUE(w->Write(s, 2));
    ASSERT_TRUE(w->Finish());
    EXPECT_FALSE(w->SizesPatched());
    uint8_t b[64];
    // Nothing reads while the writer runs, which works because 44 + 4 bytes fit in the pipe's
    // buffer. Finish must have flushed them, or this read would find too little or block.
    ssize_t n = read(fds[0], b, sizeof b);
    close(fds[0]);
    ASSERT_EQ(n, 48);
    EXPECT_EQ(Le32(&b[4]), 0xFFFFFFFFu);
    EXPECT_EQ(Le32(&b[40]), 0xFFFFFFFFu);
}

TEST(PcmWriter, ReportsAWriteFailure) {
    std::FILE* full = std::fopen("/dev/full", "wb");
    if (!full) GTEST_SKIP() << "no /dev/full";
    auto w = PcmWriter::FromStream(full, true, true);
    // 2 MiB of samples, far more than stdio buffers, so the device sees a write before Finish.
    std::vector<int16_t> s(1 << 20, 5);
    // The error may surface at any of the three steps, depending on buffering, so only the
    // combined result is checked.
    bool ok = w->Start(2, 44100) && w->Write(s.data(), s.size()) && w->Finish();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(w->Failed());
    EXPECT_NE(w->ErrorText().find("space"), std::string::npos) << w->ErrorText();
}
#endif

} // namespace
} // namespace zavdecode
