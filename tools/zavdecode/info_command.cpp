// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/info_command.h"

#include <cstdio>
#include <functional>

#include "tools/host/gapless.h"
#include "tools/host/frame_watch.h"
#include "tools/zavdecode/metadata_description.h"
#include "tools/zavdecode/session.h"
#include "tools/zavdecode/stream_description.h"
#include "tools/host/stream_parts.h"
#include "tools/zavdecode/output_plan.h"

namespace zavdecode {

using zavhost::AudioTrack;
using zavhost::Container;
using zavhost::DescribeParts;
using zavhost::FrameIndex;
using zavhost::FrameWatch;
using zavhost::InfoFrame;
using zavhost::LayerName;
using zavhost::ModeName;
using zavhost::MpegHeader;
using zavhost::PartDescription;
using zavhost::PlanPart;
using zavhost::StatusText;
using zavhost::StreamEntry;
using zavhost::StreamIdText;
using zavhost::VersionName;
using zavhost::ZavApi;

namespace {

// Whether the library makes a block of the frame at cutOffset, which the
// stream cuts short (a Layer III frame whose own main data is all there
// does): a few frames before it are decoded to the end. Call last: the seek
// may restart the frame index.
bool CutFrameDecodes(const ZavApi& api, Session& s, uint64_t cutOffset) {
    AudioStream* h = s.stream->Handle();
    FrameIndex& index = s.source->Track().Index();
    const uint64_t known = index.FramesKnown();
    // Starts twelve frames back where it can: with 100 frames known, at frame 88. With twelve or
    // fewer it starts at frame 0.
    std::optional<uint64_t> from = index.FrameStart(known > 12 ? known - 12 : 0);
    if (!from) return false;
    FrameWatch watch(api, h, *s.source);
    if (!watch.Install()) return false;
    // The 64-bit offset is split into its low and high 32 bits: 0x100000005 is passed as 5 and 1.
    AudioAbsPosition at = {{int32_t(uint32_t(*from)), int32_t(uint32_t(*from >> 32)), 0}};
    if (api.zavSetAbsAudioPosition(h, at) != 0) return false;
    // Only failed calls count toward the limit of 100; successful ones go on until the cut frame
    // is met or the stream ends.
    for (int failures = 0; failures < 100;) {
        watch.BeginCall();
        AudioFrame* frame = nullptr;
        int32_t status = api.zavGetNextAudioFrame(h, &frame);
        // The stream ended without a block from the cut frame, so that frame adds no samples.
        if (status == ZAV_STATUS_END_OF_STREAM) return false;
        if (status != 0) {
            ++failures;
            continue;
        }
        // Looked at only after a successful call, so a match means that the library made a block
        // while this header was the last one seen.
        if (watch.LastHeader() && watch.LastHeader()->offset == cutOffset) return true;
    }
    return false;
}

// The parts and what they add up to: the samples and duration that a decode
// writes.
void DescribeLength(const Options& o, const ZavApi& api, const Messages& m, Session& s,
                    StreamDescription* d) {
    const std::string name = InputName(o.input);
    AudioTrack& track = s.source->Track();
    FrameIndex& index = track.Index();
    // With the cut frame and without; then the library is asked which.
    d->parts = DescribeParts(index, *s.input.container, o.gapless, index.Truncated());
    // Made before the library is asked, because the seek in CutFrameDecodes may restart the index
    // that both descriptions are taken from.
    std::vector<PartDescription> without = DescribeParts(index, *s.input.container, o.gapless);
    // The description with the cut frame stays only if there is such a frame and the library
    // decodes it. Without a cut frame the library is not asked, and no seek takes place.
    if (!index.Truncated() || !CutFrameDecodes(api, s, index.CutFrame())) d->parts = without;
    // Must follow the choice above, so that the total matches the parts that are kept.
    d->samples = OutputSamples(d->parts);
    bool countsAgree = true, allCounted = true;
    for (const PartDescription& p : d->parts) {
        countsAgree = countsAgree && p.countAgrees;
        // A single part without an info frame, or with one that gives no frame count, makes the
        // source of the duration "scan".
        allCounted = allCounted && p.infoFrame && p.infoFrame->frames;
        // A part that disagrees must have an info frame with a count, as the note reads both
        // without testing for them.
        if (!p.countAgrees)
            m.Note(name + ": the " + std::string(p.infoFrame->KindName()) + " header at byte " +
                   std::to_string(p.firstFrameOffset) + " counts " +
                   std::to_string(*p.infoFrame->frames) + " frames, the stream has " +
                   std::to_string(p.frames) + "; the stream's count is used");
    }
    const std::optional<InfoFrame>& infoFrame = track.Info();
    // Uses the first frame's rate for the whole stream: 441000 samples at 44100 Hz are 10 seconds.
    d->duration = double(d->samples) / track.FirstHeader().sampleRate;
    // An info header is named as the source only when the headers of all parts carry counts and
    // those match the frames found. The name comes from the track's own header, even if later
    // parts have another kind.
    d->durationSource = infoFrame && allCounted && countsAgree
                            ? (infoFrame->kind == InfoFrame::kXing   ? "xing"
                               : infoFrame->kind == InfoFrame::kInfo ? "info"
                                                                     : "vbri")
                            : "scan";
}

// The description of o.input, or the exit status after reporting why not.
int Describe(const Options& o, const ZavApi& api, const Messages& m, StreamDescription* d) {
    Session s;
    // Any status but zero ends the description here; it is passed on as the exit status.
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
    // The library names the stream by its library identifier.
    int32_t selected = 0;
    Container& container = *s.input.container;
    // Stays empty if the library names no layer or the container does not know the identifier; the
    // container's own selection is then used below.
    std::optional<int> identifier;
    if (api.zavGetActiveAudioLayer(h, &selected) == 0)
        identifier = container.IdentifierOfLibraryId(selected);

    AudioTrack& track = s.source->Track();
    FrameIndex& index = track.Index();
    // The counts, bit rates, skipped bytes and truncation read below describe the whole stream
    // only once the index has reached its end.
    index.ExtendToEnd();
    const MpegHeader& first = track.FirstHeader();
    const std::optional<InfoFrame>& infoFrame = track.Info();

    d->file = o.input == "-" ? "-" : o.input;
    d->container = s.input.container->Description();
    d->stream = identifier.value_or(container.Selected());
    const std::vector<StreamEntry> streams = container.Streams();
    // If no entry has the chosen identifier, the index and language keep their initial values.
    for (size_t i = 0; i < streams.size(); ++i)
        if (streams[i].identifier == d->stream) {
            d->streamIndex = int(i);
            d->language = streams[i].language;
        }
    d->multiplex = container.IsMultiplex();
    d->version = info.version;
    // The header's layer code runs backward: 3 is Layer I, 2 is Layer II and 1 is Layer III.
    d->layer = 4 - info.layerCode;
    d->mode = info.mode;
    d->channels = info.channels;
    d->sampleRate = info.sampleRate;
    d->firstBitRate = info.bitRate;
    const uint64_t scanned = index.FramesCounted();
    d->frames = scanned;
    d->minBitRate = index.MinBitRate();
    d->maxBitRate = index.MaxBitRate();
    // Without frames the average is left alone, as the division would be by zero. For 100 frames
    // of 1152 samples at 48000 Hz holding 38400 bytes it is 128000 bits per second.
    if (scanned > 0)
        d->averageBitRate = double(index.FrameBytes()) * 8.0 * first.sampleRate /
                            (double(scanned) * first.samplesPerFrame);
    d->infoFrame = infoFrame;
    // True only if the option is on, an info frame exists and its plan really trims the encoder
    // delay.
    d->gapless =
        o.gapless && infoFrame && PlanPart(first.samplesPerFrame, *infoFrame).trimsEncoderDelay;
    d->truncated = index.Truncated();
    // The track counts offsets within the container's payload; they are converted here to places
    // in the file.
    d->firstFrameOffset = s.input.container->ToFileOffset(track.FirstFrame());
    d->leadingTagBytes = track.LeadingTagBytes();
    d->trailingTagBytes = track.Data().TrailingTagBytes();
    d->skippedBytes = index.SkippedBytes();
    // Leading tags go first and trailing ones are added after them, so MergeTags gets them in file
    // order. The session's list is given up here and not used again.
    std::vector<TagContents> tags = std::move(s.leadingTags);
    // Trailing tags can be looked for only when the payload's size is known, since they are found
    // from its end.
    if (std::optional<uint64_t> size = container.Payload().Size(); size && container.MayHaveTags())
        for (TagContents& t : ReadTrailingTags(container.Payload(), track.LeadingTagBytes(), *size,
                                               false))
            tags.push_back(std::move(t));
    d->metadata = MergeTags(std::move(tags));
    // Needs the merged metadata, so it comes after MergeTags; the info frame is handed over as a
    // second source.
    d->replayGain = AllReplayGain(d->metadata, infoFrame);
    DescribeLength(o, api, m, s, d); // last: it may seek
    return kExitOk;
}

// Writes text to standard output; false (after a message) on failure.
bool Print(const std::string& text, const Messages& m) {
    std::fputs(text.c_str(), stdout);
    // Output may sit in the buffer until now, so a failing write, such as one to a full disk, can
    // first show here.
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
    if (!OpenInput(o.input, m, &in)) return kExitFailure;
    Container& c = *in.container;
    // Entries go two spaces deeper when the list is nested inside a file's JSON object.
    const std::string pad = indent ? "    " : "  ";
    std::string text = o.json ? "[\n" : "";
    std::vector<StreamEntry> streams = c.Streams();
    for (size_t i = 0; i < streams.size(); ++i) {
        const StreamEntry& e = streams[i];
        std::string format;
        bool audio = false;
        // This text stands if Select fails; otherwise AudioTrack::Open can put its own reason in
        // its place.
        std::string why = "no such stream";
        // Has to come before Payload, which is read for the stream selected at that moment. Each
        // pass moves the selection on.
        const bool selectable = c.Select(e.identifier);
        if (selectable) {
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
            // In a multiplex the same failure is no error: the stream is listed as not decodable
            // and the loop goes on.
            m.Error(name + ": " + why);
            return kExitFailure;
        }
        if (o.json) {
            // The program is written only when it is not zero, while a missing language or format
            // is given as null.
            text += pad + "{\"index\": " + std::to_string(i) +
                    ", \"stream\": " + std::to_string(e.identifier) +
                    ", \"stream_hex\": " + JsonString(StreamIdText(e.identifier)) +
                    ", \"kind\": " + JsonString(e.kindName) +
                    ", \"language\": " + (e.language.empty() ? "null" : JsonString(e.language)) +
                    (e.program ? ", \"program\": " + std::to_string(e.program) : "") +
                    ", \"decodable\": " + (audio ? "true" : "false") +
                    ", \"format\": " + (audio ? JsonString(format) : "null") + "}" +
                    (i + 1 < streams.size() ? ",\n" : "\n");
        } else {
            // The last column tells three cases apart: audio was found, the stream could be
            // selected but held none, or it could not be selected.
            text += std::to_string(i) + "  " + StreamIdText(e.identifier) + "  " + e.kindName +
                    (e.language.empty() ? "" : " (" + e.language + ")") + "  " +
                    (audio        ? format
                     : selectable ? std::string("(no MPEG audio found)")
                                  : std::string("(not decoded: not MPEG audio)")) +
                    "\n";
        }
    }
    // A nested list ends without a newline because RunListStreams puts the closing brace right
    // after it.
    if (o.json) text += indent ? "  ]" : "]\n";
    // In JSON an input without streams is an empty array and a success; as text it is an error.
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
        // A newline that ends the text gets no spaces after it: "a\nb\n" becomes "a\n  b\n".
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
        // Each input gets its own copy of the options, so the callback can look at input alone.
        Options single = o;
        single.input = input;
        std::string piece;
        int status = one(single, several, &piece);
        worst = WorseStatus(worst, status);
        // A failed input adds no piece but does not stop the others; its status still counts in
        // worst.
        if (status != kExitOk) continue;
        // Goes by what has been shown, not by position, so a failed first input leaves no stray
        // comma or blank line.
        if (!firstShown) text += array ? ",\n" : several ? "\n" : "";
        text += piece;
        firstShown = false;
    }
    // The array is closed even when no input gave a piece, so the output is still valid JSON.
    if (array) text += "\n]\n";
    // A failure to print outranks the status gathered from the inputs.
    if (!Print(text, m)) return kExitFailure;
    return worst;
}

} // namespace

// Describes each input with a session of its own, so one that cannot be opened does not affect the
// next. PrintEach joins the results.
int RunInfo(const Options& o, const ZavApi& api, const Messages& m) {
    return PrintEach(o, m, [&](const Options& one, bool several, std::string* piece) {
        StreamDescription d;
        int status = Describe(one, api, m, &d);
        if (status != kExitOk) return status;
        if (!o.json) {
            *piece = DescribeText(d);
        } else if (several) {
            std::string json = DescribeJson(d);
            // As an array element the object must end at its brace, since PrintEach adds the comma
            // and newline after it.
            json.pop_back(); // the newline
            *piece = "  " + Indented(json);
        } else {
            *piece = DescribeJson(d);
        }
        return status;
    });
}

// Wraps each listing in an object or heading that names its file, but only when there are several
// inputs. A single input gives the bare list.
int RunListStreams(const Options& o, const Messages& m) {
    return PrintEach(o, m, [&](const Options& one, bool several, std::string* piece) {
        std::string listing;
        // Passing several as the indent flag makes the listing fit the object built around it
        // below; it changes JSON only.
        int status = ListStreams(one, m, &listing, several);
        if (status != kExitOk) return status;
        if (several && o.json)
            *piece = "  {\"file\": " + JsonFileName(one.input) + ", \"streams\": " + listing + "}";
        else if (several)
            *piece = one.input + ":\n" + listing;
        else
            *piece = listing;
        return status;
    });
}

} // namespace zavdecode
