// SPDX-License-Identifier: BSD-2-Clause
#include "fuzz/hostile_source.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Serves a byte buffer as an audio source that misbehaves on demand. The slot functions go through
// Enter, which checks the call, may re-enter the caller's code, may throw, and then gives the
// configured status. They generally fill their outputs whatever that status is, so failure codes
// arrive together with data. Read and the position setters share position_, which stays within 0
// .. size_. The handle is a fixed number that is only compared, never dereferenced.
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

HostileSource::HostileSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}

const AudioSource* HostileSource::Table(bool withTimeSlots) {
    SetTimeSlots(withTimeSlots);
    return AudioSourceAdapter::Table();
}

// Information and OpenClose pass a null handle, which skips the comparison. The answer is looked
// up last, so a change made to it during re-entry already counts for this call.
int32_t HostileSource::Enter(Slot slot, const void* handle) {
    if (!attached) FuzzFailure("a source slot was called while no stream of it lives");
    if (handle && handle != kHandle) FuzzFailure("a slot was given another handle than stored");
    if (reenter[slot] && onReenter) onReenter(context, slot);
    if (throws[slot]) throw Thrown{};
    return Answer(slot);
}

// The count of busy answers lets a caller compare before and after a call to see whether the
// source itself answered busy.
int32_t HostileSource::Answer(Slot slot) {
    if (answer[slot] == ZAV_STATUS_BUSY) busyAnswers++;
    return answer[slot];
}

// An offset equal to size_ is accepted and makes the next read deliver nothing. Keeping position_
// at or below size_ stops the subtraction in Read from wrapping.
void HostileSource::SeekTo(double byteOffset) {
    // Only a place inside the data moves the source; NaN, infinities and
    // values out of range leave it where it is.
    if (byteOffset >= 0.0 && byteOffset <= double(size_)) position_ = size_t(byteOffset);
}

int32_t HostileSource::Read(void* handle, void* destination, int32_t* count) {
    if (!handle) FuzzFailure("read without the stored handle");
    if (*count != ZAV_READ_SIZE) FuzzFailure("read count not preset to the window size");
    int32_t result = Enter(kRead, handle);
    size_t want = ZAV_READ_SIZE;
    if (!deliverySizes.empty()) {
        int32_t size = deliverySizes[deliveryIndex_++ % deliverySizes.size()];
        // Without the lower bound a negative size would turn into a huge size_t; the upper bound
        // keeps the copy inside the window.
        want = size_t(std::clamp<int32_t>(size, 0, ZAV_READ_SIZE));
    }
    if (++reads_ > kReadBudget) {
        *count = 0;
        return result;
    }
    size_t n = std::min(want, size_ - position_);
    if (n > 0) std::memcpy(destination, data_ + position_, n);
    position_ += n;
    // Only the reported count lies: the copy and position_ use the real n. With n = 100 the claims
    // are -100, 0, INT32_MAX or the true 100.
    switch (claim) {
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

int32_t HostileSource::Information(AudioSourceInfo* info) {
    // Counted before Enter, so calls that throw or nest are numbered too.
    int call = informationCalls++;
    int32_t result = Enter(kInformation, nullptr);
    if (call == 0) firstInformationAnswer = result;
    info->format = 0x55;
    info->streamType = streamType;
    int32_t written = 0;
    if (info->entries) {
        for (const AudioSourceStreamEntry& e : entries) {
            if (written >= info->capacity) break;
            info->entries[written++] = e;
        }
    }
    // The claim may differ from what was stored: with capacity 2 and five entries, two are
    // written, yet claimedEntries = 1000 reports 1000.
    info->entryCount = claimedEntries >= 0 ? claimedEntries : written;
    return result;
}

int32_t HostileSource::GetAbsPosition(void* handle, int32_t consumed, AudioAbsPosition* out) {
    int32_t result = Enter(kGetAbs, handle);
    out->words[0] = int32_t(position_);
    out->words[1] = consumed;
    out->words[2] = -1;
    return result;
}

int32_t HostileSource::SetAbsPosition(void* handle, const AudioAbsPosition* position) {
    int32_t result = Enter(kSetAbs, handle);
    // A negative word becomes a large unsigned offset, -1 giving 4294967295, which SeekTo ignores
    // unless the data is that long.
    if (result >= 0) SeekTo(double(uint32_t(position->words[0])));
    return result;
}

int32_t HostileSource::GetRatePosition(void* handle, int32_t consumed, double* out) {
    int32_t result = Enter(kGetRate, handle);
    *out = reportRate ? rateValue : double(position_) + consumed;
    return result;
}

int32_t HostileSource::SetRatePosition(void* handle, const double* position) {
    int32_t result = Enter(kSetRate, handle);
    if (result >= 0) SeekTo(*position);
    return result;
}

int32_t HostileSource::GetTimePosition(void* handle, int32_t consumed, double* out) {
    int32_t result = Enter(kGetTime, handle);
    // At 128000 bits per second, 16000 bytes give 1.0 second; SetTimePosition reverses this.
    double bytes = double(position_) + consumed;
    *out = reportTime || bitRate_ <= 0 ? timeValue : bytes * 8.0 / bitRate_;
    return result;
}

int32_t HostileSource::SetTimePosition(void* handle, const double* seconds) {
    int32_t result = Enter(kSetTime, handle);
    if (result >= 0 && bitRate_ > 0) SeekTo(*seconds * bitRate_ / 8.0);
    return result;
}

int32_t HostileSource::Query(void* handle, int32_t code, void* value) {
    if (code != ZAV_REQUEST_SELECT_STREAM) FuzzFailure("query with an unknown code");
    int32_t result = Enter(kQuery, handle);
    *static_cast<int32_t*>(value) = queryAnswers;
    return result;
}

int32_t HostileSource::Request(void* handle, int32_t code, void* value) {
    if (code != ZAV_REQUEST_SELECT_STREAM && code != ZAV_REQUEST_BIT_RATE)
        FuzzFailure("request with an unknown code");
    requests++;
    int32_t result = Enter(kRequest, handle);
    int32_t* v = static_cast<int32_t*>(value);
    // Takes effect even when the answer is a failure, but not when Enter throws.
    if (code == ZAV_REQUEST_BIT_RATE) bitRate_ = *v;
    if (code == ZAV_REQUEST_SELECT_STREAM && selectLeaves != 0) *v = selectLeaves;
    return result;
}

int32_t HostileSource::OpenClose(void** cell, int32_t mode) {
    if (mode != ZAV_SOURCE_OPEN && mode != ZAV_SOURCE_CLOSE) FuzzFailure("open with a bad mode");
    if (mode == ZAV_SOURCE_CLOSE && !opened_) FuzzFailure("close before any open");
    Slot slot = mode == ZAV_SOURCE_OPEN ? kOpen : kClose;
    // Done before Enter, so an open that fails or throws has still stored the handle and permits a
    // later close.
    if (mode == ZAV_SOURCE_OPEN) {
        *cell = kHandle;
        opened_ = true;
    }
    return Enter(slot, nullptr);
}
