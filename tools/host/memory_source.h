// SPDX-License-Identifier: BSD-2-Clause
// An AudioSource over bytes already in memory, as a host with its own buffer
// serves them: each read copies the next bytes (as many as the library asks
// for, or fewer in chosen delivery sizes); the rate and absolute positions
// are the bytes consumed, the time position those bytes x 8 / the bit rate
// that request 12 announced; a jump moves the read position within the
// bytes. It holds one stream, the one the query names: MPEG audio stream 0
// until a select request names another.
//
// The bytes are not copied: they must outlive every read. A host, a test or
// a fuzz target that needs more than this (scripted answers, a record of the
// calls) derives from it and calls its slots for the bytes and positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/interface/zav.h"
#include "tools/host/audio_source_adapter.h"

namespace zavhost {

class MemorySource : public AudioSourceAdapter {
  public:
    MemorySource() = default;
    MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // The bytes served from now on (a buffer that has grown or been
    // replaced); the read position stays where it is.
    void Serve(const uint8_t* data, size_t size) {
        data_ = data;
        size_ = size;
    }
    // Moves the read position, at most to the end of the bytes.
    void Seek(size_t offset) { position = offset < size_ ? offset : size_; }

    size_t position = 0;                             // the next byte to deliver
    size_t lastDelivery = 0;                         // where the last delivery began
    std::vector<int32_t> deliverySizes;              // cycled; empty: what each read asks for
    int32_t bitRate = 0;                             // from request 12, for the time position
    int32_t queriedStream = ZAV_STREAM_MPEG_AUDIO_0; // the query's answer

  protected:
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

  private:
    // Bytes of the last delivery the decoder has used, counted from the start.
    int64_t Consumed(int32_t consumed) const { return int64_t(lastDelivery) + consumed; }
    // A jump to a byte offset: refused unless it is a number from 0 on.
    int32_t Jump(double offset);

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t deliveryIndex_ = 0;
};

} // namespace zavhost
