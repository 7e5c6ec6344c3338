// SPDX-License-Identifier: BSD-2-Clause
// Frame records of the host's own: made, filled with a copy of a block so
// that it outlives the next decode, and destroyed (only those made here:
// the registry knows them).
#include <cstdlib>
#include <cstring>

#include "audio/interface/aligned_alloc.h"
#include "audio/interface/export_call.h"
#include "audio/interface/stream_registry.h"

namespace {

constexpr size_t kSampleBufferBytes = ZAV_FRAME_CAPACITY * sizeof(int16_t);

// The values a record claims to hold, or -1 when the claim cannot be true of
// any record: a channel count other than 1 or 2, or more samples than a
// buffer holds.
int32_t ClaimedValues(const AudioFrame& frame) {
    if (frame.channels != 1 && frame.channels != 2) return -1;
    if (frame.samplesPerChannel < 0 ||
        frame.samplesPerChannel > ZAV_FRAME_CAPACITY / frame.channels)
        return -1;
    return frame.channels * frame.samplesPerChannel;
}

} // namespace

extern "C" int32_t ZAV_CALL zavCreateAudioFrame(AudioFrame** out) {
    return ExportCall<ZavFunction::zavCreateAudioFrame>([&]() -> int32_t {
        if (!out) return ZAV_STATUS_INVALID_ARGUMENT;
        *out = nullptr;
        AudioFrame* frame = static_cast<AudioFrame*>(std::calloc(1, sizeof(AudioFrame)));
        if (!frame) return ZAV_STATUS_OUT_OF_MEMORY;
        // 512-byte aligned whatever is asked, like the stream's own buffer
        // (aligned_alloc.h): the host may read either with aligned vector loads.
        frame->samples = static_cast<int16_t*>(AlignedAlloc(kSampleBufferBytes, 32));
        if (!frame->samples) {
            std::free(frame);
            return ZAV_STATUS_OUT_OF_MEMORY;
        }
        std::memset(frame->samples, 0, kSampleBufferBytes);
        if (!RegisterFrame(frame)) {
            AlignedFree(frame->samples);
            std::free(frame);
            return ZAV_STATUS_OUT_OF_MEMORY;
        }
        *out = frame;
        return ZAV_STATUS_OK;
    });
}

extern "C" int32_t ZAV_CALL zavCopyAudioFrame(const AudioFrame* from, AudioFrame* to) {
    return ExportCall<ZavFunction::zavCopyAudioFrame>([&]() -> int32_t {
        if (!from || !to) return ZAV_STATUS_INVALID_ARGUMENT;
        // Judged before anything is written, so a refused copy leaves the
        // destination as it was.
        const int32_t values = ClaimedValues(*from);
        if (values < 0) return ZAV_STATUS_INVALID_ARGUMENT;
        if (values > 0 && (!from->samples || !to->samples)) return ZAV_STATUS_INVALID_ARGUMENT;

        const int16_t* source = from->samples;
        int16_t* destination = to->samples;
        // The destination keeps its own buffer; everything else is taken over.
        *to = *from;
        to->samples = destination;
        // memmove: a host may copy a record onto itself or share one buffer.
        if (values > 0) std::memmove(destination, source, size_t(values) * sizeof(int16_t));
        return ZAV_STATUS_OK;
    });
}

extern "C" int32_t ZAV_CALL zavDestroyAudioFrame(AudioFrame* frame) {
    return ExportCall<ZavFunction::zavDestroyAudioFrame>([&]() -> int32_t {
        if (!frame) return ZAV_STATUS_INVALID_ARGUMENT;
        // Only records this function's partner made, each once: the stream's
        // own record, a host's, one already destroyed or any other address
        // is refused without being read.
        if (!UnregisterFrame(frame)) return ZAV_STATUS_INVALID_ARGUMENT;
        AlignedFree(frame->samples);
        std::free(frame);
        return ZAV_STATUS_OK;
    });
}
