// SPDX-License-Identifier: BSD-2-Clause
// Choosing which audio stream of a multiplexed input the source feeds to the
// decoder, and asking the source which one it feeds.
#include "audio/interface/export_call.h"
#include "audio/interface/host_calls.h"
#include "audio/interface/positions.h"

namespace {

// MPEG audio streams 0 to 31 and private stream 1: the only identifiers a
// source is ever asked to select.
bool SelectableIdentifier(int32_t identifier) {
    return identifier == ZAV_STREAM_PRIVATE_1 ||
           (identifier >= ZAV_STREAM_MPEG_AUDIO_0 && identifier <= ZAV_STREAM_MPEG_AUDIO_31);
}

} // namespace

extern "C" int32_t ZAV_CALL zavSetActiveAudioLayer(AudioStream* stream, int32_t identifier) {
    return ExportCall<ZavFunction::zavSetActiveAudioLayer>(stream, [&]() -> int32_t {
        // Refused before the source hears of it: nothing changes, not even the positions.
        if (!SelectableIdentifier(identifier)) return ZAV_STATUS_INVALID_ARGUMENT;
        int32_t selected = identifier;
        const int32_t answer = SourceRequest(stream, ZAV_REQUEST_SELECT_STREAM, &selected);
        if (answer == ZAV_STATUS_OK) {
            // The source may have chosen differently; keep what it left.
            stream->selectedStream = selected;
            ResetDecoder(stream);
        }
        RefreshPositions(stream);
        return answer;
    });
}

extern "C" int32_t ZAV_CALL zavGetActiveAudioLayer(AudioStream* stream, int32_t* out) {
    return ExportCall<ZavFunction::zavGetActiveAudioLayer>(stream, [&]() -> int32_t {
        if (!out) return ZAV_STATUS_INVALID_ARGUMENT;
        // The source is the authority on what it feeds, not the stored identifier.
        return SourceQuery(stream, ZAV_REQUEST_SELECT_STREAM, out);
    });
}
