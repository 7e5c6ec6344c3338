// SPDX-License-Identifier: BSD-2-Clause
// Reads a fuzz input as a script: small numbers, choices, and values that
// are mostly the interesting ones (limits, NaN, infinities, values next to
// a boundary) and sometimes raw bytes. An exhausted script reads zeros.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

class ByteScript {
  public:
    ByteScript(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Done() const { return at_ >= size_; }
    size_t Left() const { return at_ < size_ ? size_ - at_ : 0; }

    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }

    // 0 .. n-1.
    uint32_t Below(uint32_t n) { return n == 0 ? 0 : Byte() % n; }
    bool Flag() { return Byte() & 1; }

    uint32_t Word() {
        uint32_t w = 0;
        for (int i = 0; i < 4; i++) w = w << 8 | Byte();
        return w;
    }

    // Mostly values at the edges of what a field accepts, sometimes any value.
    int32_t Int32(const int32_t* edges, size_t count) {
        uint8_t pick = Byte();
        if (pick < 200 && count > 0) return edges[pick % count];
        return int32_t(Word());
    }

    double Double() {
        static const double kEdges[] = {0.0,
                                        -0.0,
                                        1.0,
                                        -1.0,
                                        0.5,
                                        417.0,
                                        32768.0,
                                        1e9,
                                        -1e9,
                                        4294967296.0,
                                        1e300,
                                        -1e300,
                                        std::numeric_limits<double>::max(),
                                        std::numeric_limits<double>::lowest(),
                                        std::numeric_limits<double>::min(),
                                        std::numeric_limits<double>::denorm_min(),
                                        std::numeric_limits<double>::infinity(),
                                        -std::numeric_limits<double>::infinity(),
                                        std::numeric_limits<double>::quiet_NaN(),
                                        -std::numeric_limits<double>::quiet_NaN()};
        uint8_t pick = Byte();
        constexpr size_t kCount = sizeof kEdges / sizeof kEdges[0];
        if (pick < 200) return kEdges[pick % kCount];
        uint64_t bits = uint64_t(Word()) << 32 | Word();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Status codes and their neighbours, for answers of a misbehaving host.
inline int32_t AnyAnswer(ByteScript& s) {
    static const int32_t kAnswers[] = {
        0,   0,   0,   1,     -1,    -2,    -3,    -5,    -6,    -7,        -14,      -15,
        -16, -19, -20, -1001, -1002, -1004, -1009, 12345, -9999, INT32_MIN, INT32_MAX};
    return s.Int32(kAnswers, sizeof kAnswers / sizeof kAnswers[0]);
}
