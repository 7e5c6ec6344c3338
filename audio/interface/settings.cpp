// SPDX-License-Identifier: BSD-2-Clause
// The sound-processing settings. Dynamic range compression and the
// sound-processing system are kept and reported; nothing in decoding reads
// them, so the PCM does not depend on them. The surround settings are not
// implemented and say so.
#include "audio/interface/export_call.h"

namespace {

bool AcceptedCompression(int32_t value) {
    return value >= 0 && value <= 2;
}
bool AcceptedSystem(int32_t value) {
    return value == 1 || value == 2 || value == 3 || value == 5;
}

// A kept setting's set: an accepted value is stored, any other refused.
template <ZavFunction F>
int32_t SetKept(AudioStream* stream, int32_t value, bool (*accepted)(int32_t),
                int32_t AudioStream::*setting) {
    return ExportCall<F>(stream, [&]() -> int32_t {
        if (!accepted(value)) return ZAV_STATUS_INVALID_ARGUMENT;
        stream->*setting = value;
        return ZAV_STATUS_OK;
    });
}

// A kept setting's get.
template <ZavFunction F>
int32_t GetKept(AudioStream* stream, int32_t* out, int32_t AudioStream::*setting) {
    return ExportCall<F>(stream, [&]() -> int32_t {
        if (!out) return ZAV_STATUS_INVALID_ARGUMENT;
        *out = stream->*setting;
        return ZAV_STATUS_OK;
    });
}

} // namespace

extern "C" int32_t ZAV_CALL zavSetAudioSP_DynRangeCompression(AudioStream* stream, int32_t value) {
    return SetKept<ZavFunction::zavSetAudioSP_DynRangeCompression>(
        stream, value, AcceptedCompression, &AudioStream::dynRangeCompression);
}

extern "C" int32_t ZAV_CALL zavGetAudioSP_DynRangeCompression(AudioStream* stream, int32_t* out) {
    return GetKept<ZavFunction::zavGetAudioSP_DynRangeCompression>(
        stream, out, &AudioStream::dynRangeCompression);
}

extern "C" int32_t ZAV_CALL zavSetAudioSP_System(AudioStream* stream, int32_t value) {
    return SetKept<ZavFunction::zavSetAudioSP_System>(stream, value, AcceptedSystem,
                                                      &AudioStream::soundSystem);
}

extern "C" int32_t ZAV_CALL zavGetAudioSP_System(AudioStream* stream, int32_t* out) {
    return GetKept<ZavFunction::zavGetAudioSP_System>(stream, out, &AudioStream::soundSystem);
}

// A well-formed request (0 off, 1 on) is told that the feature is missing; any
// other value is refused as an argument. Nothing is stored either way.
extern "C" int32_t ZAV_CALL zavSetAudioSP_PseudoSurround(AudioStream* stream, int32_t value) {
    return ExportCall<ZavFunction::zavSetAudioSP_PseudoSurround>(stream, [&]() -> int32_t {
        if (value != 0 && value != 1) return ZAV_STATUS_INVALID_ARGUMENT;
        return ZAV_STATUS_NOT_IMPLEMENTED;
    });
}

extern "C" int32_t ZAV_CALL zavGetAudioSP_PseudoSurround(AudioStream* stream, int32_t* out) {
    return ExportCall<ZavFunction::zavGetAudioSP_PseudoSurround>(stream, [&]() -> int32_t {
        if (!out) return ZAV_STATUS_INVALID_ARGUMENT;
        return ZAV_STATUS_NOT_IMPLEMENTED; // *out is left as it was
    });
}

extern "C" int32_t ZAV_CALL zavSetAudioSP_SurroundType(AudioStream* stream, int32_t value) {
    (void)value; // no surround type is implemented, whatever its value
    return ExportCall<ZavFunction::zavSetAudioSP_SurroundType>(
        stream, [] { return ZAV_STATUS_NOT_IMPLEMENTED; });
}

extern "C" int32_t ZAV_CALL zavGetAudioSP_SurroundType(AudioStream* stream, int32_t* out) {
    return ExportCall<ZavFunction::zavGetAudioSP_SurroundType>(stream, [&]() -> int32_t {
        if (!out) return ZAV_STATUS_INVALID_ARGUMENT;
        return ZAV_STATUS_NOT_IMPLEMENTED; // *out is left as it was
    });
}
