// SPDX-License-Identifier: BSD-2-Clause
// The library's source in push mode: the bytes of the samples that the
// upstream filter delivers, kept in order until the decoder has read them.
// The decoder reads 32768 bytes at a time and loses a frame that a short
// delivery cuts, so the filter decodes only while a full delivery is
// waiting (Ready), and gives the rest only at the end of the stream or
// before a discontinuity (SetDraining).
#pragma once

#include "tools/source_adapter/audio_source_adapter.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace velm {

class PushSource : public zavhost::AudioSourceAdapter {
  public:
    PushSource() = default;

    void Append(const uint8_t* bytes, size_t n);
    // Whether the next delivery would be a full one.
    bool Ready() const { return Waiting() >= size_t(ZAV_READ_SIZE); }
    size_t Waiting() const { return bytes_.size() - read_; }
    // Deliveries may be short: the bytes end here.
    void SetDraining(bool draining) { draining_ = draining; }
    void Clear();

  private:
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

    std::vector<uint8_t> bytes_;
    size_t read_ = 0;        // bytes_ before this have been delivered
    uint64_t delivered_ = 0; // bytes delivered since the start
    uint64_t deliveryStart_ = 0;
    bool draining_ = false;
};

} // namespace velm
