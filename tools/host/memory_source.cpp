// SPDX-License-Identifier: BSD-2-Clause
#include "tools/host/memory_source.h"

#include <algorithm>
#include <cstring>

namespace zavhost {

// Serves a block of memory through the source's callbacks, with the byte offset as the common
// measure of position. Read copies from position, advances it and notes in lastDelivery where the
// copy began; the position getters add the consumed count to that, so their answers refer to the
// latest Read. The setters turn their argument into a byte offset and hand it to Jump. At the end
// of the bytes Read still succeeds, with a count of 0.
int32_t MemorySource::Read(void*, void* destination, int32_t* count) {
    int32_t want = *count;
    if (!deliverySizes.empty())
        want = std::min(want, deliverySizes[deliveryIndex_++ % deliverySizes.size()]);
    // A negative count becomes 0 before the cast, which would otherwise make it huge.
    const size_t n = std::min(size_t(std::max(want, 0)), size_ - position);
    if (n > 0) std::memcpy(destination, data_ + position, n);
    lastDelivery = position;
    position += n;
    *count = int32_t(n);
    return ZAV_STATUS_OK;
}

int32_t MemorySource::Information(AudioSourceInfo* info) {
    info->streamType = 1; // a plain MPEG audio stream: no list, the library selects 448
    info->entryCount = 0;
    return ZAV_STATUS_OK;
}

int32_t MemorySource::GetAbsPosition(void*, int32_t consumed, AudioAbsPosition* out) {
    const int64_t at = Consumed(consumed);
    // Low half first: offset 4294967301 is stored as 5 and 1.
    out->words[0] = int32_t(at);
    out->words[1] = int32_t(at >> 32);
    out->words[2] = 0;
    return ZAV_STATUS_OK;
}

int32_t MemorySource::SetAbsPosition(void*, const AudioAbsPosition* position) {
    const uint64_t offset =
        uint64_t(uint32_t(position->words[0])) | uint64_t(uint32_t(position->words[1])) << 32;
    return Jump(double(offset));
}

int32_t MemorySource::GetRatePosition(void*, int32_t consumed, double* out) {
    *out = double(Consumed(consumed));
    return ZAV_STATUS_OK;
}

int32_t MemorySource::SetRatePosition(void*, const double* position) {
    return Jump(*position);
}

int32_t MemorySource::GetTimePosition(void*, int32_t consumed, double* out) {
    *out = bitRate > 0 ? double(Consumed(consumed)) * 8.0 / double(bitRate) : 0.0;
    return ZAV_STATUS_OK;
}

int32_t MemorySource::SetTimePosition(void*, const double* seconds) {
    if (bitRate <= 0) return ZAV_STATUS_FAILED; // no bit rate to turn seconds into bytes
    // At 128000 bit/s, 1 second becomes byte 16000.
    return Jump(*seconds * double(bitRate) / 8.0);
}

int32_t MemorySource::Query(void*, int32_t code, void* value) {
    if (code != ZAV_REQUEST_SELECT_STREAM) return ZAV_STATUS_FAILED;
    *static_cast<int32_t*>(value) = queriedStream;
    return ZAV_STATUS_OK;
}

int32_t MemorySource::Request(void*, int32_t code, void* value) {
    if (code == ZAV_REQUEST_BIT_RATE) bitRate = *static_cast<int32_t*>(value);
    if (code == ZAV_REQUEST_SELECT_STREAM) queriedStream = *static_cast<int32_t*>(value);
    return ZAV_STATUS_OK;
}

int32_t MemorySource::OpenClose(void** handleCell, int32_t mode) {
    if (mode == ZAV_SOURCE_OPEN) *handleCell = this;
    return ZAV_STATUS_OK;
}

int32_t MemorySource::Jump(double offset) {
    if (!(offset >= 0.0)) return ZAV_STATUS_FAILED; // negative, or not a number
    // Compared as double before the cast, because converting a value too large for size_t is
    // undefined.
    Seek(offset < double(size_) ? size_t(offset) : size_);
    return ZAV_STATUS_OK;
}

} // namespace zavhost
