// SPDX-License-Identifier: BSD-2-Clause
// The input window's boundaries fall anywhere in the frames: leading bytes
// before the stream and deliveries of other sizes move them, and the PCM of
// every Layer I and Layer II conformance stream stays the same.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_data.h"
#include "tests/support/vectors.h"

namespace {

TEST(Conformance, WindowBoundariesDoNotChangeThePcm) {
    if (SharedDir().empty())
        GTEST_SKIP() << "../shared/vectors is not there: no conformance streams to decode";
    // Deliveries of other sizes, each at least as long as a frame.
    const std::vector<std::vector<int32_t>> deliveries = {
        {1000}, {4096}, {32767}, {1000, 4096, 32767}};
    for (const ConformanceVector& v : ConformanceVectors({"I", "II"})) {
        SCOPED_TRACE(v.file);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadFile(v.path, &bytes));
        const std::vector<int16_t> plain = Concatenate(DecodeBytes(bytes).blocks);
        ASSERT_FALSE(plain.empty());
        for (size_t lead :
             {size_t(1), size_t(2), size_t(3), size_t(517), size_t(20001), size_t(32767)}) {
            std::vector<uint8_t> shifted(lead, 0);
            shifted.insert(shifted.end(), bytes.begin(), bytes.end());
            EXPECT_EQ(Concatenate(DecodeBytes(shifted).blocks), plain) << lead << " leading bytes";
        }
        for (const std::vector<int32_t>& sizes : deliveries)
            EXPECT_EQ(Concatenate(DecodeBytes(bytes, sizes).blocks), plain)
                << "deliveries of " << sizes[0];
        // Deliveries shorter than a frame garble the frames that straddle them.
        DecodeResult tiny = DecodeBytes(bytes, {100});
        EXPECT_EQ(tiny.finalStatus, ZAV_STATUS_END_OF_STREAM);
        EXPECT_NE(Concatenate(tiny.blocks), plain);
    }
}

} // namespace
