// SPDX-License-Identifier: BSD-2-Clause
#include "tests/configurator/e2e/remote_buffer.h"

// Owns a block of memory in the process of the given window, from construction to destruction. If
// the process cannot be opened or the block not allocated, address_ stays null, and Write and Read
// then return false.
RemoteBuffer::RemoteBuffer(HWND window, size_t size) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    process_ =
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (process_ != nullptr)
        address_ =
            VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

RemoteBuffer::~RemoteBuffer() {
    // The block goes first, because freeing it needs the process handle.
    if (address_ != nullptr) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    if (process_ != nullptr) CloseHandle(process_);
}

bool RemoteBuffer::Write(size_t offset, const void* data, size_t size) {
    SIZE_T written = 0;
    return address_ != nullptr && WriteProcessMemory(process_, At(offset), data, size, &written) &&
           written == size;
}

bool RemoteBuffer::Read(size_t offset, void* data, size_t size) const {
    SIZE_T read = 0;
    return address_ != nullptr && ReadProcessMemory(process_, At(offset), data, size, &read) &&
           read == size;
}
