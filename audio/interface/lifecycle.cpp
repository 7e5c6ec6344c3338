// SPDX-License-Identifier: BSD-2-Clause
// Creation, destruction, connection and the decoder reset of a stream.
#include <cstdlib>
#include <cstring>

#include "audio/decoder/decoder_tables.h"
#include "audio/decoder/frame_driver.h"
#include "audio/interface/aligned_alloc.h"
#include "audio/interface/handle.h"
#include "audio/interface/host_calls.h"
#include "audio/interface/notification.h"
#include "audio/interface/positions.h"
#include "audio/interface/stream_registry.h"

namespace {

constexpr int kStreamListCapacity = 32;
constexpr size_t kSampleBufferBytes = ZAV_FRAME_CAPACITY * sizeof(int16_t);

void ClearSynthesisState(AudioStream* stream) {
    stream->synthesis.ringOffset[0] = stream->synthesis.ringOffset[1] = 0;
    std::memset(stream->synthesis.ring, 0, sizeof stream->synthesis.ring);
    std::memset(stream->overlap, 0, sizeof stream->overlap);
    stream->header.frameCount = 0;
    if (stream->soundSystem == 0) stream->soundSystem = 2;
}

void Release(AudioStream* stream) {
    UnregisterStream(stream);
    ReleaseBitReader(stream->bitReader);
    ReleaseInputBuffer(stream->input);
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

AudioStream* AllocateStream() {
    AudioStream* stream = static_cast<AudioStream*>(AlignedAlloc(sizeof(AudioStream), 32));
    if (!stream) return nullptr;
    std::memset(stream, 0, sizeof *stream);
    stream->bitReader = CreateBitReader();
    stream->input = CreateInputBuffer();
    stream->frame.samples = static_cast<int16_t*>(AlignedAlloc(kSampleBufferBytes, 32));
    if (!stream->bitReader || !stream->input || !stream->frame.samples) {
        Release(stream);
        return nullptr;
    }
    std::memset(stream->frame.samples, 0, kSampleBufferBytes);
    stream->headerAccepted = NotifyHeader;
    ClearSynthesisState(stream);
    ResetBitReader(stream->bitReader);
    ResetInputBuffer(stream->input);
    stream->state = kStateReady;
    return stream;
}

// Ends a creation that has failed: a source that accepted the open request is
// asked to close again, so that its input is not left held.
int32_t FailCreation(AudioStream* stream, int32_t code) {
    CloseSource(stream);
    Release(stream);
    return PassOn(ZavFunction::CreateAudioStream, code);
}

} // namespace

void ResetDecoder(AudioStream* stream) {
    ClearSynthesisState(stream);
    ResetBitReader(stream->bitReader);
    ResetInputBuffer(stream->input);
    if (!stream->input->source) return;
    // The end of the input is not an error here; the next decode reports it.
    if (RefillWhileBusy(stream) > 0) stream->state = kStateReady;
}

extern "C" int32_t ZAV_CALL zavCreateAudioStream(AudioStream** out, const AudioSource* source) {
    if (!out || !source) return ZAV_STATUS_INVALID_ARGUMENT;
    *out = nullptr;
    AudioStream* stream = nullptr;
    AudioSourceStreamEntry* list = nullptr; // the stream list while it is held
    try {
        AudioSourceInfo info{};
        // Asked before the stream exists: no callback can reach it yet.
        int32_t answer = source->information(source, &info);
        if (answer != ZAV_STATUS_OK && answer != ZAV_STATUS_INFO_INCOMPLETE) return answer;
        if (info.streamType == 0) return ZAV_STATUS_NOT_READY;
        if (info.streamType != 1) return ZAV_STATUS_UNSUPPORTED_STREAM;

        stream = AllocateStream();
        if (!stream) return ZAV_STATUS_FAILED;
        stream->sourceFormat = info.format;
        stream->streamType = info.streamType;
        InitDecoderTables();

        stream->input->source = source;
        answer = OpenSource(stream);
        if (answer != ZAV_STATUS_OK) return FailCreation(stream, answer);

        list = static_cast<AudioSourceStreamEntry*>(
            std::calloc(kStreamListCapacity, sizeof(AudioSourceStreamEntry)));
        AudioSourceInfo listed{};
        listed.entryCount = listed.capacity = list ? kStreamListCapacity : 0;
        listed.entries = list;
        answer = SourceInformation(stream, &listed);
        if (answer != ZAV_STATUS_OK && answer != ZAV_STATUS_INFO_INCOMPLETE) {
            std::free(list);
            list = nullptr;
            return FailCreation(stream, answer);
        }
        if (listed.streamType == 0) {
            std::free(list);
            list = nullptr;
            return FailCreation(stream, ZAV_STATUS_UNSUPPORTED_STREAM);
        }

        int32_t identifier = ZAV_STREAM_MPEG_AUDIO_0;
        int32_t filled = listed.entryCount;
        if (filled > listed.capacity) filled = listed.capacity; // never read past the list
        for (int32_t i = 0; list && i < filled; i++) {
            if (list[i].kind == ZAV_STREAM_KIND_AUDIO) {
                identifier = list[i].identifier;
                break;
            }
        }
        std::free(list);
        list = nullptr;
        SourceRequest(stream, ZAV_REQUEST_SELECT_STREAM, &identifier);
        stream->selectedStream = identifier;

        stream->decode = DecodeNextFrame;
        stream->tag = kStreamTag;
        stream->streamType = 1;
        if (!RegisterStream(stream)) return FailCreation(stream, ZAV_STATUS_FAILED);
        *out = stream;
        RefreshPositions(stream);
        return ZAV_STATUS_OK;
    } catch (...) {
        // A host callback that throws ends the creation like any other failure.
        std::free(list);
        *out = nullptr;
        if (stream) {
            try {
                CloseSource(stream);
            } catch (...) {
            }
            Release(stream);
        }
        return ZAV_STATUS_FAILED;
    }
}

extern "C" int32_t ZAV_CALL zavDestroyAudioStream(AudioStream* stream) {
    int32_t status = CheckStream(stream, HandleCheck::Idle, true);
    if (status != ZAV_STATUS_OK) return PassOn(ZavFunction::DestroyAudioStream, status);
    try {
        CloseSource(stream);
    } catch (...) {
        // The stream goes whatever the source's close did.
    }
    Release(stream);
    return ZAV_STATUS_OK;
}

extern "C" int32_t ZAV_CALL zavConnectAudioStream(AudioStream* stream) {
    int32_t status = CheckStream(stream, HandleCheck::Idle, true);
    if (status != ZAV_STATUS_OK) return PassOn(ZavFunction::ConnectAudioStream, status);
    try {
        int32_t answer = OpenSource(stream);
        RefreshPositions(stream);
        return PassOn(ZavFunction::ConnectAudioStream, answer);
    } catch (...) {
        return ZAV_STATUS_FAILED;
    }
}

extern "C" int32_t ZAV_CALL zavDisconnectAudioStream(AudioStream* stream) {
    int32_t status = CheckStream(stream, HandleCheck::Idle, true);
    if (status != ZAV_STATUS_OK) return PassOn(ZavFunction::DisconnectAudioStream, status);
    try {
        return PassOn(ZavFunction::DisconnectAudioStream, CloseSource(stream));
    } catch (...) {
        return ZAV_STATUS_FAILED;
    }
}
