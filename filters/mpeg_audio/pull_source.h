// SPDX-License-Identifier: BSD-2-Clause
// The library's source in pull mode: the file's MPEG audio (its first frame
// found after any leading tags, trailing tags cut off, the frames indexed
// as they are delivered) in full 32768-byte deliveries. Time positions are
// exact, from the frame index: a set lands on the start of the frame that
// holds the time, so that the host can seek sample-exactly.
//
// The time slot also serves to learn where each frame the library decodes
// begins: a header notification asks for the time with the probe set, and
// the slot notes the decoder's place instead (HeaderOffset).
#pragma once

#include "tools/host/audio_track.h"
#include "tools/source_adapter/audio_source_adapter.h"

#include <memory>
#include <optional>
#include <string>

namespace velm {

class PullSource : public zavhost::AudioSourceAdapter {
  public:
    // Finds the MPEG audio in bytes; null with *error when there is none.
    static std::unique_ptr<PullSource> Open(zavdecode::ByteStream& bytes, std::string* error);

    zavdecode::AudioTrack& Track() { return *track_; }
    // The time of a frame's first sample, and the frame a time lies in.
    double FrameSeconds() const { return track_->FrameSeconds(); }

    // Where the header that the library just accepted begins (call from
    // the header notification with the stream's own time query).
    void BeginProbe() {
        probing_ = true;
        probed_.reset();
    }
    std::optional<uint64_t> EndProbe() {
        probing_ = false;
        return probed_;
    }

  private:
    explicit PullSource(std::unique_ptr<zavdecode::AudioTrack> track);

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

    uint64_t PositionOf(int32_t consumed) const;
    // The frame start at or after offset, or the end of the data.
    uint64_t Land(uint64_t offset);

    std::unique_ptr<zavdecode::AudioTrack> track_;
    uint64_t deliveryStart_ = 0;
    uint64_t next_ = 0;
    bool probing_ = false;
    std::optional<uint64_t> probed_;
};

} // namespace velm
