// SPDX-License-Identifier: BSD-2-Clause
// Input bytes from a named file or from standard input ("-").
//
// Regular files are read through a block cache and can be read at any
// offset. Pipes and terminals cannot seek, so what has been read from them is
// kept in memory (up to kPipeRetention bytes behind the furthest byte read):
// probing, tag detection at the end and short backward seeks still work, and
// memory stays bounded on long streams.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/zavdecode/byte_stream.h"

namespace zavdecode {

class FileInput : public ByteStream {
  public:
    static constexpr size_t kFileBlock = 256 * 1024;
    static constexpr size_t kPipeRetention = 32 * 1024 * 1024;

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

  private:
    FileInput(std::FILE* file, bool ownsFile);
    bool FillFileBlock(uint64_t offset);
    void ReadPipeUntil(uint64_t end);
    void DropOldPipeBytes();
    void NoteReadError();

    std::FILE* file_;
    bool ownsFile_;
    bool seekable_ = false;
    std::optional<uint64_t> size_;
    // Cached bytes: [bufferStart_, bufferStart_ + buffer_.size()).
    std::vector<uint8_t> buffer_;
    uint64_t bufferStart_ = 0;
    bool failed_ = false;
    std::string error_;
};

} // namespace zavdecode
