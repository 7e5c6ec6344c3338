// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/file_decode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "tools/host/format_change.h"
#include "tools/host/frame_watch.h"
#include "tools/host/gapless.h"
#include "tools/host/library_stream.h"
#include "tools/host/stream_parts.h"
#include "tools/zavdecode/damage_log.h"
#include "tools/zavdecode/file_input.h"
#include "tools/zavdecode/interruption.h"
#include "tools/zavdecode/library_resampler.h"
#include "tools/zavdecode/output_chain.h"
#include "tools/zavdecode/output_plan.h"
#include "tools/zavdecode/progress.h"
#include "tools/zavdecode/session.h"
#include "tools/zavdecode/stream_description.h"

namespace zavdecode {

using zavhost::AcceptedHeader;
using zavhost::AudioTrack;
using zavhost::DescribeParts;
using zavhost::FormatChangesBy;
using zavhost::FrameIndex;
using zavhost::FrameWatch;
using zavhost::GaplessTimeline;
using zavhost::InfoFrame;
using zavhost::LibraryStream;
using zavhost::LocateOutputSample;
using zavhost::MpegHeader;
using zavhost::OutputLocation;
using zavhost::PlanPart;
using zavhost::StatusText;
using zavhost::TakeUpAtFormatChange;
using zavhost::WarmUpFrames;
using zavhost::kMaxFailuresInARow;
using zavhost::ZavApi;

namespace {

std::string InfoFrameNote(const InfoFrame& info) {
    std::string note = std::string(info.KindName()) + " header";
    if (info.frames) note += ", " + std::to_string(*info.frames) + " frames";
    if (info.hasEncoderTag)
        note += ", " + info.encoder + " delay " + std::to_string(info.encoderDelay) + " padding " +
                std::to_string(info.encoderPadding);
    return note;
}

// One decode, step by step: the output planned, the seek to --start, the
// blocks one by one, the report at the end. A step that ends the run early
// leaves its exit status in status_.
class FileDecode {
  public:
    FileDecode(const Options& o, const std::string& outPath, const ZavApi& api, Messages m,
               bool showProgress)
        : o_(o), api_(api), m_(m), showProgress_(showProgress), inName_(InputName(o.input)),
          outName_(OutputName(outPath)), outPath_(outPath), file_(outPath) {}

    DecodeResult Run();

  private:
    enum class Next { kBlock, kEnd, kStop };

    bool Open();
    bool PlanOutput();
    bool SeekToStart();
    void StartProgress();
    Next DecodeBlock();
    std::optional<InfoFrame> InformationFrameOf(const std::optional<AcceptedHeader>& header,
                                                bool firstBlock, int* samplesPerFrame);
    Next NoBlock(int32_t status, double seconds);
    bool FollowFormatChange(uint64_t frameEnd);
    void ShowProgress(const AudioFrame& f);
    bool FinishOutput();
    std::string TakeKeptNote();
    DecodeResult Report();
    void NoteWhatWasWritten(double seconds);
    std::unique_ptr<ExactLengthResampler> MakeOutputResampler(int channels, int inRate);
    void NotePartFormat(const AudioFrame& f, double seconds);

    DecodeResult Stopped() const { return DecodeResult{status_, 0}; }

    const Options& o_;
    const ZavApi& api_;
    Messages m_;
    const bool showProgress_;
    const std::string inName_, outName_, outPath_;
    int status_ = kExitOk;

    Session s_;
    AudioStream* h_ = nullptr;
    AudioTrack* track_ = nullptr;
    MpegHeader first_;
    int streamRate_ = 0, outRate_ = 0;
    std::optional<InfoFrame> firstInfo_; // with gapless only

    std::vector<std::unique_ptr<LibraryStream>> retired_; // streams of earlier formats
    std::unique_ptr<FrameWatch> watch_;
    OutputFile file_;
    std::unique_ptr<OutputChain> chain_;
    LibraryResampler* library_ = nullptr; // in the chain, when it converts
    AudioFrame* lastBlock_ = nullptr;     // the library's conversion works in the stream's block
    std::unique_ptr<GaplessTimeline> timeline_;
    std::unique_ptr<DamageLog> damage_;
    std::unique_ptr<Progress> progress_;
    ProgressRange range_;
    std::optional<double> startRate_;

    double blockSeconds_ = 0; // where the next block's samples begin in the stream
    // The part being decoded: its number and format, and whether the next
    // block of audio begins a new one (after an information frame).
    int part_ = 1, partRate_ = 0, partChannels_ = 0;
    bool partBegins_ = false;    // an information frame began it
    bool formatChanges_ = false; // the stream was taken up where the format changes
    bool seeked_ = false;
    uint64_t blocks_ = 0;
    int failuresInARow_ = 0;
    bool gaveUp_ = false;
    bool interrupted_ = false;
    bool reachedEnd_ = false;           // the library returned the end of the stream
    std::optional<uint64_t> lastFrame_; // where the last block's frame begins
    double lastBlockSeconds_ = 0;
    std::string keptNote_; // where a cut output went, for the message about its cause
};

DecodeResult FileDecode::Run() {
    if (!Open() || !PlanOutput() || !SeekToStart()) return Stopped();
    StartProgress();
    // A stop request ends the input: the library decodes what it holds and
    // returns the end of the stream.
    Next next;
    while ((next = DecodeBlock()) == Next::kBlock) {
    }
    if (next == Next::kStop) return Stopped();
    return Report();
}

// The session, and what the first frame says.
bool FileDecode::Open() {
    if (outPath_ != "-" && o_.input != "-" && SameFile(outPath_, o_.input)) {
        m_.Error("the output " + outName_ + " would overwrite the input");
        status_ = kExitUsage;
        return false;
    }
    if ((status_ = OpenSession(o_, api_, m_, &s_))) return false;
    h_ = s_.stream->Handle();
    track_ = &s_.source->Track();
    first_ = track_->FirstHeader();
    streamRate_ = first_.sampleRate;
    outRate_ = o_.rate ? o_.rate : streamRate_;
    if (o_.gapless) firstInfo_ = track_->Info();
    if (const std::optional<InfoFrame>& info = track_->Info()) m_.Note(InfoFrameNote(*info));

    watch_ = std::make_unique<FrameWatch>(api_, h_, *s_.source);
    if (!watch_->Install())
        m_.Note(inName_ + ": the library reports no frame positions; joined parts and damage are "
                          "not followed");
    damage_ = std::make_unique<DamageLog>(track_->Data(), *s_.input.container, m_, inName_,
                                          streamRate_, first_.samplesPerFrame);
    damage_->ExpectFrameAt(track_->FirstFrame());
    return true;
}

std::unique_ptr<ExactLengthResampler> FileDecode::MakeOutputResampler(int channels, int inRate) {
    std::unique_ptr<Resampler> inner;
    if (o_.resampler == ResamplerKind::kLibrary) {
        // It converts the stream's block from the block's own rate.
        auto own = std::make_unique<LibraryResampler>(api_, h_, outRate_, channels);
        own->SetFrame(lastBlock_);
        library_ = own.get();
        inner = std::move(own);
    } else {
        inner = MakeResampler(o_.resampler, inRate, outRate_, channels);
    }
    if (!inner) inner = MakeResampler(ResamplerKind::kSinc, inRate, outRate_, channels);
    return std::make_unique<ExactLengthResampler>(std::move(inner), inRate, outRate_, channels);
}

// The output end: its format and window, the chain to the file and the
// gapless timeline that feeds it.
bool FileDecode::PlanOutput() {
    std::string error;
    if (!file_.Check(&error)) {
        m_.Error("cannot write " + outName_ + ": " + error);
        status_ = kExitFailure;
        return false;
    }
    OutputChain::Format format =
        PlanOutputFormat(o_, *track_, s_.input.container->FileSize(), s_.input.file->Seekable());
    if (format.outputLimit && *format.outputLimit == 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", o_.duration);
        m_.Error("--duration " + std::string(text) + " is shorter than one sample at " +
                 std::to_string(outRate_) + " Hz");
        status_ = kExitUsage;
        return false;
    }
    chain_ = std::make_unique<OutputChain>(format, file_, [this](int channels, int inRate) {
        return MakeOutputResampler(channels, inRate);
    });
    if (outRate_ != streamRate_)
        m_.Note("resampling " + std::to_string(streamRate_) + " Hz to " + std::to_string(outRate_) +
                " Hz with " + ResamplerDescription(o_.resampler));
    timeline_ = std::make_unique<GaplessTimeline>(
        first_.samplesPerFrame,
        [this](const int16_t* samples, uint64_t frames, int channels, int rate, uint64_t position) {
            chain_->Write(samples, frames, channels, rate, position);
        });
    if (o_.verbose)
        timeline_->note = [this](const std::string& text) { m_.Note(inName_ + ": " + text); };
    return true;
}

// --start: a seek to a few frames before the frame that holds the start.
bool FileDecode::SeekToStart() {
    if (o_.start <= 0) return true;
    const int spf = first_.samplesPerFrame;
    const uint64_t S = uint64_t(std::llround(o_.start * streamRate_));
    OutputLocation at;
    if (!o_.estimateSeek) {
        at = LocateOutputSample(track_->Index(), spf, S, firstInfo_, o_.gapless);
    } else {
        // By estimate: the first part's plan only.
        if (firstInfo_) {
            at.plan = PlanPart(spf, *firstInfo_);
            at.partFirstFrame = 1;
        }
        at.frame = at.partFirstFrame + (S + (at.plan ? at.plan->skip : 0)) / uint64_t(spf);
    }
    // Positions are counted in the first format's frames: a start beyond
    // where the format changes is reached by decoding from the beginning.
    if (FormatChangesBy(track_->Index(), at)) return true;
    if (at.beyondEnd) chain_->Close();
    int64_t frame = int64_t(at.frame) - WarmUpFrames(first_.layer);
    // Not before the part's own information frame: nothing before it
    // shapes the part's audio.
    int64_t lowest = at.partFirstFrame > 0 ? int64_t(at.partFirstFrame) - 1 : 0;
    frame = std::max(frame, lowest);
    // Seeking to the first frames gains nothing over decoding them.
    if (at.beyondEnd || frame <= int64_t(firstInfo_ ? 1 : 0)) return true;

    double seconds = double(frame) * spf / streamRate_;
    int32_t status = api_.zavSetTimeAudioPosition(h_, seconds);
    double landed = 0;
    if (status == 0) status = api_.zavGetTimeAudioPosition(h_, &landed);
    if (status != 0) {
        m_.Error(inName_ + ": cannot seek to " + ClockText(o_.start) + " (" + StatusText(status) +
                 ")" + (s_.input.file->Seekable() ? "" : "; the input cannot seek back"));
        status_ = kExitFailure;
        return false;
    }
    const uint64_t landedFrame = uint64_t(std::llround(landed * streamRate_)) / uint64_t(spf);
    blockSeconds_ = double(landedFrame * uint64_t(spf)) / streamRate_;
    if (at.partFirstFrame > 0 && landedFrame + 1 <= at.partFirstFrame) {
        // On the part's information frame, which begins the part again.
        timeline_->Resume(std::nullopt, 0, at.partOutputStart);
    } else {
        uint64_t into = (landedFrame - at.partFirstFrame) * uint64_t(spf);
        uint64_t skip = at.plan ? at.plan->skip : 0;
        timeline_->Resume(at.plan, into, at.partOutputStart + (into > skip ? into - skip : 0));
    }
    damage_->ExpectFrameAt(std::nullopt);
    seeked_ = true;
    m_.Note("seek: asked for " + std::to_string(seconds) + " s, landed at " +
            std::to_string(landed) + " s");
    return true;
}

void FileDecode::StartProgress() {
    progress_ = std::make_unique<Progress>(showProgress_ && !o_.quiet);
    m_.beforeMessage = Progress::ClearCallback;
    m_.beforeMessageContext = progress_.get();
    if (o_.duration > 0) range_.duration = o_.duration;
    range_.start = o_.start;
    FrameIndex& index = track_->Index();
    if (progress_->Enabled() && s_.input.file->Seekable() && index.CountsFromFirst()) {
        // Every part counts: the frames are walked to the end (a file only).
        index.ExtendToEnd();
        range_.streamTotal =
            double(OutputSamples(DescribeParts(index, *s_.input.container, o_.gapless))) /
            streamRate_;
    } else if (firstInfo_) {
        if (std::optional<uint64_t> n = PlanPart(first_.samplesPerFrame, *firstInfo_).samples)
            range_.streamTotal = double(*n) / streamRate_;
    }
    if (std::optional<uint64_t> size = s_.input.container->FileSize())
        range_.endByte = double(*size);
}

// Whether the block of a frame is an information frame's; *samplesPerFrame:
// those of the part it begins.
std::optional<InfoFrame> FileDecode::InformationFrameOf(const std::optional<AcceptedHeader>& header,
                                                        bool firstBlock, int* samplesPerFrame) {
    *samplesPerFrame = first_.samplesPerFrame;
    if (!o_.gapless) return std::nullopt;
    if (!header) return firstBlock && !seeked_ ? track_->Info() : std::nullopt;
    return track_->InformationFrameAt(header->offset, samplesPerFrame);
}

void FileDecode::ShowProgress(const AudioFrame& f) {
    if (!progress_->Enabled()) return;
    range_.startByte = *startRate_;
    const double written = double(chain_->FramesWritten()) / outRate_;
    ProgressFigures figures = FiguresOf(range_, written, f.ratePosition);
    progress_->Update(figures.fraction, written, figures.total,
                      double(blocks_ * uint64_t(f.samplesPerChannel)) / streamRate_);
}

// A part of another rate or channel count than the one before (files
// joined): one line says what it is and what it is converted to. A part
// without an information frame begins a part of the timeline too. (Parts
// begin with an information frame or where the frame index sees the format
// change; a block of another rate in between is of a false header in
// damaged data, and counts as the part's.)
void FileDecode::NotePartFormat(const AudioFrame& f, double seconds) {
    if (formatChanges_ && !partBegins_) timeline_->PlainPart(f.samplesPerChannel);
    const bool newPart = partRate_ && (partBegins_ || formatChanges_);
    if (newPart) {
        ++part_;
        chain_->FixChannels(first_.channels);
        if (f.sampleRate != partRate_ || f.channels != partChannels_) {
            auto format = [](int rate, int channels) {
                return std::to_string(rate) + " Hz " + (channels == 1 ? "mono" : "stereo");
            };
            const int outChannels = chain_->Channels() ? chain_->Channels() : f.channels;
            const bool converted = f.sampleRate != outRate_ || f.channels != outChannels;
            m_.Warning(inName_ + ": part " + std::to_string(part_) + " at " + ClockText(seconds) +
                       " is " + format(f.sampleRate, f.channels) + " after " +
                       format(partRate_, partChannels_) +
                       (converted ? "; converted to " + format(outRate_, outChannels)
                                  : "; written as it is"));
        }
    }
    partBegins_ = formatChanges_ = false;
    if (newPart || !partRate_) {
        partRate_ = f.sampleRate;
        partChannels_ = f.channels;
    }
}

// A library call that gave no block: the end, a refused stream, or a frame
// left out as damage.
FileDecode::Next FileDecode::NoBlock(int32_t status, double seconds) {
    if (status == ZAV_STATUS_END_OF_STREAM) {
        reachedEnd_ = true;
        return Next::kEnd;
    }
    if (blocks_ == 0 && status == ZAV_STATUS_UNSUPPORTED_STREAM) {
        m_.Error(inName_ + ": " + RefusalText(*track_, status));
        status_ = kExitFailure;
        return Next::kStop;
    }
    if ((status != ZAV_STATUS_UNSUPPORTED_STREAM && status != ZAV_STATUS_FAILED) ||
        ++failuresInARow_ >= kMaxFailuresInARow) {
        m_.Error(inName_ + ": decoding failed (" + StatusText(status) + ")");
        gaveUp_ = true;
        return Next::kEnd;
    }
    damage_->LeftOut(status, seconds, watch_->LastHeader());
    return Next::kBlock;
}

// One call of the library: a block passed on to the timeline, a frame left
// out as damage, or the end.
FileDecode::Next FileDecode::DecodeBlock() {
    watch_->BeginCall();
    AudioFrame* f = nullptr;
    int32_t status = api_.zavGetNextAudioFrame(h_, &f);
    const double seconds = blockSeconds_;
    if (status != 0 || !f) return NoBlock(status, seconds);
    failuresInARow_ = 0;
    // The block's rate, read before the library's conversion rewrites the
    // record: its own where a part begins, else the part's.
    const int rate = !partRate_ || partBegins_ || formatChanges_ ? f->sampleRate : partRate_;
    const std::optional<AcceptedHeader>& header = watch_->LastHeader();
    DamageLog::Verdict verdict;
    if (header) verdict = damage_->Frame(*header, seconds);
    if (!verdict.audio) {
        m_.Note(inName_ + ": a block decoded from the bytes of a tag is left out");
        return Next::kBlock;
    }
    if (header) {
        damage_->CheckWord(*header, seconds);
        lastFrame_ = header->offset;
    }
    if (verdict.passedInformation && o_.gapless) {
        blockSeconds_ += double(verdict.passedSamplesPerFrame) / rate;
        timeline_->InformationBlock(*verdict.passedInformation, verdict.passedSamplesPerFrame);
        partBegins_ = true;
    }
    lastBlockSeconds_ = blockSeconds_;
    ++blocks_;
    const uint64_t n = uint64_t(f->samplesPerChannel);
    if (!startRate_) startRate_ = f->ratePosition;
    lastBlock_ = f;
    if (library_) library_->SetFrame(f);
    int spf = 0;
    std::optional<InfoFrame> info = InformationFrameOf(header, blocks_ == 1, &spf);
    if (info) {
        timeline_->InformationBlock(*info, spf);
        partBegins_ = blocks_ > 1;
    } else {
        NotePartFormat(*f, blockSeconds_);
        timeline_->AudioBlock(f->samples, n, f->channels, rate);
    }
    blockSeconds_ += double(n) / rate;
    ShowProgress(*f);
    if (chain_->Done() || chain_->Failed()) return Next::kEnd;
    if (header && !FollowFormatChange(header->offset + header->length)) return Next::kStop;
    return Next::kBlock;
}

// Where the format changes (files of other rates joined), a fresh library
// stream takes the stream up (format_change.h). The old one stays until the
// end: a resampler of the part before may still convert in its block.
bool FileDecode::FollowFormatChange(uint64_t frameEnd) {
    int32_t status = 0;
    std::unique_ptr<LibraryStream> fresh =
        TakeUpAtFormatChange(api_, *s_.source, frameEnd, &status);
    if (status != 0) {
        m_.Error(inName_ + ": cannot take up the stream where its format changes (" +
                 StatusText(status) + ")");
        status_ = kExitFailure;
        return false;
    }
    if (!fresh) return true;
    watch_.reset();
    retired_.push_back(std::move(s_.stream));
    s_.stream = std::move(fresh);
    h_ = s_.stream->Handle();
    watch_ = std::make_unique<FrameWatch>(api_, h_, *s_.source);
    watch_->Install();
    formatChanges_ = true;
    return true;
}

// The output finished and put in place: false, with status_ set, when
// nothing came of it. A cut output beside an existing file is kept apart.
bool FileDecode::FinishOutput() {
    chain_->Finish(o_.channels ? o_.channels : first_.channels);
    if (chain_->OpenFailed()) {
        m_.Error("cannot create " + outName_ + ": " + chain_->Error());
        status_ = kExitFailure;
        return false;
    }
    if (chain_->Failed() && chain_->ErrorNumber() == EPIPE && file_.IsStandardOutput()) {
        // The reader has gone: end quietly, as a filter ended by SIGPIPE.
        status_ = kExitBrokenPipe;
        return false;
    }
    const bool regularFile = file_.Replaces();
    const bool complete =
        !interrupted_ && !gaveUp_ && !chain_->Failed() && !s_.input.file->Failed();
    std::string keptAs, error;
    if (!file_.Commit(complete, &keptAs, &error)) {
        m_.Error("cannot put the output in place as " + outName_ + ": " + error);
        status_ = kExitFailure;
        return false;
    }
    if (!keptAs.empty())
        keptNote_ = "; " + outName_ + " is left as it was and the partial output is in " +
                    OutputName(keptAs);
    if (chain_->Failed()) {
        m_.Error("error writing " + outName_ + ": " + chain_->Error() +
                 (!keptAs.empty() ? TakeKeptNote()
                  : regularFile   ? "; the partial file is kept"
                                  : ""));
        status_ = kExitFailure;
    }
    if (gaveUp_) status_ = kExitFailure;
    return true;
}

std::string FileDecode::TakeKeptNote() {
    std::string note;
    note.swap(keptNote_);
    return note;
}

// The output finished and put in place, and what happened said.
DecodeResult FileDecode::Report() {
    progress_->Clear();
    interrupted_ = StopRequested();
    if (!chain_->Failed()) timeline_->End();
    // A seek beyond the end finds no frame: an empty output, as without one.
    if (blocks_ == 0 && !interrupted_ && !gaveUp_ && !seeked_) {
        m_.Error(inName_ + ": no frame could be decoded");
        status_ = kExitFailure;
        return Stopped();
    }
    if (!FinishOutput()) return Stopped();
    DecodeResult result;
    result.seconds = double(chain_->FramesWritten()) / outRate_;
    int status = status_;
    if (chain_->FramesWritten() == 0 && o_.start > 0 && !interrupted_ && !gaveUp_)
        m_.Warning(inName_ + ": --start " + ClockText(o_.start) +
                   " is beyond the end; the output is empty");
    if (interrupted_) {
        m_.Warning(inName_ + ": interrupted" +
                   (keptNote_.empty() ? "; the output ends here" : TakeKeptNote()));
        status = WorseStatus(status, StopExitStatus());
    }
    if (s_.input.file->Failed()) {
        m_.Error("error reading " + inName_ + ": " + s_.input.file->ErrorText() + TakeKeptNote());
        status = WorseStatus(status, kExitFailure);
    }
    if (!keptNote_.empty()) m_.Error(inName_ + ": the decode failed" + TakeKeptNote());
    if (reachedEnd_ && track_->Index().Truncated()) {
        const uint64_t cut = track_->Index().CutFrame();
        const bool decoded = lastFrame_ == cut;
        damage_->CutShort(cut, decoded ? lastBlockSeconds_ : blockSeconds_, decoded);
    }
    if (damage_->Any()) {
        // A stream cut short and nothing else: its one warning says it all.
        if (damage_->AnyInside()) m_.Warning(inName_ + ": " + damage_->SummaryText());
        if (o_.strict) {
            m_.Error(inName_ + ": the stream is damaged (--strict)");
            status = WorseStatus(status, kExitDamaged);
        }
    }
    NoteWhatWasWritten(result.seconds);
    result.status = status;
    return result;
}

void FileDecode::NoteWhatWasWritten(double seconds) {
    const PcmWriter* writer = chain_->Writer();
    if (writer && o_.raw)
        m_.Note("wrote " + std::to_string(writer->DataBytes()) + " bytes of raw PCM to " +
                outName_);
    else if (writer)
        m_.Note("wrote " + std::to_string(chain_->FramesWritten()) + " sample frames (" +
                ClockText(seconds) + ") to " + outName_ +
                (writer->IsRf64()         ? " as RF64"
                 : writer->SizesPatched() ? ""
                                          : ", header with open sizes"));
}

} // namespace

DecodeResult DecodeFile(const Options& o, const std::string& outPath, const ZavApi& api, Messages m,
                        bool showProgress) {
    FileDecode decode(o, outPath, api, m, showProgress);
    return decode.Run();
}

} // namespace zavdecode
