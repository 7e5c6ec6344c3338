// SPDX-License-Identifier: BSD-2-Clause
// Bit reader over one frame's payload (or one Layer III granule set's main data),
// held as big-endian 32-bit words in an 8192-byte buffer.
#pragma once

#include <cstdint>

struct InputBuffer;

enum { kBitReaderBytes = 8192, kBitReaderWords = kBitReaderBytes / 4 };

struct BitReader {
    int32_t bitIndex;   // next bit within the current word, 31 (MSB) down to 0
    uint8_t* buffer;    // kBitReaderBytes, heap
    int32_t bufferSize; // kBitReaderBytes
    uint32_t* begin;    // buffer start
    uint32_t* end;      // one past the last word loaded
    uint32_t* cursor;   // current word; null until the first load
};

BitReader* CreateBitReader();
void ReleaseBitReader(BitReader* reader);
void ResetBitReader(BitReader* reader);

// A word of the buffer, or 0 for any position outside it: reads past the
// payload return what the buffer holds, reads past the buffer return zero bits.
inline uint32_t BitReaderWord(const BitReader* r, const uint32_t* p) {
    return (p >= r->begin && p < r->begin + kBitReaderWords) ? *p : 0u;
}

// The next n bits (0..32), the first in bit n-1. The bits above bit n-1 are not
// cleared: callers mask where they need exactly n bits.
inline uint32_t GetBits(BitReader* r, int n) {
    r->bitIndex -= n;
    uint32_t word = BitReaderWord(r, r->cursor);
    if (r->bitIndex >= 0) {
        int shift = r->bitIndex + 1;
        return shift >= 32 ? 0u : word >> shift;
    }
    r->cursor++;
    r->bitIndex += 32;
    int k = 31 - r->bitIndex; // bits taken from the new word
    uint32_t next = BitReaderWord(r, r->cursor);
    return (word << k) | (k == 0 ? 0u : next >> (32 - k));
}

inline uint32_t GetBitsMasked(BitReader* r, int n) {
    uint32_t v = GetBits(r, n);
    return n >= 32 ? v : v & ((1u << n) - 1u);
}

inline int32_t BitPosition(const BitReader* r) {
    return int32_t(32 * (r->cursor - r->begin) + 31 - r->bitIndex);
}

// The next n bits (0..32), masked, without moving.
inline uint32_t PeekBits(const BitReader* r, int n) {
    if (n == 0) return 0;
    uint64_t pair = (uint64_t(BitReaderWord(r, r->cursor)) << 32) | BitReaderWord(r, r->cursor + 1);
    int used = 31 - r->bitIndex; // bits of the current word already read
    return uint32_t((pair << used) >> (64 - n));
}

// Moves the reader by any signed number of bits, keeping the bit index in 0..31.
inline void MoveBits(BitReader* r, int32_t bits) {
    int64_t position = int64_t(BitPosition(r)) + bits;
    const int64_t limit = int64_t(kBitReaderWords) * 32;
    if (position < 0) position = 0;
    if (position > limit) position = limit;
    r->cursor = r->begin + position / 32;
    r->bitIndex = 31 - int32_t(position % 32);
}

// Loads n bytes from the input buffer's cursor as the new payload; refills at
// most once.
void LoadFramePayload(BitReader* reader, InputBuffer* input, int32_t n);

// Points the reader at the start of its buffer for a payload of n bytes.
void StartPayload(BitReader* reader, int32_t n);
// Byte-swaps the first ceil(n / 4) words so that stream byte 0 is the MSB of word 0.
void FinishPayload(BitReader* reader, int32_t n);
