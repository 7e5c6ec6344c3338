// SPDX-License-Identifier: BSD-2-Clause
#include "audio/interface/aligned_alloc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
constexpr size_t kSlack = 2048;
constexpr size_t kBoundary = 512;
constexpr size_t kHeapAddressBack = 1024; // the heap address sits 1024 bytes before the block
} // namespace

void* AlignedAlloc(size_t size, size_t alignment) {
    if (alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment > kBoundary)
        return nullptr;
    if (size > SIZE_MAX - kSlack) return nullptr;
    uint8_t* heap = static_cast<uint8_t*>(std::malloc(size + kSlack));
    if (!heap) return nullptr;
    uintptr_t aligned = (reinterpret_cast<uintptr_t>(heap) + kSlack) & ~uintptr_t(kBoundary - 1);
    uint8_t* block = reinterpret_cast<uint8_t*>(aligned);
    // At least 1536 bytes lie between the heap address and the block, so both
    // words fit in front of it.
    std::memcpy(block - kHeapAddressBack, &heap, sizeof heap);
    std::memcpy(block - kHeapAddressBack + sizeof heap, &size, sizeof size);
    return block;
}

void AlignedFree(void* block) {
    if (!block) return;
    uint8_t* heap;
    std::memcpy(&heap, static_cast<uint8_t*>(block) - kHeapAddressBack, sizeof heap);
    std::free(heap);
}
