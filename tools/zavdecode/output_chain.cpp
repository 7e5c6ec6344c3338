// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/output_chain.h"

#include <algorithm>
#include <cmath>

namespace zavdecode {

// Takes blocks of 16-bit audio through window, channel count and sample rate to a single writer.
// Write clips each block, converts its channels and hands it to Emit, directly or through the
// current stretch's resampler; Emit applies the output limit and opens the writer on demand. Once
// done_ or failed_ is set, Write ignores further blocks. Finish has to come last, since it drains
// the resampler and completes the writer.
void ConvertChannels(const int16_t* in, int inChannels, size_t frames, int outChannels,
                     std::vector<int16_t>* out, ChannelPick pick) {
    out->resize(frames * size_t(outChannels));
    int16_t* o = out->data();
    if (inChannels == outChannels) {
        out->assign(in, in + frames * size_t(inChannels));
    } else if (inChannels == 1) {
        // Writes two values per frame whatever outChannels says, so mono input needs outChannels
        // 2. The branches below read stereo and write one value per frame.
        for (size_t i = 0; i < frames; ++i) o[2 * i] = o[2 * i + 1] = in[i];
    } else if (pick != ChannelPick::kMix) {
        const size_t side = pick == ChannelPick::kLeft ? 0 : 1;
        for (size_t i = 0; i < frames; ++i) o[i] = in[2 * i + side];
    } else {
        for (size_t i = 0; i < frames; ++i)
            o[i] = int16_t((int32_t(in[2 * i]) + in[2 * i + 1]) / 2);
    }
}

OutputChain::OutputChain(const Format& format, OutputFile& file, ResamplerFactory makeResampler)
    : format_(format), file_(file), makeResampler_(std::move(makeResampler)) {}

bool OutputChain::Open(int channels) {
    writer_ = file_.Open(format_.wav, &error_);
    if (!writer_) {
        failed_ = openFailed_ = true;
        return false;
    }
    // If this fails, writer_ stays set, so Finish still closes it, and openFailed_ stays false.
    if (!writer_->Start(channels, format_.outRate, format_.expectedBytes, format_.sampleFormat)) {
        NoteWriteFailure();
        return false;
    }
    return true;
}

void OutputChain::NoteWriteFailure() {
    failed_ = true;
    error_ = writer_->ErrorText();
    errorNumber_ = writer_->ErrorNumber();
}

uint64_t OutputChain::InStretch(uint64_t position) const {
    const Stretch& s = stretch_;
    // The first stretch counts as the window does: exactly.
    if (s.rate == format_.inRate && s.base == double(s.start)) return position;
    if (double(position) <= s.base) return s.start;
    // With inRate 48000 and a 24000 Hz stretch whose start and base are 48000, position 96000
    // becomes 48000 + 48000 / 2 = 72000.
    return s.start + uint64_t(std::ceil((double(position) - s.base) * s.rate / format_.inRate));
}

void OutputChain::FlushStretch() {
    if (!stretch_.resampler || failed_) return;
    bool wasDone = done_;
    done_ = false; // the limit still applies to what the flush gives
    resampled_.clear();
    stretch_.resampler->Flush(&resampled_);
    // channels_ is not 0 here: Write fixes it before it makes a resampler.
    Emit(resampled_.data(), resampled_.size() / size_t(channels_), channels_);
    done_ = wasDone || done_;
    stretch_.resampler.reset();
}

void OutputChain::BeginStretch(int rate, uint64_t position) {
    double base = double(position); // the first stretch: positions at the first part's rate
    if (stretch_.rate)
        base = stretch_.base + double(position - stretch_.start) * format_.inRate / stretch_.rate;
    // Comes after base is computed from the old stretch, and puts that stretch's tail in the
    // output ahead of the new samples.
    FlushStretch();
    stretch_.rate = rate;
    stretch_.start = position;
    stretch_.base = base;
}

void OutputChain::Write(const int16_t* samples, uint64_t frames, int channels, int rate,
                        uint64_t position) {
    if (done_ || failed_) return;
    if (rate != stretch_.rate) BeginStretch(rate, position);
    uint64_t from = std::max(position, InStretch(format_.windowBegin)), to = position + frames;
    if (format_.windowLength) {
        uint64_t end = InStretch(format_.windowBegin + *format_.windowLength);
        to = std::min(to, end);
        if (to >= end) done_ = true;
    }
    // Also keeps the subtraction below from wrapping. A block of 500 at 1000 with a window of 1200
    // to 1300 skips 200 frames and keeps 100.
    if (to <= from) return;
    samples += (from - position) * uint64_t(channels);
    frames = to - from;
    const bool resampling = rate != format_.outRate;
    // A resampler takes a fixed channel count: resampled output has one.
    if (channels_ == 0)
        channels_ = format_.channels ? format_.channels : format_.wav || resampling ? channels : 0;
    const int target = channels_ ? channels_ : channels;
    if (target != channels) {
        ConvertChannels(samples, channels, size_t(frames), target, &mixed_, format_.pick);
        samples = mixed_.data();
    }
    if (!resampling) {
        Emit(samples, frames, target);
        return;
    }
    // Made only once samples pass the window, then kept across blocks until the rate changes or
    // Finish.
    if (!stretch_.resampler) stretch_.resampler = makeResampler_(target, rate);
    resampled_.clear();
    stretch_.resampler->Process(samples, size_t(frames), &resampled_);
    Emit(resampled_.data(), resampled_.size() / size_t(target), target);
}

template <typename Sample>
void OutputChain::Emit(const Sample* samples, uint64_t frames, int channels) {
    if (format_.outputLimit) {
        // The inner min stops the unsigned difference from wrapping. With limit 1000 and 900
        // written, 300 frames become 100.
        frames = std::min(frames, *format_.outputLimit - std::min(*format_.outputLimit, written_));
        if (written_ + frames >= *format_.outputLimit) done_ = true;
    }
    if (frames == 0 || failed_) return;
    if (!writer_ && !Open(channels)) return;
    if (!writer_->Write(samples, size_t(frames) * size_t(channels))) {
        NoteWriteFailure();
        return;
    }
    written_ += frames;
}

bool OutputChain::Finish(int fallbackChannels) {
    FlushStretch();
    if (!writer_ && !failed_) Open(channels_ ? channels_ : fallbackChannels);
    // The writer is finished even after a failure, but the first error is the one kept.
    if (writer_ && !writer_->Finish() && !failed_) NoteWriteFailure();
    return !failed_;
}

} // namespace zavdecode
