// SPDX-License-Identifier: BSD-2-Clause
// The fences of the kernel tests' buffers: one element beyond either end is
// seen, whether written (the guard bytes) or read (the fence pages, and
// under AddressSanitizer the guard bytes too).
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/kernels/guarded_buffer.h"
#include "tests/support/address_sanitizer.h"

namespace {

TEST(GuardedBuffer, HoldsExactlyItsElementsAtEitherFence) {
    for (Placement at : kPlacements) {
        Guarded<int16_t> b("buffer", 63, at);
        ASSERT_EQ(b.count(), 63u);
        b.Fill(7);
        for (int16_t v : b) EXPECT_EQ(v, 7);
        EXPECT_TRUE(b.GuardsIntact());
    }
    // Aligned as asked, also at the upper fence.
    Guarded<double> ring("ring", 1024, Placement::AtUpperFence, 64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ring.data()) % 64, 0u);
}

void WriteAfter() {
    Guarded<int16_t> b("after", 63, Placement::AtLowerFence);
    b.data()[63] = b.data()[62];
}
void WriteBefore() {
    Guarded<float> b("before", 32, Placement::AtUpperFence);
    b.data()[-1] = 0.0f;
}

#if !ZAV_TEST_ADDRESS_SANITIZER
// The guard bytes lie after the buffer at the lower fence, before it at the
// upper one.
TEST(GuardedBuffer, AWriteBesideTheBufferFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(WriteAfter(), "after: a guard byte beside the buffer was overwritten");
    EXPECT_NONFATAL_FAILURE(WriteBefore(),
                            "before: a guard byte beside the buffer was overwritten");
}
#else
// AddressSanitizer reports the write itself.
TEST(GuardedBufferDeathTest, AddressSanitizerSeesAWriteBesideTheBuffer) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(WriteAfter(), "AddressSanitizer");
    EXPECT_DEATH(WriteBefore(), "AddressSanitizer");
}
#endif

#if GTEST_HAS_DEATH_TEST && !defined(_WIN32)
// Reads that change nothing: only the fences see them.
int16_t ReadAt(const Guarded<int16_t>& b, long i) {
    return static_cast<const volatile int16_t*>(b.data())[i];
}

TEST(GuardedBufferDeathTest, AReadBeyondAFenceFaults) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Guarded<int16_t> b("buffer", 63, Placement::AtUpperFence);
            ReadAt(b, 63);
        },
        "");
    EXPECT_DEATH(
        {
            Guarded<int16_t> b("buffer", 63, Placement::AtLowerFence);
            ReadAt(b, -1);
        },
        "");
}
#endif

#if ZAV_TEST_ADDRESS_SANITIZER
// Under AddressSanitizer the guard bytes are unaddressable as well: a read
// on the open side of the buffer is reported.
TEST(GuardedBufferDeathTest, AddressSanitizerSeesAReadOfTheGuardBytes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Guarded<int16_t> b("buffer", 63, Placement::AtLowerFence);
            ReadAt(b, 63);
        },
        "AddressSanitizer");
}
#endif

} // namespace
