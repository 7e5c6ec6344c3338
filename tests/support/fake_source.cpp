// SPDX-License-Identifier: BSD-2-Clause
#include "tests/support/fake_source.h"

#include <algorithm>
#include <cstring>

FakeSource::FakeSource(std::vector<uint8_t> bytes) : data(std::move(bytes)) {
    std::memset(&slots_, 0, sizeof slots_);
    slots_.self = this;
    AudioSource& t = slots_.table;
    t.read = Read;
    t.information = Information;
    t.getAbsPosition = GetAbs;
    t.setAbsPosition = SetAbs;
    t.getRatePosition = GetRate;
    t.setRatePosition = SetRate;
    t.getTimePosition = GetTime;
    t.setTimePosition = SetTime;
    t.query = Query;
    t.request = Request;
    t.openClose = OpenClose;
}

FakeSource* FakeSource::Of(const AudioSource* table) {
    return reinterpret_cast<const Slots*>(table)->self;
}

void FakeSource::Enter(SourceSlot slot) {
    if (onSlot) onSlot(slot);
}

int32_t ZAV_CALL FakeSource::Read(const AudioSource* t, void* handle, void* destination,
                                  int32_t* count) {
    FakeSource* s = Of(t);
    s->Enter(SourceSlot::Read);
    s->calls.read++;
    s->handleGiven = handle;
    if (s->onRead) return s->onRead(destination, count);
    int32_t want = *count;
    if (!s->deliverySizes.empty()) {
        want = std::min(want, s->deliverySizes[s->deliveryIndex_ % s->deliverySizes.size()]);
        s->deliveryIndex_++;
    }
    size_t left = s->data.size() - s->position;
    int32_t n = int32_t(std::min<size_t>(size_t(want), left));
    if (n > 0) std::memcpy(destination, s->data.data() + s->position, size_t(n));
    s->deliveredAtLastRead = s->position;
    s->position += size_t(n);
    s->totalDelivered += uint64_t(n);
    *count = n;
    return 0;
}

int32_t ZAV_CALL FakeSource::Information(const AudioSource* t, AudioSourceInfo* info) {
    FakeSource* s = Of(t);
    s->Enter(SourceSlot::Information);
    int call = s->calls.information++;
    s->infoCapacities.push_back(info->capacity);
    if (s->onInformation) return s->onInformation(info);
    info->streamType = s->streamType;
    int32_t filled = 0;
    for (const AudioSourceStreamEntry& e : s->streams) {
        if (filled >= info->capacity || !info->entries) break;
        info->entries[filled++] = e;
    }
    info->entryCount = filled;
    if (size_t(call) < s->infoAnswers.size()) return s->infoAnswers[size_t(call)];
    return s->infoAnswer;
}

int32_t ZAV_CALL FakeSource::GetAbs(const AudioSource* t, void* handle, int32_t consumed,
                                    AudioAbsPosition* out) {
    FakeSource* s = Of(t);
    s->Enter(SourceSlot::GetAbs);
    s->calls.getAbs++;
    s->handleGiven = handle;
    s->consumedSeen.push_back(consumed);
    int64_t at = int64_t(s->deliveredAtLastRead) + consumed;
    out->words[0] = int32_t(at);
    out->words[1] = int32_t(at >> 32);
    out->words[2] = 0x41425300;
    return s->getAbsAnswer;
}

int32_t ZAV_CALL FakeSource::SetAbs(const AudioSource* t, void* handle, const AudioAbsPosition* p) {
    FakeSource* s = Of(t);
    s->Enter(SourceSlot::SetAbs);
    s->calls.setAbs++;
    s->handleGiven = handle;
    if (s->setAbsAnswer >= 0) s->Seek(size_t(uint32_t(p->words[0])));
    return s->setAbsAnswer;
}

int32_t ZAV_CALL FakeSource::GetRate(const AudioSource* t, void* handle, int32_t consumed,
                                     double* out) {
    FakeSource* s = Of(t);
    s->Enter(SourceSlot::GetRate);
    s->calls.getRate++;
    s->handleGiven = handle;
    s->consumedSeen.push_back(consumed);
    *out = double(int64_t(s->deliveredAtLastRead) + consumed);
    return s->getRateAnswer;
}

int32_t ZAV_CALL FakeSource::SetRate(const AudioSource* t, void* handle, const double* p) {
    FakeSource* s = Of(t);
    s->Enter(SourceSlot::SetRate);
    s->calls.setRate++;
    s->handleGiven = handle;
    if (s->onSetRate) return s->onSetRate(p);
    if (s->setRateAnswer >= 0) s->Seek(size_t(*p));
    return s->setRateAnswer;
}

int32_t ZAV_CALL FakeSource::GetTime(const AudioSource* t, void* handle, int32_t consumed,
                                     double* out) {
    FakeSource* s = Of(t);
    s->Enter(SourceSlot::GetTime);
    s->calls.getTime++;
    s->handleGiven = handle;
    s->consumedSeen.push_back(consumed);
    int64_t at = int64_t(s->deliveredAtLastRead) + consumed;
    *out = s->bitRateForTime > 0 ? double(at) * 8.0 / double(s->bitRateForTime) : 0.0;
    return s->getTimeAnswer;
}

int32_t ZAV_CALL FakeSource::SetTime(const AudioSource* t, void* handle, const double* p) {
    FakeSource* s = Of(t);
    s->Enter(SourceSlot::SetTime);
    s->calls.setTime++;
    s->handleGiven = handle;
    if (s->onSetTime) return s->onSetTime(p);
    if (s->setTimeAnswer >= 0 && s->bitRateForTime > 0)
        s->Seek(size_t(*p * double(s->bitRateForTime) / 8.0));
    return s->setTimeAnswer;
}

int32_t ZAV_CALL FakeSource::Query(const AudioSource* t, void* handle, int32_t code, void* value) {
    FakeSource* s = Of(t);
    s->Enter(SourceSlot::Query);
    s->calls.query++;
    s->handleGiven = handle;
    if (code == ZAV_REQUEST_SELECT_STREAM) *static_cast<int32_t*>(value) = s->queriedStream;
    return s->queryAnswer;
}

int32_t ZAV_CALL FakeSource::Request(const AudioSource* t, void* handle, int32_t code,
                                     void* value) {
    FakeSource* s = Of(t);
    s->Enter(code == ZAV_REQUEST_BIT_RATE ? SourceSlot::RequestBitRate : SourceSlot::RequestSelect);
    s->calls.request++;
    s->handleGiven = handle;
    s->requestCodes.push_back(code);
    s->requestValues.push_back(*static_cast<int32_t*>(value));
    if (s->onRequest) return s->onRequest(code, value);
    if (code == ZAV_REQUEST_BIT_RATE) s->bitRateForTime = *static_cast<int32_t*>(value);
    if (code == ZAV_REQUEST_SELECT_STREAM && s->requestAnswer == 0)
        s->queriedStream = *static_cast<int32_t*>(value);
    return s->requestAnswer;
}

int32_t ZAV_CALL FakeSource::OpenClose(const AudioSource* t, void** cell, int32_t mode) {
    FakeSource* s = Of(t);
    s->Enter(mode == ZAV_SOURCE_OPEN ? SourceSlot::Open : SourceSlot::Close);
    if (mode == ZAV_SOURCE_OPEN) {
        s->calls.open++;
        if (s->openAnswer == 0) *cell = s->kHandle;
        return s->openAnswer;
    }
    s->calls.close++;
    return s->closeAnswer;
}
