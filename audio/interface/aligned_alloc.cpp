// SPDX-License-Identifier: BSD-2-Clause
#include "audio/interface/aligned_alloc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define ZAV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZAV_ADDRESS_SANITIZER 1
#endif
#endif
#if ZAV_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace {
constexpr size_t kSlack = 2048;
constexpr size_t kBoundary = 512;
constexpr size_t kHeapAddressBack = 1024; // the heap address sits 1024 bytes before the block

// Under AddressSanitizer the heap block is larger than the aligned block in
// it, which would hide an access just past the aligned block's end (or just
// before its start): everything of the heap block but the aligned block and
// its bookkeeping words is marked unaddressable.
void PoisonSlack(uint8_t* heap, uint8_t* block, size_t size) {
#if ZAV_ADDRESS_SANITIZER
    constexpr size_t kBookkeeping = sizeof(uint8_t*) + sizeof(size_t); // heap address, size
    uint8_t* words = block - kHeapAddressBack;
    ASAN_POISON_MEMORY_REGION(heap, size_t(words - heap));
    ASAN_POISON_MEMORY_REGION(words + kBookkeeping, kHeapAddressBack - kBookkeeping);
    ASAN_POISON_MEMORY_REGION(block + size, size_t(heap + size + kSlack - (block + size)));
#else
    (void)heap, (void)block, (void)size;
#endif
}

void UnpoisonSlack(uint8_t* heap, size_t size) {
#if ZAV_ADDRESS_SANITIZER
    ASAN_UNPOISON_MEMORY_REGION(heap, size + kSlack);
#else
    (void)heap, (void)size;
#endif
}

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
    PoisonSlack(heap, block, size);
    return block;
}

void AlignedFree(void* block) {
    if (!block) return;
    uint8_t* heap;
    size_t size;
    std::memcpy(&heap, static_cast<uint8_t*>(block) - kHeapAddressBack, sizeof heap);
    std::memcpy(&size, static_cast<uint8_t*>(block) - kHeapAddressBack + sizeof heap, sizeof size);
    UnpoisonSlack(heap, size);
    std::free(heap);
}
