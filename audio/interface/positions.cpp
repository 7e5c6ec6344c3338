// SPDX-License-Identifier: BSD-2-Clause
// Position refresh and the time get shared with the decode call.
#include "audio/interface/positions.h"

#include "audio/interface/handle.h"
#include "audio/interface/host_calls.h"

void RefreshRatePosition(AudioStream* stream) {
    AudioFrame& frame = stream->frame;
    if (CheckStream(stream, HandleCheck::Idle, true) != ZAV_STATUS_OK ||
        SourceGetRate(stream, &frame.ratePosition) != ZAV_STATUS_OK)
        frame.ratePosition = 0.0;
}

int32_t GetSourceTime(AudioStream* stream, double* out) {
    const InputBuffer* input = stream->decoder.input;
    if (!input->source->getTimePosition) return ZAV_STATUS_NOT_SUPPORTED;
    int32_t consumed = InputOffset(input);
    int32_t bitRate = stream->frame.bitRate;
    int32_t answer = SourceRequest(stream, ZAV_REQUEST_BIT_RATE, &bitRate);
    if (answer < 0) return answer;
    return SourceGetTime(stream, consumed, out);
}

int32_t RefreshTimePosition(AudioStream* stream) {
    AudioFrame& frame = stream->frame;
    double seconds = 0.0;
    int32_t answer = GetSourceTime(stream, &seconds);
    if (answer != ZAV_STATUS_OK) {
        frame.timePosition = 0.0;
        return answer;
    }
    // The record's time is that of its block's first sample, and the next
    // decode moves it on by that block's duration. The source reports where
    // the decoder stands now, which is where the next block begins: hold the
    // time back by the recorded block so that the next block carries exactly
    // the reported time, after a jump as well as mid-stream.
    frame.timePosition = seconds;
    if (frame.sampleRate > 0 && frame.samplesPerChannel > 0)
        frame.timePosition -= double(frame.samplesPerChannel) / double(frame.sampleRate);
    return answer;
}

void RefreshPositions(AudioStream* stream) {
    RefreshRatePosition(stream);
    RefreshTimePosition(stream);
}
