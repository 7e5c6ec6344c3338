// SPDX-License-Identifier: BSD-2-Clause
// Layer II allocation tables and quantisation classes.
#pragma once

#include <cstdint>

// Class word fields.
inline bool ClassGrouped(uint32_t word) {
    return (word >> 31) != 0;
}
inline int ClassIndex(uint32_t word) {
    return int(word >> 24 & 0x7F);
}
inline int ClassBits(uint32_t word) {
    return int(word >> 16 & 0xFF);
}
inline int ClassLevels(uint32_t word) {
    return int(word & 0xFFFF);
}

struct AllocationTableSet {
    int sblimit;
    const uint32_t* const* rows; // per subband: nbal, then the class word of each code
};

enum AllocationSetIndex { kSetA, kSetB, kSetC, kSetD, kSetLsf };

extern const uint32_t QuantClassWords[17];
extern const AllocationTableSet AllocationSets[5];
extern const double QuantClassC[17];
extern const double QuantClassD[17]; // D - 1

// The table set for a frame: by ID, bit rate per channel and sample rate.
AllocationSetIndex SelectAllocationSet(int id, int32_t bitRate, int channels, int32_t sampleRate);
