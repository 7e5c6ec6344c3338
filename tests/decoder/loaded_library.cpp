// SPDX-License-Identifier: BSD-2-Clause
#include "tests/decoder/loaded_library.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "tests/support/fake_source.h"

// Opens a shared library for the object's lifetime and calls its decoder through functions looked
// up by name. A failed load leaves the handle null and fills the error text; lookups then return
// null and decoding reports a failed create status.
LoadedLibrary::LoadedLibrary(const std::string& path) {
#if defined(_WIN32)
    handle_ = reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
    if (!handle_) error_ = "LoadLibrary failed with " + std::to_string(GetLastError());
#else
    // RTLD_LOCAL keeps these symbols from resolving references in libraries loaded later, so
    // builds defining the same names can coexist. RTLD_NOW reports unresolved functions here, not
    // at first call.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) error_ = dlerror();
#endif
}

LoadedLibrary::~LoadedLibrary() {
    if (!handle_) return;
#if defined(_WIN32)
    FreeLibrary(reinterpret_cast<HMODULE>(handle_));
#else
    dlclose(handle_);
#endif
}

void* LoadedLibrary::Find(const char* name) const {
    if (!handle_) return nullptr;
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle_), name));
#else
    return dlsym(handle_, name);
#endif
}

DecodeResult LoadedLibrary::Decode(const std::vector<uint8_t>& bytes) const {
    DecodeFunctions functions;
    functions.create = reinterpret_cast<decltype(functions.create)>(Find("zavCreateAudioStream"));
    functions.destroy =
        reinterpret_cast<decltype(functions.destroy)>(Find("zavDestroyAudioStream"));
    functions.next = reinterpret_cast<decltype(functions.next)>(Find("zavGetNextAudioFrame"));
    // A failed load ends here too, since each lookup then gives null.
    if (!functions.create || !functions.destroy || !functions.next) {
        DecodeResult missing;
        missing.createStatus = ZAV_STATUS_FAILED;
        return missing;
    }
    return DecodeBytesWith(functions, bytes);
}

std::vector<std::string> ExportedNames() {
    return {
#define ZAV_FUNCTION(name, parameters, bytes, check, type, codes) #name,
#include "audio/interface/zav_functions.h"
#undef ZAV_FUNCTION
    };
}
