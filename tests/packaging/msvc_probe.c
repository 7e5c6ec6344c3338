/* SPDX-License-Identifier: BSD-2-Clause */
/*
 * A host linked the way MSVC links, against <name>.lib and with no C
 * runtime (clang for the MSVC target, lld-link): its process exits with the
 * library's minor version, or 1 when the call fails.
 */
#include <zav/zav.h>

__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);

void ProbeEntry(void) {
    const AudioLibraryVersion* version = 0;
    ExitProcess(zavGetAudioLibraryVersion(&version) == ZAV_STATUS_OK ? (unsigned int)version->minor
                                                                     : 1u);
}
