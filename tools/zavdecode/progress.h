// SPDX-License-Identifier: BSD-2-Clause
// The progress line on standard error while decoding: percentage (when the
// input size is known), position and speed as a multiple of real time.
// Only drawn when standard error is a terminal; redrawn a few times a second.
#pragma once

#include <chrono>
#include <optional>

namespace zavdecode {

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
