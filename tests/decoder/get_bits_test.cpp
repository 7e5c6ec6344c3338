// SPDX-License-Identifier: BSD-2-Clause
// GetBits: n bits (0..32) most significant first, the bits above bit n-1 left
// unmasked, reads across words joined in order, and zero bits beyond the
// reader's buffer; the local readers of the decoding loops read and position
// alike.
#include <functional>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include "audio/decoder/bit_reader.h"
#include "tests/support/masked_bits.h"

namespace {

struct ReaderDeleter {
    void operator()(BitReader* r) const { ReleaseBitReader(r); }
};
using ReaderPtr = std::unique_ptr<BitReader, ReaderDeleter>;

ReaderPtr ReaderWith(const std::vector<uint32_t>& words) {
    ReaderPtr r(CreateBitReader());
    for (size_t i = 0; i < words.size(); i++) r->begin[i] = words[i];
    StartPayload(r.get(), int32_t(4 * words.size()));
    return r;
}

// What a read of n bits ending at bit position end returns: the low 32 bits
// of the bits from the start of the word in which the read began up to end.
uint32_t Expected(const std::vector<uint32_t>& words, int64_t start, int n) {
    int64_t w = start / 32;
    int e = int(start % 32) + n; // bits of the two-word window taken
    if (e == 0) return 0;
    auto word = [&](int64_t i) {
        return i < int64_t(words.size()) ? uint64_t(words[size_t(i)]) : 0u;
    };
    uint64_t pair = word(w) << 32 | word(w + 1);
    return uint32_t(pair >> (64 - e));
}

TEST(GetBits, ThirtyTwoBitsAtAWordStartReturnTheWordAndMoveOn) {
    ReaderPtr r = ReaderWith({0xDEADBEEFu, 0x01234567u});
    EXPECT_EQ(GetBits(r.get(), 32), 0xDEADBEEFu);
    EXPECT_EQ(r->cursor, r->begin + 1);
    EXPECT_EQ(r->bitIndex, 31);
    EXPECT_EQ(GetBits(r.get(), 32), 0x01234567u);
    EXPECT_EQ(BitPosition(r.get()), 64);
}

TEST(GetBits, ZeroBitsConsumeNothing) {
    ReaderPtr r = ReaderWith({0xF0F0F0F0u, 0x12345678u});
    EXPECT_EQ(GetBits(r.get(), 0), 0u);
    EXPECT_EQ(BitPosition(r.get()), 0);
    GetBits(r.get(), 12);
    EXPECT_EQ(GetBitsMasked(r.get(), 0), 0u);
    EXPECT_EQ(BitPosition(r.get()), 12);
    EXPECT_EQ(GetBitsMasked(r.get(), 4), 0x0u);
    EXPECT_EQ(GetBitsMasked(r.get(), 4), 0xFu);
}

TEST(GetBits, UpperBitsRepeatWhatWasReadBefore) {
    ReaderPtr r = ReaderWith({0xABCD1234u});
    EXPECT_EQ(GetBits(r.get(), 4), 0xAu);
    EXPECT_EQ(GetBits(r.get(), 4), 0xABu);
    EXPECT_EQ(GetBits(r.get(), 4) & 0xFu, 0xCu);
}

TEST(GetBits, ReadAcrossAWordJoinsTailAndHead) {
    ReaderPtr r = ReaderWith({0x12345678u, 0x9ABCDEF0u});
    GetBits(r.get(), 28);
    EXPECT_EQ(GetBitsMasked(r.get(), 8), 0x89u);
    EXPECT_EQ(r->cursor, r->begin + 1);
    EXPECT_EQ(r->bitIndex, 27);
    // Unmasked, the crossing read carries the rest of the previous word.
    ReaderPtr again = ReaderWith({0x12345678u, 0x9ABCDEF0u});
    GetBits(again.get(), 28);
    EXPECT_EQ(GetBits(again.get(), 8), 0x23456789u);
    // 32 bits from the middle of a word.
    ReaderPtr mid = ReaderWith({0x12345678u, 0x9ABCDEF0u});
    GetBits(mid.get(), 12);
    EXPECT_EQ(GetBits(mid.get(), 32), 0x456789ABu);
}

TEST(GetBits, ReadThatUsesUpAWordMovesToTheNext) {
    ReaderPtr r = ReaderWith({0x80000001u, 0xC0000000u});
    EXPECT_EQ(GetBits(r.get(), 31) & 0x7FFFFFFFu, 0x40000000u);
    EXPECT_EQ(r->cursor, r->begin);
    EXPECT_EQ(r->bitIndex, 0);
    EXPECT_EQ(GetBits(r.get(), 1) & 1u, 1u);
    EXPECT_EQ(r->cursor, r->begin + 1);
    EXPECT_EQ(r->bitIndex, 31);
    EXPECT_EQ(GetBitsMasked(r.get(), 2), 3u);
}

TEST(GetBits, RandomReadsMatchTheBitString) {
    std::mt19937 rng(7);
    std::vector<uint32_t> words(64);
    for (uint32_t& w : words) w = uint32_t(rng());
    ReaderPtr r = ReaderWith(words);
    std::uniform_int_distribution<int> width(0, 32);
    int64_t position = 0;
    while (position + 32 <= 32 * int64_t(words.size())) {
        int n = width(rng);
        uint32_t want = Expected(words, position, n);
        ASSERT_EQ(GetBits(r.get(), n), want) << n << " bits at " << position;
        position += n;
        ASSERT_EQ(BitPosition(r.get()), position);
        ASSERT_GE(r->bitIndex, 0);
        ASSERT_LE(r->bitIndex, 31);
    }
}

TEST(GetBits, ReadsBeyondTheBufferGiveZeroBits) {
    ReaderPtr r(CreateBitReader());
    for (int i = 0; i < kBitReaderWords; i++) r->begin[i] = 0xFFFFFFFFu;
    StartPayload(r.get(), kBitReaderBytes);
    MoveBits(r.get(), 8 * kBitReaderBytes - 8); // the last byte
    EXPECT_EQ(GetBits(r.get(), 16) & 0xFFFFu, 0xFF00u);
    for (int i = 0; i < 100; i++) ASSERT_EQ(GetBitsMasked(r.get(), 32), 0u) << "read " << i;
    EXPECT_EQ(GetBitsMasked(r.get(), 5), 0u);
    EXPECT_EQ(BitPosition(r.get()), 8 * kBitReaderBytes + 8 + 3200 + 5);
}

// The two local readers of the decoding loops: the cache and the cursor.
struct LocalReader {
    const char* name;
    std::function<void(BitReader*)> open;
    std::function<uint32_t(int)> read;
    std::function<void(BitReader*)> close;
};

std::vector<LocalReader> LocalReaders() {
    auto cache = std::make_shared<BitCache>();
    auto cursor = std::make_shared<BitCursor>();
    return {
        {"cache", [cache](BitReader* r) { *cache = OpenBitCache(r); },
         [cache](int n) { return ReadCached(*cache, n); },
         [cache](BitReader* r) { CloseBitCache(r, *cache); }},
        {"cursor", [cursor](BitReader* r) { *cursor = OpenBitCursor(r); },
         [cursor](int n) { return ReadBits(*cursor, n); },
         [cursor](BitReader* r) { CloseBitCursor(r, *cursor); }},
    };
}

// The local readers read the same bits as GetBits and leave the reader where
// GetBits would have left it, from any starting bit.
TEST(LocalReaders, ReadsAndPositionsMatchGetBits) {
    std::mt19937 rng(11);
    std::vector<uint32_t> words(64);
    for (uint32_t& w : words) w = uint32_t(rng());
    std::uniform_int_distribution<int> width(0, 32);
    for (const LocalReader& local : LocalReaders()) {
        for (int start = 0; start < 70; start++) {
            ReaderPtr cached = ReaderWith(words);
            ReaderPtr plain = ReaderWith(words);
            MoveBits(cached.get(), start);
            MoveBits(plain.get(), start);
            local.open(cached.get());
            for (int i = 0; i < 40; i++) {
                int n = width(rng);
                ASSERT_EQ(local.read(n), GetBitsMasked(plain.get(), n))
                    << local.name << " from " << start << " read " << i;
            }
            local.close(cached.get());
            EXPECT_EQ(cached->cursor - cached->begin, plain->cursor - plain->begin) << local.name;
            EXPECT_EQ(cached->bitIndex, plain->bitIndex) << local.name << " from " << start;
        }
    }
}

TEST(LocalReaders, ReadsBeyondTheBufferGiveZeroBits) {
    for (const LocalReader& local : LocalReaders()) {
        ReaderPtr r(CreateBitReader());
        for (int i = 0; i < kBitReaderWords; i++) r->begin[i] = 0xFFFFFFFFu;
        StartPayload(r.get(), kBitReaderBytes);
        MoveBits(r.get(), 8 * kBitReaderBytes - 8);
        local.open(r.get());
        EXPECT_EQ(local.read(16), 0xFF00u) << local.name;
        for (int i = 0; i < 100; i++) ASSERT_EQ(local.read(32), 0u) << local.name << " read " << i;
        local.close(r.get());
        EXPECT_EQ(BitPosition(r.get()), 8 * kBitReaderBytes + 8 + 3200) << local.name;
    }
}

TEST(BitCache, RefillsAfterEveryReadKeepTheBits) {
    // A refill whose word does not fit entirely places some of its bits
    // below the valid ones; the next refill places them again.
    std::mt19937 rng(5);
    std::vector<uint32_t> words(32);
    for (uint32_t& w : words) w = uint32_t(rng());
    ReaderPtr r = ReaderWith(words);
    BitCache c = OpenBitCache(r.get());
    int64_t position = 0;
    for (int i = 0; i < 200; i++) {
        RefillBitCache(c);
        ASSERT_GE(c.count, 32);
        int n = 1 + int(rng() % 21);
        ASSERT_EQ(PeekCached(c, n), Expected(words, position, n) & ((1u << n) - 1)) << i;
        SkipCached(c, n);
        position += n;
        if (position + 64 > 32 * int64_t(words.size())) break;
    }
    CloseBitCache(r.get(), c);
    EXPECT_EQ(BitPosition(r.get()), position);
}

TEST(BitReader, ResetClearsTheBufferAndTheCursor) {
    ReaderPtr r = ReaderWith({1u, 2u, 3u});
    const uint32_t* buffer = r->begin;
    GetBits(r.get(), 40);
    ResetBitReader(r.get());
    EXPECT_EQ(r->cursor, nullptr);
    EXPECT_EQ(r->end, nullptr);
    EXPECT_EQ(r->begin, buffer) << "the reader keeps its buffer";
    EXPECT_EQ(r->bitIndex, 31);
    for (int i = 0; i < kBitReaderWords; i++) ASSERT_EQ(r->begin[i], 0u);
}

} // namespace
