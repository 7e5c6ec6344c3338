// SPDX-License-Identifier: BSD-2-Clause
// Random access to a sequence of bytes: a file, standard input, or the
// payload of one stream of a program stream. Sources read through this so
// that tag handling, frame scanning and positioning work the same on all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zavhost {

class ByteStream {
  public:
    virtual ~ByteStream() = default;

    // Copies up to n bytes starting at offset into destination. Fewer bytes
    // come back only at the end of the stream, after a read error, or when
    // offset lies before what a non-seekable input still holds.
    virtual size_t ReadAt(uint64_t offset, uint8_t* destination, size_t n) = 0;

    // Total length, once known: at once for regular files, for a pipe only
    // after its end has been read.
    virtual std::optional<uint64_t> Size() const = 0;

    // Reads ahead so that [0, end) is available or the end is known. Only
    // inputs that cannot seek do any work here.
    virtual void Prefetch(uint64_t end) { (void)end; }

    // Whether offsets before the current read position can still be read.
    virtual bool CanSeekBack() const { return true; }

    // A read error (not the end of the data), with a description.
    virtual bool Failed() const { return false; }
    virtual std::string ErrorText() const { return {}; }
};

} // namespace zavhost
