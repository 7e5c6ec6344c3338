// SPDX-License-Identifier: BSD-2-Clause
// Layer II allocation rows and quantisation classes (ISO/IEC 11172-3 Tables
// 3-B.2a to 3-B.2d and 3-B.4; ISO/IEC 13818-3 Table B.1).
#include "audio/decoder/layer2_tables.h"

// A class word: bit 31 grouping, bits 24..30 class index, 16..23 bits per
// codeword, 0..15 quantisation levels.
#define CLASS_WORD(grouped, index, bits, levels)                                                   \
    ((grouped ? 0x80000000u : 0u) | uint32_t(index) << 24 | uint32_t(bits) << 16 | uint32_t(levels))

// clang-format off
const uint32_t QuantClassWords[17] = {
    CLASS_WORD(1, 0, 5, 3),
    CLASS_WORD(1, 1, 7, 5),
    CLASS_WORD(0, 2, 3, 7),
    CLASS_WORD(1, 3, 10, 9),
    CLASS_WORD(0, 4, 4, 15),
    CLASS_WORD(0, 5, 5, 31),
    CLASS_WORD(0, 6, 6, 63),
    CLASS_WORD(0, 7, 7, 127),
    CLASS_WORD(0, 8, 8, 255),
    CLASS_WORD(0, 9, 9, 511),
    CLASS_WORD(0, 10, 10, 1023),
    CLASS_WORD(0, 11, 11, 2047),
    CLASS_WORD(0, 12, 12, 4095),
    CLASS_WORD(0, 13, 13, 8191),
    CLASS_WORD(0, 14, 14, 16383),
    CLASS_WORD(0, 15, 15, 32767),
    CLASS_WORD(0, 16, 16, 65535),
};

// Word 0: nbal; word k: the class of allocation code k.
static const uint32_t kRowA1[16] = {4, QuantClassWords[0], QuantClassWords[2], QuantClassWords[4], QuantClassWords[5], QuantClassWords[6], QuantClassWords[7], QuantClassWords[8], QuantClassWords[9], QuantClassWords[10], QuantClassWords[11], QuantClassWords[12], QuantClassWords[13], QuantClassWords[14], QuantClassWords[15], QuantClassWords[16]};
// Code 15 jumps from class 13 to class 16: a 4-bit field has fifteen codes besides 0, so classes
// 14 and 15 cannot be chosen in these subbands while 16-bit samples can.
static const uint32_t kRowA2[16] = {4, QuantClassWords[0], QuantClassWords[1], QuantClassWords[2], QuantClassWords[3], QuantClassWords[4], QuantClassWords[5], QuantClassWords[6], QuantClassWords[7], QuantClassWords[8], QuantClassWords[9], QuantClassWords[10], QuantClassWords[11], QuantClassWords[12], QuantClassWords[13], QuantClassWords[16]};
// With nbal 3 the decoder reads codes 0 to 7, so the zero words only pad the row. Widening the
// field without filling them would hand ScaleFor a width of 0 and make its shift count negative.
static const uint32_t kRowA3[16] = {3, QuantClassWords[0], QuantClassWords[1], QuantClassWords[2], QuantClassWords[3], QuantClassWords[4], QuantClassWords[5], QuantClassWords[16], 0, 0, 0, 0, 0, 0, 0, 0};
// Code 2 costs 7 bits for three samples and code 3 costs 48, with nothing between.
static const uint32_t kRowA4[16] = {2, QuantClassWords[0], QuantClassWords[1], QuantClassWords[16], 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// Class 2 is left out, so from code 3 on the code equals the class index: code 15 is class 15, 15
// bits per sample.
static const uint32_t kRowC1[16] = {4, QuantClassWords[0], QuantClassWords[1], QuantClassWords[3], QuantClassWords[4], QuantClassWords[5], QuantClassWords[6], QuantClassWords[7], QuantClassWords[8], QuantClassWords[9], QuantClassWords[10], QuantClassWords[11], QuantClassWords[12], QuantClassWords[13], QuantClassWords[14], QuantClassWords[15]};
// The first seven classes of kRowC1 behind a 3-bit field; the finest is 7 bits per sample.
static const uint32_t kRowC2[16] = {3, QuantClassWords[0], QuantClassWords[1], QuantClassWords[3], QuantClassWords[4], QuantClassWords[5], QuantClassWords[6], QuantClassWords[7], 0, 0, 0, 0, 0, 0, 0, 0};
// No class is skipped, so code k is class k - 1 and code 15 stops at 14 bits per sample.
static const uint32_t kRowL1[16] = {4, QuantClassWords[0], QuantClassWords[1], QuantClassWords[2], QuantClassWords[3], QuantClassWords[4], QuantClassWords[5], QuantClassWords[6], QuantClassWords[7], QuantClassWords[8], QuantClassWords[9], QuantClassWords[10], QuantClassWords[11], QuantClassWords[12], QuantClassWords[13], QuantClassWords[14]};
static const uint32_t kRowL2[16] = {3, QuantClassWords[0], QuantClassWords[1], QuantClassWords[3], QuantClassWords[4], QuantClassWords[5], QuantClassWords[6], QuantClassWords[7], 0, 0, 0, 0, 0, 0, 0, 0};
// All three classes are grouped: one codeword of 5, 7 or 10 bits carries three samples.
static const uint32_t kRowL3[16] = {2, QuantClassWords[0], QuantClassWords[1], QuantClassWords[3], 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Rows by subband; sets a and b, like c and d, share one list.
static const uint32_t* const kRowsAB[30] = {kRowA1, kRowA1, kRowA1, kRowA2, kRowA2, kRowA2, kRowA2, kRowA2, kRowA2, kRowA2, kRowA2, kRowA3, kRowA3, kRowA3, kRowA3, kRowA3, kRowA3, kRowA3, kRowA3, kRowA3, kRowA3, kRowA3, kRowA3, kRowA4, kRowA4, kRowA4, kRowA4, kRowA4, kRowA4, kRowA4};
// Set c stops after the first eight rows, set d uses all twelve.
static const uint32_t* const kRowsCD[12] = {kRowC1, kRowC1, kRowC2, kRowC2, kRowC2, kRowC2, kRowC2, kRowC2, kRowC2, kRowC2, kRowC2, kRowC2};
// The field narrows with frequency: 4 bits in subbands 0 to 3, 3 bits in 4 to 10, 2 bits from 11
// up, 75 bits for one channel.
static const uint32_t* const kRowsLsf[30] = {kRowL1, kRowL1, kRowL1, kRowL1, kRowL2, kRowL2, kRowL2, kRowL2, kRowL2, kRowL2, kRowL2, kRowL3, kRowL3, kRowL3, kRowL3, kRowL3, kRowL3, kRowL3, kRowL3, kRowL3, kRowL3, kRowL3, kRowL3, kRowL3, kRowL3, kRowL3, kRowL3, kRowL3, kRowL3, kRowL3};

// The order must match AllocationSetIndex, which indexes this array. For example, 128000 bit/s in
// two channels at 44100 Hz gives 64000 per channel, hence kSetA and 27 subbands; 192000 gives
// 96000, hence kSetB and 30. No sblimit may exceed the length of its row list.
const AllocationTableSet AllocationSets[5] = {
    {27, kRowsAB},  // a
    {30, kRowsAB},  // b
    {8, kRowsCD},   // c
    {12, kRowsCD},  // d
    {30, kRowsLsf}, // lower sampling frequencies
};

// C of each class as printed (eleven decimals), and D - 1.
const double QuantClassC[17] = {1.33333333333, 1.60000000000, 1.14285714286, 1.77777777777, 1.06666666666, 1.03225806452, 1.01587301587, 1.00787401575, 1.00392156863, 1.00195694716, 1.00097751711, 1.00048851979, 1.00024420024, 1.00012208522, 1.00006103888, 1.00003051851, 1.00001525902};
// Added to code x step before the multiplication by C, which centres the codes on zero. Class 2
// has 3 bits and a step of 1/4: codes 0, 3 and 6 give -0.75, 0 and 0.75, and C stretches the ends
// to about -6/7 and 6/7. The entries of the grouped classes 0, 1 and 3 are not read by ScaleFor,
// which uses digit factors there.
const double QuantClassD[17] = {-0.50000000000, -0.50000000000, -0.75000000000, -0.50000000000, -0.87500000000, -0.93750000000, -0.96875000000, -0.98437500000, -0.99218750000, -0.99609375000, -0.99804687500, -0.99902343750, -0.99951171875, -0.99975585937, -0.99987792969, -0.99993896484, -0.99996948242};
// clang-format on
