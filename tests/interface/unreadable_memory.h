// SPDX-License-Identifier: BSD-2-Clause
// Addresses that cannot be read: a page without access rights, an address
// with nothing mapped behind it, and a word that starts in the last bytes of
// a readable page and runs into an unreadable one.
#pragma once

#include <cstddef>
#include <cstdint>

class UnreadableMemory {
  public:
    UnreadableMemory();
    ~UnreadableMemory();
    UnreadableMemory(const UnreadableMemory&) = delete;
    UnreadableMemory& operator=(const UnreadableMemory&) = delete;

    bool ok() const { return base_ != nullptr; }
    // Inside a page that exists but may not be read.
    void* noAccess() const { return base_ + pageSize_ + 64; }
    // Inside a page with nothing mapped (Windows: reserved, never committed).
    void* unmapped() const { return base_ + 2 * pageSize_ + 64; }
    // Two readable zero bytes at the end of a page, then the no-access page.
    void* straddling() const { return base_ + pageSize_ - 2; }

  private:
    uint8_t* base_ = nullptr;
    size_t pageSize_ = 0;
};
