// SPDX-License-Identifier: BSD-2-Clause
// Driver command on the configurator's program file: the application
// manifest that it carries, as the system's loader reads it.
#include "tests/configurator/e2e/driver_support.h"

#include <cstdio>

int ManifestCommand(const Arguments& args) {
    if (args.empty()) return Fail("manifest needs the program's path");
    HMODULE program = LoadLibraryExA(args[0].c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (program == nullptr) return Fail("cannot read %s", args[0].c_str());
    // The manifest that the loader applies when the program starts.
    HRSRC found = FindResourceA(program, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    HGLOBAL loaded = found != nullptr ? LoadResource(program, found) : nullptr;
    const void* text = loaded != nullptr ? LockResource(loaded) : nullptr;
    const DWORD size = found != nullptr ? SizeofResource(program, found) : 0;
    if (text != nullptr && size > 0) std::fwrite(text, 1, size, stdout);
    FreeLibrary(program);
    if (text == nullptr || size == 0)
        return Fail("%s has no application manifest", args[0].c_str());
    return 0;
}
