// SPDX-License-Identifier: BSD-2-Clause
// Memory inside the configurator's process. Tree and tab control messages
// carry pointers that are used in the control's own process and are not
// carried across processes, so the driver places their structures there.
#pragma once

#include <windows.h>

#include <cstddef>

class RemoteBuffer {
  public:
    // A block of size bytes in the process that owns window.
    RemoteBuffer(HWND window, size_t size);
    ~RemoteBuffer();
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;

    bool Valid() const { return address_ != nullptr; }
    // The block's address in the other process, at offset bytes in.
    void* At(size_t offset) const { return static_cast<char*>(address_) + offset; }
    LPARAM Param() const { return reinterpret_cast<LPARAM>(address_); }

    bool Write(size_t offset, const void* data, size_t size);
    bool Read(size_t offset, void* data, size_t size) const;

  private:
    HANDLE process_ = nullptr;
    void* address_ = nullptr;
};
