// SPDX-License-Identifier: BSD-2-Clause
#include "tests/encoder/bit_packer.h"

// Appends bits most significant first; a zero byte is added whenever bitCount_ reaches a multiple
// of 8, so only one bits need setting.
void BitPacker::Put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; i--) {
        if (bitCount_ % 8 == 0) bytes_.push_back(0);
        if (value >> i & 1) bytes_.back() |= uint8_t(0x80 >> (bitCount_ % 8));
        bitCount_++;
    }
}

// Overwrites without growing bytes_, so the range must already be written.
void BitPacker::PutAt(size_t bitOffset, uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; i--, bitOffset++) {
        uint8_t mask = uint8_t(0x80 >> (bitOffset % 8));
        if (value >> i & 1)
            bytes_[bitOffset / 8] |= mask;
        else
            bytes_[bitOffset / 8] &= uint8_t(~mask);
    }
}

void BitPacker::PadTo(size_t bits) {
    while (bitCount_ < bits) Put(0, 1);
}
