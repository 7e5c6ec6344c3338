// SPDX-License-Identifier: BSD-2-Clause
// From the gapless audio to the output file: the window of --start and
// --duration, the channel count, the resampler (of each stretch at a rate
// other than the output's), the limit of --duration at the output rate, and
// the writer, which is opened with the first samples (or at the end, for an
// empty but valid file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/zavdecode/channel_pick.h"
#include "tools/zavdecode/output_file.h"
#include "tools/zavdecode/resampler.h"

namespace zavdecode {

// The chain's channel step, on interleaved 16-bit frames: a single channel
// is duplicated to two; two are averaged to one (the sum halved, truncated
// toward zero, which cannot overflow), or one of them is taken.
void ConvertChannels(const int16_t* in, int inChannels, size_t frames, int outChannels,
                     std::vector<int16_t>* out, ChannelPick pick = ChannelPick::kMix);

class OutputChain {
  public:
    struct Format {
        bool wav = true;
        int channels = 0; // 0: as decoded (WAV and resampling: the first block's)
        ChannelPick pick = ChannelPick::kMix; // for one channel out of two
        SampleFormat sampleFormat = SampleFormat::kS16;
        int inRate = 0; // the first part's rate, which the window counts in
        int outRate = 0;
        uint64_t windowBegin = 0;              // first sample of the gapless output taken
        std::optional<uint64_t> windowLength;  // samples of it taken
        std::optional<uint64_t> outputLimit;   // frames written at the output rate
        std::optional<uint64_t> expectedBytes; // an upper bound of the PCM bytes
    };
    // A resampler from inRate to the output rate, for samples of channels.
    using ResamplerFactory =
        std::function<std::unique_ptr<ExactLengthResampler>(int channels, int inRate)>;

    OutputChain(const Format& format, OutputFile& file, ResamplerFactory makeResampler);

    // Gapless audio at rate Hz that begins at position in its timeline. A
    // stretch at a rate other than the output's goes through a resampler of
    // its own, flushed where the rate changes again.
    void Write(const int16_t* samples, uint64_t frames, int channels, int rate, uint64_t position);
    // Takes nothing more (a start beyond the end).
    void Close() { done_ = true; }
    // Everything the window wants has been written.
    bool Done() const { return done_; }
    // Flushes the resampler, opens an empty file if nothing came (with
    // fallbackChannels), finishes the writer. False on failure.
    bool Finish(int fallbackChannels);

    // The channels of the output once they are fixed (0: not yet, or each
    // block's own).
    int Channels() const { return channels_; }
    // Fixes them from here on, unless they are already (raw output keeps
    // each block's own until a joined part of another count comes).
    void FixChannels(int channels) {
        if (!channels_) channels_ = channels;
    }
    bool Failed() const { return failed_; }
    bool OpenFailed() const { return openFailed_; }
    const std::string& Error() const { return error_; }
    int ErrorNumber() const { return errorNumber_; }
    uint64_t FramesWritten() const { return written_; }
    const PcmWriter* Writer() const { return writer_.get(); }

  private:
    // A stretch of the input at one rate. The window is counted in samples
    // at the first part's rate; base is where the stretch begins in those.
    struct Stretch {
        int rate = 0;
        uint64_t start = 0; // timeline position of its first sample
        double base = 0;
        std::unique_ptr<ExactLengthResampler> resampler;
    };

    void BeginStretch(int rate, uint64_t position);
    void FlushStretch();
    // A window position at the first part's rate in the stretch's own samples.
    uint64_t InStretch(uint64_t position) const;
    template <typename Sample> void Emit(const Sample* samples, uint64_t frames, int channels);
    bool Open(int channels);
    void NoteWriteFailure();

    Format format_;
    OutputFile& file_;
    ResamplerFactory makeResampler_;
    Stretch stretch_;
    std::unique_ptr<PcmWriter> writer_;
    int channels_ = 0; // fixed by the first samples, or 0: each block's own
    bool done_ = false;
    bool failed_ = false, openFailed_ = false;
    std::string error_;
    int errorNumber_ = 0;
    uint64_t written_ = 0;
    std::vector<int16_t> mixed_;
    std::vector<double> resampled_;
};

} // namespace zavdecode
