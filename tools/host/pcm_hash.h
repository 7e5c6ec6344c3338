// SPDX-License-Identifier: BSD-2-Clause
// FNV-1a, 64 bits, over decoded PCM: the fingerprints that the tests record
// for every stream and that the benchmark compares between the processor
// levels of one library build. Samples and the words of a block's shape go
// in as their little-endian bytes, so that every platform gives the same
// value.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zavhost {

class PcmHash {
  public:
    uint64_t Value() const { return value_; }

    void AddBytes(const uint8_t* bytes, size_t count) {
        for (size_t i = 0; i < count; i++) AddByte(bytes[i]);
    }
    // Interleaved samples, as they come.
    void AddSamples(const int16_t* samples, size_t count) {
        for (size_t i = 0; i < count; i++) AddWord(uint16_t(samples[i]), 2);
    }
    // One decoded block: its channel count and its number of samples (all
    // channels), 32 bits each, then the samples; so that two decodes with
    // the same samples in other blocks or channel counts differ.
    void AddBlock(int32_t channels, const int16_t* samples, size_t count) {
        AddWord(uint32_t(channels), 4);
        AddWord(uint32_t(count), 4);
        AddSamples(samples, count);
    }

  private:
    static constexpr uint64_t kOffsetBasis = 14695981039346656037ull;
    static constexpr uint64_t kPrime = 1099511628211ull;

    void AddByte(uint32_t byte) { value_ = (value_ ^ byte) * kPrime; }
    void AddWord(uint32_t value, int bytes) {
        for (int i = 0; i < bytes; i++) AddByte((value >> (8 * i)) & 0xFF);
    }

    uint64_t value_ = kOffsetBasis;
};

} // namespace zavhost
