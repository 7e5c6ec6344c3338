// SPDX-License-Identifier: BSD-2-Clause
// GetBits with the bits above the n read cleared, as the tests compare
// fields. (The decoder masks where it needs to, or reads through its
// caches, which mask.)
#pragma once

#include <cstdint>

#include "audio/decoder/bit_reader.h"

inline uint32_t GetBitsMasked(BitReader* r, int n) {
    uint32_t v = GetBits(r, n);
    return n >= 32 ? v : v & ((1u << n) - 1u);
}
