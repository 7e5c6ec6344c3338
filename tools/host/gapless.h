// SPDX-License-Identifier: BSD-2-Clause
// Which part of the decoded blocks is the stream's audio.
//
// An information frame (Xing/Info/VBRI) decodes to a block of silence that
// is not part of the audio. A LAME tag adds the encoder delay (samples the
// encoder put in front) and the padding (samples it added to fill the last
// frame). Like other decoders, the output then starts after the
// information frame, the encoder delay and the decoder's own delay of 529
// samples (the synthesis and hybrid filterbank), and it ends after
// frames x samples per frame - delay - padding samples.
//
// Files are often joined by concatenation, so every information frame, also
// one in the middle of the stream, begins a part with its own delay and
// padding. The frame count of an information frame is a hint: the padding
// is cut only when the part has exactly that many frames. When the stream
// has more, or fewer, the stream wins and every frame is kept.
//
// The same parts, walked the other way, say where a sample of the gapless
// output lies in the stream (for --start).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/host/frame_index.h"
#include "tools/host/xing_header.h"

namespace zavhost {

constexpr int kDecoderDelay = 529;

// One part as its information frame describes it, in samples of the blocks
// after the information frame's own block.
struct PartPlan {
    uint64_t skip = 0;               // encoder and decoder delay, when the tag gives them
    std::optional<uint64_t> frames;  // the frame count
    std::optional<uint64_t> samples; // the audio's length when the part has exactly those frames
    bool trimsEncoderDelay = false;
};

PartPlan PlanPart(int samplesPerFrame, const InfoFrame& info);

// Samples of audio in a part of `frames` decoded frames: plan null for the
// frames before any information frame (nothing is cut).
uint64_t PartSamples(int samplesPerFrame, const std::optional<PartPlan>& plan, uint64_t frames);

// Where a sample of the gapless output lies: the frame that holds it and the
// part around it, found by walking the frame index part by part.
struct OutputLocation {
    bool beyondEnd = false;
    uint64_t frame = 0;           // holds the sample (frames counted from the first)
    uint64_t partFirstFrame = 0;  // the part's first audio frame
    std::optional<PartPlan> plan; // the part's information frame, if it has one
    uint64_t partOutputStart = 0; // samples of audio in the parts before
};

// sample: position in the gapless output; firstInfo: the first frame's
// information frame. Without gapless, blocks are samples one to one.
OutputLocation LocateOutputSample(FrameIndex& index, int samplesPerFrame, uint64_t sample,
                                  const std::optional<InfoFrame>& firstInfo, bool gapless);

// Whether the format changes (files of other rates joined) at or before the
// location's frame, or anywhere for a location beyond the end: frames are
// counted in the first format's, so a seek cannot reach it, and it is
// reached by decoding from the start.
bool FormatChangesBy(FrameIndex& index, const OutputLocation& at);

// Follows the decoded blocks and passes on the samples that are audio. The
// padding at a part's counted end is held back until the stream shows
// whether the part really ends there.
class GaplessTimeline {
  public:
    // Receives interleaved samples, frames x channels at rate Hz, that begin
    // at position in the gapless output (positions count the samples of
    // every rate alike).
    using Sink = std::function<void(const int16_t* samples, uint64_t frames, int channels, int rate,
                                    uint64_t position)>;

    GaplessTimeline(int samplesPerFrame, Sink sink);

    // The block of an information frame: dropped; the blocks after it are a
    // new part, of frames of samplesPerFrame (0: as before).
    void InformationBlock(const InfoFrame& info, int samplesPerFrame = 0);
    // A new part without an information frame (where the format changes):
    // the part before ends, nothing of the new one is cut.
    void PlainPart(int samplesPerFrame);
    // A block of audio.
    void AudioBlock(const int16_t* samples, uint64_t frames, int channels, int rate);
    // The end of the stream.
    void End();

    // Continues at a place in a part (after a seek): blocks from here on
    // are partPosition samples into the part (plan null: before any
    // information frame), and the audio before it is outputPosition samples.
    void Resume(const std::optional<PartPlan>& plan, uint64_t partPosition,
                uint64_t outputPosition);

    // Parts begun by information frames so far.
    int Parts() const { return parts_; }
    // Parts whose frame count the stream did not confirm.
    int Disagreements() const { return disagreements_; }
    // What happened, for --verbose: one line per event.
    std::function<void(const std::string&)> note;

  private:
    void Emit(const int16_t* samples, uint64_t frames, int channels, int rate);
    // The current part ends (how: for the note when its count was wrong).
    void EndPart(const char* how);
    void CloseHeld(bool partEndsAtItsCount);
    bool AtCount() const;

    uint64_t spf_;
    Sink sink_;
    std::optional<PartPlan> plan_;
    uint64_t partPosition_ = 0;
    uint64_t outputPosition_ = 0;
    bool overrun_ = false; // more frames than the part's count
    // Padding held back: interleaved samples with their channel counts.
    struct Held {
        int channels, rate;
        std::vector<int16_t> samples;
    };
    std::vector<Held> held_;
    int parts_ = 0;
    int disagreements_ = 0;
};

} // namespace zavhost
