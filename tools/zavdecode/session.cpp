// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/session.h"

#include "tools/zavdecode/interruption.h"

namespace zavdecode {
namespace {

// A stop while the input was opened or searched for audio: the run ends with
// the signal's status, whatever the opening would have said.
int Interrupted(const Messages& m, const std::string& name) {
    m.Warning(name + ": interrupted before any audio was found");
    return StopExitStatus();
}

} // namespace

std::string StreamListText(Container& container) {
    std::string list;
    for (const StreamEntry& e : container.Streams())
        list += (list.empty() ? "" : ", ") + StreamIdText(e.identifier);
    return list.empty() ? "none" : list;
}

int WorseStatus(int a, int b) {
    auto rank = [](int status) {
        return status >= 128                                    ? 4
               : status == kExitUsage || status == kExitFailure ? 3
               : status == kExitDamaged                         ? 2
                                                                : 1;
    };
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

int OpenSession(const Options& o, const ZavApi& api, const Messages& m, Session* s) {
    const std::string name = InputName(o.input);
    std::string error;
    if (!OpenInput(o.input, &s->input, &error)) {
        if (StopRequested()) return Interrupted(m, name);
        m.Error("cannot open " + name + ": " + error);
        return kExitFailure;
    }
    Container& container = *s->input.container;
    s->source = std::make_unique<FileSource>(container, o.estimateSeek ? SeekMode::kEstimate
                                                                       : SeekMode::kExact);
    // The wanted stream is opened first so that its audio is checked before
    // the library sees it; the library then selects it by identifier.
    if (o.stream >= 0 && !container.Select(o.stream)) {
        m.Error(name + " has no stream " + StreamIdText(o.stream) +
                " (streams: " + StreamListText(container) + ")");
        return kExitFailure;
    }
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
    if (o.stream >= 0) {
        status = api.zavSetActiveAudioLayer(s->stream->Handle(), o.stream);
        if (status != 0) {
            std::string why = s->source->SelectionError();
            m.Error(name + ": cannot select stream " + StreamIdText(o.stream) + ": " +
                    (why.empty() ? StatusText(status) : why));
            return kExitFailure;
        }
    }
    return kExitOk;
}

} // namespace zavdecode
