// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/info_command.h"

#include <cstdio>

#include "tools/zavdecode/gapless.h"
#include "tools/zavdecode/session.h"
#include "tools/zavdecode/stream_description.h"

namespace zavdecode {

int RunInfo(const Options& o, const ZavApi& api, const Messages& m) {
    Session s;
    if (int status = OpenSession(o, api, m, &s)) return status;
    const std::string name = InputName(o.input);
    AudioStream* h = s.stream->Handle();

    // The library describes the stream once it has parsed a frame.
    AudioFrame* frame = nullptr;
    int32_t status = api.zavGetNextAudioFrame(h, &frame);
    if (status != 0) {
        m.Error(name + ": " +
                (status == ZAV_STATUS_UNSUPPORTED_STREAM
                     ? RefusalText(s.source->Track(), status)
                     : "no frame could be decoded (" + StatusText(status) + ")"));
        return kExitFailure;
    }
    AudioStreamInfo info;
    status = api.zavGetAudioStreamInfo(h, &info);
    if (status != 0) {
        m.Error(name + ": no stream information (" + StatusText(status) + ")");
        return kExitFailure;
    }
    int32_t selected = 0;
    if (api.zavGetActiveAudioLayer(h, &selected) != 0) selected = s.input.container->Selected();

    AudioTrack& track = s.source->Track();
    FrameIndex& index = track.Index();
    index.ExtendToEnd();
    const MpegHeader& first = track.FirstHeader();
    const std::optional<InfoFrame>& infoFrame = track.Info();

    StreamDescription d;
    d.file = o.input == "-" ? "-" : o.input;
    d.container = s.input.container->Description();
    d.stream = selected;
    d.version = info.version;
    d.layer = 4 - info.layerCode;
    d.mode = info.mode;
    d.channels = info.channels;
    d.sampleRate = info.sampleRate;
    d.firstBitRate = info.bitRate;
    uint64_t scanned = index.FramesCounted();
    d.frames = infoFrame && infoFrame->frames ? *infoFrame->frames : scanned;
    d.minBitRate = index.MinBitRate();
    d.maxBitRate = index.MaxBitRate();
    if (scanned > 0)
        d.averageBitRate = double(index.FrameBytes()) * 8.0 * first.sampleRate /
                           (double(scanned) * first.samplesPerFrame);
    OutputPlan plan = PlanOutput(first.samplesPerFrame, infoFrame, o.gapless);
    uint64_t blocks = index.FramesKnown();
    uint64_t end =
        plan.end != Trimmer::kNoEnd ? plan.end : blocks * uint64_t(first.samplesPerFrame);
    d.samples = end > plan.begin ? end - plan.begin : 0;
    d.duration = double(d.samples) / first.sampleRate;
    d.durationSource = infoFrame && infoFrame->frames
                           ? (infoFrame->kind == InfoFrame::kXing   ? "xing"
                              : infoFrame->kind == InfoFrame::kInfo ? "info"
                                                                    : "vbri")
                           : "scan";
    d.infoFrame = infoFrame;
    d.gapless = plan.trimsEncoderDelay;
    d.truncated = index.Truncated();
    d.firstFrameOffset = s.input.container->ToFileOffset(track.FirstFrame());
    d.leadingTagBytes = track.LeadingTagBytes();
    d.trailingTagBytes = track.Data().TrailingTagBytes();
    d.skippedBytes = index.SkippedBytes();
    if (infoFrame && infoFrame->frames && *infoFrame->frames != scanned)
        m.Note(name + ": the " + std::string(infoFrame->KindName()) + " header counts " +
               std::to_string(*infoFrame->frames) + " frames, the scan found " +
               std::to_string(scanned));

    std::string text = o.json ? DescribeJson(d) : DescribeText(d);
    std::fputs(text.c_str(), stdout);
    if (std::fflush(stdout) != 0) {
        m.Error("error writing standard output");
        return kExitFailure;
    }
    return kExitOk;
}

int RunListStreams(const Options& o, const Messages& m) {
    const std::string name = InputName(o.input);
    OpenedInput in;
    std::string error;
    if (!OpenInput(o.input, &in, &error)) {
        m.Error("cannot open " + name + ": " + error);
        return kExitFailure;
    }
    Container& c = *in.container;
    std::string text = o.json ? "[\n" : "";
    std::vector<StreamEntry> streams = c.Streams();
    for (size_t i = 0; i < streams.size(); ++i) {
        const StreamEntry& e = streams[i];
        std::string format;
        bool audio = false;
        std::string why = "no such stream";
        if (c.Select(e.identifier)) {
            std::unique_ptr<AudioTrack> track =
                AudioTrack::Open(c.Payload(), c.MayHaveTags(), &why);
            if (track) {
                const MpegHeader& h = track->FirstHeader();
                audio = true;
                format = VersionName(h.version) + " " + LayerName(h.layer) + ", " +
                         std::to_string(h.sampleRate) + " Hz, " + ModeName(h.mode) + ", " +
                         std::to_string(h.bitRate / 1000) + " kbit/s";
            }
        }
        // A plain file is its one stream: without audio there is nothing to list.
        if (!audio && !c.IsMultiplex()) {
            m.Error(name + ": " + why);
            return kExitFailure;
        }
        const char* kind = e.kind == kStreamKindMpegAudio ? "MPEG audio" : "private stream 1";
        if (o.json) {
            text += "  {\"stream\": " + std::to_string(e.identifier) +
                    ", \"stream_hex\": " + JsonString(StreamIdText(e.identifier)) +
                    ", \"kind\": " + JsonString(kind) +
                    ", \"decodable\": " + (audio ? "true" : "false") +
                    ", \"format\": " + (audio ? JsonString(format) : "null") + "}" +
                    (i + 1 < streams.size() ? ",\n" : "\n");
        } else {
            text += StreamIdText(e.identifier) + "  " + kind + "  " +
                    (audio ? format : std::string("(no MPEG audio found)")) + "\n";
        }
    }
    if (o.json) text += "]\n";
    if (streams.empty() && !o.json) {
        m.Error(name + ": no audio streams found");
        return kExitFailure;
    }
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
}

} // namespace zavdecode
