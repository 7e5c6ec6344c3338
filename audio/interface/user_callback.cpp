// SPDX-License-Identifier: BSD-2-Clause
// Installing the user callback, through which the host watches the decoder:
// once per accepted header and once per finished decode.
#include "audio/decoder/frame_driver.h"
#include "audio/interface/handle.h"
#include "audio/interface/host_calls.h"
#include "audio/interface/notification.h"

extern "C" int32_t ZAV_CALL zavSetUserAudioCallback(AudioStream* stream, AudioUserCallback fn,
                                                    int32_t userData) {
    int32_t status = CheckStream(stream, HandleCheck::Idle, true);
    if (status != ZAV_STATUS_OK) return status;
    // Stored at once, whatever the source says below: the header notification
    // follows the stored callback, only the end-of-decode one follows the
    // decode function.
    stream->userCallback = fn;
    stream->notification.userData = userData;
    try {
        AudioSourceInfo info{};
        SourceInformation(stream, &info); // only the stream type is looked at
        if (info.streamType != 1) return ZAV_STATUS_UNSUPPORTED_STREAM;
    } catch (...) {
        return ZAV_STATUS_FAILED;
    }
    stream->decode = fn ? DecodeWithNotification : DecodeNextFrame;
    return ZAV_STATUS_OK;
}
