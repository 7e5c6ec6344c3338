// SPDX-License-Identifier: BSD-2-Clause
// What the input file holds: one elementary MPEG audio stream, or a
// multiplex of streams (MPEG-1 system stream, MPEG-2 program stream, MPEG
// transport stream) of which one is selected at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/host/byte_stream.h"

namespace zavhost {

enum { kStreamKindOther = 1, kStreamKindMpegAudio = 2 };

struct StreamEntry {
    // What --stream and the listing call the stream: a program stream's
    // stream id (0x1C0..0x1DF MPEG audio, 0x1BD private stream 1), a
    // transport stream's PID.
    int identifier;
    int kind; // kStreamKindMpegAudio, or kStreamKindOther
    // The identifier by which the library selects the stream (0x1C0..0x1DF,
    // 0x1BD); 0 when the library cannot select it.
    int libraryId;
    std::string kindName; // "MPEG audio", "private stream 1", "AC-3 audio", ...
    std::string language; // ISO 639-2 code that the multiplex gives, if any
    int program = 0;      // transport streams: the program that lists it
};

// A fault of the multiplex itself, in the selected stream's bytes: packets
// lost or marked as damaged. The audio around it decodes as it can.
struct ContainerDamage {
    uint64_t streamOffset; // where in the stream's bytes the fault lies
    uint64_t fileOffset;
    std::string text; // "3 transport packets lost on PID 0x101 (...)"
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
    // The faults found in the selected stream's bytes [from, to), in order.
    virtual std::vector<ContainerDamage> DamageIn(uint64_t from, uint64_t to) {
        (void)from;
        (void)to;
        return {};
    }

    // The library's identifier of a stream, and back (0 / none if it has none).
    int LibraryIdOf(int identifier);
    std::optional<int> IdentifierOfLibraryId(int libraryId);
};

// "0x1c0"
std::string StreamIdText(int identifier);

// The container that the bytes hold, recognised by content: a pack header
// at the start makes them a system or program stream, sync bytes every 188
// (or 192) bytes a transport stream, anything else is taken for an
// elementary stream (whatever a file name says). A multiplex lists its
// streams as it is made, looking up to lookAhead bytes into the input;
// prepare, if given, hears of that first (a pipe has to keep what the
// listing looks through).
std::unique_ptr<Container>
OpenContainer(ByteStream& bytes, const std::function<void(uint64_t lookAhead)>& prepare = nullptr);

} // namespace zavhost
