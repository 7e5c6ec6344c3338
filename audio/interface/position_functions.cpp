// SPDX-License-Identifier: BSD-2-Clause
// The get and set functions of the three position measures. Positions belong
// to the source: the library forwards them, tells the source how far the
// decoder has got, and starts the decoder afresh after a jump.
#include "audio/interface/export_call.h"
#include "audio/interface/host_calls.h"
#include "audio/interface/positions.h"

namespace {

// After the source has accepted a jump (0 or a positive answer): drop what the
// decoder holds of the old place and pre-read from the new one.
int32_t FinishJump(AudioStream* stream, int32_t answer) {
    if (answer < 0) return answer;
    ResetDecoder(stream);
    RefreshPositions(stream);
    return ZAV_STATUS_OK;
}

} // namespace

extern "C" int32_t ZAV_CALL zavGetRateAudioPosition(AudioStream* stream, double* out) {
    return ExportCall<ZavFunction::zavGetRateAudioPosition>(stream, [&]() -> int32_t {
        if (!out) return ZAV_STATUS_INVALID_ARGUMENT;
        return SourceGetRate(stream, out);
    });
}

// Plain-checked, so that a user callback can ask for the time while it runs.
extern "C" int32_t ZAV_CALL zavGetTimeAudioPosition(AudioStream* stream, double* out) {
    return ExportCall<ZavFunction::zavGetTimeAudioPosition>(stream, [&]() -> int32_t {
        if (!out) return ZAV_STATUS_INVALID_ARGUMENT;
        return GetSourceTime(stream, out);
    });
}

extern "C" int32_t ZAV_CALL zavGetAbsAudioPosition(AudioStream* stream, AudioAbsPosition* out) {
    return ExportCall<ZavFunction::zavGetAbsAudioPosition>(stream, [&]() -> int32_t {
        if (!out) return ZAV_STATUS_INVALID_ARGUMENT;
        return SourceGetAbs(stream, out);
    });
}

extern "C" int32_t ZAV_CALL zavSetRateAudioPosition(AudioStream* stream, double position) {
    return ExportCall<ZavFunction::zavSetRateAudioPosition>(
        stream, [&] { return FinishJump(stream, SourceSetRate(stream, &position)); });
}

extern "C" int32_t ZAV_CALL zavSetTimeAudioPosition(AudioStream* stream, double seconds) {
    return ExportCall<ZavFunction::zavSetTimeAudioPosition>(stream, [&]() -> int32_t {
        if (!stream->decoder.input->source->setTimePosition) return ZAV_STATUS_NOT_SUPPORTED;
        // The source learns the bit rate first, to turn seconds into bytes.
        int32_t bitRate = stream->frame.bitRate;
        const int32_t answer = SourceRequest(stream, ZAV_REQUEST_BIT_RATE, &bitRate);
        if (answer != ZAV_STATUS_OK) return answer;
        return FinishJump(stream, SourceSetTime(stream, &seconds));
    });
}

extern "C" int32_t ZAV_CALL zavSetAbsAudioPosition(AudioStream* stream, AudioAbsPosition position) {
    return ExportCall<ZavFunction::zavSetAbsAudioPosition>(
        stream, [&] { return FinishJump(stream, SourceSetAbs(stream, &position)); });
}
