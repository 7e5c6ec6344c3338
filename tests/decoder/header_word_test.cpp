// SPDX-License-Identifier: BSD-2-Clause
// ReadHeaderWord: the next FF followed by a byte of at least E0 and two more
// bytes, also when those four bytes straddle a refill.
#include <cstring>
#include <ostream>

#include <gtest/gtest.h>

#include "tests/support/input_fixture.h"

namespace {

struct WordCase {
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t word;
    int32_t offsetAfter; // cursor after the word
};
void PrintTo(const WordCase& c, std::ostream* os) {
    *os << c.name;
}

class HeaderWordTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(HeaderWordTest, FindsTheCandidate) {
    const WordCase& c = GetParam();
    InputFixture f(c.bytes);
    EXPECT_EQ(ReadHeaderWord(f.input), c.word);
    EXPECT_EQ(f.Offset(), c.offsetAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, HeaderWordTest,
    ::testing::Values(
        WordCase{"AtStart", {0xFF, 0xFB, 0x90, 0x64}, 0xFFFB9064u, 4},
        WordCase{"AfterGarbage", {0x00, 0x12, 0xFF, 0xFB, 0x90, 0x64}, 0xFFFB9064u, 6},
        // FF 12: the search goes on after the 12.
        WordCase{"LowSecondByte", {0xFF, 0x12, 0xFF, 0xFB, 0x90, 0x64}, 0xFFFB9064u, 6},
        WordCase{"SecondByteDF", {0xFF, 0xDF, 0xFF, 0xE0, 0x01, 0x02}, 0xFFE00102u, 6},
        // FF FF is a candidate itself: the FF that follows is its second byte.
        WordCase{"DoubleFF", {0xFF, 0xFF, 0xFB, 0x90, 0x64}, 0xFFFFFB90u, 4},
        // The byte after a refused second byte is not looked at again as a sync byte.
        WordCase{"SyncInsideRefusedPair", {0xFF, 0x7F, 0xFF, 0xF3, 0x44, 0x55}, 0xFFF34455u, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// A window that ends with the first `split` bytes of a header; the next
// delivery starts with the rest.
class HeaderStraddleTest : public ::testing::TestWithParam<int> {};

TEST_P(HeaderStraddleTest, HeaderStraddlingARefillIsContiguousInFrontOfTheWindow) {
    const int split = GetParam();
    const uint8_t header[4] = {0xFF, 0xFB, 0x90, 0x64};
    std::vector<uint8_t> data = PatternBytes(4000);
    const size_t first = 3000;
    std::memcpy(&data[first - size_t(split)], header, 4);
    InputFixture f(data, {int32_t(first), 32768});
    ASSERT_EQ(RefillInput(f.input), int32_t(first));
    f.input->cursor = f.input->windowStart + first - size_t(split) - 10;

    EXPECT_EQ(ReadHeaderWord(f.input), 0xFFFB9064u);
    EXPECT_EQ(f.source.calls.read, 2);
    const int32_t headerOffset = f.Offset() - 4;
    EXPECT_EQ(headerOffset, -split);
    EXPECT_EQ(std::memcmp(f.input->windowStart + headerOffset, header, 4), 0);
}

INSTANTIATE_TEST_SUITE_P(SplitAfter, HeaderStraddleTest, ::testing::Values(1, 2, 3));

TEST(ReadHeaderWord, RefillsUntilASyncArrives) {
    std::vector<uint8_t> data = PatternBytes(1000);
    data.insert(data.end(), {0xFF, 0xFD, 0x12, 0x34});
    InputFixture f(data, {100});
    EXPECT_EQ(ReadHeaderWord(f.input), 0xFFFD1234u);
    EXPECT_EQ(f.source.calls.read, 11);
    EXPECT_EQ(f.Offset(), 4);
}

} // namespace
