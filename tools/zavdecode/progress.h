// SPDX-License-Identifier: BSD-2-Clause
// The progress line on standard error while decoding: percentage (when the
// input size is known), position and speed as a multiple of real time.
// Only drawn when standard error is a terminal; redrawn a few times a second.
#pragma once

#include <chrono>
#include <optional>

namespace zavdecode {

// What the line counts against: the range being decoded. With --duration
// that is its length; otherwise the rest of the stream from --start, whose
// length an information frame may give and whose bytes give the share.
struct ProgressRange {
    std::optional<double> duration;    // --duration
    double start = 0;                  // --start
    std::optional<double> streamTotal; // seconds of the whole stream, if known
    std::optional<double> endByte;     // the input's size, if known
    double startByte = 0;              // where the decode began
};

struct ProgressFigures {
    std::optional<double> fraction; // of the range done
    std::optional<double> total;    // seconds of the range
};

// written: seconds of output so far; bytePosition: where the decoder is.
ProgressFigures FiguresOf(const ProgressRange& range, double written, double bytePosition);

class Progress {
  public:
    explicit Progress(bool wanted);
    bool Enabled() const { return enabled_; }
    // fraction: share of the input consumed, if known; position and total
    // in seconds of the stream; decoded: seconds of audio decoded so far.
    void Update(std::optional<double> fraction, double position, std::optional<double> total,
                double decoded);
    // Removes the line (before a message, and at the end).
    void Clear();
    static void ClearCallback(void* self) { static_cast<Progress*>(self)->Clear(); }

  private:
    bool enabled_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point lastDrawn_;
};

} // namespace zavdecode
