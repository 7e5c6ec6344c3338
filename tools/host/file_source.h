// SPDX-License-Identifier: BSD-2-Clause
// The host's AudioSource: serves the selected stream's MPEG audio to the
// library in full 32768-byte deliveries and answers its questions about
// streams and positions.
//
// Streams are named to the library by their library identifiers
// (container.h). Measures: the rate position is the file offset of the
// decoder's position; the absolute position is the offset in the selected
// stream's bytes (two words) with the stream's library identifier (third
// word); the time position is in seconds from the first frame (the
// information frame, if any, included, since the decoder turns it into a
// block too). Time comes from counting frames (exact), or by estimate:
// through the Xing/VBRI table of contents when there is one, else from the
// bit rate the library reports.
//
// Every set lands on a frame boundary, so the decoder's fresh
// synchronisation finds the frame at once.
#pragma once

#include <memory>
#include <string>

#include "audio/interface/zav.h"
#include "tools/host/audio_source_adapter.h"
#include "tools/host/audio_track.h"
#include "tools/host/container.h"

namespace zavhost {

enum class SeekMode { kExact, kEstimate };

class FileSource : public AudioSourceAdapter {
  public:
    FileSource(Container& input, SeekMode mode);

    // Opens the selected stream; false with *error if it holds no MPEG audio.
    bool OpenTrack(std::string* error);

    Container& Input() { return input_; }
    AudioTrack& Track() { return *track_; }
    // The next delivery begins at offset (a frame start), for a library
    // stream created after this; false if a pipe no longer holds it.
    bool TakeUpAt(uint64_t offset) { return MoveTo(offset); }
    // Why the last stream selection was refused, if it was.
    const std::string& SelectionError() const { return selectionError_; }
    bool Connected() const { return connected_; }

    // The next call of the time slot only notes where the decoder stands
    // (for FrameWatch); TakeProbedPosition returns it and ends the probe.
    void ProbeNextTimeQuery() {
        probing_ = true;
        probed_.reset();
    }
    std::optional<uint64_t> TakeProbedPosition() {
        probing_ = false;
        return probed_;
    }

    // The measures, also used directly by tests.
    double TimeAt(uint64_t offset);
    uint64_t OffsetForTime(double seconds);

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

    uint64_t PositionOf(int32_t consumed) const;
    // The frame start at or after offset, or the end of the data.
    uint64_t Land(uint64_t offset);
    bool MoveTo(uint64_t offset);
    int32_t SelectStream(int libraryId);

    Container& input_;
    SeekMode mode_;
    std::unique_ptr<AudioTrack> track_;
    uint64_t deliveryStart_ = 0; // first byte of the last delivery
    uint64_t next_ = 0;          // where the next delivery begins
    int32_t reportedBitRate_ = 0;
    bool connected_ = false;
    bool probing_ = false;
    std::optional<uint64_t> probed_;
    std::string selectionError_;
};

} // namespace zavhost
