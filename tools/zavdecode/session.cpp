// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/session.h"

#include <algorithm>

#include "tools/zavdecode/interruption.h"

namespace zavdecode {

using zavhost::AudioTrack;
using zavhost::Container;
using zavhost::FileSource;
using zavhost::kStreamKindMpegAudio;
using zavhost::LibraryStream;
using zavhost::MpegHeader;
using zavhost::SeekMode;
using zavhost::StatusText;
using zavhost::StreamEntry;
using zavhost::StreamIdText;
using zavhost::ZavApi;

namespace {

// A stop while the input was opened or searched for audio: the run ends with
// the signal's status, whatever the opening would have said.
int Interrupted(const Messages& m, const std::string& name) {
    // Reported as a warning, not an error, because the user asked for the stop; the status still
    // comes from the signal, so a batch sees it as a stop.
    m.Warning(name + ": interrupted before any audio was found");
    return StopExitStatus();
}

} // namespace

// Numbers count from 0 over the streams in container order, whatever their kind, so a number shown
// here is the index ChooseStream looks up in the same Streams() list. The kind is spelled out only
// for streams that are not MPEG audio.
std::string StreamListText(Container& container) {
    std::string list;
    std::vector<StreamEntry> streams = container.Streams();
    for (size_t i = 0; i < streams.size(); ++i) {
        const StreamEntry& e = streams[i];
        list += (list.empty() ? "" : ", ") + std::to_string(i) + " (" + StreamIdText(e.identifier) +
                (e.kind == kStreamKindMpegAudio ? "" : ", " + e.kindName) + ")";
    }
    return list.empty() ? "none" : list;
}

namespace {

// Selects the stream that --stream names in the container; with no
// --stream, checks that a multiplex has MPEG audio at all. Returns kExitOk
// or the exit status after saying why not.
int ChooseStream(const Options& o, Container& container, const std::string& name,
                 const Messages& m) {
    std::vector<StreamEntry> streams = container.Streams();
    const bool byIndex = o.streamIndex >= 0;
    // Negative means not given, since 0 is a usable index. When both numbers are set, the index
    // wins over the identifier.
    if (!byIndex && o.stream < 0) {
        const bool audio = std::any_of(streams.begin(), streams.end(), [](const StreamEntry& e) {
            return e.kind == kStreamKindMpegAudio;
        });
        // A container that is not a multiplex passes even when its list shows no MPEG audio;
        // OpenTrack then reports the failure if it finds none.
        if (audio || !container.IsMultiplex()) return kExitOk;
        m.Error(name + ": an " + container.Description() + " without MPEG audio (streams: " +
                StreamListText(container) + ")");
        return kExitFailure;
    }
    // The index is compared with the size before it is added to begin(), so the iterator stays in
    // range. With three streams, index 2 gives the last one and index 3 gives end(), which is
    // reported below as a missing stream. If an identifier occurred twice, the first entry would
    // be taken.
    auto chosen = byIndex ? (size_t(o.streamIndex) < streams.size()
                                 ? streams.begin() + o.streamIndex
                                 : streams.end())
                          : std::find_if(streams.begin(), streams.end(), [&](const StreamEntry& e) {
                                return e.identifier == o.stream;
                            });
    const std::string asked = byIndex ? std::to_string(o.streamIndex) : StreamIdText(o.stream);
    if (chosen == streams.end()) {
        m.Error(name + " has no stream " + asked + " (streams: " + StreamListText(container) +
                ")");
        return kExitFailure;
    }
    // The kind is tested first, so Select, which changes the container's state, does not run for a
    // stream of another kind.
    if (chosen->kind != kStreamKindMpegAudio || !container.Select(chosen->identifier)) {
        m.Error(name + ": stream " + asked + " (" + StreamIdText(chosen->identifier) + ") is " +
                chosen->kindName + ", not MPEG audio");
        return kExitFailure;
    }
    return kExitOk;
}

} // namespace

// Compares ranks, not the numbers themselves: a failure (2) outranks damage (3), so WorseStatus(3,
// 2) gives 2. Any status from 128 up ranks highest, which covers both 130 and 141.
int WorseStatus(int a, int b) {
    auto rank = [](int status) {
        return status >= 128                                    ? 4
               : status == kExitUsage || status == kExitFailure ? 3
               : status == kExitDamaged                         ? 2
                                                                : 1;
    };
    // On equal ranks the first argument stays, so folding a batch keeps the earliest status of the
    // worst rank: WorseStatus(1, 2) gives 1.
    return rank(b) > rank(a) ? b : a;
}

std::string RefusalText(const AudioTrack& track, int32_t status) {
    std::string text = "the decoder refused the stream (" + StatusText(status) + ")";
    const MpegHeader& h = track.FirstHeader();
    if (h.version == 25)
        text += ": MPEG-2.5 (" + std::to_string(h.sampleRate) + " Hz) is not supported";
    else if (h.frameLength >= 2048)
        text += ": its frames of " + std::to_string(h.frameLength) +
                " bytes are longer than the decoder takes";
    return text;
}

// Fills the session in dependency order: the source is built on the container and the library
// stream on the source's table. Session declares them in that order, so they are destroyed in
// reverse, the stream first. On a failure, what was opened so far stays in the session.
int OpenSession(const Options& o, const ZavApi& api, const Messages& m, Session* s) {
    const std::string name = InputName(o.input);
    std::string error;
    if (!OpenInput(o.input, &s->input, &error)) {
        if (StopRequested()) return Interrupted(m, name);
        m.Error("cannot open " + name + ": " + error);
        return kExitFailure;
    }
    Container& container = *s->input.container;
    if (o.info && container.MayHaveTags()) s->leadingTags = ReadLeadingTags(container.Payload(), false);
    s->source = std::make_unique<FileSource>(container, o.estimateSeek ? SeekMode::kEstimate
                                                                       : SeekMode::kExact);
    // The wanted stream is opened first so that its audio is checked before
    // the library sees it; the library then selects it by identifier.
    if (int status = ChooseStream(o, container, name, m)) return status;
    // Kept now because creating the library stream can move the container's selection. With no
    // --stream this is the container's own choice.
    const int wanted = container.Selected();
    if (!s->source->OpenTrack(&error)) {
        if (StopRequested()) return Interrupted(m, name);
        m.Error(name + ": " + error);
        return kExitFailure;
    }
    m.Note(name + ": " + container.Description() + ", stream " +
           StreamIdText(container.Selected()) + ", first frame at offset " +
           std::to_string(s->source->Track().FirstFrame()));

    s->stream = std::make_unique<LibraryStream>(api);
    int32_t status = s->stream->Create(s->source->Table());
    if (status != 0) {
        m.Error(name + ": " +
                (status == ZAV_STATUS_UNSUPPORTED_STREAM
                     ? RefusalText(s->source->Track(), status)
                     : "the decoder cannot open the stream (" + StatusText(status) + ")"));
        return kExitFailure;
    }
    // The library selects a stream of its own when it opens the source;
    // the wanted one is selected through it.
    const int libraryId = container.LibraryIdOf(wanted);
    const bool asked = o.stream >= 0 || o.streamIndex >= 0;
    // A stream asked for is set through the library even if the container already stands on it;
    // otherwise the call is made only when the library has moved the selection.
    if (asked || container.Selected() != wanted) {
        // A library identifier of 0 means the library has no number for this stream, so the call
        // is skipped and a status set that leads to the error below.
        status = libraryId ? api.zavSetActiveAudioLayer(s->stream->Handle(), libraryId)
                           : ZAV_STATUS_INVALID_ARGUMENT;
        // A successful call is not enough: the container must really stand on the wanted stream,
        // or another stream's audio would be decoded.
        if (status == 0 && container.Selected() != wanted) status = ZAV_STATUS_NOT_READY;
        if (status != 0) {
            std::string why = libraryId ? s->source->SelectionError()
                                        : "the decoder selects only the first 32 MPEG audio "
                                          "streams of a multiplex";
            m.Error(name + ": cannot select stream " + StreamIdText(wanted) + ": " +
                    (why.empty() ? StatusText(status) : why));
            return kExitFailure;
        }
    }
    return kExitOk;
}

} // namespace zavdecode
