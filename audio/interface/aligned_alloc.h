// SPDX-License-Identifier: BSD-2-Clause
// 512-byte aligned heap blocks for the stream record and the sample buffers.
#pragma once

#include <cstddef>

// Null for an alignment that is not a power of two or exceeds 512; otherwise a
// block aligned to 512 whatever was asked. The heap address and the size are
// kept in front of the block.
void* AlignedAlloc(size_t size, size_t alignment);
void AlignedFree(void* block);
