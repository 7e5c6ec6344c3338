// SPDX-License-Identifier: BSD-2-Clause
// zavGetNextAudioFrame: one step of the host's decode loop.
#include "audio/interface/export_call.h"
#include "audio/interface/host_calls.h"
#include "audio/interface/positions.h"

namespace {

// Duration of the block the frame record describes, in seconds.
double BlockDuration(const AudioFrame& frame) {
    return double(frame.samplesPerChannel) / double(frame.sampleRate);
}

int32_t RunDecode(AudioStream* stream, AudioFrame** out) {
    // A call that fails, however it fails, hands out no block.
    if (out) *out = nullptr;
    AudioFrame& frame = stream->frame;
    // The decoder's position before the new frame, and the time of the block
    // that follows the previous one.
    RefreshRatePosition(stream);
    if (frame.timePosition != 0.0 && frame.sampleRate != 0)
        frame.timePosition += BlockDuration(frame);
    if (!out) return ZAV_STATUS_INVALID_ARGUMENT;

    int32_t result;
    {
        HostCallGuard decoding(stream, kStateDecoded);
        result = stream->decode(stream);
    }
    if (result != ZAV_STATUS_OK) return result;

    if (!stream->decodedOnce) {
        stream->decodedOnce = 1;
        frame.timePosition = 0.0; // the first block takes its time from the source
    }
    if (frame.timePosition == 0.0) {
        // The source now reports the position after the new block.
        double seconds = 0.0;
        if (GetSourceTime(stream, &seconds) == ZAV_STATUS_OK && frame.sampleRate != 0)
            frame.timePosition = seconds - BlockDuration(frame);
        else
            frame.timePosition = 0.0;
    }
    // Handed out last: a throwing time slot above must leave the host without
    // a block.
    *out = &frame;
    return ZAV_STATUS_OK;
}

} // namespace

extern "C" int32_t ZAV_CALL zavGetNextAudioFrame(AudioStream* stream, AudioFrame** out) {
    return ExportCall<ZavFunction::zavGetNextAudioFrame>(stream,
                                                         [&] { return RunDecode(stream, out); });
}
