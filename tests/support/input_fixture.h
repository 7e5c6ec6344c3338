// SPDX-License-Identifier: BSD-2-Clause
// An InputBuffer fed by a FakeSource, for the tests of the input path.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/decoder/input_buffer.h"
#include "tests/support/fake_source.h"

struct InputFixture {
    FakeSource source;
    InputBuffer* input;

    explicit InputFixture(std::vector<uint8_t> data, std::vector<int32_t> deliveries = {})
        : source(std::move(data)), input(CreateInputBuffer()) {
        source.deliverySizes = std::move(deliveries);
        input->source = source.table();
        input->sourceHandle = source.kHandle;
    }
    ~InputFixture() { ReleaseInputBuffer(input); }
    InputFixture(const InputFixture&) = delete;
    InputFixture& operator=(const InputFixture&) = delete;

    int32_t Offset() const { return InputOffset(input); }
    int32_t WindowBytes() const { return int32_t(input->windowEnd - input->windowStart); }
};

// n bytes of a fixed pseudo-random pattern without 0xFF, so that no sync
// byte appears where a test did not put one.
inline std::vector<uint8_t> PatternBytes(size_t n, uint32_t seed = 1) {
    std::vector<uint8_t> out(n);
    uint32_t x = seed * 2654435761u + 12345u;
    for (size_t i = 0; i < n; i++) {
        x = x * 1664525u + 1013904223u;
        out[i] = uint8_t((x >> 24) % 255u); // 0..254
    }
    return out;
}
