// SPDX-License-Identifier: BSD-2-Clause
// AlignedAlloc: every block 512-byte aligned whatever alignment was asked,
// the heap address and size kept 1024 bytes in front; alignments that are not
// powers of two or exceed 512 refused.
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "audio/interface/aligned_alloc.h"
#include "tests/support/address_sanitizer.h"

namespace {

class AlignedAllocTest : public ::testing::TestWithParam<size_t> {};

TEST_P(AlignedAllocTest, BlockIs512AlignedWithItsBookkeepingInFront) {
    const size_t alignment = GetParam();
    for (size_t size : {size_t(1), size_t(100), size_t(61440), size_t(70000)}) {
        uint8_t* block = static_cast<uint8_t*>(AlignedAlloc(size, alignment));
        ASSERT_NE(block, nullptr) << "size " << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 512, 0u);
        std::memset(block, 0x5A, size); // the whole block is usable

        // The heap address is pointer-sized, the size follows it.
        uintptr_t heap;
        size_t kept;
        std::memcpy(&heap, block - 1024, sizeof heap);
        std::memcpy(&kept, block - 1024 + sizeof heap, sizeof kept);
        EXPECT_EQ(kept, size);
        EXPECT_EQ((heap + 2048) & ~uintptr_t(511), reinterpret_cast<uintptr_t>(block));
        EXPECT_GE(reinterpret_cast<uintptr_t>(block) - heap, 1537u);
        AlignedFree(block);
    }
}

INSTANTIATE_TEST_SUITE_P(PowersOfTwo, AlignedAllocTest,
                         ::testing::Values(1, 2, 4, 8, 16, 32, 64, 128, 256, 512));

TEST(AlignedAlloc, RefusesAlignmentsThatAreNotPowersOfTwoOrExceed512) {
    for (size_t alignment : {size_t(0), size_t(3), size_t(6), size_t(100), size_t(511), size_t(513),
                             size_t(768), size_t(1024), size_t(4096)}) {
        EXPECT_EQ(AlignedAlloc(64, alignment), nullptr) << "alignment " << alignment;
    }
}

TEST(AlignedAlloc, FreeOfNullDoesNothing) {
    AlignedFree(nullptr);
    void* block = AlignedAlloc(16, 32);
    ASSERT_NE(block, nullptr);
    AlignedFree(block);
}

// The heap block around an aligned block is larger than it; under
// AddressSanitizer that slack must not hide an access just outside the block.
TEST(AlignedAlloc, AddressSanitizerSeesBothEndsOfTheBlock) {
#if ZAV_TEST_ADDRESS_SANITIZER
    for (size_t size : {size_t(100), size_t(61440), size_t(61443)}) {
        volatile uint8_t* block = static_cast<uint8_t*>(AlignedAlloc(size, 32));
        ASSERT_NE(block, nullptr);
        block[0] = 1;
        block[size - 1] = 1;
        EXPECT_DEATH(block[size] = 1, "AddressSanitizer") << "size " << size;
        EXPECT_DEATH(block[-1] = 1, "AddressSanitizer") << "size " << size;
        // Before the bookkeeping words, still inside the heap block.
        EXPECT_DEATH(block[-1025] = 1, "AddressSanitizer") << "size " << size;
        AlignedFree(const_cast<uint8_t*>(block));
    }
#else
    GTEST_SKIP() << "not an AddressSanitizer build";
#endif
}

} // namespace
