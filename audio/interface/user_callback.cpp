// SPDX-License-Identifier: BSD-2-Clause
// Installing the user callback, through which the host watches the decoder:
// once per accepted header and once per finished decode.
#include "audio/interface/export_call.h"
#include "audio/interface/host_calls.h"
#include "audio/interface/notification.h"

extern "C" int32_t ZAV_CALL zavSetUserAudioCallback(AudioStream* stream, AudioUserCallback fn,
                                                    int32_t userData) {
    return ExportCall<ZavFunction::zavSetUserAudioCallback>(stream, [&]() -> int32_t {
        // Stored at once, whatever the source says below: the header
        // notification follows the stored callback, only the end-of-decode
        // one follows the decode function.
        stream->userCallback = fn;
        stream->notification.userData = userData;
        AudioSourceInfo info{};
        SourceInformation(stream, &info); // only the stream type is looked at
        if (info.streamType != 1) return ZAV_STATUS_UNSUPPORTED_STREAM;
        stream->decode = fn ? DecodeWithNotification : DecodeWithoutNotification;
        return ZAV_STATUS_OK;
    });
}
