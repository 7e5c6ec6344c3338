// SPDX-License-Identifier: BSD-2-Clause
// What the input file holds: one elementary MPEG audio stream, or a
// multiplex of streams (MPEG-1 system stream, MPEG-2 program stream) of
// which one is selected at a time; and opening an input as the one or the
// other.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/host/byte_stream.h"
#include "tools/zavdecode/file_input.h"

namespace zavdecode {

enum { kStreamKindOther = 1, kStreamKindMpegAudio = 2 };

struct StreamEntry {
    int identifier; // 0x1C0..0x1DF MPEG audio, 0x1BD private stream 1
    int kind;       // kStreamKindMpegAudio, or kStreamKindOther
};

class Container {
  public:
    virtual ~Container() = default;
    virtual const char* Description() const = 0;
    // Whether the file multiplexes streams (and one is selected).
    virtual bool IsMultiplex() const = 0;
    // The streams found, MPEG audio first, each group by identifier.
    virtual std::vector<StreamEntry> Streams() = 0;
    virtual int Selected() const = 0;
    // Makes identifier the selected stream; false if the input has no such stream.
    virtual bool Select(int identifier) = 0;
    // The bytes of the selected stream.
    virtual ByteStream& Payload() = 0;
    // Whether metadata tags may surround the audio (only in plain files).
    virtual bool MayHaveTags() const = 0;
    // Offsets in the selected stream's bytes against offsets in the file.
    virtual uint64_t ToFileOffset(uint64_t streamOffset) = 0;
    virtual uint64_t FromFileOffset(uint64_t fileOffset) = 0;
    virtual std::optional<uint64_t> FileSize() const = 0;
};

// "0x1c0"
std::string StreamIdText(int identifier);

// The container is recognised by content: a pack header at the start makes
// the input a system or program stream, anything else is taken for an
// elementary stream (whatever the file name says).
struct OpenedInput {
    std::unique_ptr<FileInput> file;
    std::unique_ptr<Container> container;
};

// On failure returns false and says why in *error (without the file name).
bool OpenInput(const std::string& path, OpenedInput* out, std::string* error);

} // namespace zavdecode
