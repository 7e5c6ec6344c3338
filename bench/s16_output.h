// SPDX-License-Identifier: BSD-2-Clause
// The output stage a player puts behind libavcodec's float decoders: planar
// float to interleaved signed 16-bit, scaled by 32768, rounded to nearest and
// saturated (as libswresample converts), in SSE2 for mono and stereo.
#pragma once

#include <cstdint>

void PlanarFloatToS16(const float* const* planes, int channels, int count, int16_t* out);
