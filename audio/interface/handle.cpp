// SPDX-License-Identifier: BSD-2-Clause
#include "audio/interface/handle.h"

#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/uio.h>
#include <unistd.h>
#endif

// Reads the first word of a handle through the operating system's checked
// copy, so that a pointer to unmapped memory is refused instead of faulting.
static bool ReadFirstWord(const void* address, uint32_t* word) {
#if defined(_WIN32)
    SIZE_T copied = 0;
    return ReadProcessMemory(GetCurrentProcess(), address, word, sizeof *word, &copied) &&
           copied == sizeof *word;
#else
    iovec local{word, sizeof *word};
    iovec remote{const_cast<void*>(address), sizeof *word};
    ssize_t copied = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    if (copied == ssize_t(sizeof *word)) return true;
    if (copied < 0 && errno == ENOSYS) {
        // No checked copy on this kernel: fall back to a plain read.
        std::memcpy(word, address, sizeof *word);
        return true;
    }
    return false;
#endif
}

int32_t ValidateHandle(const AudioStream* stream) {
    if (!stream) return ZAV_STATUS_INVALID_ARGUMENT;
    uint32_t tag = 0;
    if (!ReadFirstWord(stream, &tag) || tag != kStreamTag) return ZAV_STATUS_INVALID_HANDLE;
    return ZAV_STATUS_OK;
}

int32_t ValidateIdleHandle(const AudioStream* stream) {
    int32_t status = ValidateHandle(stream);
    if (status != ZAV_STATUS_OK) return status;
    return stream->state == kStateDecoding ? ZAV_STATUS_BUSY : ZAV_STATUS_OK;
}

int32_t CheckStream(const AudioStream* stream, HandleCheck check, bool requireType) {
    int32_t status =
        check == HandleCheck::Idle ? ValidateIdleHandle(stream) : ValidateHandle(stream);
    if (status != ZAV_STATUS_OK) return status;
    if (requireType && stream->streamType != 1) return ZAV_STATUS_FAILED;
    return ZAV_STATUS_OK;
}
