// SPDX-License-Identifier: BSD-2-Clause
#include "tools/host/library_loader.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace zavhost {
namespace {

#ifdef _WIN32
// Finds a build of the library on disk, opens it with the platform's loader and fills a table of
// function pointers from it. Load tries a list of paths in order, LoadFile just the path it is
// given; both set handle_ and path_ first and then call Bind, which needs the two. A load succeeds
// only when Bind finds every listed function; otherwise the handle is closed and null again. The
// open handle belongs to the object until its destructor closes it, so pointers taken from the
// table must not be called after that.
const char kPathSeparator = ';';
const char kDirSeparator = '\\';
#else
const char kPathSeparator = ':';
const char kDirSeparator = '/';
#endif

// Gives the directory without a trailing separator. An empty result means that the path could not
// be read or did not fit, and Candidates then leaves out the entries relative to the program.
std::string ExecutableDirectory() {
#ifdef _WIN32
    char buffer[MAX_PATH * 2];
    DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    if (n == 0 || n >= sizeof buffer) return {};
    std::string path(buffer, n);
    size_t cut = path.find_last_of("\\/");
#else
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink adds no terminating null and cuts a long path without an error, so a result that
    // fills the buffer counts as a failure and the string is built from the length.
    if (n <= 0 || size_t(n) >= sizeof buffer) return {};
    std::string path(buffer, size_t(n));
    size_t cut = path.find_last_of('/');
#endif
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

void* OpenFile(const std::string& path, std::string* why) {
#ifdef _WIN32
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) *why = "error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(module);
#else
    // RTLD_NOW resolves the library's own references here, so an unmet one fails the load instead
    // of a later call. RTLD_LOCAL keeps its names out of the lookups of libraries loaded
    // afterwards.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror clears its message when read, so it is called once and the pointer kept; that
        // pointer may be null.
        const char* text = dlerror();
        *why = text ? text : "cannot load";
    }
    return handle;
#endif
}

void* Symbol(void* handle, const char* name) {
#ifdef _WIN32
    // The 32-bit DLL exports the stdcall functions under undecorated names.
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle), name));
#else
    return dlsym(handle, name);
#endif
}

void Close(void* handle) {
#ifdef _WIN32
    FreeLibrary(reinterpret_cast<HMODULE>(handle));
#else
    dlclose(handle);
#endif
}

// Tests by opening for reading, so a file that exists but cannot be read counts as absent and Load
// passes over it.
bool FileExists(const std::string& path) {
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        return true;
    }
    return false;
}

} // namespace

Library::~Library() {
    if (handle_) Close(handle_);
}

std::string Library::FileName(LibraryBuild build) {
    const char* base = build == LibraryBuild::kGeneric ? "zavgen" : "zavopt";
#ifdef _WIN32
    return std::string(base) + ".dll";
#else
    return "lib" + std::string(base) + ".so." + std::to_string(ZAV_ABI_VERSION);
#endif
}

std::vector<std::string> Library::Candidates(LibraryBuild build) {
    std::string name = FileName(build);
    std::vector<std::string> list;
    std::string exe = ExecutableDirectory();
    if (!exe.empty()) {
        // With the program in /opt/z/bin this leads to /opt/z/bin/../lib/ and the file name. It is
        // a std::string so that the comparison below is by content and an equal installation
        // directory is not listed twice.
        const std::string buildTree = std::string("..") + kDirSeparator + "lib";
        list.push_back(exe + kDirSeparator + name);
        list.push_back(exe + kDirSeparator + buildTree + kDirSeparator + name);
#ifdef ZAV_INSTALLED_LIBRARY_DIR
        if (buildTree != ZAV_INSTALLED_LIBRARY_DIR)
            list.push_back(exe + kDirSeparator + ZAV_INSTALLED_LIBRARY_DIR + kDirSeparator + name);
#endif
    }
    if (const char* env = std::getenv("ZAV_LIBRARY_PATH")) {
        std::string dirs = env;
        size_t start = 0;
        // With ':' as separator, "/a::/b" gives "/a", an empty piece that is skipped, and "/b";
        // start then becomes 7, past the size of 6, and the loop ends. An empty value makes one
        // pass and adds nothing.
        while (start <= dirs.size()) {
            size_t end = dirs.find(kPathSeparator, start);
            if (end == std::string::npos) end = dirs.size();
            std::string dir = dirs.substr(start, end - start);
            if (!dir.empty()) list.push_back(dir + kDirSeparator + name);
            start = end + 1;
        }
    }
    // Must stay last: Load takes the final entry for the system search and does not test whether
    // it exists as a file.
    list.push_back(name);
    return list;
}

bool Library::Load(LibraryBuild build, std::string* error) {
    std::vector<std::string> candidates = Candidates(build);
    std::string failure;
    for (size_t i = 0; i < candidates.size(); ++i) {
        bool systemSearch = i + 1 == candidates.size();
        // Paths that do not exist are passed over quietly; a file that exists
        // but does not load is reported rather than replaced by another one.
        if (!systemSearch && !FileExists(candidates[i])) continue;
        std::string reason;
        handle_ = OpenFile(candidates[i], &reason);
        if (handle_) {
            path_ = candidates[i];
            break;
        }
        // A failed system search leaves failure empty, which selects the "cannot find" message
        // below; a file that was present but did not load gives its path and the loader's reason.
        if (!systemSearch) {
            failure = candidates[i] + ": " + reason;
            break;
        }
    }
    const std::string label = build == LibraryBuild::kGeneric ? "gen" : "opt";
    if (!handle_) {
        if (failure.empty())
            *error = "cannot find the '" + label + "' library build (" + FileName(build) +
                     "): not beside the program, in its library directory, in ZAV_LIBRARY_PATH "
                     "or on the system library path";
        else
            *error = "cannot load the '" + label + "' library build: " + failure;
        return false;
    }
    return Bind(error);
}

bool Library::LoadFile(const std::string& path, LibraryBuild build, std::string* error) {
    std::string reason;
    handle_ = OpenFile(path, &reason);
    if (!handle_) {
        const std::string label = build == LibraryBuild::kGeneric ? "gen" : "opt";
        *error = "cannot load the '" + label + "' library build: " + path + ": " + reason;
        return false;
    }
    path_ = path;
    return Bind(error);
}

bool Library::Bind(std::string* error) {
    // Gathers the names of all absent functions before giving up, so one message lists them
    // together. The list included below also declares the members of ZavApi, which keeps the table
    // and the lookups in step.
    std::string missing;
#define ZAV_FUNCTION(name, parameters, bytes, check, type, codes)                                  \
    api_.name = reinterpret_cast<decltype(api_.name)>(Symbol(handle_, #name));                     \
    if (!api_.name) missing += std::string(missing.empty() ? "" : ", ") + #name;
#include "audio/interface/zav_functions.h"
#undef ZAV_FUNCTION
    if (!missing.empty()) {
        *error = path_ + " lacks " + missing;
        Close(handle_);
        // Without this the destructor would close the same handle a second time.
        handle_ = nullptr;
        return false;
    }
    return true;
}

} // namespace zavhost
