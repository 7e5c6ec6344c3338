// SPDX-License-Identifier: BSD-2-Clause
// Creation, destruction, connection and the decoder reset of a stream.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "audio/decoder/init_tables.h"
#include "audio/interface/aligned_alloc.h"
#include "audio/interface/export_call.h"
#include "audio/interface/host_calls.h"
#include "audio/interface/notification.h"
#include "audio/interface/positions.h"
#include "audio/interface/stream_registry.h"

namespace {

constexpr int kStreamListCapacity = 32;
constexpr size_t kSampleBufferBytes = ZAV_FRAME_CAPACITY * sizeof(int16_t);

// The sound-processing system setting that a reset leaves: 2 unless one is set.
void DefaultSoundSystem(AudioStream* stream) {
    if (stream->soundSystem == 0) stream->soundSystem = 2;
}

void Release(AudioStream* stream) {
    UnregisterStream(stream);
    ReleaseDecoderBuffers(&stream->decoder);
    AlignedFree(stream->frame.samples);
    std::memset(stream, 0, sizeof *stream);
    AlignedFree(stream);
}

// Closes the source if the stream holds a connection; returns the answer.
int32_t CloseSource(AudioStream* stream) {
    if (!stream->connected) return ZAV_STATUS_OK;
    int32_t answer = SourceOpenClose(stream, ZAV_SOURCE_CLOSE);
    if (answer == ZAV_STATUS_OK) stream->connected = 0;
    return answer;
}

int32_t OpenSource(AudioStream* stream) {
    if (stream->connected) return ZAV_STATUS_OK;
    int32_t answer = SourceOpenClose(stream, ZAV_SOURCE_OPEN);
    if (answer == ZAV_STATUS_OK) stream->connected = 1;
    return answer;
}

// The record and its sample buffer come 512-byte aligned, whatever alignment
// is asked for (aligned_alloc.h): that holds the record's own alignment (its
// synthesis rings are aligned to 64 within it), and the host may read the
// block it gets with aligned vector loads.
static_assert(alignof(AudioStream) <= 512, "AlignedAlloc's boundary holds the record's alignment");

AudioStream* AllocateStream() {
    AudioStream* stream = static_cast<AudioStream*>(AlignedAlloc(sizeof(AudioStream), 32));
    if (!stream) return nullptr;
    // Zero-filled: the decoder's synthesis, overlap and frame count start
    // cleared, as a reset leaves them.
    std::memset(stream, 0, sizeof *stream);
    const bool buffers = CreateDecoderBuffers(&stream->decoder);
    stream->frame.samples = static_cast<int16_t*>(AlignedAlloc(kSampleBufferBytes, 32));
    if (!buffers || !stream->frame.samples) {
        Release(stream);
        return nullptr;
    }
    std::memset(stream->frame.samples, 0, kSampleBufferBytes);
    stream->decoder.headerAccepted = HeaderHook{NotifyHeader, stream};
    DefaultSoundSystem(stream);
    stream->state = kStateReady;
    return stream;
}

// Ends a creation that has failed: a source that accepted the open request is
// asked to close again, so that its input is not left held.
int32_t FailCreation(AudioStream** pending, int32_t code) {
    CloseSource(*pending);
    Release(*pending);
    *pending = nullptr;
    return code;
}

// The identifier of the first selectable entry of the list as the source
// filled it, 448 when there is none. Only the entries the library allocated
// are read, whatever counts the source wrote into the record.
int32_t FirstAudioStream(const AudioSourceStreamEntry* list, int32_t capacity, int32_t filled) {
    if (filled > capacity) filled = capacity;
    for (int32_t i = 0; list && i < filled; i++)
        if (list[i].kind == ZAV_STREAM_KIND_AUDIO) return list[i].identifier;
    return ZAV_STREAM_MPEG_AUDIO_0;
}

// Every slot but the two time-position ones (which may be null: -3) and the
// ones never called.
bool HasRequiredSlots(const AudioSource& s) {
    return s.read && s.information && s.getAbsPosition && s.setAbsPosition && s.getRatePosition &&
           s.setRatePosition && s.query && s.request && s.openClose;
}

struct FreeDeleter {
    void operator()(void* block) const { std::free(block); }
};

// Creation once the source's first answer has let it go on. *pending holds
// the stream from its allocation until it is handed out, and is null again
// once a failure has released it: a stream still pending when this returns
// was left by a host callback that threw.
int32_t BuildStream(const AudioSource* source, const AudioSourceInfo& info, AudioStream** out,
                    AudioStream** pending) {
    if (info.streamType == 0) return ZAV_STATUS_NOT_READY;
    if (info.streamType != 1) return ZAV_STATUS_UNSUPPORTED_STREAM;

    AudioStream* stream = *pending = AllocateStream();
    if (!stream) return ZAV_STATUS_FAILED;
    stream->sourceFormat = info.format;
    stream->streamType = info.streamType;
    InitDecoderTables();

    stream->decoder.input->source = source;
    int32_t answer = OpenSource(stream);
    if (answer != ZAV_STATUS_OK) return FailCreation(pending, answer);

    std::unique_ptr<AudioSourceStreamEntry, FreeDeleter> list(static_cast<AudioSourceStreamEntry*>(
        std::calloc(kStreamListCapacity, sizeof(AudioSourceStreamEntry))));
    const int32_t capacity = list ? kStreamListCapacity : 0;
    AudioSourceInfo listed{};
    listed.entryCount = listed.capacity = capacity;
    listed.entries = list.get();
    answer = SourceInformation(stream, &listed);
    if (answer != ZAV_STATUS_OK && answer != ZAV_STATUS_INFO_INCOMPLETE)
        return FailCreation(pending, answer);
    if (listed.streamType == 0) return FailCreation(pending, ZAV_STATUS_UNSUPPORTED_STREAM);

    int32_t identifier = FirstAudioStream(list.get(), capacity, listed.entryCount);
    list.reset();
    SourceRequest(stream, ZAV_REQUEST_SELECT_STREAM, &identifier);
    stream->selectedStream = identifier;

    stream->decode = DecodeWithoutNotification;
    stream->tag = kStreamTag;
    stream->streamType = 1;
    if (!RegisterStream(stream)) return FailCreation(pending, ZAV_STATUS_FAILED);
    // Handed out before the positions are asked for: the source's slots may
    // already see the stream through the host's out variable.
    *out = stream;
    RefreshPositions(stream);
    *pending = nullptr;
    return ZAV_STATUS_OK;
}

} // namespace

void ResetDecoder(AudioStream* stream) {
    ResetDecoderState(&stream->decoder);
    DefaultSoundSystem(stream);
    if (!stream->decoder.input->source) return;
    // The end of the input is not an error here; the next decode reports it.
    if (RefillWhileBusy(stream) > 0) stream->state = kStateReady;
}

extern "C" int32_t ZAV_CALL zavCreateAudioStream(AudioStream** out, const AudioSource* source) {
    // Before the function's codes apply: a null argument, a source without a
    // slot that the library calls unconditionally (it would call address 0),
    // and the source's first answer, which comes back as it is.
    if (!out || !source) return ZAV_STATUS_INVALID_ARGUMENT;
    *out = nullptr;
    if (!HasRequiredSlots(*source)) return ZAV_STATUS_INVALID_ARGUMENT;
    AudioSourceInfo info{};
    // Asked before the stream exists: no callback can reach it yet.
    const int32_t answer = Guarded([&] { return source->information(source, &info); });
    if (answer != ZAV_STATUS_OK && answer != ZAV_STATUS_INFO_INCOMPLETE) return answer;

    AudioStream* pending = nullptr;
    const int32_t status = ExportCall<ZavFunction::zavCreateAudioStream>(
        [&] { return BuildStream(source, info, out, &pending); });
    if (pending) {
        // A host callback threw: the creation ends like any other failure.
        *out = nullptr;
        Guarded([&] { return CloseSource(pending); });
        Release(pending);
    }
    return status;
}

extern "C" int32_t ZAV_CALL zavDestroyAudioStream(AudioStream* stream) {
    return ExportCall<ZavFunction::zavDestroyAudioStream>(stream, [&]() -> int32_t {
        Guarded([&] { return CloseSource(stream); }); // the stream goes whatever the source did
        Release(stream);
        return ZAV_STATUS_OK;
    });
}

extern "C" int32_t ZAV_CALL zavConnectAudioStream(AudioStream* stream) {
    return ExportCall<ZavFunction::zavConnectAudioStream>(stream, [&]() -> int32_t {
        const int32_t answer = OpenSource(stream);
        RefreshPositions(stream);
        return answer;
    });
}

extern "C" int32_t ZAV_CALL zavDisconnectAudioStream(AudioStream* stream) {
    return ExportCall<ZavFunction::zavDisconnectAudioStream>(stream,
                                                             [&] { return CloseSource(stream); });
}
