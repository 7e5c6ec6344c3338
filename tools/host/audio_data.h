// SPDX-License-Identifier: BSD-2-Clause
// The MPEG audio bytes of the selected stream, with trailing tags cut off,
// and the search for frames in them.
#pragma once

#include <cstdint>
#include <optional>

#include "tools/host/byte_stream.h"
#include "tools/host/mpeg_header.h"

namespace zavhost {

class AudioData {
  public:
    // Bytes kept back from the decoder on a pipe whose end is not yet known,
    // so that tags at the end can still be cut off when it comes.
    static constexpr uint64_t kTailReserve = 256 * 1024;

    AudioData(ByteStream& bytes, bool stripTrailingTags)
        : bytes_(bytes), stripTags_(stripTrailingTags) {}

    // The end of the audio data, once the end of the input is known.
    std::optional<uint64_t> End();
    // Reads up to n bytes at offset, never past End().
    size_t Read(uint64_t offset, uint8_t* destination, size_t n);
    ByteStream& Bytes() { return bytes_; }
    // Whether tags may lie in and around the audio (not in a multiplex).
    bool MayHaveTags() const { return stripTags_; }
    // Bytes of tags cut off the end (known with End()).
    uint64_t TrailingTagBytes() const { return tagBytes_; }

  private:
    ByteStream& bytes_;
    bool stripTags_;
    std::optional<uint64_t> end_;
    uint64_t tagBytes_ = 0;
};

// A frame header at offset that matches streamTemplate (0: any) and is
// confirmed by the next frame's header matching it too, or by the data
// ending exactly where the frame ends.
bool ConfirmedFrameAt(AudioData& data, uint64_t offset, uint32_t streamTemplate, MpegHeader* out);

// The first confirmed frame in [from, from + limit).
std::optional<uint64_t> FindConfirmedFrame(AudioData& data, uint64_t from, uint64_t limit,
                                           uint32_t streamTemplate, MpegHeader* out);

} // namespace zavhost
