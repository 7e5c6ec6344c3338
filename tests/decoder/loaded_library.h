// SPDX-License-Identifier: BSD-2-Clause
// One build of the library loaded at run time, so that a test can decode the
// same stream with zavgen, zavopt and the portable-path copy of zavopt side
// by side (their cores define the same names and cannot be linked together).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/interface/zav.h"
#include "tests/support/test_data.h"

class LoadedLibrary {
  public:
    explicit LoadedLibrary(const std::string& path);
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }
    // The address of an exported name, or null.
    void* Find(const char* name) const;

    // Decodes bytes to the end of the stream through the library's interface,
    // collecting each frame's block as it comes.
    DecodeResult Decode(const std::vector<uint8_t>& bytes) const;

  private:
    void* handle_ = nullptr;
    std::string error_;
};

// The exported names, as zav_functions.h lists them.
std::vector<std::string> ExportedNames();
