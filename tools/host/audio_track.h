// SPDX-License-Identifier: BSD-2-Clause
// The selected stream's MPEG audio as the source serves it: where its first
// frame is, what that frame says about the stream (an information frame with
// frame count, table of contents and gapless data, if any), and the index of
// its frames.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tools/host/audio_data.h"
#include "tools/host/frame_index.h"
#include "tools/host/xing_header.h"

namespace zavhost {

class AudioTrack {
  public:
    // MPEG audio must start within this many bytes of the data (after any
    // leading tags).
    static constexpr uint64_t kProbeLimit = 1024 * 1024;

    // Finds the first frame of bytes. On failure returns null and says why
    // in *error.
    static std::unique_ptr<AudioTrack> Open(ByteStream& bytes, bool mayHaveTags,
                                            std::string* error);

    AudioData& Data() { return data_; }
    FrameIndex& Index() { return *index_; }
    uint64_t FirstFrame() const { return firstFrame_; }
    uint64_t LeadingTagBytes() const { return leadingTags_; }
    const MpegHeader& FirstHeader() const { return first_; }
    const std::optional<InfoFrame>& Info() const { return info_; }
    // The information frame whose header is at offset (a frame start), if
    // one is there, as at the start of a joined part; *samplesPerFrame:
    // those of its header, for the part it begins.
    std::optional<InfoFrame> InformationFrameAt(uint64_t offset, int* samplesPerFrame);
    // Duration of one frame (all frames of a stream have the same).
    double FrameSeconds() const { return double(first_.samplesPerFrame) / first_.sampleRate; }

  private:
    AudioTrack(ByteStream& bytes, bool mayHaveTags) : data_(bytes, mayHaveTags) {}

    AudioData data_;
    std::unique_ptr<FrameIndex> index_;
    uint64_t firstFrame_ = 0;
    uint64_t leadingTags_ = 0;
    MpegHeader first_;
    std::optional<InfoFrame> info_;
};

} // namespace zavhost
