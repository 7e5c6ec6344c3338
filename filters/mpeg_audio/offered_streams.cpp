// SPDX-License-Identifier: BSD-2-Clause
#include "filters/mpeg_audio/offered_streams.h"

#include "filters/mpeg_audio/decoder_ids.h"
#include "tools/host/audio_track.h"

#include <mmreg.h>
#include <uuids.h>

namespace velm {
namespace {

// Builds the list of audio streams that a player can choose from. For a container, each usable
// MPEG audio entry is selected in turn and opened as a track, whose first header gives the media
// type; a push connection yields one entry that carries the input's own type. Listing therefore
// moves the container's selection, so it has to come before the stream to decode is selected.
std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// MPEG audio as a splitter would describe it: MP3 for Layer III, the MPEG-1
// audio payload for the others.
MediaType MpegAudioType(const zavhost::MpegHeader& header) {
    WAVEFORMATEX wave{};
    wave.wFormatTag = header.layer == 3 ? WAVE_FORMAT_MPEGLAYER3 : WAVE_FORMAT_MPEG;
    wave.nChannels = WORD(header.channels);
    wave.nSamplesPerSec = DWORD(header.sampleRate);
    // Bits to bytes: a bitRate of 128000 gives 16000.
    wave.nAvgBytesPerSec = DWORD(header.bitRate / 8);
    MediaType type;
    type.SetTypes(MEDIATYPE_Audio,
                  header.layer == 3 ? kMediaSubtypeMp3 : MEDIASUBTYPE_MPEG1AudioPayload);
    type.SetFormat(FORMAT_WaveFormatEx, &wave, sizeof wave);
    return type;
}

} // namespace

std::vector<OfferedStream> ListOfferedStreams(zavhost::Container& container) {
    std::vector<OfferedStream> offered;
    for (const zavhost::StreamEntry& entry : container.Streams()) {
        if (entry.kind != zavhost::kStreamKindMpegAudio || entry.libraryId == 0) continue;
        OfferedStream stream;
        stream.identifier = entry.identifier;
        stream.libraryId = entry.libraryId;
        stream.name = Wide(entry.kindName + " " + zavhost::StreamIdText(entry.identifier) +
                           (entry.language.empty() ? "" : " (" + entry.language + ")"));
        std::string error;
        std::unique_ptr<zavhost::AudioTrack> track;
        if (container.Select(entry.identifier))
            track = zavhost::AudioTrack::Open(container.Payload(), container.MayHaveTags(), &error);
        // A stream whose audio cannot be opened stays in the list with opens false, so that the
        // indices of the streams after it do not shift.
        stream.opens = track != nullptr;
        if (track) {
            stream.type = MpegAudioType(track->FirstHeader());
        } else {
            stream.type.SetTypes(MEDIATYPE_Audio, MEDIASUBTYPE_MPEG1AudioPayload);
        }
        offered.push_back(std::move(stream));
    }
    return offered;
}

OfferedStream PushedStream(const AM_MEDIA_TYPE& type) {
    // The defaults of OfferedStream stay in force: 0x1C0 for both ids, as in the name, and opens
    // true.
    OfferedStream stream;
    stream.name = L"MPEG audio 0x1c0";
    stream.type = MediaType(type);
    return stream;
}

} // namespace velm
