// SPDX-License-Identifier: BSD-2-Clause
#include "fuzz/hostile_source.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void* const kHandle = reinterpret_cast<void*>(uintptr_t(0x0DDBA11));

// After this many reads the source reports the end, whatever it claimed
// before, so that a source that always claims a full window cannot keep a
// decode searching for ever.
constexpr int kReadBudget = 48;

} // namespace

void FuzzFailure(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

HostileSource::HostileSource(const uint8_t* data, size_t size) : data_(data), size_(size) {
    std::memset(&slots_, 0, sizeof slots_);
    slots_.self = this;
}

const AudioSource* HostileSource::Table(bool withTimeSlots) {
    AudioSource& t = slots_.table;
    t.read = Read;
    t.information = Information;
    t.getAbsPosition = GetAbs;
    t.setAbsPosition = SetAbs;
    t.getRatePosition = GetRate;
    t.setRatePosition = SetRate;
    t.getTimePosition = withTimeSlots ? GetTime : nullptr;
    t.setTimePosition = withTimeSlots ? SetTime : nullptr;
    t.query = Query;
    t.request = Request;
    t.openClose = OpenClose;
    return &t;
}

HostileSource* HostileSource::Of(const AudioSource* table) {
    return reinterpret_cast<const Slots*>(table)->self;
}

int32_t HostileSource::Enter(Slot slot, const void* handle) {
    if (!attached) FuzzFailure("a source slot was called while no stream of it lives");
    if (handle && handle != kHandle) FuzzFailure("a slot was given another handle than stored");
    if (reenter[slot] && onReenter) onReenter(context, slot);
    if (throws[slot]) throw Thrown{};
    return Answer(slot);
}

int32_t HostileSource::Answer(Slot slot) {
    if (answer[slot] == ZAV_STATUS_BUSY) busyAnswers++;
    return answer[slot];
}

void HostileSource::SeekTo(double byteOffset) {
    // Only a place inside the data moves the source; NaN, infinities and
    // values out of range leave it where it is.
    if (byteOffset >= 0.0 && byteOffset <= double(size_)) position_ = size_t(byteOffset);
}

int32_t ZAV_CALL HostileSource::Read(const AudioSource* t, void* handle, void* destination,
                                     int32_t* count) {
    HostileSource* s = Of(t);
    if (!handle) FuzzFailure("read without the stored handle");
    if (*count != ZAV_READ_SIZE) FuzzFailure("read count not preset to the window size");
    int32_t result = s->Enter(kRead, handle);
    size_t want = ZAV_READ_SIZE;
    if (!s->deliverySizes.empty()) {
        int32_t size = s->deliverySizes[s->deliveryIndex_++ % s->deliverySizes.size()];
        want = size_t(std::clamp<int32_t>(size, 0, ZAV_READ_SIZE));
    }
    if (++s->reads_ > kReadBudget) {
        *count = 0;
        return result;
    }
    size_t n = std::min(want, s->size_ - s->position_);
    if (n > 0) std::memcpy(destination, s->data_ + s->position_, n);
    s->position_ += n;
    switch (s->claim) {
    case kClaimNegative:
        *count = n > 0 ? -int32_t(n) : INT32_MIN;
        break;
    case kClaimZero:
        *count = 0;
        break;
    case kClaimAboveWindow:
        *count = n > 0 ? INT32_MAX : ZAV_READ_SIZE + 1;
        break;
    default:
        *count = int32_t(n);
    }
    return result;
}

int32_t ZAV_CALL HostileSource::Information(const AudioSource* t, AudioSourceInfo* info) {
    HostileSource* s = Of(t);
    int call = s->informationCalls++;
    int32_t result = s->Enter(kInformation, nullptr);
    if (call == 0) s->firstInformationAnswer = result;
    info->format = 0x55;
    info->streamType = s->streamType;
    int32_t written = 0;
    if (info->entries) {
        for (const AudioSourceStreamEntry& e : s->entries) {
            if (written >= info->capacity) break;
            info->entries[written++] = e;
        }
    }
    info->entryCount = s->claimedEntries >= 0 ? s->claimedEntries : written;
    return result;
}

int32_t ZAV_CALL HostileSource::GetAbs(const AudioSource* t, void* handle, int32_t consumed,
                                       AudioAbsPosition* out) {
    HostileSource* s = Of(t);
    int32_t result = s->Enter(kGetAbs, handle);
    out->words[0] = int32_t(s->position_);
    out->words[1] = consumed;
    out->words[2] = -1;
    return result;
}

int32_t ZAV_CALL HostileSource::SetAbs(const AudioSource* t, void* handle,
                                       const AudioAbsPosition* position) {
    HostileSource* s = Of(t);
    int32_t result = s->Enter(kSetAbs, handle);
    if (result >= 0) s->SeekTo(double(uint32_t(position->words[0])));
    return result;
}

int32_t ZAV_CALL HostileSource::GetRate(const AudioSource* t, void* handle, int32_t consumed,
                                        double* out) {
    HostileSource* s = Of(t);
    int32_t result = s->Enter(kGetRate, handle);
    *out = s->reportRate ? s->rateValue : double(s->position_) + consumed;
    return result;
}

int32_t ZAV_CALL HostileSource::SetRate(const AudioSource* t, void* handle,
                                        const double* position) {
    HostileSource* s = Of(t);
    int32_t result = s->Enter(kSetRate, handle);
    if (result >= 0) s->SeekTo(*position);
    return result;
}

int32_t ZAV_CALL HostileSource::GetTime(const AudioSource* t, void* handle, int32_t consumed,
                                        double* out) {
    HostileSource* s = Of(t);
    int32_t result = s->Enter(kGetTime, handle);
    double bytes = double(s->position_) + consumed;
    *out = s->reportTime || s->bitRate_ <= 0 ? s->timeValue : bytes * 8.0 / s->bitRate_;
    return result;
}

int32_t ZAV_CALL HostileSource::SetTime(const AudioSource* t, void* handle, const double* seconds) {
    HostileSource* s = Of(t);
    int32_t result = s->Enter(kSetTime, handle);
    if (result >= 0 && s->bitRate_ > 0) s->SeekTo(*seconds * s->bitRate_ / 8.0);
    return result;
}

int32_t ZAV_CALL HostileSource::Query(const AudioSource* t, void* handle, int32_t code,
                                      void* value) {
    HostileSource* s = Of(t);
    if (code != ZAV_REQUEST_SELECT_STREAM) FuzzFailure("query with an unknown code");
    int32_t result = s->Enter(kQuery, handle);
    *static_cast<int32_t*>(value) = s->queryAnswers;
    return result;
}

int32_t ZAV_CALL HostileSource::Request(const AudioSource* t, void* handle, int32_t code,
                                        void* value) {
    HostileSource* s = Of(t);
    if (code != ZAV_REQUEST_SELECT_STREAM && code != ZAV_REQUEST_BIT_RATE)
        FuzzFailure("request with an unknown code");
    s->requests++;
    int32_t result = s->Enter(kRequest, handle);
    int32_t* v = static_cast<int32_t*>(value);
    if (code == ZAV_REQUEST_BIT_RATE) s->bitRate_ = *v;
    if (code == ZAV_REQUEST_SELECT_STREAM && s->selectLeaves != 0) *v = s->selectLeaves;
    return result;
}

int32_t ZAV_CALL HostileSource::OpenClose(const AudioSource* t, void** cell, int32_t mode) {
    HostileSource* s = Of(t);
    if (mode != ZAV_SOURCE_OPEN && mode != ZAV_SOURCE_CLOSE) FuzzFailure("open with a bad mode");
    if (mode == ZAV_SOURCE_CLOSE && !s->opened_) FuzzFailure("close before any open");
    Slot slot = mode == ZAV_SOURCE_OPEN ? kOpen : kClose;
    if (mode == ZAV_SOURCE_OPEN) {
        *cell = kHandle;
        s->opened_ = true;
    }
    return s->Enter(slot, nullptr);
}
