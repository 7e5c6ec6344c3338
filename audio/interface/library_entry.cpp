// SPDX-License-Identifier: BSD-2-Clause
// Entry point of the Windows DLL. The shared library on other platforms has
// none: its exports come from the static core, limited by the version script.
#if defined(_WIN32)
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        // Both builds are compiled for SSE2 (the float arithmetic of each,
        // and the packed synthesis of zavopt), with no fallback. Refusing to
        // load makes LoadLibrary fail cleanly on an older processor instead
        // of letting the first decode fault on an illegal instruction.
        if (!IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE)) return FALSE;
        // The library keeps no per-thread state.
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
#endif
