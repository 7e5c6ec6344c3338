// SPDX-License-Identifier: BSD-2-Clause
// Bits into bytes, most significant first, with the ability to patch bits
// already written (the error check word is known only after the allocation).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class BitPacker {
  public:
    void Put(uint32_t value, int bits); // the low `bits` bits of value
    void PutAt(size_t bitOffset, uint32_t value, int bits);
    int BitAt(size_t bitOffset) const { return bytes_[bitOffset / 8] >> (7 - bitOffset % 8) & 1; }
    size_t BitCount() const { return bitCount_; }
    // Zero bits up to the given total; the frame's unused tail.
    void PadTo(size_t bits);
    const std::vector<uint8_t>& bytes() const { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
    size_t bitCount_ = 0;
};
