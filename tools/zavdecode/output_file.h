// SPDX-License-Identifier: BSD-2-Clause
// Where the PCM of one decode goes.
//
// Standard output, and paths that are not regular files (devices, named
// pipes), are written directly. A regular file is written under a
// temporary name in the same folder and renamed into place once it is
// finished, so that an existing file is replaced only by a finished decode
// and survives every run that had no audio to write. An output cut short (an
// interrupt, a full disk, a failed input) takes the path only where no file
// was; beside an existing file it is kept as NAME.partial.EXT instead.
//
// The temporary name is ".NAME.zavdecode-PID-N.part", with NAME shortened
// (and a hash of it added) where the whole would be too long for the file
// system. Temporary files of processes that no longer exist (a decode
// killed outright) are removed when a later run writes to the same output.
// An existing output that the user may not write is refused, as cp refuses
// it; a replaced file keeps its permissions.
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

    // Whether the path can take the output: not a folder, and writable if
    // it exists. False with *error (without the name) otherwise.
    bool Check(std::string* error) const;
    // Creates the file (the temporary one); null with *error on failure.
    std::unique_ptr<PcmWriter> Open(bool wav, std::string* error);
    // After the writer has finished: the file takes its place at the path,
    // or, when it is not complete and a file was there, at a name of its
    // own, returned in *keptAs (empty otherwise).
    bool Commit(bool complete, std::string* keptAs, std::string* error);

    const std::string& Path() const { return path_; }
    bool IsStandardOutput() const { return path_ == "-"; }
    // A regular file (existing or new), which is renamed into place.
    bool Replaces() const { return !temporary_.empty(); }

  private:
    std::string path_;
    std::string target_;    // the path, symbolic links resolved
    std::string temporary_; // while open and not committed
    bool existed_ = false;  // the target was there when the temporary file was made
};

// The temporary file's name for an output named base (no folder) by process
// pid, attempt n, in a folder that takes names of up to nameLimit bytes.
std::string TemporaryName(const std::string& base, long pid, unsigned n, size_t nameLimit);
// "k.wav" -> "k.partial.wav"; attempt 2 on: "k.partial-2.wav".
std::string PartialName(const std::string& path, int attempt);

} // namespace zavdecode
