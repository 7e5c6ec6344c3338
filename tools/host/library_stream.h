// SPDX-License-Identifier: BSD-2-Clause
// One decoding stream of the library, destroyed with its owner.
#pragma once

#include <string>

#include "tools/host/library_loader.h"

namespace zavhost {

class LibraryStream {
  public:
    explicit LibraryStream(const ZavApi& api) : api_(api) {}
    ~LibraryStream() {
        if (handle_) api_.zavDestroyAudioStream(handle_);
    }
    LibraryStream(const LibraryStream&) = delete;
    LibraryStream& operator=(const LibraryStream&) = delete;

    // Creations are serialised: the library fills its shared tables in the
    // first one, unguarded, so it must end before another thread creates.
    int32_t Create(const AudioSource* source);
    AudioStream* Handle() const { return handle_; }
    const ZavApi& Api() const { return api_; }

  private:
    const ZavApi& api_;
    AudioStream* handle_ = nullptr;
};

// Frames a stream decodes before the wanted start after a seek, so that the
// bit reservoir (up to 511 bytes back), the overlap of the hybrid filterbank
// and the synthesis history are what they would be in a decode from the
// start.
inline int WarmUpFrames(int layer) {
    return layer == 3 ? 8 : layer == 2 ? 2 : 3;
}

// After this many refusals or faults in a row a host gives the stream up:
// the output ends there.
constexpr int kMaxFailuresInARow = 1000;

// "-14 (stream not supported)" and the like, for messages.
std::string StatusText(int32_t status);

} // namespace zavhost
