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

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint32_t Le16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

TEST(WavHeader, Fields) {
    auto h = WavHeader(2, 44100, 1000);
    EXPECT_EQ(std::string(h.begin(), h.begin() + 4), "RIFF");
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
    EXPECT_EQ(Le32(&mono[28]), 44100u);
    EXPECT_EQ(Le16(&mono[32]), 2u);
}

TEST(WavHeader, UnknownAndOversizedLengths) {
    auto open = WavHeader(2, 48000, std::nullopt);
    EXPECT_EQ(Le32(&open[4]), 0xFFFFFFFFu);
    EXPECT_EQ(Le32(&open[40]), 0xFFFFFFFFu);
    auto big = WavHeader(2, 48000, uint64_t(5) << 30);
    EXPECT_EQ(Le32(&big[40]), 0xFFFFFFFFu);
}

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
        ASSERT_TRUE(w->Start(2, 32000));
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
    const uint8_t samples[] = {1, 0, 0xFE, 0xFF, 0x34, 0x12, 0x00, 0x80, 1, 0, 0xFE, 0xFF};
    EXPECT_EQ(0, std::memcmp(&b[44], samples, sizeof samples));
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
    EXPECT_EQ(b, (std::vector<uint8_t>{0xFF, 0xFF, 2, 0}));
}

#ifndef _WIN32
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
    std::vector<int16_t> s(1 << 20, 5);
    bool ok = w->Start(2, 44100) && w->Write(s.data(), s.size()) && w->Finish();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(w->Failed());
    EXPECT_NE(w->ErrorText().find("space"), std::string::npos) << w->ErrorText();
}
#endif

} // namespace
} // namespace zavdecode
