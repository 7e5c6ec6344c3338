// SPDX-License-Identifier: BSD-2-Clause
// Messages on standard error, each one line beginning with the program name.
// Errors always appear; warnings and a batch's summary unless --quiet; notes
// only with --verbose. Each line goes out in one write, so that lines of
// files decoded side by side do not mix.
#pragma once

#include <string>

namespace zavdecode {

class Messages {
  public:
    bool quiet = false;
    bool verbose = false;

    void Error(const std::string& text) const;
    void Warning(const std::string& text) const;
    void Note(const std::string& text) const;
    // The closing line of a batch (not with --quiet).
    void Summary(const std::string& text) const;
    // Set by the progress line so that a message first clears it.
    void (*beforeMessage)(void* context) = nullptr;
    void* beforeMessageContext = nullptr;

  private:
    void Emit(const std::string& text) const;
};

// 'name' for files, "standard input" / "standard output" for "-".
std::string InputName(const std::string& path);
std::string OutputName(const std::string& path);

} // namespace zavdecode
