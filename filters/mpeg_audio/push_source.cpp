// SPDX-License-Identifier: BSD-2-Clause
#include "filters/mpeg_audio/push_source.h"

#include <algorithm>
#include <cstring>

namespace velm {

// Queues the upstream bytes and hands them to the library in order. Append adds at the back of
// bytes_ and Read copies from read_ onwards; the delivered part is erased only in Append, so that
// the remaining bytes are not shifted at each read. A read that cannot be filled gets nothing
// unless draining is on. Clear empties the queue and ends draining, while the counts behind the
// positions run on.
void PushSource::Append(const uint8_t* bytes, size_t n) {
    // Delivered bytes go once they are a good part of the buffer.
    if (read_ > 0 && read_ >= bytes_.size() / 2) {
        bytes_.erase(bytes_.begin(), bytes_.begin() + std::ptrdiff_t(read_));
        read_ = 0;
    }
    bytes_.insert(bytes_.end(), bytes, bytes + n);
}

void PushSource::Clear() {
    bytes_.clear();
    read_ = 0;
    draining_ = false;
}

int32_t PushSource::Read(void*, void* destination, int32_t* count) {
    size_t want = size_t(std::clamp<int32_t>(*count, 0, ZAV_READ_SIZE));
    // Short deliveries only at the end: the decoder would lose the frame
    // they cut.
    if (Waiting() < want && !draining_) want = 0;
    // With 40000 bytes waiting, a request for 32768 is filled and 7232 stay. The next such request
    // gets 0 bytes until more are appended, or those 7232 once draining is on.
    const size_t n = std::min(want, Waiting());
    if (n > 0) std::memcpy(destination, bytes_.data() + read_, n);
    read_ += n;
    // Taken before delivered_ moves on, since the library's consumed count is measured from the
    // first byte of this delivery.
    deliveryStart_ = delivered_;
    delivered_ += n;
    *count = int32_t(n);
    return 0;
}

int32_t PushSource::Information(AudioSourceInfo* info) {
    info->streamType = 1;
    if (info->entries != nullptr && info->capacity > 0) {
        info->entries[0].identifier = 0x1C0;
        info->entries[0].reserved = 0;
        info->entries[0].kind = 2;
        info->entryCount = 1;
    } else {
        info->entryCount = 0;
    }
    return 0;
}

// Positions belong to the upstream filter in push mode: the library's
// measures are the bytes received, and it cannot move.
int32_t PushSource::GetAbsPosition(void*, int32_t consumed, AudioAbsPosition* out) {
    // A negative count is raised to 0 first, as its conversion to uint64_t would wrap to a huge
    // offset.
    const uint64_t at = deliveryStart_ + uint64_t(std::max<int32_t>(consumed, 0));
    out->words[0] = int32_t(uint32_t(at));
    out->words[1] = int32_t(uint32_t(at >> 32));
    out->words[2] = 0x1C0;
    return 0;
}

int32_t PushSource::SetAbsPosition(void*, const AudioAbsPosition*) {
    return ZAV_STATUS_SET_POSITION_REFUSED;
}

int32_t PushSource::GetRatePosition(void*, int32_t consumed, double* out) {
    *out = double(deliveryStart_) + double(consumed);
    return 0;
}

int32_t PushSource::SetRatePosition(void*, const double*) {
    return ZAV_STATUS_SET_POSITION_REFUSED;
}

int32_t PushSource::GetTimePosition(void*, int32_t, double*) {
    return ZAV_STATUS_POSITION_UNAVAILABLE;
}

int32_t PushSource::SetTimePosition(void*, const double*) {
    return ZAV_STATUS_SET_POSITION_REFUSED;
}

int32_t PushSource::Query(void*, int32_t code, void* value) {
    if (code != ZAV_REQUEST_SELECT_STREAM || value == nullptr) return ZAV_STATUS_NOT_SUPPORTED;
    *static_cast<int32_t*>(value) = 0x1C0;
    return 0;
}

int32_t PushSource::Request(void*, int32_t code, void* value) {
    if (value == nullptr) return ZAV_STATUS_INVALID_ARGUMENT;
    if (code == ZAV_REQUEST_BIT_RATE) return 0;
    if (code == ZAV_REQUEST_SELECT_STREAM)
        return *static_cast<int32_t*>(value) == 0x1C0 ? 0 : ZAV_STATUS_NOT_READY;
    return ZAV_STATUS_NOT_SUPPORTED;
}

int32_t PushSource::OpenClose(void** handleCell, int32_t mode) {
    if (mode == ZAV_SOURCE_OPEN && handleCell != nullptr) *handleCell = this;
    return mode == ZAV_SOURCE_OPEN || mode == ZAV_SOURCE_CLOSE ? 0 : ZAV_STATUS_INVALID_ARGUMENT;
}

} // namespace velm
