// SPDX-License-Identifier: BSD-2-Clause
// zavGetNextAudioFrame: one step of the host's decode loop.
#include "audio/interface/handle.h"
#include "audio/interface/positions.h"

namespace {

// Duration of the block the frame record describes, in seconds.
double BlockDuration(const AudioFrame& frame) {
    return double(frame.samplesPerChannel) / double(frame.sampleRate);
}

int32_t RunDecode(AudioStream* stream, AudioFrame** out) {
    AudioFrame& frame = stream->frame;
    // The decoder's position before the new frame, and the time of the block
    // that follows the previous one.
    RefreshRatePosition(stream);
    if (frame.timePosition != 0.0 && frame.sampleRate != 0)
        frame.timePosition += BlockDuration(frame);

    if (stream->streamType != 1) return ZAV_STATUS_FAILED;
    if (!out) return ZAV_STATUS_INVALID_ARGUMENT;

    stream->state = kStateDecoding;
    int32_t result;
    try {
        result = stream->decode(stream);
    } catch (...) {
        result = ZAV_STATUS_FAILED;
    }
    stream->state = kStateDecoded;
    if (result != ZAV_STATUS_OK) {
        *out = nullptr;
        return result;
    }

    if (!stream->decodedOnce) {
        stream->decodedOnce = 1;
        frame.timePosition = 0.0; // the first block takes its time from the source
    }
    *out = &frame;
    if (frame.timePosition == 0.0) {
        // The source now reports the position after the new block.
        double seconds = 0.0;
        if (GetSourceTime(stream, &seconds) == ZAV_STATUS_OK && frame.sampleRate != 0)
            frame.timePosition = seconds - BlockDuration(frame);
        else
            frame.timePosition = 0.0;
    }
    return ZAV_STATUS_OK;
}

} // namespace

extern "C" int32_t ZAV_CALL zavGetNextAudioFrame(AudioStream* stream, AudioFrame** out) {
    int32_t status = ValidateIdleHandle(stream);
    if (status != ZAV_STATUS_OK) return PassOn(ZavFunction::GetNextAudioFrame, status);
    try {
        status = RunDecode(stream, out);
    } catch (...) {
        // A fault outside the decode itself, for example in a position
        // callback after the block was made: the call fails and hands out
        // no block.
        if (stream->state == kStateDecoding) stream->state = kStateDecoded;
        if (out) *out = nullptr;
        status = ZAV_STATUS_FAILED;
    }
    return PassOn(ZavFunction::GetNextAudioFrame, status);
}
