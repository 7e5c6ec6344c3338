// SPDX-License-Identifier: BSD-2-Clause
// The get and set functions of the three position measures. Positions belong
// to the source: the library forwards them, tells the source how far the
// decoder has got, and starts the decoder afresh after a jump.
#include "audio/interface/handle.h"
#include "audio/interface/host_calls.h"
#include "audio/interface/positions.h"

namespace {

// After the source has accepted a jump (0 or a positive answer): drop what the
// decoder holds of the old place and pre-read from the new one.
int32_t FinishJump(AudioStream* stream, ZavFunction function, int32_t answer) {
    if (answer < 0) return PassOn(function, answer);
    ResetDecoder(stream);
    RefreshPositions(stream);
    return ZAV_STATUS_OK;
}

} // namespace

extern "C" int32_t ZAV_CALL zavGetRateAudioPosition(AudioStream* stream, double* out) {
    int32_t status = CheckStream(stream, HandleCheck::Idle, true);
    if (status != ZAV_STATUS_OK) return status;
    if (!out) return ZAV_STATUS_INVALID_ARGUMENT;
    try {
        return PassOn(ZavFunction::GetRateAudioPosition, SourceGetRate(stream, out));
    } catch (...) {
        return ZAV_STATUS_FAILED;
    }
}

// Plain-checked, so that a user callback can ask for the time while it runs.
extern "C" int32_t ZAV_CALL zavGetTimeAudioPosition(AudioStream* stream, double* out) {
    int32_t status = CheckStream(stream, HandleCheck::Plain, true);
    if (status != ZAV_STATUS_OK) return status;
    if (!out) return ZAV_STATUS_INVALID_ARGUMENT;
    try {
        return PassOn(ZavFunction::GetTimeAudioPosition, GetSourceTime(stream, out));
    } catch (...) {
        return ZAV_STATUS_FAILED;
    }
}

extern "C" int32_t ZAV_CALL zavGetAbsAudioPosition(AudioStream* stream, AudioAbsPosition* out) {
    int32_t status = CheckStream(stream, HandleCheck::Idle, true);
    if (status != ZAV_STATUS_OK) return status;
    if (!out) return ZAV_STATUS_INVALID_ARGUMENT;
    try {
        return PassOn(ZavFunction::GetAbsAudioPosition, SourceGetAbs(stream, out));
    } catch (...) {
        return ZAV_STATUS_FAILED;
    }
}

extern "C" int32_t ZAV_CALL zavSetRateAudioPosition(AudioStream* stream, double position) {
    int32_t status = CheckStream(stream, HandleCheck::Idle, true);
    if (status != ZAV_STATUS_OK) return status;
    try {
        int32_t answer = SourceSetRate(stream, &position);
        return FinishJump(stream, ZavFunction::SetRateAudioPosition, answer);
    } catch (...) {
        return ZAV_STATUS_FAILED;
    }
}

extern "C" int32_t ZAV_CALL zavSetTimeAudioPosition(AudioStream* stream, double seconds) {
    int32_t status = CheckStream(stream, HandleCheck::Idle, true);
    if (status != ZAV_STATUS_OK) return status;
    try {
        if (!stream->input->source->setTimePosition) return ZAV_STATUS_NOT_SUPPORTED;
        // The source learns the bit rate first, to turn seconds into bytes.
        int32_t bitRate = stream->frame.bitRate;
        int32_t answer = SourceRequest(stream, ZAV_REQUEST_BIT_RATE, &bitRate);
        if (answer != ZAV_STATUS_OK) return PassOn(ZavFunction::SetTimeAudioPosition, answer);
        answer = SourceSetTime(stream, &seconds);
        return FinishJump(stream, ZavFunction::SetTimeAudioPosition, answer);
    } catch (...) {
        return ZAV_STATUS_FAILED;
    }
}

extern "C" int32_t ZAV_CALL zavSetAbsAudioPosition(AudioStream* stream, AudioAbsPosition position) {
    int32_t status = CheckStream(stream, HandleCheck::Idle, true);
    if (status != ZAV_STATUS_OK) return status;
    try {
        int32_t answer = SourceSetAbs(stream, &position);
        return FinishJump(stream, ZavFunction::SetAbsAudioPosition, answer);
    } catch (...) {
        return ZAV_STATUS_FAILED;
    }
}
