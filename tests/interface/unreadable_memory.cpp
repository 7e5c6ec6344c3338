// SPDX-License-Identifier: BSD-2-Clause
#include "tests/interface/unreadable_memory.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

// Layout: page 0 readable and zero, page 1 no access, page 2 not mapped.
UnreadableMemory::UnreadableMemory() {
#if defined(_WIN32)
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    pageSize_ = info.dwPageSize;
    // Reserves the three pages as one block so that they are adjacent; the third is never
    // committed.
    void* reserved = VirtualAlloc(nullptr, 3 * pageSize_, MEM_RESERVE, PAGE_NOACCESS);
    if (!reserved) return;
    uint8_t* base = static_cast<uint8_t*>(reserved);
    if (!VirtualAlloc(base, pageSize_, MEM_COMMIT, PAGE_READWRITE) ||
        !VirtualAlloc(base + pageSize_, pageSize_, MEM_COMMIT, PAGE_NOACCESS)) {
        // base_ is still null here, so ok() reports the failure and the destructor has nothing to
        // free.
        VirtualFree(reserved, 0, MEM_RELEASE);
        return;
    }
    base_ = base;
#else
    pageSize_ = size_t(sysconf(_SC_PAGESIZE));
    void* mapped =
        mmap(nullptr, 3 * pageSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return;
    uint8_t* base = static_cast<uint8_t*>(mapped);
    // If either step fails, the whole range is given back and base_ stays null.
    if (mprotect(base + pageSize_, pageSize_, PROT_NONE) != 0 ||
        munmap(base + 2 * pageSize_, pageSize_) != 0) {
        munmap(mapped, 3 * pageSize_);
        return;
    }
    base_ = base;
#endif
}

UnreadableMemory::~UnreadableMemory() {
    if (!base_) return;
#if defined(_WIN32)
    VirtualFree(base_, 0, MEM_RELEASE);
#else
    // Only two pages are left to unmap. The third went in the constructor, and its address may
    // belong to another mapping by now.
    munmap(base_, 2 * pageSize_);
#endif
}
