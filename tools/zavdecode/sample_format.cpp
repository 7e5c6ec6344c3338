// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/sample_format.h"

#include <cmath>
#include <cstring>

namespace zavdecode {
namespace {

// Packs 16-bit or double samples into the bytes of four sample formats, low byte first whatever
// the host's order. Both PackSamples overloads take values on the 16-bit scale, where 32768 stands
// for full scale. Wider integer formats scale that up, with doubles rounded and clipped on the
// way, and the float format divides by 32768. The caller provides n * BytesPerSample(format) bytes
// at p.
void Put(uint8_t* p, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Rounded to nearest (ties to even) and clipped to [-limit, limit - 1].
int64_t Rounded(double v, double limit) {
    double r = std::nearbyint(v);
    // Clipping has to precede the cast, because converting a NaN or an out-of-range double to an
    // integer is undefined. The negated test catches NaN, for which every ordered comparison is
    // false. With limit 32768, 40000 becomes 32767.
    if (!(r > -limit)) return int64_t(-limit); // NaN too
    if (r > limit - 1) return int64_t(limit - 1);
    return int64_t(r);
}

struct FormatName {
    SampleFormat format;
    const char* name;
};

constexpr FormatName kFormatNames[] = {
    {SampleFormat::kS16, "s16"},
    {SampleFormat::kS24, "s24"},
    {SampleFormat::kS32, "s32"},
    {SampleFormat::kF32, "f32"},
};

void PutFloat(uint8_t* p, float v) {
    uint32_t bits;
    // Copying the bytes reads the float's bit pattern without breaking the aliasing rules, as a
    // pointer cast would.
    std::memcpy(&bits, &v, sizeof bits);
    Put(p, bits, 4);
}

} // namespace

int16_t ToSample(double value) {
    return int16_t(Rounded(value, 32768.0));
}

const char* SampleFormatName(SampleFormat format) {
    for (const FormatName& f : kFormatNames)
        if (f.format == format) return f.name;
    return "?";
}

bool ParseSampleFormat(const std::string& text, SampleFormat* out) {
    for (const FormatName& f : kFormatNames)
        if (text == f.name) {
            *out = f.format;
            return true;
        }
    return false;
}

int BytesPerSample(SampleFormat format) {
    return format == SampleFormat::kS16 ? 2 : format == SampleFormat::kS24 ? 3 : 4;
}

bool IsFloat(SampleFormat format) {
    return format == SampleFormat::kF32;
}

void PackSamples(const int16_t* samples, size_t n, SampleFormat format, uint8_t* p) {
    switch (format) {
    case SampleFormat::kS16:
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        std::memcpy(p, samples, n * 2); // in the file's byte order already
#else
        for (size_t i = 0; i < n; ++i) Put(p + 2 * i, uint32_t(samples[i]), 2);
#endif
        break;
    case SampleFormat::kS24:
        // Sign-extended first, then shifted as unsigned, which is well defined for negative
        // samples: -1 becomes 0xFFFFFF00, stored as 00 FF FF, which is -256 in 24 bits.
        for (size_t i = 0; i < n; ++i) Put(p + 3 * i, uint32_t(int32_t(samples[i])) << 8, 3);
        break;
    case SampleFormat::kS32:
        for (size_t i = 0; i < n; ++i) Put(p + 4 * i, uint32_t(int32_t(samples[i])) << 16, 4);
        break;
    case SampleFormat::kF32:
        for (size_t i = 0; i < n; ++i) PutFloat(p + 4 * i, float(samples[i]) / 32768.0f);
        break;
    }
}

void PackSamples(const double* samples, size_t n, SampleFormat format, uint8_t* p) {
    switch (format) {
    case SampleFormat::kS16:
        for (size_t i = 0; i < n; ++i) Put(p + 2 * i, uint32_t(ToSample(samples[i])), 2);
        break;
    case SampleFormat::kS24:
        // Scaling before rounding keeps the fraction that 16 bits would lose: 0.5 is stored as
        // 128. A value of 32768 scales to 8388608 and is clipped to 8388607.
        for (size_t i = 0; i < n; ++i)
            Put(p + 3 * i, uint32_t(Rounded(samples[i] * 256.0, 8388608.0)), 3);
        break;
    case SampleFormat::kS32:
        for (size_t i = 0; i < n; ++i)
            Put(p + 4 * i, uint32_t(Rounded(samples[i] * 65536.0, 2147483648.0)), 4);
        break;
    case SampleFormat::kF32:
        // Not clipped, so peaks above full scale survive: 40000 is stored as about 1.22.
        for (size_t i = 0; i < n; ++i) PutFloat(p + 4 * i, float(samples[i] / 32768.0));
        break;
    }
}

} // namespace zavdecode
