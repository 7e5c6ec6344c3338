// SPDX-License-Identifier: BSD-2-Clause
// One Layer I frame from 12 blocks of subband samples: scale factors, bit
// allocation, quantisation and the bitstream, error check word included when
// the format asks for it.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/encoder/stream_format.h"

struct SubbandBlocks {
    double samples[2][12][32]; // [channel][block][subband], full scale 1.0
};

std::vector<uint8_t> EncodeLayerIFrame(const StreamFormat& format, const SubbandBlocks& in,
                                       int slots, bool padding);
