// SPDX-License-Identifier: BSD-2-Clause
// A scriptable AudioSource for tests: serves bytes from memory in chosen
// delivery sizes, answers every slot as scripted and records each call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "audio/interface/zav.h"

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

class FakeSource {
  public:
    explicit FakeSource(std::vector<uint8_t> data = {});

    // The table to give to zavCreateAudioStream; valid while this object lives.
    const AudioSource* table() const { return &slots_.table; }

    // Bytes served, and the sizes of successive deliveries (cycled; empty
    // means 32768 each).
    std::vector<uint8_t> data;
    size_t position = 0;
    std::vector<int32_t> deliverySizes;

    // Information answers: code and stream type; the stream list it reports.
    int32_t infoAnswer = 0;
    int32_t streamType = 1;
    std::vector<AudioSourceStreamEntry> streams;
    // Per-call overrides of the information answer (first call, second, ...).
    std::vector<int32_t> infoAnswers;

    int32_t openAnswer = 0;
    int32_t closeAnswer = 0;
    int32_t requestAnswer = 0;
    int32_t queryAnswer = 0;
    int32_t queriedStream = 448;

    // Positions: the default measures are bytes consumed (rate) and
    // bytes consumed x 8 / bit rate (time); answers are scripted.
    int32_t getRateAnswer = 0, setRateAnswer = 0;
    int32_t getTimeAnswer = 0, setTimeAnswer = 0;
    int32_t getAbsAnswer = 0, setAbsAnswer = 0;
    bool hasTimeSlots = true;
    int32_t bitRateForTime = 0; // set by request 12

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
    uint64_t totalDelivered = 0;      // bytes handed out so far
    uint64_t deliveredAtLastRead = 0; // offset of the last delivery's first byte

    // Moves the read position (as a seek would).
    void Seek(size_t offset) { position = offset < data.size() ? offset : data.size(); }

  private:
    struct Slots {
        AudioSource table;
        FakeSource* self;
    } slots_;
    size_t deliveryIndex_ = 0;

    static FakeSource* Of(const AudioSource* table);
    void Enter(SourceSlot slot);
    static int32_t ZAV_CALL Read(const AudioSource*, void*, void*, int32_t*);
    static int32_t ZAV_CALL Information(const AudioSource*, AudioSourceInfo*);
    static int32_t ZAV_CALL GetAbs(const AudioSource*, void*, int32_t, AudioAbsPosition*);
    static int32_t ZAV_CALL SetAbs(const AudioSource*, void*, const AudioAbsPosition*);
    static int32_t ZAV_CALL GetRate(const AudioSource*, void*, int32_t, double*);
    static int32_t ZAV_CALL SetRate(const AudioSource*, void*, const double*);
    static int32_t ZAV_CALL GetTime(const AudioSource*, void*, int32_t, double*);
    static int32_t ZAV_CALL SetTime(const AudioSource*, void*, const double*);
    static int32_t ZAV_CALL Query(const AudioSource*, void*, int32_t, void*);
    static int32_t ZAV_CALL Request(const AudioSource*, void*, int32_t, void*);
    static int32_t ZAV_CALL OpenClose(const AudioSource*, void**, int32_t);
};
