// SPDX-License-Identifier: BSD-2-Clause
#include "filters/base/server_module.h"

namespace velm {
namespace {

// Keeps the server's module handle and its count of holds, from which the module's path and folder
// and the answer about unloading come.
HINSTANCE g_instance = nullptr;
LONG g_holds = 0;

} // namespace

void SetModuleInstance(HINSTANCE instance) {
    g_instance = instance;
}

HINSTANCE ModuleInstance() {
    return g_instance;
}

std::string ModulePath() {
    char path[MAX_PATH * 2] = {};
    const DWORD length = GetModuleFileNameA(g_instance, path, sizeof path);
    // A path too long for the buffer is reported with the buffer's full size; like a failure, it
    // gives an empty string.
    if (length == 0 || length >= sizeof path) return {};
    return std::string(path, length);
}

std::string ModuleFolder() {
    const std::string path = ModulePath();
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

void HoldServer() {
    InterlockedIncrement(&g_holds);
}

void ReleaseServer() {
    InterlockedDecrement(&g_holds);
}

bool CanUnloadServer() {
    // Exchanging 0 for 0 leaves the count as it is and reads it atomically.
    return InterlockedCompareExchange(&g_holds, 0, 0) == 0;
}

} // namespace velm
