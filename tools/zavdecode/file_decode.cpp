// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/file_decode.h"

#include <cerrno>
#include <cmath>
#include <sys/stat.h>

#include "tools/zavdecode/damage_log.h"
#include "tools/zavdecode/frame_watch.h"
#include "tools/host/gapless.h"
#include "tools/zavdecode/interruption.h"
#include "tools/zavdecode/library_resampler.h"
#include "tools/zavdecode/output_chain.h"
#include "tools/zavdecode/progress.h"
#include "tools/zavdecode/session.h"
#include "tools/zavdecode/stream_description.h"

namespace zavdecode {
namespace {

// Frames decoded before the wanted start after a seek, so that the bit
// reservoir (up to 511 bytes back), the overlap of the hybrid filterbank and
// the synthesis history are what they would be in a decode from the start.
int WarmUpFrames(int layer) {
    return layer == 3 ? 8 : layer == 2 ? 2 : 3;
}

// After this many refusals or faults in a row the stream is given up.
const int kMaxFailuresInARow = 1000;

// Input frames beyond --duration given to a resampler, for its last outputs.
const uint64_t kResamplerTail = 2048;

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
#ifdef _WIN32
    return a == b;
#else
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#endif
}

// An upper bound of the PCM bytes: every frame as short as the stream's
// format allows, or the --duration.
std::optional<uint64_t> ExpectedBytes(const Options& o, const MpegHeader& first,
                                      std::optional<uint64_t> inputBytes, int outRate) {
    const uint64_t frameBytes = 2 * 2; // two channels at most
    if (o.duration > 0) return uint64_t(std::llround(o.duration * outRate)) * frameBytes;
    MpegHeader shortest;
    if (!inputBytes || !ParseMpegHeader((first.word & ~0x0000F200u) | 0x00001000u, &shortest))
        return {};
    uint64_t frames = *inputBytes / uint64_t(shortest.frameLength) + 1;
    double samples = double(frames) * first.samplesPerFrame * outRate / first.sampleRate;
    return uint64_t(samples + 1) * frameBytes;
}

} // namespace

DecodeResult DecodeFile(const Options& o, const std::string& outPath, const ZavApi& api, Messages m,
                        bool showProgress) {
    DecodeResult result;
    const std::string inName = InputName(o.input);
    if (outPath != "-" && o.input != "-" && SameFile(outPath, o.input)) {
        m.Error("the output " + OutputName(outPath) + " would overwrite the input");
        result.status = kExitUsage;
        return result;
    }
    const std::string outName = OutputName(outPath);

    Session s;
    if (int status = OpenSession(o, api, m, &s)) {
        result.status = status;
        return result;
    }
    AudioStream* h = s.stream->Handle();
    AudioTrack& track = s.source->Track();
    const MpegHeader first = track.FirstHeader();
    const int spf = first.samplesPerFrame;
    const int streamRate = first.sampleRate;
    const int outRate = o.rate ? o.rate : streamRate;
    const bool resampling = outRate != streamRate;
    const std::optional<InfoFrame> firstInfo = o.gapless ? track.Info() : std::nullopt;

    if (const std::optional<InfoFrame>& info = track.Info()) {
        std::string note = std::string(info->KindName()) + " header";
        if (info->frames) note += ", " + std::to_string(*info->frames) + " frames";
        if (info->hasEncoderTag)
            note += ", " + info->encoder + " delay " + std::to_string(info->encoderDelay) +
                    " padding " + std::to_string(info->encoderPadding);
        m.Note(note);
    }

    FrameWatch watch(api, h, *s.source);
    const bool watching = watch.Install();
    if (!watching)
        m.Note(inName + ": the library reports no frame positions; joined parts and damage are "
                        "not followed");

    // The output end.
    OutputFile file(outPath);
    LibraryResampler* library = nullptr;
    AudioFrame* lastBlock = nullptr; // the library's conversion works in the stream's block
    OutputChain::Format format;
    format.wav = !o.raw;
    format.channels = o.channels;
    format.outRate = outRate;
    format.resampling = resampling;
    format.windowBegin = uint64_t(std::llround(o.start * streamRate));
    if (o.duration > 0) {
        format.outputLimit = uint64_t(std::llround(o.duration * outRate));
        format.windowLength = resampling
                                  ? uint64_t(std::ceil(o.duration * streamRate)) + kResamplerTail
                                  : *format.outputLimit;
    }
    format.expectedBytes = ExpectedBytes(o, first, s.input.container->FileSize(), outRate);
    if (format.expectedBytes && *format.expectedBytes > kRiffSizeLimit / 2 &&
        s.input.file->Seekable()) {
        // Large enough to need RF64 by the quick bound: count the frames.
        track.Index().ExtendToEnd();
        const uint64_t frames = track.Index().FramesKnown();
        format.expectedBytes =
            std::min(*format.expectedBytes,
                     ResampledLength(frames * uint64_t(spf), streamRate, outRate) * 4);
    }
    OutputChain chain(format, file, [&](int channels) {
        std::unique_ptr<Resampler> inner;
        if (o.resampler == ResamplerKind::kLibrary) {
            auto own = std::make_unique<LibraryResampler>(api, h, outRate, channels);
            own->SetFrame(lastBlock);
            library = own.get();
            inner = std::move(own);
        } else {
            inner = MakeResampler(o.resampler, streamRate, outRate, channels);
        }
        if (!inner) inner = MakeResampler(ResamplerKind::kSinc, streamRate, outRate, channels);
        return std::make_unique<ExactLengthResampler>(std::move(inner), streamRate, outRate,
                                                      channels);
    });
    if (resampling)
        m.Note("resampling " + std::to_string(streamRate) + " Hz to " + std::to_string(outRate) +
               " Hz with " + ResamplerDescription(o.resampler));

    GaplessTimeline timeline(
        spf, [&](const int16_t* samples, uint64_t frames, int channels, uint64_t position) {
            chain.Write(samples, frames, channels, position);
        });
    if (o.verbose) timeline.note = [&](const std::string& text) { m.Note(inName + ": " + text); };
    DamageLog damage(track.Data(), *s.input.container, m, inName, streamRate, spf);
    damage.ExpectFrameAt(track.FirstFrame());

    // --start: seek to a few frames before the frame that holds the start.
    uint64_t blockPosition = 0; // where the next block's samples begin in the stream
    bool seeked = false;
    if (o.start > 0) {
        const uint64_t S = format.windowBegin;
        OutputLocation at;
        if (!o.estimateSeek) {
            at = LocateOutputSample(track.Index(), spf, S, firstInfo, o.gapless);
        } else {
            // By estimate: the first part's plan only.
            if (firstInfo) {
                at.plan = PlanPart(spf, *firstInfo);
                at.partFirstFrame = 1;
            }
            at.frame = at.partFirstFrame + (S + (at.plan ? at.plan->skip : 0)) / uint64_t(spf);
        }
        if (at.beyondEnd) chain.Close();
        int64_t frame = int64_t(at.frame) - WarmUpFrames(first.layer);
        // Not before the part's own information frame: nothing before it
        // shapes the part's audio.
        int64_t lowest = at.partFirstFrame > 0 ? int64_t(at.partFirstFrame) - 1 : 0;
        frame = std::max(frame, lowest);
        // Seeking to the first frames gains nothing over decoding them.
        if (!at.beyondEnd && frame > int64_t(firstInfo ? 1 : 0)) {
            double seconds = double(frame) * spf / streamRate;
            int32_t status = api.zavSetTimeAudioPosition(h, seconds);
            double landed = 0;
            if (status == 0) status = api.zavGetTimeAudioPosition(h, &landed);
            if (status != 0) {
                m.Error(inName + ": cannot seek to " + ClockText(o.start) + " (" +
                        StatusText(status) + ")" +
                        (s.input.file->Seekable() ? "" : "; the input cannot seek back"));
                result.status = kExitFailure;
                return result;
            }
            const uint64_t landedFrame =
                uint64_t(std::llround(landed * streamRate)) / uint64_t(spf);
            blockPosition = landedFrame * uint64_t(spf);
            if (at.partFirstFrame > 0 && landedFrame + 1 <= at.partFirstFrame) {
                // On the part's information frame, which begins the part again.
                timeline.Resume(std::nullopt, 0, at.partOutputStart);
            } else {
                uint64_t into = (landedFrame - at.partFirstFrame) * uint64_t(spf);
                uint64_t skip = at.plan ? at.plan->skip : 0;
                timeline.Resume(at.plan, into,
                                at.partOutputStart + (into > skip ? into - skip : 0));
            }
            damage.ExpectFrameAt(std::nullopt);
            seeked = true;
            m.Note("seek: asked for " + std::to_string(seconds) + " s, landed at " +
                   std::to_string(landed) + " s");
        }
    }

    // Whether the block of a frame is an information frame's.
    auto informationFrameOf = [&](const std::optional<AcceptedHeader>& header,
                                  bool firstBlock) -> std::optional<InfoFrame> {
        if (!o.gapless) return std::nullopt;
        if (!header) return firstBlock && !seeked ? track.Info() : std::nullopt;
        if (header->offset == track.FirstFrame()) return track.Info();
        uint8_t bytes[kInfoFrameBytes];
        size_t got = track.Data().Read(header->offset, bytes, kInfoTagProbeBytes);
        MpegHeader mh;
        if (got < 4 || !ParseMpegHeader(BigEndian32(bytes), &mh) ||
            !HasInfoFrameTag(bytes, got, mh))
            return std::nullopt;
        got = track.Data().Read(header->offset, bytes, sizeof bytes);
        return ParseInfoFrame(bytes, got, mh);
    };

    Progress progress(showProgress && !o.quiet);
    m.beforeMessage = Progress::ClearCallback;
    m.beforeMessageContext = &progress;
    ProgressRange range;
    if (o.duration > 0) range.duration = o.duration;
    range.start = o.start;
    if (firstInfo)
        if (std::optional<uint64_t> n = PlanPart(spf, *firstInfo).samples)
            range.streamTotal = double(*n) / streamRate;
    if (std::optional<uint64_t> size = s.input.container->FileSize()) range.endByte = double(*size);
    std::optional<double> startRate;

    uint64_t blocks = 0;
    int failuresInARow = 0;
    bool gaveUp = false;
    // A stop request ends the input: the library decodes what it holds and
    // returns the end of the stream.
    for (;;) {
        watch.BeginCall();
        AudioFrame* f = nullptr;
        int32_t status = api.zavGetNextAudioFrame(h, &f);
        if (status == ZAV_STATUS_END_OF_STREAM) break;
        const double seconds = double(blockPosition) / streamRate;
        if (status == ZAV_STATUS_UNSUPPORTED_STREAM || status == ZAV_STATUS_FAILED) {
            if (blocks == 0 && status == ZAV_STATUS_UNSUPPORTED_STREAM) {
                m.Error(inName + ": " + RefusalText(track, status));
                result.status = kExitFailure;
                return result;
            }
            if (++failuresInARow >= kMaxFailuresInARow) {
                m.Error(inName + ": decoding failed (" + StatusText(status) + ")");
                gaveUp = true;
                break;
            }
            damage.LeftOut(status, seconds, watch.LastHeader());
            continue;
        }
        if (status != 0 || !f) {
            m.Error(inName + ": decoding failed (" + StatusText(status) + ")");
            gaveUp = true;
            break;
        }
        failuresInARow = 0;
        const std::optional<AcceptedHeader>& header = watch.LastHeader();
        DamageLog::Verdict verdict;
        if (header) verdict = damage.Frame(*header, seconds);
        if (!verdict.audio) {
            m.Note(inName + ": a block decoded from the bytes of a tag is left out");
            continue;
        }
        if (verdict.passedInformation && o.gapless) {
            blockPosition += uint64_t(spf);
            timeline.InformationBlock(*verdict.passedInformation);
        }
        ++blocks;
        const uint64_t n = uint64_t(f->samplesPerChannel);
        if (!startRate) startRate = f->ratePosition;
        lastBlock = f;
        if (library) library->SetFrame(f);
        std::optional<InfoFrame> info = informationFrameOf(header, blocks == 1);
        blockPosition += n;
        if (info)
            timeline.InformationBlock(*info);
        else
            timeline.AudioBlock(f->samples, n, f->channels);
        if (progress.Enabled()) {
            range.startByte = *startRate;
            ProgressFigures figures =
                FiguresOf(range, double(chain.FramesWritten()) / outRate, f->ratePosition);
            progress.Update(figures.fraction, double(chain.FramesWritten()) / outRate,
                            figures.total, double(blocks * n) / streamRate);
        }
        if (chain.Done() || chain.Failed()) break;
    }
    progress.Clear();
    const bool interrupted = StopRequested();
    if (!chain.Failed()) timeline.End();

    if (blocks == 0 && !interrupted && !gaveUp) {
        m.Error(inName + ": no frame could be decoded");
        result.status = kExitFailure;
        return result;
    }
    chain.Finish(o.channels ? o.channels : first.channels);
    result.seconds = double(chain.FramesWritten()) / outRate;
    if (chain.OpenFailed()) {
        m.Error("cannot create " + outName + ": " + chain.Error());
        result.status = kExitFailure;
        return result;
    }
    int status = gaveUp ? kExitFailure : kExitOk;
    if (chain.Failed()) {
        if (chain.ErrorNumber() == EPIPE && file.IsStandardOutput()) {
            // The reader has gone: end quietly, as a filter ended by SIGPIPE.
            result.status = kExitBrokenPipe;
            return result;
        }
        m.Error("error writing " + outName + ": " + chain.Error() +
                (file.Replaces() ? "; the partial file is kept" : ""));
        status = kExitFailure;
    }
    std::string error;
    if (!file.Commit(&error)) {
        m.Error("cannot put the output in place as " + outName + ": " + error);
        result.status = kExitFailure;
        return result;
    }

    if (chain.FramesWritten() == 0 && o.start > 0 && !interrupted && !gaveUp)
        m.Warning(inName + ": --start " + ClockText(o.start) +
                  " is beyond the end; the output is empty");
    if (interrupted) {
        m.Warning(inName + ": interrupted; the output ends here");
        status = WorseStatus(status, StopExitStatus());
    }
    if (s.input.file->Failed()) {
        m.Error("error reading " + inName + ": " + s.input.file->ErrorText());
        status = WorseStatus(status, kExitFailure);
    }
    if (!interrupted && track.Index().Truncated())
        m.Warning(inName + ": the stream is truncated; its last frame is incomplete and left out");
    if (damage.Any()) {
        m.Warning(inName + ": " + damage.SummaryText());
        if (o.strict) {
            m.Error(inName + ": the stream is damaged (--strict)");
            status = WorseStatus(status, kExitDamaged);
        }
    }
    const PcmWriter* writer = chain.Writer();
    if (writer && o.raw)
        m.Note("wrote " + std::to_string(writer->DataBytes()) + " bytes of raw PCM to " + outName);
    else if (writer)
        m.Note("wrote " + std::to_string(chain.FramesWritten()) + " sample frames (" +
               ClockText(result.seconds) + ") to " + outName +
               (writer->IsRf64()         ? " as RF64"
                : writer->SizesPatched() ? ""
                                         : ", header with open sizes"));
    result.status = status;
    return result;
}

} // namespace zavdecode
