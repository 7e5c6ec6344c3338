// SPDX-License-Identifier: BSD-2-Clause
// Layer III Huffman code books: the compact descriptions kept as constant data
// and the two-level lookup tables built from them once per process.
#pragma once

#include <cstdint>

// Linbits per table_select.
extern const uint8_t HuffmanLinbits[32];
// Pair code books per table_select: header dimension * 256 + m (m the longest
// codeword), then dimension^2 entries codeword * m + (length - 1), row x,
// column y. Null for 4 and 14.
extern const uint16_t* const PairCodeDescriptions[32];
// Count1 code books A and B: m, then quadruples k = 8v + 4w + 2x + y.
extern const uint8_t Count1Descriptions[2][17];

// Built lookup tables. Pair table: [0] first-level width N1, [1] unused, then
// 2^N1 entries; sub-tables follow, each its width, an unused entry and its
// entries. Quad table: [0] width N, [1] unused, then 2^N entries.
//
// Pair value entry: x in bits 15..10 and y in bits 9..4 (signed 6-bit, or 31
// for an escape), bit count consumed in bits 3..0. Pointer entry: bits 3..0
// zero, bits 15..4 k; the sub-table begins at 2^N1 + 2 + 2k. Quad value entry:
// v in bits 15..10 (sign-extended), w 9..8, x 7..6, y 5..4 (signed 2-bit), bit
// count in bits 3..0.
enum : uint16_t { kHuffmanInvalid = 0x8001 };
enum { kHuffmanEscape = 31, kHuffmanAreaEntries = 65536 };

extern const uint16_t* const (&HuffmanPairTables)[32];
extern const uint16_t* const (&HuffmanQuadTables)[2];

// Entries used in the shared area, for the checks of the built set.
struct HuffmanTableUsage {
    int32_t pairEntries;
    int32_t quadEntries[2];
};
HuffmanTableUsage GetHuffmanTableUsage();

// The field of a value entry, as a signed number.
inline int PairX(uint16_t e) {
    return int16_t(e) >> 10;
}
inline int PairY(uint16_t e) {
    return int(int16_t(e << 6)) >> 10;
}
inline int EntryBits(uint16_t e) {
    return e & 15;
}
