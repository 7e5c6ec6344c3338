// SPDX-License-Identifier: BSD-2-Clause
// A file that is one MPEG audio stream (.mp3, .mp2, .mpa, ...): the stream's
// bytes are the file's bytes, and its identifier is MPEG audio stream 0.
#pragma once

#include "tools/host/container.h"

namespace zavhost {

class ElementaryStream : public Container {
  public:
    static constexpr int kIdentifier = 0x1C0;

    explicit ElementaryStream(ByteStream& file) : file_(file) {}
    const char* Description() const override { return "MPEG audio elementary stream"; }
    bool IsMultiplex() const override { return false; }
    std::vector<StreamEntry> Streams() override {
        return {{kIdentifier, kStreamKindMpegAudio, kIdentifier, "MPEG audio", "", 0}};
    }
    int Selected() const override { return kIdentifier; }
    bool Select(int identifier) override { return identifier == kIdentifier; }
    ByteStream& Payload() override { return file_; }
    bool MayHaveTags() const override { return true; }
    uint64_t ToFileOffset(uint64_t offset) override { return offset; }
    uint64_t FromFileOffset(uint64_t offset) override { return offset; }
    std::optional<uint64_t> FileSize() const override { return file_.Size(); }

  private:
    ByteStream& file_;
};

} // namespace zavhost
