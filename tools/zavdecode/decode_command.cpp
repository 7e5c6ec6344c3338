// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/decode_command.h"

#include <cmath>
#include <csignal>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "tools/zavdecode/channel_mix.h"
#include "tools/zavdecode/gapless.h"
#include "tools/zavdecode/progress.h"
#include "tools/zavdecode/session.h"
#include "tools/zavdecode/stream_description.h"
#include "tools/zavdecode/trimmer.h"
#include "tools/zavdecode/wav_writer.h"

namespace zavdecode {
namespace {

volatile std::sig_atomic_t stopRequested = 0;

// Frames decoded before the wanted start after a seek, so that the bit
// reservoir (up to 511 bytes back), the overlap of the hybrid filterbank and
// the synthesis history are what they would be in a decode from the start.
int WarmUpFrames(int layer) {
    return layer == 3 ? 8 : layer == 2 ? 2 : 3;
}

// After this many refusals or faults in a row the stream is given up.
const int kMaxFailuresInARow = 1000;

bool StdoutIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stdout));
#else
    return isatty(fileno(stdout));
#endif
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
#ifdef _WIN32
    return a == b;
#else
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#endif
}

} // namespace

void RequestStop() {
    stopRequested = 1;
}

int RunDecode(const Options& o, const ZavApi& api, Messages& m) {
    const std::string inName = InputName(o.input);
    std::string outPath = o.output;
    if (outPath.empty()) {
        if (o.input == "-") {
            if (StdoutIsTerminal()) {
                m.Error(
                    "no output file for standard input: give -o FILE, or -o - for standard output");
                return kExitUsage;
            }
            outPath = "-";
        } else {
            outPath = DefaultOutputName(o.input, o.raw ? ".raw" : ".wav");
        }
    }
    if (outPath != "-" && o.input != "-" && SameFile(outPath, o.input)) {
        m.Error("the output " + OutputName(outPath) + " would overwrite the input");
        return kExitUsage;
    }
    const std::string outName = OutputName(outPath);

    Session s;
    if (int status = OpenSession(o, api, m, &s)) return status;
    AudioStream* h = s.stream->Handle();

    // From here on the source's track is the selected stream's.
    AudioTrack& track = s.source->Track();
    const MpegHeader first = track.FirstHeader();
    const uint64_t spf = uint64_t(first.samplesPerFrame);
    const int streamRate = first.sampleRate;
    const int outRate = o.rate ? o.rate : streamRate;

    OutputPlan plan = PlanOutput(first.samplesPerFrame, track.Info(), o.gapless);
    if (const std::optional<InfoFrame>& info = track.Info()) {
        std::string note = std::string(info->KindName()) + " header";
        if (info->frames) note += ", " + std::to_string(*info->frames) + " frames";
        if (info->hasEncoderTag)
            note += ", " + info->encoder + " delay " + std::to_string(info->encoderDelay) +
                    " padding " + std::to_string(info->encoderPadding);
        m.Note(note);
    }
    if (plan.dropsInfoFrame)
        m.Note("output starts at sample " + std::to_string(plan.begin) + " of the decoded blocks" +
               (plan.end != Trimmer::kNoEnd ? ", ends at " + std::to_string(plan.end)
                                            : std::string()));

    uint64_t begin = plan.begin + uint64_t(std::llround(o.start * streamRate));
    std::optional<uint64_t> maxOutput;
    if (o.duration > 0) maxOutput = uint64_t(std::llround(o.duration * outRate));
    Trimmer trimmer(begin, plan.end, o.rate ? double(o.rate) / streamRate : 1.0, maxOutput);

    if (o.start > 0) {
        int64_t frame = int64_t(begin / spf) - WarmUpFrames(first.layer);
        // Seeking to the first frames gains nothing over decoding them.
        if (frame > int64_t(plan.dropsInfoFrame ? 1 : 0)) {
            double seconds = double(frame) * double(spf) / streamRate;
            int32_t status = api.zavSetTimeAudioPosition(h, seconds);
            double landed = 0;
            if (status == 0) status = api.zavGetTimeAudioPosition(h, &landed);
            if (status != 0) {
                m.Error(inName + ": cannot seek to " + ClockText(o.start) + " (" +
                        StatusText(status) + ")" +
                        (s.input.file->Seekable() ? "" : "; the input cannot seek back"));
                return kExitFailure;
            }
            trimmer.SetPosition(uint64_t(std::llround(landed * streamRate)));
            m.Note("seek: asked for " + std::to_string(seconds) + " s, landed at " +
                   std::to_string(landed) + " s");
        }
    }

    std::string error;
    std::unique_ptr<PcmWriter> writer = PcmWriter::Open(outPath, !o.raw, &error);
    if (!writer) {
        m.Error("cannot create " + outName + ": " + error);
        return kExitFailure;
    }
    auto writeFailed = [&]() {
        struct stat info;
        bool regular = outPath != "-" && stat(outPath.c_str(), &info) == 0 &&
                       (info.st_mode & S_IFMT) == S_IFREG;
        m.Error("error writing " + outName + ": " + writer->ErrorText() +
                (regular ? "; the partial file is kept" : ""));
        return kExitFailure;
    };

    Progress progress(!o.quiet);
    m.beforeMessage = Progress::ClearCallback;
    m.beforeMessageContext = &progress;
    std::optional<uint64_t> fileSize = s.input.container->FileSize();
    std::optional<double> total;
    if (plan.end != Trimmer::kNoEnd) total = double(plan.end - plan.begin) / streamRate;

    bool converting = false;
    uint64_t blocks = 0;
    int failuresInARow = 0;
    bool warnedRefusal = false, warnedFault = false;
    int outChannels = o.channels;
    std::vector<int16_t> mixed;
    std::vector<int16_t> lastFrame; // the last frame written, for completing a conversion
    int exitStatus = kExitOk;
    for (;;) {
        if (stopRequested) {
            m.Warning("interrupted; the output ends here");
            exitStatus = kExitInterrupted;
            break;
        }
        AudioFrame* f = nullptr;
        int32_t status = api.zavGetNextAudioFrame(h, &f);
        if (status == ZAV_STATUS_END_OF_STREAM) break;
        if (status == ZAV_STATUS_UNSUPPORTED_STREAM || status == ZAV_STATUS_FAILED) {
            if (blocks == 0 && status == ZAV_STATUS_UNSUPPORTED_STREAM) {
                m.Error(inName + ": " + RefusalText(track, status));
                return kExitFailure;
            }
            if (++failuresInARow >= kMaxFailuresInARow) {
                m.Error(inName + ": decoding failed (" + StatusText(status) + ")");
                return kExitFailure;
            }
            bool& warned = status == ZAV_STATUS_FAILED ? warnedFault : warnedRefusal;
            if (!warned)
                m.Warning(inName + ": " +
                          (status == ZAV_STATUS_FAILED
                               ? "a frame could not be decoded and is left out"
                               : "a frame the decoder refuses is left out"));
            warned = true;
            continue;
        }
        if (status != 0 || !f) {
            m.Error(inName + ": decoding failed (" + StatusText(status) + ")");
            return kExitFailure;
        }
        failuresInARow = 0;
        ++blocks;
        const uint64_t n = uint64_t(f->samplesPerChannel);
        const int channels = f->channels;
        if (trimmer.BeforeWindow(n)) {
            trimmer.Skip(n);
            continue;
        }
        uint64_t produced = n;
        if (o.rate) {
            if (!converting) {
                status = api.zavInitAudioFrameConversion(h, o.rate);
                if (status != 0) {
                    m.Error("cannot convert to " + std::to_string(o.rate) + " Hz (" +
                            StatusText(status) + ")");
                    return kExitFailure;
                }
                converting = true;
            }
            status = api.zavConvertAudioFrame(h, f);
            if (status != 0) {
                m.Error(inName + ": rate conversion failed (" + StatusText(status) + ")");
                return kExitFailure;
            }
            produced = uint64_t(f->samplesPerChannel);
        }
        Trimmer::Span span = trimmer.Take(n, produced);
        if (span.count > 0) {
            if (!writer->Started()) {
                // WAV keeps the first block's channel count throughout; raw
                // output without --channels follows every block's own.
                if (outChannels == 0 && !o.raw) outChannels = channels;
                if (!writer->Start(outChannels ? outChannels : channels, outRate))
                    return writeFailed();
            }
            const int16_t* samples = f->samples + span.first * uint64_t(channels);
            int target = outChannels ? outChannels : channels;
            if (target != channels) {
                ConvertChannels(samples, channels, size_t(span.count), target, &mixed);
                samples = mixed.data();
            }
            size_t count = size_t(span.count) * size_t(target);
            if (!writer->Write(samples, count)) return writeFailed();
            lastFrame.assign(samples + count - size_t(target), samples + count);
        }
        if (progress.Enabled()) {
            std::optional<double> fraction;
            if (fileSize && *fileSize > 0) fraction = f->ratePosition / double(*fileSize);
            double position = (double(trimmer.Position()) - double(plan.begin)) / streamRate;
            progress.Update(fraction, position, total, double(blocks * n) / streamRate);
        }
        if (trimmer.Done()) break;
    }
    progress.Clear();
    if (converting && exitStatus == kExitOk && !lastFrame.empty()) {
        // The conversion ends on the last input frame; the output is completed
        // to the duration at the new rate by holding that frame.
        for (uint64_t i = trimmer.Shortfall(); i > 0; --i) {
            if (!writer->Write(lastFrame.data(), lastFrame.size())) return writeFailed();
            trimmer.AddWritten(1);
        }
    }

    if (blocks == 0 && exitStatus == kExitOk) {
        m.Error(inName + ": no frame could be decoded");
        return kExitFailure;
    }
    if (!writer->Started()) {
        // Nothing in the window (a start beyond the end): still a valid file.
        if (o.start > 0)
            m.Warning(inName + ": --start " + ClockText(o.start) + " is beyond the end");
        if (!writer->Start(outChannels ? outChannels : first.channels, outRate))
            return writeFailed();
    }
    if (s.input.file->Failed()) {
        writer->Finish();
        m.Error("error reading " + inName + ": " + s.input.file->ErrorText());
        return kExitFailure;
    }
    if (track.Index().Truncated())
        m.Warning(inName + ": the stream is truncated; its last frame is incomplete and left out");
    if (!writer->Finish()) return writeFailed();
    if (o.raw)
        m.Note("wrote " + std::to_string(writer->DataBytes()) + " bytes of raw PCM to " + outName);
    else
        m.Note("wrote " + std::to_string(trimmer.Written()) + " sample frames (" +
               ClockText(double(trimmer.Written()) / outRate) + ") to " + outName +
               (writer->SizesPatched() ? "" : ", header with open sizes"));
    return exitStatus;
}

} // namespace zavdecode
