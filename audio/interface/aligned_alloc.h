// SPDX-License-Identifier: BSD-2-Clause
// 512-byte aligned heap blocks for the stream record and the sample buffers.
//
// Every block is aligned to 512 bytes, whatever alignment was asked for. One
// boundary for every block puts the bookkeeping (the heap address and the
// size) at the same distance in front of each block, so AlignedFree needs
// nothing but the block and nothing of how it was asked for; and 512 holds
// whatever the blocks need: the stream record's synthesis rings are aligned
// to 64 bytes (a cache line, an AVX-512 vector) within it, and the sample
// buffers, which hosts get, begin on a cache line and suit aligned vector
// loads of any width. The callers ask for 32, one AVX2 vector; the alignment
// argument only refuses what no block could give.
#pragma once

#include <cstddef>

// Null for an alignment that is not a power of two or exceeds 512; otherwise a
// block aligned to 512 whatever was asked. The heap address and the size are
// kept in front of the block.
void* AlignedAlloc(size_t size, size_t alignment);
void AlignedFree(void* block);
