// SPDX-License-Identifier: BSD-2-Clause
// The error check word of a protected frame: a CRC-16 (x^16 + x^15 + x^2 + 1,
// starting from all ones) over the last two header bytes and the bits after
// the word that the layer protects: the bit allocation in Layer I, the bit
// allocation and the scale-factor selection in Layer II, the side
// information in Layer III. The decoder skips the word; the host checks it
// from the frame's bytes, so that a mismatch counts as damage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "tools/host/mpeg_header.h"

namespace zavdecode {

// Bytes of a frame that hold everything the word protects, in every layer.
constexpr size_t kCheckedFrameBytes = 64;

// The CRC-16 of the word over n bits from data, MSB first, continuing crc.
uint16_t CheckWordCrc(const uint8_t* data, size_t bits, uint16_t crc = 0xFFFF);

// Whether the frame's check word matches (frame: its first n bytes, header
// h). Nothing when the frame has no check word or n is too short.
std::optional<bool> CheckWordMatches(const uint8_t* frame, size_t n, const zavhost::MpegHeader& h);

} // namespace zavdecode
