// SPDX-License-Identifier: BSD-2-Clause
// Whole-stream decoding for the Layer III stream tests: the blocks through
// the public interface and what the side information of each frame held.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/test_data.h"

// Granule-channels by block kind, over a whole stream.
struct BlockStats {
    int64_t normal = 0, start = 0, shortBlocks = 0, stop = 0, mixed = 0;
    int64_t midSide = 0, intensity = 0; // joint-stereo frames with each tool
    int64_t reservoir = 0;              // frames with main_data_begin above 0
};

struct StreamDecode {
    DecodeResult result;
    BlockStats stats;
    bool stalled = false; // stopped after stallLimit refusals (-14) in a row
};

// Decodes to the end of the stream (-20) or maxCalls calls, in 32768-byte
// deliveries unless sizes are given. With a stall limit, that many -14 in a
// row end the decode too.
StreamDecode DecodeStream(const std::vector<uint8_t>& bytes, int maxCalls = 1 << 20,
                          std::vector<int32_t> deliverySizes = {}, int stallLimit = 0);
