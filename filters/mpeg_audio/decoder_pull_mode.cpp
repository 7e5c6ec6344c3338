// SPDX-License-Identifier: BSD-2-Clause
// The decoder filter in pull mode (MpegAudioDecoder's members for it): the
// file's stream decoded on the worker thread, part by part where the format
// changes, the seeks and the switches to another of its audio streams.
#include "filters/mpeg_audio/mpeg_audio_decoder.h"

#include "tools/host/format_change.h"
#include "tools/host/stream_parts.h"

#include <algorithm>
#include <cmath>

namespace velm {

// Part by part, as the timeline cuts them (each at its own rate: output
// positions count the samples of every rate alike).
uint64_t MpegAudioDecoder::PulledLength() {
    zavhost::FrameIndex& index = fileSource_->Track().Index();
    index.ExtendToEnd();
    return zavhost::PartSamplesInAll(zavhost::DescribeParts(index, *container_, settings_.gapless));
}

bool MpegAudioDecoder::StartPulledStream() {
    auto stream = std::make_unique<zavhost::LibraryStream>(*api_);
    if (!fileSource_->TakeUpAt(fileSource_->Track().FirstFrame()) ||
        stream->Create(fileSource_->Table()) != 0)
        return false;
    // The library picks a stream of its own as it opens the source: the one
    // chosen is selected through it, as zavdecode --stream does.
    if (container_->IsMultiplex() &&
        api_->zavSetActiveAudioLayer(stream->Handle(), offered_[enabled_].libraryId) != 0)
        return false;
    UsePulledStream(std::move(stream));
    takenUp_ = partAtChange_ = false;
    return true;
}

bool MpegAudioDecoder::TakeUpNewFormat(uint64_t frameEnd) {
    int32_t status = 0;
    std::unique_ptr<zavhost::LibraryStream> fresh =
        zavhost::TakeUpAtFormatChange(*api_, *fileSource_, frameEnd, &status);
    if (!fresh) return status == 0;
    UsePulledStream(std::move(fresh));
    takenUp_ = partAtChange_ = true;
    return true;
}

void MpegAudioDecoder::UsePulledStream(std::unique_ptr<zavhost::LibraryStream> stream) {
    watch_.reset();
    stream_ = std::move(stream);
    watch_ = std::make_unique<zavhost::FrameWatch>(*api_, stream_->Handle(), *fileSource_);
    watch_->Install();
}

std::optional<zavhost::InfoFrame>
MpegAudioDecoder::InformationFrameOf(const std::optional<zavhost::AcceptedHeader>& header,
                                     bool firstBlock, int* samplesPerFrame) {
    zavhost::AudioTrack& track = fileSource_->Track();
    *samplesPerFrame = track.FirstHeader().samplesPerFrame;
    if (!settings_.gapless) return std::nullopt;
    if (!header) return firstBlock && !seeked_ ? track.Info() : std::nullopt;
    return track.InformationFrameAt(header->offset, samplesPerFrame);
}

void MpegAudioDecoder::SeekPulled(uint64_t sample) {
    zavhost::AudioTrack& track = fileSource_->Track();
    const zavhost::MpegHeader& first = track.FirstHeader();
    const int spf = first.samplesPerFrame;
    const int rate = first.sampleRate;
    firstInfo_ = settings_.gapless ? track.Info() : std::nullopt;
    timeline_ = std::make_unique<zavhost::GaplessTimeline>(
        spf, [this](const int16_t* samples, uint64_t frames, int channels, int sampleRate,
                    uint64_t position) {
            // The window of the seek: warm-up samples before it, and what
            // lies beyond the stop position, are not delivered.
            if (windowDone_ || deliverFailed_) return;
            uint64_t begin = std::max(position, windowBegin_);
            const uint64_t end = std::min(position + frames, windowEnd_);
            if (end >= windowEnd_) windowDone_ = true;
            if (end <= begin) return;
            const HRESULT result = DeliverPcm(samples + (begin - position) * uint64_t(channels),
                                              end - begin, channels, sampleRate);
            if (result != S_OK) deliverFailed_ = true;
        });
    seeked_ = false;
    deliverFailed_ = false;
    windowBegin_ = sample;
    windowEnd_ = seeking_.DeliveryEnd();
    windowDone_ = sample >= windowEnd_;
    expectedFrame_.reset();
    mediaPosition_ = sample;
    seeking_.NoteOutputPosition(sample);
    // A stream taken up where the format changes knows that format only:
    // the place is sought in a fresh one.
    if (takenUp_) StartPulledStream();
    partAtChange_ = false;
    AudioStream* handle = stream_->Handle();

    zavhost::OutputLocation at;
    if (sample > 0)
        at = zavhost::LocateOutputSample(track.Index(), spf, sample, firstInfo_, settings_.gapless);
    // Positions are counted in the first format's frames: a place beyond
    // where the format changes is reached by decoding from the start.
    const bool fromStart = sample == 0 || zavhost::FormatChangesBy(track.Index(), at);
    if (at.beyondEnd && !fromStart) windowDone_ = true;
    int64_t frame = int64_t(at.frame) - zavhost::WarmUpFrames(first.layer);
    const int64_t lowest = at.partFirstFrame > 0 ? int64_t(at.partFirstFrame) - 1 : 0;
    frame = std::max(frame, lowest);
    // Seeking to the first frames gains nothing over decoding them.
    if (fromStart || at.beyondEnd || frame <= int64_t(firstInfo_ ? 1 : 0)) {
        api_->zavSetTimeAudioPosition(handle, 0.0);
        return;
    }
    double landed = 0;
    if (api_->zavSetTimeAudioPosition(handle, double(frame) * spf / rate) != 0 ||
        api_->zavGetTimeAudioPosition(handle, &landed) != 0) {
        api_->zavSetTimeAudioPosition(handle, 0.0);
        return;
    }
    const uint64_t landedFrame = uint64_t(std::llround(landed * rate)) / uint64_t(spf);
    if (at.partFirstFrame > 0 && landedFrame + 1 <= at.partFirstFrame) {
        // On the part's information frame, which begins the part again.
        timeline_->Resume(std::nullopt, 0, at.partOutputStart);
    } else {
        const uint64_t into = (landedFrame - at.partFirstFrame) * uint64_t(spf);
        const uint64_t skip = at.plan ? at.plan->skip : 0;
        timeline_->Resume(at.plan, into, at.partOutputStart + (into > skip ? into - skip : 0));
    }
    seeked_ = true;
}

DWORD WINAPI MpegAudioDecoder::WorkerMain(void* self) {
    static_cast<MpegAudioDecoder*>(self)->StreamPulled();
    return 0;
}

void MpegAudioDecoder::StartWorker() {
    InterlockedExchange(&abort_, 0);
    worker_ = CreateThread(nullptr, 0, WorkerMain, this, 0, nullptr);
}

void MpegAudioDecoder::StopWorker() {
    if (worker_ == nullptr) return;
    InterlockedExchange(&abort_, 1);
    WaitForSingleObject(worker_, INFINITE);
    CloseHandle(worker_);
    worker_ = nullptr;
}

void MpegAudioDecoder::StreamPulled() {
    const int rate = inputFormat_.rate;
    output_.DeliverNewSegment(LONGLONG(windowBegin_) * kUnitsPerSecond / rate,
                              LONGLONG(seeking_.StopSample()) * kUnitsPerSecond / rate, 1.0);
    BeginSegment(0);
    int failures = 0;
    uint64_t blocks = 0;
    while (abort_ == 0 && !windowDone_ && !deliverFailed_) {
        AudioFrame* frame = nullptr;
        std::optional<zavhost::AcceptedHeader> header;
        const int32_t status = DecodeFrame(&frame, &header);
        if (status == ZAV_STATUS_END_OF_STREAM) break;
        if (status == ZAV_STATUS_UNSUPPORTED_STREAM || status == ZAV_STATUS_FAILED) {
            if (++failures >= zavhost::kMaxFailuresInARow) break;
            continue;
        }
        if (status != 0 || frame == nullptr) break;
        failures = 0;
        if (header) {
            // Bytes passed over between two frames are damage (or a tag).
            if (expectedFrame_ && header->offset != *expectedFrame_) {
                Hold hold(statusLock_);
                ++status_.damagedFrames;
            }
            expectedFrame_ = header->offset + header->length;
        }
        ++blocks;
        int samplesPerFrame = 0;
        const std::optional<zavhost::InfoFrame> info =
            InformationFrameOf(header, blocks == 1, &samplesPerFrame);
        if (info) {
            timeline_->InformationBlock(*info, samplesPerFrame);
        } else {
            // A part taken up where the format changes, without an
            // information frame of its own: nothing of it is cut.
            if (partAtChange_) timeline_->PlainPart(frame->samplesPerChannel);
            timeline_->AudioBlock(frame->samples, uint64_t(frame->samplesPerChannel),
                                  frame->channels, frame->sampleRate);
        }
        partAtChange_ = false;
        // Without a fresh stream for the new format the output ends there,
        // as zavdecode's does.
        if (header && !TakeUpNewFormat(header->offset + header->length)) break;
    }
    if (abort_ != 0 || deliverFailed_) return;
    timeline_->End();
    output_.DeliverEndOfStream();
}

HRESULT MpegAudioDecoder::RepositionPulled(uint64_t start, uint64_t) {
    Hold hold(FilterLock());
    // Stopped: the next start begins there.
    if (State() == State_Stopped || !stream_) return S_OK;
    InterlockedExchange(&abort_, 1);
    output_.DeliverBeginFlush();
    StopWorker();
    output_.DeliverEndFlush();
    discontinuity_ = true;
    SeekPulled(start);
    StartWorker();
    return S_OK;
}

HRESULT MpegAudioDecoder::SwitchPulled(size_t index) {
    const OfferedStream& chosen = offered_[index];
    if (State() == State_Stopped || !stream_) {
        // The next run decodes it from the start.
        const int previous = container_->Selected();
        std::string error;
        if (!container_->Select(chosen.identifier) || !fileSource_->OpenTrack(&error)) {
            container_->Select(previous);
            fileSource_->OpenTrack(&error);
            return E_FAIL;
        }
        enabled_ = index;
        ConfigurePulled();
        return S_OK;
    }
    // Running: the stream goes on at the time reached, in the new stream,
    // after a flush, as after a seek.
    const int oldRate = inputFormat_.rate;
    const uint64_t reached = mediaPosition_;
    InterlockedExchange(&abort_, 1);
    output_.DeliverBeginFlush();
    StopWorker();
    output_.DeliverEndFlush();
    const bool selected = api_->zavSetActiveAudioLayer(stream_->Handle(), chosen.libraryId) == 0 &&
                          container_->Selected() == chosen.identifier;
    if (selected) {
        enabled_ = index;
        ConfigurePulled();
    } else {
        // Refused: the old stream goes on where it was.
        api_->zavSetActiveAudioLayer(stream_->Handle(), offered_[enabled_].libraryId);
    }
    const uint64_t sample =
        uint64_t(double(reached) * inputFormat_.rate / std::max(oldRate, 1) + 0.5);
    discontinuity_ = true;
    SeekPulled(sample);
    StartWorker();
    return selected ? S_OK : E_FAIL;
}

} // namespace velm
