// SPDX-License-Identifier: BSD-2-Clause
// An AudioSource that a fuzz script turns against the library: every slot's
// answer, deliveries that claim negative counts, zero or more than the window
// holds, stream lists that claim more entries than they have room for,
// positions of NaN, infinities and huge values, calls back into the library
// from inside any slot, and slots that throw. It keeps to the host's side of the contract
// (it never writes past what the library hands it) and checks the library's:
// no call after the stream is gone, the stored handle on every call, the
// read count preset to the window size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/interface/zav.h"
#include "tools/host/audio_source_adapter.h"

class HostileSource : public zavhost::AudioSourceAdapter {
  public:
    enum Slot {
        kRead,
        kInformation,
        kGetAbs,
        kSetAbs,
        kGetRate,
        kSetRate,
        kGetTime,
        kSetTime,
        kQuery,
        kRequest,
        kOpen,
        kClose,
        kSlotCount
    };
    // How the read slot reports a delivery.
    enum Claim { kHonest, kClaimNegative, kClaimZero, kClaimAboveWindow, kClaimCount };

    HostileSource(const uint8_t* data, size_t size);

    // The table for the next creation, with or without the optional time slots.
    const AudioSource* Table(bool withTimeSlots);
    // Serves the data from its start again (as a reopened input would).
    void Rewind() { position_ = 0; }

    // Whether the library may call: set while a stream of this source lives
    // (from the start of its creation to the end of its destruction).
    bool attached = false;

    // Scripted behaviour.
    int32_t answer[kSlotCount] = {};
    Claim claim = kHonest;
    std::vector<int32_t> deliverySizes; // cycled; empty: whole windows
    int32_t streamType = 1;
    int32_t claimedEntries = -1; // entry count reported; -1: the number written
    std::vector<AudioSourceStreamEntry> entries;
    int32_t selectLeaves = 0; // request 9 leaves this identifier when not 0
    int32_t queryAnswers = 0x1C0;
    bool reportRate = false; // report rateValue instead of the bytes consumed
    double rateValue = 0.0;
    bool reportTime = false;
    double timeValue = 0.0;
    bool reenter[kSlotCount] = {};
    // A C++ host's slot may throw; the library must take it as a failure.
    bool throws[kSlotCount] = {};
    struct Thrown {};

    // Called from inside a slot marked in reenter, before the slot answers.
    void (*onReenter)(void* context, Slot slot) = nullptr;
    void* context = nullptr;

    // What the library did.
    int busyAnswers = 0; // answers of -16 given, which the library may pass on
    int requests = 0;
    int informationCalls = 0;
    int32_t firstInformationAnswer = 0; // of the first call since informationCalls was 0

  private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
    size_t deliveryIndex_ = 0;
    int reads_ = 0;
    int32_t bitRate_ = 0;
    bool opened_ = false;

    int32_t Enter(Slot slot, const void* handle);
    int32_t Answer(Slot slot);
    void SeekTo(double byteOffset);

    int32_t Read(void* handle, void* destination, int32_t* count) override;
    int32_t Information(AudioSourceInfo* info) override;
    int32_t GetAbsPosition(void* handle, int32_t consumed, AudioAbsPosition* out) override;
    int32_t SetAbsPosition(void* handle, const AudioAbsPosition* position) override;
    int32_t GetRatePosition(void* handle, int32_t consumed, double* out) override;
    int32_t SetRatePosition(void* handle, const double* position) override;
    int32_t GetTimePosition(void* handle, int32_t consumed, double* out) override;
    int32_t SetTimePosition(void* handle, const double* seconds) override;
    int32_t Query(void* handle, int32_t code, void* value) override;
    int32_t Request(void* handle, int32_t code, void* value) override;
    int32_t OpenClose(void** handleCell, int32_t mode) override;
};

// Ends the run with a message: the library broke its side of the contract.
[[noreturn]] void FuzzFailure(const char* what);
