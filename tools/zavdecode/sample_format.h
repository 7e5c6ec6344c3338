// SPDX-License-Identifier: BSD-2-Clause
// The output's sample format (--format): 16, 24 or 32-bit integers or 32-bit
// floats, little-endian, interleaved.
//
// The decoder gives 16-bit samples; they are widened exactly (shifted left,
// or divided by 32768 for floats). A resampler's output, in the same units
// but unrounded, is rounded (to nearest, ties to even) at the format's own
// precision and clipped to its range; floats keep it unclipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zavdecode {

enum class SampleFormat { kS16, kS24, kS32, kF32 };

// "s16", "s24", "s32", "f32"
const char* SampleFormatName(SampleFormat format);
bool ParseSampleFormat(const std::string& text, SampleFormat* out);
int BytesPerSample(SampleFormat format);
bool IsFloat(SampleFormat format);

// Rounds to nearest (ties to even) and clips to the 16-bit range.
int16_t ToSample(double value);

// Writes n samples in the format's bytes to out (n x BytesPerSample bytes).
void PackSamples(const int16_t* samples, size_t n, SampleFormat format, uint8_t* out);
void PackSamples(const double* samples, size_t n, SampleFormat format, uint8_t* out);

} // namespace zavdecode
