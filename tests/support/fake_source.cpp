// SPDX-License-Identifier: BSD-2-Clause
#include "tests/support/fake_source.h"

// Serves a test's bytes through the memory source while the test scripts what each call answers.
// An overridden slot first runs the test's slot hook, then counts the call and notes its
// arguments. Some slots next hand over to a replacement callback if one is set. Otherwise the base
// class does the work, its own answer is dropped except in a read, and the scripted answer is
// returned.
FakeSource::FakeSource(std::vector<uint8_t> bytes) : data(std::move(bytes)) {
    ServeData();
}

void FakeSource::Enter(SourceSlot slot) {
    if (onSlot) onSlot(slot);
}

int32_t FakeSource::Read(void* handle, void* destination, int32_t* count) {
    Enter(SourceSlot::Read);
    calls.read++;
    handleGiven = handle;
    if (onRead) return onRead(destination, count);
    // Growing the vector can move its storage, so the pointer and length are handed over again
    // before the base class reads.
    ServeData();
    return MemorySource::Read(handle, destination, count);
}

int32_t FakeSource::Information(AudioSourceInfo* info) {
    Enter(SourceSlot::Information);
    // The old count is the zero-based call index: with one entry in infoAnswers, the first call
    // takes it and the second falls back to infoAnswer.
    int call = calls.information++;
    infoCapacities.push_back(info->capacity);
    if (onInformation) return onInformation(info);
    info->streamType = streamType;
    int32_t filled = 0;
    for (const AudioSourceStreamEntry& e : streams) {
        if (filled >= info->capacity || !info->entries) break;
        info->entries[filled++] = e;
    }
    // Reports the entries copied, not the streams held: three streams and a capacity of 2 give 2,
    // and a null entry array gives 0.
    info->entryCount = filled;
    if (size_t(call) < infoAnswers.size()) return infoAnswers[size_t(call)];
    return infoAnswer;
}

int32_t FakeSource::GetAbsPosition(void* handle, int32_t consumed, AudioAbsPosition* out) {
    Enter(SourceSlot::GetAbs);
    calls.getAbs++;
    handleGiven = handle;
    consumedSeen.push_back(consumed);
    MemorySource::GetAbsPosition(handle, consumed, out);
    return getAbsAnswer;
}

int32_t FakeSource::SetAbsPosition(void* handle, const AudioAbsPosition* target) {
    Enter(SourceSlot::SetAbs);
    calls.setAbs++;
    handleGiven = handle;
    // An answer of 1 still moves the position; -1 leaves the base class untouched.
    if (setAbsAnswer >= 0) {
        ServeData();
        MemorySource::SetAbsPosition(handle, target);
    }
    return setAbsAnswer;
}

int32_t FakeSource::GetRatePosition(void* handle, int32_t consumed, double* out) {
    Enter(SourceSlot::GetRate);
    calls.getRate++;
    handleGiven = handle;
    consumedSeen.push_back(consumed);
    MemorySource::GetRatePosition(handle, consumed, out);
    return getRateAnswer;
}

int32_t FakeSource::SetRatePosition(void* handle, const double* target) {
    Enter(SourceSlot::SetRate);
    calls.setRate++;
    handleGiven = handle;
    // A replacement ends the call here, so the base class is not asked to move and setRateAnswer
    // is ignored.
    if (onSetRate) return onSetRate(target);
    if (setRateAnswer >= 0) {
        ServeData();
        MemorySource::SetRatePosition(handle, target);
    }
    return setRateAnswer;
}

int32_t FakeSource::GetTimePosition(void* handle, int32_t consumed, double* out) {
    Enter(SourceSlot::GetTime);
    calls.getTime++;
    handleGiven = handle;
    consumedSeen.push_back(consumed);
    MemorySource::GetTimePosition(handle, consumed, out);
    return getTimeAnswer;
}

int32_t FakeSource::SetTimePosition(void* handle, const double* seconds) {
    Enter(SourceSlot::SetTime);
    calls.setTime++;
    handleGiven = handle;
    if (onSetTime) return onSetTime(seconds);
    if (setTimeAnswer >= 0) {
        ServeData();
        MemorySource::SetTimePosition(handle, seconds);
    }
    return setTimeAnswer;
}

int32_t FakeSource::Query(void* handle, int32_t code, void* value) {
    Enter(SourceSlot::Query);
    calls.query++;
    handleGiven = handle;
    MemorySource::Query(handle, code, value);
    return queryAnswer;
}

int32_t FakeSource::Request(void* handle, int32_t code, void* value) {
    Enter(code == ZAV_REQUEST_BIT_RATE ? SourceSlot::RequestBitRate : SourceSlot::RequestSelect);
    calls.request++;
    handleGiven = handle;
    requestCodes.push_back(code);
    // The value is read before any callback can change it, so even a replaced request needs a
    // valid int32 pointer.
    requestValues.push_back(*static_cast<int32_t*>(value));
    if (onRequest) return onRequest(code, value);
    // The bit rate is always taken; a selection only when it is accepted.
    if (code == ZAV_REQUEST_BIT_RATE || requestAnswer == 0)
        MemorySource::Request(handle, code, value);
    return requestAnswer;
}

int32_t FakeSource::OpenClose(void** handleCell, int32_t mode) {
    Enter(mode == ZAV_SOURCE_OPEN ? SourceSlot::Open : SourceSlot::Close);
    if (mode == ZAV_SOURCE_OPEN) {
        calls.open++;
        // A non-zero answer leaves the caller's handle cell as it was.
        if (openAnswer == 0) *handleCell = kHandle;
        return openAnswer;
    }
    calls.close++;
    return closeAnswer;
}
