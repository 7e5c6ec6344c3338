// SPDX-License-Identifier: BSD-2-Clause
#include "tests/encoder/crc16.h"

// Shifts one message bit through the register; the result depends on the order of all earlier
// calls.
void Crc16::Bit(int bit) {
    int feedback = (register_ >> 15 ^ bit) & 1;
    register_ = uint16_t(register_ << 1);
    if (feedback) register_ ^= 0x8005;
}

void Crc16::Bits(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; i--) Bit(int(value >> i & 1));
}
