// SPDX-License-Identifier: BSD-2-Clause
// LoadFramePayload: n bytes from the input cursor into the bit reader as
// big-endian words, refilling at most once.
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "audio/decoder/bit_reader.h"
#include "tests/support/input_fixture.h"
#include "tests/support/masked_bits.h"

namespace {

struct ReaderDeleter {
    void operator()(BitReader* r) const { ReleaseBitReader(r); }
};
using ReaderPtr = std::unique_ptr<BitReader, ReaderDeleter>;

// The payload as the reader holds it, byte by byte, most significant first.
std::vector<uint8_t> PayloadBytes(BitReader* r, size_t n) {
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; i++) out[i] = uint8_t(r->begin[i / 4] >> (24 - 8 * (i % 4)));
    return out;
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& v, size_t from, size_t n) {
    return std::vector<uint8_t>(v.begin() + long(from), v.begin() + long(from + n));
}

TEST(LoadFramePayload, PayloadEndingAtTheWindowEndNeedsNoRefill) {
    std::vector<uint8_t> data = PatternBytes(1000);
    InputFixture f(data, {1000});
    ReaderPtr reader(CreateBitReader());
    RefillInput(f.input);
    f.input->cursor = f.input->windowStart + 1000 - 417;

    LoadFramePayload(reader.get(), f.input, 417);
    EXPECT_EQ(f.source.calls.read, 1) << "the source was asked for more";
    EXPECT_EQ(f.input->cursor, f.input->windowEnd);
    EXPECT_EQ(PayloadBytes(reader.get(), 417), Slice(data, 1000 - 417, 417));
    EXPECT_EQ(reader->cursor, reader->begin);
    EXPECT_EQ(reader->end, reader->begin + 105); // ceil(417 / 4)
    EXPECT_EQ(reader->bitIndex, 31);
}

TEST(LoadFramePayload, PayloadAcrossARefillJoinsBothDeliveries) {
    std::vector<uint8_t> data = PatternBytes(3000);
    InputFixture f(data, {1000});
    ReaderPtr reader(CreateBitReader());
    RefillInput(f.input);
    f.input->cursor = f.input->windowStart + 900;

    LoadFramePayload(reader.get(), f.input, 300);
    EXPECT_EQ(f.source.calls.read, 2);
    EXPECT_EQ(f.Offset(), 200);
    EXPECT_EQ(PayloadBytes(reader.get(), 300), Slice(data, 900, 300));
    // The first payload bit is the most significant bit of the first byte.
    EXPECT_EQ(GetBits(reader.get(), 8) & 0xFFu, data[900]);
}

TEST(LoadFramePayload, ShortDeliveryLeavesOlderBytesAndTheCursorPastTheEnd) {
    std::vector<uint8_t> data = PatternBytes(1030);
    InputFixture f(data, {1000, 30});
    ReaderPtr reader(CreateBitReader());
    RefillInput(f.input);
    f.input->cursor = f.input->windowStart + 960;

    // 40 bytes from this window, then 60 from the next, which only has 30:
    // the other 30 are what the store still holds there, bytes 30..59 of the
    // first delivery.
    LoadFramePayload(reader.get(), f.input, 100);
    EXPECT_EQ(f.source.calls.read, 2);
    std::vector<uint8_t> want = Slice(data, 960, 40);
    std::vector<uint8_t> delivered = Slice(data, 1000, 30);
    std::vector<uint8_t> older = Slice(data, 30, 30);
    want.insert(want.end(), delivered.begin(), delivered.end());
    want.insert(want.end(), older.begin(), older.end());
    EXPECT_EQ(PayloadBytes(reader.get(), 100), want);
    EXPECT_EQ(f.Offset(), 60);
    EXPECT_EQ(f.WindowBytes(), 30);
    EXPECT_GT(f.input->cursor, f.input->windowEnd);
}

TEST(LoadFramePayload, PayloadFromTheHistoryArea) {
    // A header that began in front of the window: the cursor sits in the
    // history area, and the copy runs on into the window without a refill.
    std::vector<uint8_t> data = PatternBytes(2000);
    InputFixture f(data, {1000});
    ReaderPtr reader(CreateBitReader());
    RefillInput(f.input);
    RefillInput(f.input);
    f.input->cursor = f.input->windowStart - 3;

    LoadFramePayload(reader.get(), f.input, 50);
    EXPECT_EQ(f.source.calls.read, 2);
    EXPECT_EQ(PayloadBytes(reader.get(), 50), Slice(data, 997, 50));
    EXPECT_EQ(f.Offset(), 47);
}

TEST(LoadFramePayload, EachLoadStartsAgainAtTheBufferStart) {
    std::vector<uint8_t> data = PatternBytes(200);
    InputFixture f(data);
    ReaderPtr reader(CreateBitReader());
    RefillInput(f.input);
    LoadFramePayload(reader.get(), f.input, 64);
    GetBits(reader.get(), 32);
    GetBits(reader.get(), 7);
    LoadFramePayload(reader.get(), f.input, 6);
    EXPECT_EQ(BitPosition(reader.get()), 0);
    EXPECT_EQ(reader->end, reader->begin + 2);
    EXPECT_EQ(GetBitsMasked(reader.get(), 32), uint32_t(data[64]) << 24 | uint32_t(data[65]) << 16 |
                                                   uint32_t(data[66]) << 8 | data[67]);
    EXPECT_EQ(GetBitsMasked(reader.get(), 16), uint32_t(data[68]) << 8 | data[69]);
}

} // namespace
