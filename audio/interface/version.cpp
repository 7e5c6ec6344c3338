// SPDX-License-Identifier: BSD-2-Clause
#include "audio/interface/export_call.h"
#include "zav_build_date.h" // ZAV_BUILD_DATE, written by the build

#ifndef ZAV_BUILD_VARIANT
#error "ZAV_BUILD_VARIANT names the build: \"GN\" or \"OP\""
#endif

// Hands out one static version record by pointer, so the caller must not free it.
static const AudioLibraryVersion kVersion = {1, 75, ZAV_BUILD_DATE, ZAV_BUILD_VARIANT};

extern "C" int32_t ZAV_CALL zavGetAudioLibraryVersion(const AudioLibraryVersion** out) {
    // No stream is passed here, so the version can be asked for before one exists.
    return ExportCall<ZavFunction::zavGetAudioLibraryVersion>([&]() -> int32_t {
        if (!out) return ZAV_STATUS_INVALID_ARGUMENT;
        *out = &kVersion;
        return ZAV_STATUS_OK;
    });
}
