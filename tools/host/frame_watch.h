// SPDX-License-Identifier: BSD-2-Clause
// Where each frame that the library decodes begins in the stream's bytes.
//
// The library tells a user callback of every header it accepts, while its
// input stands just after the four header bytes; the callback asks for the
// time position, and the source's time slot, told how many bytes the
// decoder has used, notes the place instead of answering with a time. So
// the host knows the frame behind every block, also where damage or a
// false sync word made the library's walk differ from the host's own.
#pragma once

#include <cstdint>
#include <optional>

#include "tools/host/file_source.h"
#include "tools/host/library_loader.h"

namespace zavhost {

struct AcceptedHeader {
    uint64_t offset;        // in the selected stream's bytes
    uint64_t length;        // bytes, header included
    bool checkWord = false; // a 16-bit error check word follows the header
};

class FrameWatch {
  public:
    FrameWatch(const ZavApi& api, AudioStream* stream, FileSource& source);
    ~FrameWatch();
    FrameWatch(const FrameWatch&) = delete;
    FrameWatch& operator=(const FrameWatch&) = delete;

    // Installs the callback; false (and no watching) if the library refuses.
    bool Install();
    // Call before each zavGetNextAudioFrame.
    void BeginCall() { last_.reset(); }
    // The header the library accepted in the last call, if any.
    const std::optional<AcceptedHeader>& LastHeader() const { return last_; }

  private:
    static int32_t ZAV_CALL Notify(AudioNotification* notification);
    void OnHeader(const FrameHeader* header);

    const ZavApi& api_;
    AudioStream* stream_;
    FileSource& source_;
    int slot_ = -1;
    std::optional<AcceptedHeader> last_;
};

} // namespace zavhost
