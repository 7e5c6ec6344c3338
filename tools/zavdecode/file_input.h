// SPDX-License-Identifier: BSD-2-Clause
// Input bytes from a named file or from standard input ("-").
//
// Regular files are read through a block cache and can be read at any
// offset. Pipes and terminals cannot seek, so what has been read from them is
// kept in memory, in chunks, up to a retention behind the furthest byte read:
// probing, tag detection at the end and short backward seeks still work, and
// memory stays bounded on streams of any length.
//
// A stop request (interruption.h) ends the input: a file returns nothing
// more, a pipe what it has read already, so that the decoder, and any search
// through a long stretch without audio, come to an end. A pipe that blocks
// is waited for together with the stop request.
#pragma once

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "tools/host/byte_stream.h"

namespace zavdecode {

// Whether the two paths name one existing file (on Windows: are the same
// path).
bool SameFile(const std::string& a, const std::string& b);

class FileInput : public zavhost::ByteStream {
  public:
    static constexpr size_t kFileBlock = 256 * 1024;
    static constexpr size_t kPipeChunk = 64 * 1024;
    // Enough for what goes back on an elementary stream: the first frame
    // after the probe found it (a chunk and the tail held back for tags at
    // the end lie ahead of it), a delivery or two for the decoder, the
    // warm-up frames of a seek.
    static constexpr size_t kPipeRetention = 512 * 1024;

    // Opens path, or standard input for "-". On failure returns null and
    // describes the cause in *error (without the file name).
    static std::unique_ptr<FileInput> Open(const std::string& path, std::string* error);
    // Wraps an already open stream (tests); seekable as the stream allows.
    static std::unique_ptr<FileInput> FromStream(std::FILE* file, bool ownsFile);
    ~FileInput() override;

    size_t ReadAt(uint64_t offset, uint8_t* destination, size_t n) override;
    std::optional<uint64_t> Size() const override { return size_; }
    void Prefetch(uint64_t end) override;
    bool CanSeekBack() const override { return seekable_; }
    bool Failed() const override { return failed_; }
    std::string ErrorText() const override { return error_; }

    bool Seekable() const { return seekable_; }
    // How far back a pipe keeps what it has read (inputs that must look far
    // ahead before going back, like a multiplex's stream listing, need more).
    void SetPipeRetention(size_t bytes) { retention_ = bytes; }
    // Bytes held in memory for a pipe.
    size_t RetainedBytes() const;

  private:
    FileInput(std::FILE* file, bool ownsFile);
    bool FillFileBlock(uint64_t offset);
    // Up to n bytes that a pipe has ready, waiting for at least one; 0 at its
    // end, after an error or after a stop request.
    size_t ReadPipe(uint8_t* destination, size_t n);
    void ReadPipeUntil(uint64_t end);
    void DropOldPipeChunks();
    uint64_t PipeEnd() const;
    void NoteReadError();

    std::FILE* file_;
    bool ownsFile_;
    bool seekable_ = false;
    std::optional<uint64_t> size_;
    // Regular files, cached bytes: [bufferStart_, bufferStart_ + buffer_.size()).
    std::vector<uint8_t> buffer_;
    uint64_t bufferStart_ = 0;
    // Pipes: full chunks of kPipeChunk bytes but the last, the first at
    // chunksStart_.
    std::deque<std::vector<uint8_t>> chunks_;
    uint64_t chunksStart_ = 0;
    size_t retention_ = kPipeRetention;
    bool failed_ = false;
    std::string error_;
};

} // namespace zavdecode
