// SPDX-License-Identifier: BSD-2-Clause
// A C++ object behind the library's AudioSource table. A source derives from
// AudioSourceAdapter, overrides one member function per slot (the slot's
// arguments after the table) and hands Table() to zavCreateAudioStream.
//
// The table is a member of the object, followed by the object's address:
// every slot receives the table first, and so finds its object without a
// global or a cast of the source handle, which belongs to the source's own
// open slot. The table lives exactly as long as the object, which must
// therefore outlive every stream created over it; it is neither copied nor
// moved, since a copy's table would lead back to the original.
//
// Built on zav.h alone and header-only, so that a host that may use nothing
// but the public header (zavdecode), the tests and the fuzz targets share it
// without linking anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "audio/interface/zav.h"

namespace zavhost {

class AudioSourceAdapter {
  public:
    AudioSourceAdapter(const AudioSourceAdapter&) = delete;
    AudioSourceAdapter& operator=(const AudioSourceAdapter&) = delete;

    // The table for zavCreateAudioStream; valid while this object lives.
    const AudioSource* Table() const { return &slots_.table; }

  protected:
    AudioSourceAdapter() {
        slots_.self = this;
        AudioSource& t = slots_.table;
        t.read = Slot<&AudioSourceAdapter::Read>::Call;
        t.information = Slot<&AudioSourceAdapter::Information>::Call;
        t.getAbsPosition = Slot<&AudioSourceAdapter::GetAbsPosition>::Call;
        t.setAbsPosition = Slot<&AudioSourceAdapter::SetAbsPosition>::Call;
        t.getRatePosition = Slot<&AudioSourceAdapter::GetRatePosition>::Call;
        t.setRatePosition = Slot<&AudioSourceAdapter::SetRatePosition>::Call;
        SetTimeSlots(true);
        t.query = Slot<&AudioSourceAdapter::Query>::Call;
        t.request = Slot<&AudioSourceAdapter::Request>::Call;
        t.openClose = Slot<&AudioSourceAdapter::OpenClose>::Call;
    }
    virtual ~AudioSourceAdapter() = default;

    // Empties the optional time slots (7 and 8), or fills them again: without
    // them the library answers time requests with -3 and calls nothing.
    void SetTimeSlots(bool present) {
        AudioSource& t = slots_.table;
        t.getTimePosition = present ? Slot<&AudioSourceAdapter::GetTimePosition>::Call : nullptr;
        t.setTimePosition = present ? Slot<&AudioSourceAdapter::SetTimePosition>::Call : nullptr;
    }

    // The slots, in the table's order. The library calls every one of them
    // unconditionally but the time pair, so each source answers all.
    virtual int32_t Read(void* handle, void* destination, int32_t* count) = 0;
    virtual int32_t Information(AudioSourceInfo* info) = 0;
    virtual int32_t GetAbsPosition(void* handle, int32_t consumed, AudioAbsPosition* out) = 0;
    virtual int32_t SetAbsPosition(void* handle, const AudioAbsPosition* position) = 0;
    virtual int32_t GetRatePosition(void* handle, int32_t consumed, double* out) = 0;
    virtual int32_t SetRatePosition(void* handle, const double* position) = 0;
    virtual int32_t GetTimePosition(void* handle, int32_t consumed, double* out) = 0;
    virtual int32_t SetTimePosition(void* handle, const double* seconds) = 0;
    virtual int32_t Query(void* handle, int32_t code, void* value) = 0;
    virtual int32_t Request(void* handle, int32_t code, void* value) = 0;
    virtual int32_t OpenClose(void** handleCell, int32_t mode) = 0;

  private:
    struct Slots {
        AudioSource table{}; // the slots that no function fills stay null
        AudioSourceAdapter* self = nullptr;
    };
    static_assert(std::is_standard_layout_v<Slots> && offsetof(Slots, table) == 0,
                  "the table opens Slots, so that its address is that of Slots");

    static AudioSourceAdapter& Of(const AudioSource* table) {
        return *reinterpret_cast<const Slots*>(table)->self;
    }

    // The function in a slot: the member function M of the table's object,
    // called with the slot's other arguments.
    template <auto M, typename = decltype(M)> struct Slot;
    template <auto M, typename... Args> struct Slot<M, int32_t (AudioSourceAdapter::*)(Args...)> {
        static int32_t ZAV_CALL Call(const AudioSource* table, Args... args) {
            return (Of(table).*M)(args...);
        }
    };

    Slots slots_;
};

} // namespace zavhost
