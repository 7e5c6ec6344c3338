// SPDX-License-Identifier: BSD-2-Clause
#include "tests/support/fake_source.h"

#include <algorithm>
#include <cstring>

// Answers a decoder's source calls from a byte vector in memory. Each slot passes through Enter,
// counts the call, then gives a scripted answer or, where a test has set one, the result of a
// replacement callback. Read advances the shared position and notes where its delivery began; the
// position getters measure from that note, while the setters move the position through Seek, which
// clamps it to the data.
FakeSource::FakeSource(std::vector<uint8_t> bytes) : data(std::move(bytes)) {}

void FakeSource::Enter(SourceSlot slot) {
    // The hook runs before the counters change, so calls.read seen from here excludes the Read in
    // progress.
    if (onSlot) onSlot(slot);
}

int32_t FakeSource::Read(void* handle, void* destination, int32_t* count) {
    Enter(SourceSlot::Read);
    calls.read++;
    handleGiven = handle;
    // A replacement takes over the accounting too: position, deliveredAtLastRead and
    // totalDelivered stay as they are unless it changes them.
    if (onRead) return onRead(destination, count);
    int32_t want = *count;
    if (!deliverySizes.empty()) {
        // Sizes {3, 5} limit successive reads to 3, 5, 3, 5 bytes; the minimum keeps each within
        // the caller's count.
        want = std::min(want, deliverySizes[deliveryIndex_ % deliverySizes.size()]);
        deliveryIndex_++;
    }
    // With 10 bytes and position 8, a request for 5 delivers 2. The next one delivers 0 and still
    // returns 0, so the end of data shows only in the count.
    size_t left = data.size() - position;
    int32_t n = int32_t(std::min<size_t>(size_t(want), left));
    if (n > 0) std::memcpy(destination, data.data() + position, size_t(n));
    // Must be noted before position advances, because consumed counts from the first byte of this
    // delivery.
    deliveredAtLastRead = position;
    position += size_t(n);
    totalDelivered += uint64_t(n);
    *count = n;
    return 0;
}

int32_t FakeSource::Information(AudioSourceInfo* info) {
    Enter(SourceSlot::Information);
    int call = calls.information++;
    infoCapacities.push_back(info->capacity);
    if (onInformation) return onInformation(info);
    info->streamType = streamType;
    int32_t filled = 0;
    for (const AudioSourceStreamEntry& e : streams) {
        if (filled >= info->capacity || !info->entries) break;
        info->entries[filled++] = e;
    }
    info->entryCount = filled;
    // The first calls take their answers from infoAnswers in order; once the list runs out,
    // infoAnswer applies.
    if (size_t(call) < infoAnswers.size()) return infoAnswers[size_t(call)];
    return infoAnswer;
}

int32_t FakeSource::GetAbsPosition(void* handle, int32_t consumed, AudioAbsPosition* out) {
    Enter(SourceSlot::GetAbs);
    calls.getAbs++;
    handleGiven = handle;
    consumedSeen.push_back(consumed);
    // A delivery that began at 4096 with 100 bytes consumed gives 4196, even though position is
    // already at the end of that delivery.
    int64_t at = int64_t(deliveredAtLastRead) + consumed;
    out->words[0] = int32_t(at);
    out->words[1] = int32_t(at >> 32);
    out->words[2] = 0x41425300;
    return getAbsAnswer;
}

int32_t FakeSource::SetAbsPosition(void* handle, const AudioAbsPosition* target) {
    Enter(SourceSlot::SetAbs);
    calls.setAbs++;
    handleGiven = handle;
    // A negative answer means a refused seek, so the position stays put.
    if (setAbsAnswer >= 0) Seek(size_t(uint32_t(target->words[0])));
    return setAbsAnswer;
}

int32_t FakeSource::GetRatePosition(void* handle, int32_t consumed, double* out) {
    Enter(SourceSlot::GetRate);
    calls.getRate++;
    handleGiven = handle;
    consumedSeen.push_back(consumed);
    *out = double(int64_t(deliveredAtLastRead) + consumed);
    return getRateAnswer;
}

int32_t FakeSource::SetRatePosition(void* handle, const double* target) {
    Enter(SourceSlot::SetRate);
    calls.setRate++;
    handleGiven = handle;
    if (onSetRate) return onSetRate(target);
    if (setRateAnswer >= 0) Seek(size_t(*target));
    return setRateAnswer;
}

int32_t FakeSource::GetTimePosition(void* handle, int32_t consumed, double* out) {
    Enter(SourceSlot::GetTime);
    calls.getTime++;
    handleGiven = handle;
    consumedSeen.push_back(consumed);
    // At 128000 bit/s, offset 16000 is reported as 1.0 second; until a bit rate is set, the time
    // is 0.
    int64_t at = int64_t(deliveredAtLastRead) + consumed;
    *out = bitRateForTime > 0 ? double(at) * 8.0 / double(bitRateForTime) : 0.0;
    return getTimeAnswer;
}

int32_t FakeSource::SetTimePosition(void* handle, const double* seconds) {
    Enter(SourceSlot::SetTime);
    calls.setTime++;
    handleGiven = handle;
    if (onSetTime) return onSetTime(seconds);
    if (setTimeAnswer >= 0 && bitRateForTime > 0)
        Seek(size_t(*seconds * double(bitRateForTime) / 8.0));
    return setTimeAnswer;
}

int32_t FakeSource::Query(void* handle, int32_t code, void* value) {
    Enter(SourceSlot::Query);
    calls.query++;
    handleGiven = handle;
    if (code == ZAV_REQUEST_SELECT_STREAM) *static_cast<int32_t*>(value) = queriedStream;
    return queryAnswer;
}

int32_t FakeSource::Request(void* handle, int32_t code, void* value) {
    Enter(code == ZAV_REQUEST_BIT_RATE ? SourceSlot::RequestBitRate : SourceSlot::RequestSelect);
    calls.request++;
    handleGiven = handle;
    requestCodes.push_back(code);
    // Read before onRequest runs, so the record keeps the value as passed even if the callback
    // overwrites it.
    requestValues.push_back(*static_cast<int32_t*>(value));
    if (onRequest) return onRequest(code, value);
    // The bit rate is taken over whatever requestAnswer says, whereas a stream selection sticks
    // only when the answer is 0.
    if (code == ZAV_REQUEST_BIT_RATE) bitRateForTime = *static_cast<int32_t*>(value);
    if (code == ZAV_REQUEST_SELECT_STREAM && requestAnswer == 0)
        queriedStream = *static_cast<int32_t*>(value);
    return requestAnswer;
}

int32_t FakeSource::OpenClose(void** handleCell, int32_t mode) {
    Enter(mode == ZAV_SOURCE_OPEN ? SourceSlot::Open : SourceSlot::Close);
    if (mode == ZAV_SOURCE_OPEN) {
        calls.open++;
        if (openAnswer == 0) *handleCell = kHandle;
        return openAnswer;
    }
    calls.close++;
    return closeAnswer;
}
