// SPDX-License-Identifier: BSD-2-Clause
// Which decoded sample frames reach the output.
//
// Positions are counted in sample frames of the block timeline: block 0 of
// the stream (the information frame, if any) starts at 0. The output takes
// the frames in [begin, end): begin skips what lies before the wanted start
// (information frame, encoder and decoder delay, --start), end cuts the
// encoder's padding. With rate conversion the window is carried over into
// output frames by the rate ratio, from the first converted block on.
#pragma once

#include <cstdint>
#include <optional>

namespace zavdecode {

class Trimmer {
  public:
    static constexpr uint64_t kNoEnd = UINT64_MAX;

    // ratio = output rate / stream rate (1 without conversion); maxOutput
    // limits the output frames (--duration).
    Trimmer(uint64_t begin, uint64_t end, double ratio, std::optional<uint64_t> maxOutput);

    // Places the next block (after a seek: where the decoder landed).
    void SetPosition(uint64_t position) { position_ = position; }
    uint64_t Position() const { return position_; }

    // A block of n frames at the current position ends before the window:
    // it is passed over (and not converted) with Skip.
    bool BeforeWindow(uint64_t n) const { return position_ + n <= begin_; }
    void Skip(uint64_t n) { position_ += n; }

    struct Span {
        uint64_t first = 0; // output frame of the block to start at
        uint64_t count = 0;
    };
    // A block that reaches the window: inFrames decoded, outFrames after
    // conversion (the same without). Returns the part to write.
    Span Take(uint64_t inFrames, uint64_t outFrames);

    // Nothing more will be written.
    bool Done() const;
    // Output frames still owed at the end of the stream for the input taken:
    // the conversion interpolates up to the last input frame only, so its
    // output can end a frame or two short of input duration x ratio.
    uint64_t Shortfall() const;
    // Records frames written beyond what Take returned.
    void AddWritten(uint64_t n) { written_ += n; }
    uint64_t Written() const { return written_; }

  private:
    uint64_t begin_, end_;
    double ratio_;
    std::optional<uint64_t> maxOutput_;
    uint64_t position_ = 0;
    bool mapped_ = false;
    uint64_t outBegin_ = 0, outEnd_ = kNoEnd; // the window in output frames
    uint64_t outPosition_ = 0;                // output frames produced by Take
    uint64_t origin_ = 0;                     // position of the first block taken
    uint64_t written_ = 0;
};

} // namespace zavdecode
