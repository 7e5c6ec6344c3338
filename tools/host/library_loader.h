// SPDX-License-Identifier: BSD-2-Clause
// Loads a build of the decoding library at run time and looks up its
// functions. The program links against neither build, so one binary runs
// with either, and with no library at all it can still explain the problem.
//
// The file is the name a host links against at run time: libzavgen.so.1 /
// libzavopt.so.1 (the SONAME, after ZAV_ABI_VERSION), zavgen.dll /
// zavopt.dll. Search order: the directory of the executable; ../lib relative
// to it (a build tree); the installation's library directory relative to it
// (../lib/x86_64-linux-gnu under /usr on Debian); each directory of the
// environment variable ZAV_LIBRARY_PATH (separated by ':', on Windows ';');
// finally the system's own library search (ld.so.cache, LD_LIBRARY_PATH,
// PATH on Windows).
#pragma once

#include <string>
#include <vector>

#include "audio/interface/zav.h"

namespace zavhost {

// The library's functions, one pointer each, from its list of them.
struct ZavApi {
#define ZAV_FUNCTION(name, parameters, bytes, check, type, codes) decltype(&::name) name = nullptr;
#include "audio/interface/zav_functions.h"
#undef ZAV_FUNCTION
};

enum class LibraryBuild { kGeneric, kOptimised };

class Library {
  public:
    Library() = default;
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Loads the build; on failure returns false and explains in *error.
    bool Load(LibraryBuild build, std::string* error);
    // Loads the build from this file and nowhere else (a plug-in that
    // carries the library in its own folder).
    bool LoadFile(const std::string& path, LibraryBuild build, std::string* error);
    const ZavApi& Api() const { return api_; }
    const std::string& Path() const { return path_; }

    static std::string FileName(LibraryBuild build);
    // Where Load looks, in order (the last entry is the bare file name for
    // the system search).
    static std::vector<std::string> Candidates(LibraryBuild build);

  private:
    // Looks up every function of the list in the loaded file.
    bool Bind(std::string* error);

    void* handle_ = nullptr;
    std::string path_;
    ZavApi api_;
};

} // namespace zavhost
