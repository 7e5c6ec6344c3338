// SPDX-License-Identifier: BSD-2-Clause
// Where the PCM of one decode goes.
//
// Standard output, and paths that are not regular files (devices, named
// pipes), are written directly. A regular file is written under a
// temporary name in the same folder and renamed into place once it is
// finished (also after an interrupt or a write error, which finish what was
// written), so that an existing file is replaced only by a finished one and
// survives every run that had no audio to write.
#pragma once

#include <memory>
#include <string>

#include "tools/zavdecode/wav_writer.h"

namespace zavdecode {

class OutputFile {
  public:
    explicit OutputFile(std::string path); // "-": standard output
    ~OutputFile();                         // removes an uncommitted temporary file
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the file (the temporary one); null with *error on failure.
    std::unique_ptr<PcmWriter> Open(bool wav, std::string* error);
    // After the writer has finished: the file takes its place at the path.
    bool Commit(std::string* error);

    const std::string& Path() const { return path_; }
    bool IsStandardOutput() const { return path_ == "-"; }
    // A regular file (existing or new), which is renamed into place.
    bool Replaces() const { return !temporary_.empty(); }

  private:
    std::string path_;
    std::string target_;    // the path, symbolic links resolved
    std::string temporary_; // while open and not committed
};

} // namespace zavdecode
