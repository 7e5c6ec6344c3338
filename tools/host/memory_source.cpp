// SPDX-License-Identifier: BSD-2-Clause
#include "tools/host/memory_source.h"

#include <algorithm>
#include <cstring>

namespace {

MemorySource* Of(const AudioSource* table) {
    return reinterpret_cast<MemorySource*>(const_cast<AudioSource*>(table));
}

double BytesConsumed(const MemorySource* s, int32_t consumed) {
    return double(int64_t(s->lastDelivery) + consumed);
}

int32_t ZAV_CALL Read(const AudioSource* table, void*, void* destination, int32_t* count) {
    MemorySource* s = Of(table);
    const size_t n = std::min(size_t(*count), s->size - s->position);
    std::memcpy(destination, s->data + s->position, n);
    s->lastDelivery = s->position;
    s->position += n;
    *count = int32_t(n);
    return 0;
}

int32_t ZAV_CALL Information(const AudioSource*, AudioSourceInfo* info) {
    info->streamType = 1; // no stream list: the library selects stream 448
    info->entryCount = 0;
    return 0;
}

int32_t ZAV_CALL GetAbs(const AudioSource* table, void*, int32_t consumed, AudioAbsPosition* out) {
    const int64_t at = int64_t(BytesConsumed(Of(table), consumed));
    out->words[0] = int32_t(at);
    out->words[1] = int32_t(at >> 32);
    out->words[2] = 0;
    return 0;
}

int32_t ZAV_CALL SetAbs(const AudioSource*, void*, const AudioAbsPosition*) {
    return -1;
}

int32_t ZAV_CALL GetRate(const AudioSource* table, void*, int32_t consumed, double* out) {
    *out = BytesConsumed(Of(table), consumed);
    return 0;
}

int32_t ZAV_CALL GetTime(const AudioSource* table, void*, int32_t consumed, double* out) {
    const MemorySource* s = Of(table);
    *out = s->bitRate > 0 ? BytesConsumed(s, consumed) * 8 / s->bitRate : 0.0;
    return 0;
}

int32_t ZAV_CALL SetDouble(const AudioSource*, void*, const double*) {
    return -1;
}

int32_t ZAV_CALL Query(const AudioSource*, void*, int32_t code, void* value) {
    if (code != ZAV_REQUEST_SELECT_STREAM) return -1;
    *static_cast<int32_t*>(value) = ZAV_STREAM_MPEG_AUDIO_0;
    return 0;
}

int32_t ZAV_CALL Request(const AudioSource* table, void*, int32_t code, void* value) {
    if (code == ZAV_REQUEST_BIT_RATE) Of(table)->bitRate = *static_cast<int32_t*>(value);
    return 0;
}

int32_t ZAV_CALL OpenClose(const AudioSource* table, void** handleCell, int32_t mode) {
    if (mode == ZAV_SOURCE_OPEN) *handleCell = Of(table);
    return 0;
}

} // namespace

void InitMemorySource(MemorySource* source, const uint8_t* data, size_t size) {
    std::memset(source, 0, sizeof *source);
    source->data = data;
    source->size = size;
    AudioSource& t = source->table;
    t.read = Read;
    t.information = Information;
    t.getAbsPosition = GetAbs;
    t.setAbsPosition = SetAbs;
    t.getRatePosition = GetRate;
    t.setRatePosition = SetDouble;
    t.getTimePosition = GetTime;
    t.setTimePosition = SetDouble;
    t.query = Query;
    t.request = Request;
    t.openClose = OpenClose;
}
