// SPDX-License-Identifier: BSD-2-Clause
// FNV-1a over interleaved 16-bit samples, so that the untimed first decode
// can show that every processor level of one library build gives the same PCM.
#pragma once

#include <cstddef>
#include <cstdint>

struct PcmHash {
    uint64_t value = 14695981039346656037ull;
    void Add(const int16_t* samples, size_t count) {
        for (size_t i = 0; i < count; i++) {
            const uint16_t s = uint16_t(samples[i]);
            value = (value ^ (s & 0xFF)) * 1099511628211ull;
            value = (value ^ (s >> 8)) * 1099511628211ull;
        }
    }
};
