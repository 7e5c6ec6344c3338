// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/info_command.h"

#include <cstdio>
#include <functional>

#include "tools/host/gapless.h"
#include "tools/zavdecode/session.h"
#include "tools/zavdecode/stream_description.h"

namespace zavdecode {
namespace {

// The parts of the stream from the frame index (walked to the end): the
// frames before the first information frame, then each information frame
// with the frames up to the next.
std::vector<PartDescription> DescribeParts(FrameIndex& index, Container& container,
                                           int samplesPerFrame, bool gapless) {
    std::vector<PartDescription> parts;
    const uint64_t total = index.FramesKnown();
    const auto& info = index.InformationFrames();
    const uint64_t spf = uint64_t(samplesPerFrame);
    if (!gapless) {
        PartDescription all;
        all.frames = total;
        all.samples = total * spf;
        if (std::optional<uint64_t> start = index.FrameStart(0))
            all.firstFrameOffset = container.ToFileOffset(*start);
        parts.push_back(all);
        return parts;
    }
    uint64_t lead = info.empty() ? total : info.front().frame;
    if (lead > 0) {
        PartDescription p;
        p.frames = lead;
        p.samples = PartSamples(samplesPerFrame, std::nullopt, lead);
        if (std::optional<uint64_t> start = index.FrameStart(0))
            p.firstFrameOffset = container.ToFileOffset(*start);
        parts.push_back(p);
    }
    for (size_t i = 0; i < info.size(); ++i) {
        uint64_t end = i + 1 < info.size() ? info[i + 1].frame : total;
        PartDescription p;
        p.firstFrameOffset = container.ToFileOffset(info[i].offset);
        p.frames = end - info[i].frame - 1;
        PartPlan plan = PlanPart(samplesPerFrame, info[i].info);
        p.samples = PartSamples(samplesPerFrame, plan, p.frames);
        p.infoFrame = info[i].info;
        p.gapless = plan.trimsEncoderDelay;
        p.countAgrees = !plan.frames || *plan.frames == p.frames;
        parts.push_back(p);
    }
    return parts;
}

// The description of o.input, or the exit status after reporting why not.
int Describe(const Options& o, const ZavApi& api, const Messages& m, StreamDescription* d) {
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

    d->file = o.input == "-" ? "-" : o.input;
    d->container = s.input.container->Description();
    d->stream = selected;
    d->version = info.version;
    d->layer = 4 - info.layerCode;
    d->mode = info.mode;
    d->channels = info.channels;
    d->sampleRate = info.sampleRate;
    d->firstBitRate = info.bitRate;
    const uint64_t scanned = index.FramesCounted();
    d->frames = scanned;
    d->minBitRate = index.MinBitRate();
    d->maxBitRate = index.MaxBitRate();
    if (scanned > 0)
        d->averageBitRate = double(index.FrameBytes()) * 8.0 * first.sampleRate /
                            (double(scanned) * first.samplesPerFrame);
    d->parts = DescribeParts(index, *s.input.container, first.samplesPerFrame, o.gapless);
    d->samples = 0;
    bool countsAgree = true, allCounted = true;
    for (const PartDescription& p : d->parts) {
        d->samples += p.samples;
        countsAgree = countsAgree && p.countAgrees;
        allCounted = allCounted && p.infoFrame && p.infoFrame->frames;
        if (!p.countAgrees)
            m.Note(name + ": the " + std::string(p.infoFrame->KindName()) + " header at byte " +
                   std::to_string(p.firstFrameOffset) + " counts " +
                   std::to_string(*p.infoFrame->frames) + " frames, the stream has " +
                   std::to_string(p.frames) + "; the stream's count is used");
    }
    d->duration = double(d->samples) / first.sampleRate;
    d->durationSource = infoFrame && allCounted && countsAgree
                            ? (infoFrame->kind == InfoFrame::kXing   ? "xing"
                               : infoFrame->kind == InfoFrame::kInfo ? "info"
                                                                     : "vbri")
                            : "scan";
    d->infoFrame = infoFrame;
    d->gapless =
        o.gapless && infoFrame && PlanPart(first.samplesPerFrame, *infoFrame).trimsEncoderDelay;
    d->truncated = index.Truncated();
    d->firstFrameOffset = s.input.container->ToFileOffset(track.FirstFrame());
    d->leadingTagBytes = track.LeadingTagBytes();
    d->trailingTagBytes = track.Data().TrailingTagBytes();
    d->skippedBytes = index.SkippedBytes();
    return kExitOk;
}

// Writes text to standard output; false (after a message) on failure.
bool Print(const std::string& text, const Messages& m) {
    std::fputs(text.c_str(), stdout);
    if (std::fflush(stdout) != 0) {
        m.Error("error writing standard output");
        return false;
    }
    return true;
}

// The streams of o.input as text lines or JSON objects; the exit status.
int ListStreams(const Options& o, const Messages& m, std::string* out, bool indent) {
    const std::string name = InputName(o.input);
    OpenedInput in;
    std::string error;
    if (!OpenInput(o.input, &in, &error)) {
        m.Error("cannot open " + name + ": " + error);
        return kExitFailure;
    }
    Container& c = *in.container;
    const std::string pad = indent ? "    " : "  ";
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
            text += pad + "{\"stream\": " + std::to_string(e.identifier) +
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
    if (o.json) text += indent ? "  ]" : "]\n";
    if (streams.empty() && !o.json) {
        m.Error(name + ": no audio streams found");
        return kExitFailure;
    }
    *out = text;
    return kExitOk;
}

// Indents every line of a JSON text but the first.
std::string Indented(const std::string& json) {
    std::string out;
    for (size_t i = 0; i < json.size(); ++i) {
        out += json[i];
        if (json[i] == '\n' && i + 1 < json.size()) out += "  ";
    }
    return out;
}

} // namespace

namespace {

// Runs one per input and prints the pieces it gives: with several inputs
// separated (JSON: as the elements of an array). The worst input's status.
int PrintEach(const Options& o, const Messages& m,
              const std::function<int(const Options& one, bool several, std::string* piece)>& one) {
    const bool several = o.inputs.size() > 1;
    const bool array = several && o.json;
    int worst = kExitOk;
    std::string text = array ? "[\n" : "";
    bool firstShown = true;
    for (const std::string& input : o.inputs) {
        Options single = o;
        single.input = input;
        std::string piece;
        int status = one(single, several, &piece);
        worst = WorseStatus(worst, status);
        if (status != kExitOk) continue;
        if (!firstShown) text += array ? ",\n" : several ? "\n" : "";
        text += piece;
        firstShown = false;
    }
    if (array) text += "\n]\n";
    if (!Print(text, m)) return kExitFailure;
    return worst;
}

} // namespace

int RunInfo(const Options& o, const ZavApi& api, const Messages& m) {
    return PrintEach(o, m, [&](const Options& one, bool several, std::string* piece) {
        StreamDescription d;
        int status = Describe(one, api, m, &d);
        if (status != kExitOk) return status;
        if (!o.json) {
            *piece = DescribeText(d);
        } else if (several) {
            std::string json = DescribeJson(d);
            json.pop_back(); // the newline
            *piece = "  " + Indented(json);
        } else {
            *piece = DescribeJson(d);
        }
        return status;
    });
}

int RunListStreams(const Options& o, const Messages& m) {
    return PrintEach(o, m, [&](const Options& one, bool several, std::string* piece) {
        std::string listing;
        int status = ListStreams(one, m, &listing, several);
        if (status != kExitOk) return status;
        if (several && o.json)
            *piece = "  {\"file\": " + JsonString(one.input) + ", \"streams\": " + listing + "}";
        else if (several)
            *piece = one.input + ":\n" + listing;
        else
            *piece = listing;
        return status;
    });
}

} // namespace zavdecode
