// SPDX-License-Identifier: BSD-2-Clause
// Bit reader over one frame's payload (or one Layer III granule set's main data),
// held as big-endian 32-bit words in an 8192-byte buffer.
#pragma once

#include <cstdint>

struct InputBuffer;

enum { kBitReaderBytes = 8192, kBitReaderWords = kBitReaderBytes / 4 };

struct BitReader {
    int32_t bitIndex; // next bit within the current word, 31 (MSB) down to 0
    uint32_t* begin;  // the buffer, kBitReaderBytes from the heap
    uint32_t* end;    // one past the last word loaded
    uint32_t* cursor; // current word; null until the first load
};

BitReader* CreateBitReader();
void ReleaseBitReader(BitReader* reader);
void ResetBitReader(BitReader* reader);

// The buffer as bytes, where payloads are copied in stream order before
// FinishPayload turns them into words.
inline uint8_t* BitReaderBytes(BitReader* r) {
    return reinterpret_cast<uint8_t*>(r->begin);
}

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

inline int32_t BitPosition(const BitReader* r) {
    return int32_t(32 * (r->cursor - r->begin) + 31 - r->bitIndex);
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

// The reader's position held in locals for a run of reads: a 64-bit cache
// whose top `count` bits are the next bits of the stream, refilled by whole
// words from the buffer (zero words outside it, like BitReaderWord). Open it
// from a reader, read through it, and close it back into the reader before the
// reader itself is used again. The refill is the one place where words enter
// the cache, so that is where a read beyond the payload shows.
//
// Below the valid bits the cache holds either zeros or the stream bits that
// follow them, never anything else: a refill can then place the next word
// behind the valid bits whether or not all of it fits, and placing the same
// bits again later changes nothing. That keeps the refill free of branches
// and of masks.
struct BitCache {
    uint64_t bits;         // the next bits, most significant first
    int32_t count;         // valid bits in `bits`, 0..63
    int32_t next;          // index of the word the next refill loads
    const uint32_t* words; // the reader's buffer
};

inline uint32_t BitCacheWord(const BitCache& c, int32_t index) {
    return uint32_t(index) < uint32_t(kBitReaderWords) ? c.words[index] : 0u;
}

// Holds the rest of the current word: 1..32 bits.
inline BitCache OpenBitCache(const BitReader* r) {
    BitCache c;
    c.words = r->begin;
    const int32_t word = int32_t(r->cursor - r->begin);
    const int used = 31 - r->bitIndex; // bits of the current word already read
    c.bits = uint64_t(BitCacheWord(c, word)) << 32 << used;
    c.count = 32 - used;
    c.next = word + 1;
    return c;
}

// Stores the position back: the cursor on the word of the next bit, the bit
// index within 0..31, as GetBits leaves them.
inline void CloseBitCache(BitReader* r, const BitCache& c) {
    const int32_t position = 32 * c.next - c.count;
    r->cursor = r->begin + position / 32;
    r->bitIndex = 31 - position % 32;
}

// Tops the cache up to at least 32 valid bits: below 32 it takes the next
// word whole, from 32 on it leaves the count as it is (the word's first bits
// may land below the valid ones, which the next refill repeats). The count
// stays within 0..63, which is what the shift needs.
inline void RefillBitCache(BitCache& c) {
    c.bits |= uint64_t(BitCacheWord(c, c.next)) << 32 >> c.count;
    c.next += (c.count >> 5) ^ 1;
    c.count |= 32;
}

// The next n bits (1..32) without moving; the cache must hold them.
inline uint32_t PeekCached(const BitCache& c, int n) {
    return uint32_t(c.bits >> (64 - n));
}
// Drops n bits (0..count).
inline void SkipCached(BitCache& c, int n) {
    c.bits <<= n;
    c.count -= n;
}
// The next n bits (0..32), masked, refilling when the cache holds fewer.
inline uint32_t ReadCached(BitCache& c, int n) {
    if (c.count < n) RefillBitCache(c);
    const uint32_t v = uint32_t(c.bits >> (63 - n) >> 1);
    SkipCached(c, n);
    return v;
}

// The reader's position as one bit count, for runs of fields of known width:
// each read takes the two buffer words around the position, so the only
// state carried from one read to the next is the position itself (the cache
// above carries its count and its bits, which suits table lookups, where the
// next width is only known from the entry just read).
struct BitCursor {
    const uint32_t* words; // the reader's buffer
    uint32_t position;     // bits from the buffer start
};

inline BitCursor OpenBitCursor(const BitReader* r) {
    return BitCursor{r->begin, uint32_t(BitPosition(r))};
}

// Stores the position back, as GetBits leaves it.
inline void CloseBitCursor(BitReader* r, const BitCursor& c) {
    r->cursor = r->begin + c.position / 32;
    r->bitIndex = 31 - int32_t(c.position % 32);
}

// The 33 to 64 bits from the position on, most significant first; zero bits
// beyond the buffer.
inline uint64_t BitWindow(const BitCursor& c) {
    const uint32_t word = c.position / 32;
    uint64_t pair;
    if (word < uint32_t(kBitReaderWords - 1))
        pair = uint64_t(c.words[word]) << 32 | c.words[word + 1];
    else
        pair = word == uint32_t(kBitReaderWords - 1) ? uint64_t(c.words[word]) << 32 : 0u;
    return pair << (c.position % 32);
}

// The next n bits (0..32), masked.
inline uint32_t ReadBits(BitCursor& c, int n) {
    const uint32_t v = uint32_t(BitWindow(c) >> (63 - n) >> 1);
    c.position += uint32_t(n);
    return v;
}

// Loads n bytes from the input buffer's cursor as the new payload; refills at
// most once, and may so end the input: the caller checks `exhausted`.
void LoadFramePayload(BitReader* reader, InputBuffer* input, int32_t n);

// Points the reader at the start of its buffer for a payload of n bytes.
void StartPayload(BitReader* reader, int32_t n);
// Byte-swaps the first ceil(n / 4) words so that stream byte 0 is the MSB of word 0.
void FinishPayload(BitReader* reader, int32_t n);
