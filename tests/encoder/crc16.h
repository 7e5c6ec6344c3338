// SPDX-License-Identifier: BSD-2-Clause
// The error check word of MPEG audio frames: CRC-16 with the generator
// x^16 + x^15 + x^2 + 1, register preset to all ones, bits fed most
// significant first.
#pragma once

#include <cstdint>

class Crc16 {
  public:
    void Bit(int bit);
    void Bits(uint32_t value, int count); // the low `count` bits, MSB first
    uint16_t value() const { return register_; }

  private:
    uint16_t register_ = 0xFFFF;
};
