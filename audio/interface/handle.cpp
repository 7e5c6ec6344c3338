// SPDX-License-Identifier: BSD-2-Clause
#include "audio/interface/handle.h"

#include "audio/interface/stream_registry.h"

// Admits a stream in stages, each returning its own code: null, registry, tag, then idle state and
// stream type, which are read only once the handle has passed.
int32_t ValidateHandle(const AudioStream* stream) {
    if (!stream) return ZAV_STATUS_INVALID_ARGUMENT;
    // Only live streams are read: any other address, readable or not, is
    // refused without being touched.
    if (!IsRegisteredStream(stream) || stream->tag != kStreamTag) return ZAV_STATUS_INVALID_HANDLE;
    return ZAV_STATUS_OK;
}

int32_t ValidateIdleHandle(const AudioStream* stream) {
    int32_t status = ValidateHandle(stream);
    if (status != ZAV_STATUS_OK) return status;
    // HostCallGuard sets this state too, so a call from inside a guarded callback gets -16.
    return stream->state == kStateDecoding ? ZAV_STATUS_BUSY : ZAV_STATUS_OK;
}

int32_t CheckStream(const AudioStream* stream, HandleCheck check, bool requireType) {
    int32_t status =
        check == HandleCheck::Idle ? ValidateIdleHandle(stream) : ValidateHandle(stream);
    if (status != ZAV_STATUS_OK) return status;
    // Comes last, so a bad or busy handle keeps its own code instead of -1.
    if (requireType && stream->streamType != 1) return ZAV_STATUS_FAILED;
    return ZAV_STATUS_OK;
}
