// SPDX-License-Identifier: BSD-2-Clause
// A scriptable AudioSource for tests: the host layer's memory source, whose
// bytes, delivery sizes and positions it serves, with every slot's answer
// scriptable and a record of each call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "audio/interface/zav.h"
#include "tools/host/memory_source.h"

// The slots as the library calls them; the request slot by its request code.
enum class SourceSlot {
    Read,
    Information,
    GetAbs,
    SetAbs,
    GetRate,
    SetRate,
    GetTime,
    SetTime,
    Query,
    RequestSelect,
    RequestBitRate,
    Open,
    Close
};

class FakeSource : public zavhost::MemorySource {
  public:
    explicit FakeSource(std::vector<uint8_t> data = {});

    // The table to give to zavCreateAudioStream; valid while this object lives.
    const AudioSource* table() const { return Table(); }

    // Bytes served; a test may replace or grow them between calls (the read
    // position, MemorySource::position, stays). The sizes of successive
    // deliveries are MemorySource::deliverySizes.
    std::vector<uint8_t> data;

    // Information answers: code and stream type; the stream list it reports.
    int32_t infoAnswer = 0;
    int32_t streamType = 1;
    std::vector<AudioSourceStreamEntry> streams;
    // Per-call overrides of the information answer (first call, second, ...).
    std::vector<int32_t> infoAnswers;

    int32_t openAnswer = 0;
    int32_t closeAnswer = 0;
    int32_t requestAnswer = 0;
    int32_t queryAnswer = 0; // the stream it names is MemorySource::queriedStream

    // Positions are the memory source's (bytes consumed; x 8 / bit rate for
    // the time); the answers are scripted, and a jump moves only when its
    // answer is not negative.
    int32_t getRateAnswer = 0, setRateAnswer = 0;
    int32_t getTimeAnswer = 0, setTimeAnswer = 0;
    int32_t getAbsAnswer = 0, setAbsAnswer = 0;

    // Optional full replacements of a slot's behaviour.
    std::function<int32_t(void* destination, int32_t* count)> onRead;
    std::function<int32_t(AudioSourceInfo*)> onInformation;
    std::function<int32_t(int32_t code, void* value)> onRequest;
    std::function<int32_t(const double*)> onSetTime;
    std::function<int32_t(const double*)> onSetRate;

    // Called first in every slot, before the slot does anything else.
    std::function<void(SourceSlot)> onSlot;

    // Record of calls.
    struct Counts {
        int read = 0, information = 0, getAbs = 0, setAbs = 0, getRate = 0, setRate = 0;
        int getTime = 0, setTime = 0, query = 0, request = 0, open = 0, close = 0;
    } calls;
    std::vector<int32_t> requestCodes;
    std::vector<int32_t> requestValues; // the int32 value at each request
    std::vector<int32_t> consumedSeen;  // consumed bytes of each get
    std::vector<int32_t> infoCapacities;
    void* handleGiven = nullptr; // the handle every call after open received
    void* const kHandle = reinterpret_cast<void*>(uintptr_t(0x5A5A));

  private:
    void Enter(SourceSlot slot);
    // The memory source serves data as it is now.
    void ServeData() { Serve(data.data(), data.size()); }

    int32_t Read(void* handle, void* destination, int32_t* count) override;
    int32_t Information(AudioSourceInfo* info) override;
    int32_t GetAbsPosition(void* handle, int32_t consumed, AudioAbsPosition* out) override;
    int32_t SetAbsPosition(void* handle, const AudioAbsPosition* target) override;
    int32_t GetRatePosition(void* handle, int32_t consumed, double* out) override;
    int32_t SetRatePosition(void* handle, const double* target) override;
    int32_t GetTimePosition(void* handle, int32_t consumed, double* out) override;
    int32_t SetTimePosition(void* handle, const double* seconds) override;
    int32_t Query(void* handle, int32_t code, void* value) override;
    int32_t Request(void* handle, int32_t code, void* value) override;
    int32_t OpenClose(void** handleCell, int32_t mode) override;
};
